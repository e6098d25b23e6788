#pragma once
// Coarse spatial index of the structures with very many shapes: the structure's box cut into
// 16 x 16 cells, each cell listing, per layer slot, the shapes whose box touches it.
#include "layoutdb/GDSConst.h"

// Structures with more shapes than this get an index unless the setting says otherwise.
constexpr int32_t ElementCountLimitToMakeAddressIndexDefault = 100000;

// Builds DevidedStructuresByLayer anew: an index for every structure, in index order, whose
// ShapesCount is above the limit; DevidedStructureByLayerIndex names it (-1 for the others).
// Needs the structures' final boxes. A structure whose index would need more than 2^32 - 1
// entries gets none (its shapes are then walked layer by layer).
void MakeDevidedStructure(TGDS2Stream& stream, int32_t elementCountLimitToMakeAddressIndex);

// Width (or height) of a cell for a box from boxMin to boxMax along one axis: a sixteenth,
// remainder dropped, and at least 1 so that a box narrower than 16 units still has cells.
int32_t DevidedCellSize(int32_t boxMin, int32_t boxMax);

// Column (or row) of a coordinate: (coordinate - origin) div cellSize, limited to 0..15.
int DevidedCell(int64_t coordinate, int32_t origin, int32_t cellSize);
