#pragma once
// The placed structures under a pixel of the picture, for stepping into one of them: every
// reference of the shown structure, and every element of an array, whose placed box holds the
// pixel. Array elements are found by lattice arithmetic, so the work stays bounded for any array.
#include "layoutdb/GDSConst.h"
#include "layoutwindow/ViewGeometry.h"

#include <vector>

constexpr int StructureMenuLimit = 40;

// Structure indices in reference order, and within an array in element order, one per element
// whose box (its structure's corners mapped to pixels, ordered) holds c strictly; at most limit.
std::vector<int32_t> StructuresUnderCursor(const TViewGeometry& view, const TGDS2Stream& stream, const TSTRUCTURE& shown, TPoint c,
                                           int limit = StructureMenuLimit);
