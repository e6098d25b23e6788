/*
 * Turns the records, passed to Apply one at a time in file order, into structures with names and
 * chunks of element bytes. StructureScan tracks whether a structure is open, and ChunkBegin marks
 * where the current run of element bytes starts. Library and structure records end the open chunk,
 * and element openers begin new chunks at ChunkBytes boundaries, so later passes can parse each
 * chunk on its own. InternName gives each distinct byte-string name one id and one decoded
 * QString. Damage is noted in Library.Damaged, and returning false stops the scan.
 */
#include "layoutdb/GDSStructureScan.h"

#include "common/Numbers.h"
#include "layoutdb/GDSDecode.h"
#include "layoutdb/GDSLibraryRecords.h"
#include "layoutdb/GDSRecordTypes.h"

#include <utility>

namespace GDSReading {

int ScannedLibrary::InternName(const QByteArray& bytes)
{
    // Empty bytes are never stored, so -1 always means no name.
    if (bytes.isEmpty())
        return -1;
    auto it = NameIds.constFind(bytes);
    if (it != NameIds.constEnd())
        return it.value();
    // Ids are dense: a new id equals Names.size(), so Names[id] exists for every id handed out.
    const int id = static_cast<int>(Names.size());
    Names.push_back(DecodeGDSBytes(bytes));
    NameIds.insert(bytes, id);
    return id;
}

void StructureScan::CloseChunk(int64_t end)
{
    // ChunkBegin is set only while a structure is open, so the chunk belongs to Structures.back().
    // Empty ranges make no chunk.
    if (ChunkBegin >= 0 && end > ChunkBegin) {
        Chunk c;
        c.Structure = static_cast<int>(Library.Structures.size()) - 1;
        c.Begin = ChunkBegin;
        c.End = end;
        Library.Chunks.push_back(std::move(c));
    }
    ChunkBegin = -1;
}

void StructureScan::RecordsStop(int64_t offset, RecordSource::Next why)
{
    // Bytes read before the stop still form a chunk that ends at the stop offset.
    CloseChunk(offset);
    NoteRecordsStop(offset, why, Library.Damaged);
}

// Applies one record the scan of a piece passed on; false stops the scan (ENDLIB or damage).
bool StructureScan::Apply(const GDSRecordView& r)
{
    using namespace GDSRecord;
    const uint8_t* p = r.Payload;
    // For example, a record header at 1000 with a 6-byte payload gives a recordEnd of 1010.
    const int64_t recordEnd = r.Offset + 4 + r.Size;
    switch (r.Type) {
    case HEADER:
    case BGNLIB:
    case LIBNAME:
    case UNITS:
        // Library records close an open element wherever they stand.
        CloseChunk(r.Offset);
        if (!ReadLibraryRecord(r, Header, Library.UnitsRead, Library.Damaged))
            return false;
        // The chunk reopens after the library record, so a library record among elements splits
        // the chunk and lies in neither part.
        if (StructureOpen)
            ChunkBegin = recordEnd;
        return true;
    case ENDLIB:
        CloseChunk(r.Offset);
        if (StructureOpen)
            Library.Damaged.Note(r.Offset, QStringLiteral("ENDLIB inside a structure that has no ENDSTR"));
        return false;
    case BGNSTR:
        CloseChunk(r.Offset);
        if (StructureOpen) {
            Library.Damaged.Note(r.Offset, QStringLiteral("BGNSTR inside a structure that has no ENDSTR"));
            return false;
        }
        StructureOpen = true;
        // FirstChunk is the current chunk count; ChunkCount stays 0 until ENDSTR sets it.
        Library.Structures.push_back({-1, 0, Library.Chunks.size(), 0});
        ChunkBegin = recordEnd;
        return true;
    case STRNAME:
        CloseChunk(r.Offset);
        if (!StructureOpen) {
            Library.Damaged.Note(r.Offset, QStringLiteral("STRNAME outside a structure"));
            return false;
        }
        // An empty name becomes NoName plus the structure's index, e.g. NoName2 for the third
        // structure. It is interned like any other name, so it shares an id with a real structure
        // of that name.
        if (r.Size == 0) {
            Library.Structures.back().NameId = Library.InternName("NoName" + QByteArray::number(static_cast<qulonglong>(Library.Structures.size() - 1)));
        } else {
            Library.Structures.back().NameId = Library.InternName(TrimmedGDSBytes(p, r.Size));
        }
        // A further STRNAME in the same structure replaces the NameId.
        ChunkBegin = recordEnd;
        return true;
    case ENDSTR:
        CloseChunk(r.Offset);
        if (!StructureOpen) {
            Library.Damaged.Note(r.Offset, QStringLiteral("ENDSTR outside a structure"));
            return false;
        }
        StructureOpen = false;
        Library.Structures.back().EndOffset = recordEnd;
        Library.Structures.back().ChunkCount = Library.Chunks.size() - Library.Structures.back().FirstChunk;
        // Maps the file position onto 0 to 40; for example, an ENDSTR ending at 50 MB of a 200 MB
        // file shows 10. A FileSize of 0 skips the division.
        if (FileSize > 0)
            Progress.ShowProgress(static_cast<int>(RoundHalfEven(static_cast<double>(recordEnd) * 40.0 / static_cast<double>(FileSize))));
        Progress.Pump();
        return true;
    case BOUNDARY:
    case PATH:
    case BOX:
    case SREF:
    case AREF:
    case TEXT:
        if (!StructureOpen) {
            CloseChunk(r.Offset);
            Library.Damaged.Note(r.Offset, QStringLiteral("an element outside a structure"));
            return false;
        }
        // A new chunk starts at the first element past each multiple of ChunkBytes.
        if (ChunkBegin >= 0 && r.Offset / ChunkBytes > ChunkBegin / ChunkBytes)
            CloseChunk(r.Offset);
        if (ChunkBegin < 0)
            ChunkBegin = r.Offset;
        return true;
    case ENDEL:
        // Inside a structure, ENDEL needs nothing: its bytes stay in the open chunk.
        if (!StructureOpen) {
            CloseChunk(r.Offset);
            Library.Damaged.Note(r.Offset, QStringLiteral("ENDEL outside a structure"));
            return false;
        }
        return true;
    default:
        return true;  // element records and records that are skipped
    }
}

} // namespace GDSReading
