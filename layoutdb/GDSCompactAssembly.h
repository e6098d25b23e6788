#pragma once
// The compact assembly of the data set: each structure's arrays laid out from what its chunks
// counted, the chunks' text tables joined into one per structure, and the shapes of each layer
// slot sorted with their outline records sealed in position order.
#include "layoutdb/GDSConst.h"
#include "layoutdb/GDSReadProgress.h"
#include "layoutdb/GDSStructureScan.h"

#include <cstddef>

namespace GDSReading {

class CompactAssembly {
public:
    CompactAssembly(ScannedLibrary& library, TGDS2Stream& out, ReadProgress& progress) : Library(library), Out(out), Progress(progress) {}

    // Keeps the structures that ended before any damage, sizes their arrays and gives each chunk
    // its place in them.
    void LayOutStructures();
    // Gives each structure one table of the distinct strings and transforms of its texts, and
    // points the text records, which index their chunk's tables until now, into it.
    void JoinTexts();
    // Sorts each layer slot's shapes and seals the outline records.
    void SortShapes();

private:
    void SealOutlines(size_t structure, bool parallel);

    ScannedLibrary& Library;
    TGDS2Stream& Out;
    ReadProgress& Progress;
};

} // namespace GDSReading
