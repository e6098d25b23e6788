#pragma once
// What the file's library and structure records mean: the header, the structures with their
// names, and each structure's element records cut into chunks for the parallel passes. Fed by
// the scan over pieces, in file order.
#include "layoutdb/GDSChunk.h"
#include "layoutdb/GDSConst.h"
#include "layoutdb/GDSPieceScan.h"
#include "layoutdb/GDSReadDamage.h"
#include "layoutdb/GDSReadProgress.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace GDSReading {

struct ScannedStructure {
    int NameId = -1;
    int64_t EndOffset = 0;  // just past its ENDSTR
    size_t FirstChunk = 0;
    size_t ChunkCount = 0;
};

// What the scan leaves for the passes that follow.
struct ScannedLibrary {
    QHash<QByteArray, int> NameIds;
    std::vector<QString> Names;
    std::vector<ScannedStructure> Structures;
    std::vector<Chunk> Chunks;
    Damage Damaged;
    bool UnitsRead = false;

    // The id of a structure name given as the file's bytes (names compare as bytes); -1 for none.
    int InternName(const QByteArray& bytes);
};

class StructureScan : public ScanSink {
public:
    StructureScan(ScannedLibrary& library, THEADER& header, int64_t fileSize, ReadProgress& progress)
        : Library(library), Header(header), FileSize(fileSize), Progress(progress) {}

    bool Apply(const GDSRecordView& r) override;
    void RecordsStop(int64_t offset, RecordSource::Next why) override;

private:
    void CloseChunk(int64_t end);

    ScannedLibrary& Library;
    THEADER& Header;
    int64_t FileSize;
    ReadProgress& Progress;
    bool StructureOpen = false;
    int64_t ChunkBegin = -1;  // -1: no chunk open
};

} // namespace GDSReading
