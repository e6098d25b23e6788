#pragma once
// Each structure's own fields once its records are stored: its name, counts and box, the layers
// the read used, and its references linked to the structures they place.
#include "layoutdb/GDSConst.h"
#include "layoutdb/GDSReader.h"
#include "layoutdb/GDSStructureScan.h"

namespace GDSReading {

// Names, counts and boxes of the stored structures, and the layer slots their shapes use.
void FinishStructures(const ScannedLibrary& library, TGDS2Stream& out, TGDSReadResult& result);

// Points each reference at the first structure of its name (names compare as the file's bytes);
// the others are counted as unresolved.
void ResolveReferences(ScannedLibrary& library, TGDS2Stream& out, TGDSReadResult& result);

} // namespace GDSReading
