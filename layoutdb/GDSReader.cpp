#include "layoutdb/GDSReader.h"

#include "common/SystemMemory.h"
#include "layoutdb/GDSByteSource.h"
#include "layoutdb/GDSCompactAssembly.h"
#include "layoutdb/GDSElementParser.h"
#include "layoutdb/GDSLibraryRecords.h"
#include "layoutdb/GDSPieceScan.h"
#include "layoutdb/GDSReadProgress.h"
#include "layoutdb/GDSStructureFinish.h"
#include "layoutdb/GDSStructureScan.h"
#include "layoutdb/ReferenceGraph.h"

#include <QFile>

#include <new>
#include <stdexcept>

// The file is read in two stages. A scan hops from record to record, handles the library and
// structure records and cuts the element records of each structure into chunks of a few
// megabytes, each starting at an element (pieces of the file are scanned in parallel and joined
// in order, see GDSPieceScan). The chunks are then parsed in parallel twice: once to count what
// each will store, once to store it straight into its final place. So a structure of millions of
// shapes is read on every core and its shapes exist once in memory.

using namespace GDSReading;

namespace {

class GDSReader {
public:
    GDSReader(const ByteSource& source, int64_t size, TGDS2Stream& out, const TGDSReadCallbacks& callbacks)
        : Source(source), FileSize(size), Out(out), Callbacks(callbacks), Progress(callbacks) {}

    TGDSReadResult Run();

private:
    void CountChunks();
    void StoreChunks();

    const ByteSource& Source;
    int64_t FileSize;
    TGDS2Stream& Out;
    const TGDSReadCallbacks& Callbacks;
    ReadProgress Progress;
    TGDSReadResult Result;
    ScannedLibrary Library;
};

void GDSReader::CountChunks()
{
    Progress.InBatches(Library.Chunks.size(), 40, 60, [this](size_t i) { CountChunkElements(Library.Chunks[i], Source); });
    for (const Chunk& c : Library.Chunks) {
        if (c.Damaged.Any())
            Library.Damaged.Note(c.Damaged.Offset, c.Damaged.What);
    }
}

void GDSReader::StoreChunks()
{
    Progress.InBatches(Library.Chunks.size(), 60, 90, [this](size_t i) {
        Chunk& c = Library.Chunks[i];
        StoreChunkElements(c, Out.Structures[static_cast<size_t>(c.Structure)], Source);
    });
}

TGDSReadResult GDSReader::Run()
{
    if (Callbacks.Progress)
        Callbacks.Progress(0);
    Progress.Pump(true);
    StructureScan scan(Library, Out.GDSHeader, FileSize, Progress);
    if (!ScanInPieces(Source, FileSize, scan)) {
        Result.Status = TGDSReadStatus::NotGDS;
        Result.Message = QStringLiteral("Not a GDSII stream file: it does not begin with a HEADER record");
        return Result;
    }
    CountChunks();
    CompactAssembly assembly(Library, Out, Progress);
    assembly.LayOutStructures();
    // Only the chunks of the structures kept remain: what they left out is what the reader did.
    for (const Chunk& c : Library.Chunks)
        Result.LeftOut.append(QStringList(c.LeftOut.begin(), c.LeftOut.end()));
    StoreChunks();
    assembly.JoinTexts();
    assembly.SortShapes();
    FinishStructures(Library, Out, Result);
    ResolveReferences(Library, Out, Result);
    Result.UnitsDefaulted = SettleUnits(Out, Library.UnitsRead);
    if (Library.Damaged.Any()) {
        Result.Status = TGDSReadStatus::Damaged;
        Result.Message = QStringLiteral("Damaged GDSII file at byte offset %1: %2").arg(Library.Damaged.Offset).arg(Library.Damaged.What);
    }
    Progress.ShowProgress(100);
    Progress.Pump(true);
    return Result;
}

TGDSReadResult ReadFromSource(const ByteSource& source, int64_t size, TGDS2Stream& stream, const TGDSReadCallbacks& callbacks)
{
    const TLoadingAllocation loading;
    TGDS2Stream fresh;
    TGDSReadResult result;
    try {
        GDSReader reader(source, size, fresh, callbacks);
        result = reader.Run();
    } catch (const std::bad_alloc&) {
        result = {};
        result.Status = TGDSReadStatus::CannotOpen;
        result.Message = QStringLiteral("Not enough memory to read the file");
    } catch (const std::runtime_error& e) {
        result = {};
        result.Status = TGDSReadStatus::CannotOpen;
        result.Message = QStringLiteral("The file cannot be read: %1").arg(QString::fromUtf8(e.what()));
    }
    if (result.Status == TGDSReadStatus::NotGDS || result.Status == TGDSReadStatus::CannotOpen) {
        fresh = TGDS2Stream{};
    } else {
        // A structure that places itself, directly or through others, would make every walk of
        // the placement tree endless: the reference that closes the cycle becomes unresolved.
        result.UnresolvedReferences += static_cast<int>(CutReferenceCycles(fresh).size());
    }
    stream = std::move(fresh);
    // Reading's scratch, freed by now, goes back to the system before the passes that follow
    // allocate: the peak is the data set, not the data set plus the reader's leftovers.
    ReturnReleasedMemory();
    return result;
}

} // namespace

TGDSReadResult ReadGDSDevice(QIODevice& device, qint64 size, TGDS2Stream& stream, const TGDSReadCallbacks& callbacks)
{
    if (auto* file = qobject_cast<QFile*>(&device); file && file->handle() >= 0)
        return ReadFromSource(FileSource(file->handle()), size, stream, callbacks);
    MemorySource memory(device.read(size));
    return ReadFromSource(memory, size, stream, callbacks);
}

TGDSReadResult ReadGDSFile(const QString& fileName, TGDS2Stream& stream, const TGDSReadCallbacks& callbacks)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        TGDSReadResult result;
        result.Status = TGDSReadStatus::CannotOpen;
        result.Message = QStringLiteral("Cannot open %1: %2").arg(fileName, file.errorString());
        stream = TGDS2Stream{};
        return result;
    }
    return ReadGDSDevice(file, file.size(), stream, callbacks);
}

QStringList UnresolvedReferenceLines(const TGDS2Stream& stream)
{
    QStringList lines;
    for (const TSTRUCTURE& s : stream.Structures) {
        bool named = false;
        for (const TELEMENTSREF& ref : s.SRef) {
            if (ref.StructureIndex >= 0)
                continue;
            if (!named) {
                lines << QStringLiteral("Structure[") + s.StructureName + QStringLiteral("]");
                named = true;
            }
            lines << QStringLiteral("  -> SREF/AREF[") + ref.SNAME + QStringLiteral("] reference sturucture is not exist. ");
        }
    }
    return lines;
}
