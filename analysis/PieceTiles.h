#pragma once
// A large piece cut into tiles for the search of what meets it: each tile is the part of the
// piece inside a box, as rings that together cover what the piece covers there (non-zero rule;
// a ring may run along the box's side where the piece goes on beyond it), and the tiles together
// cover the piece. Cuts run only where every edge they cross meets them at a point of the integer
// grid, so nothing is rounded: a piece that cannot be cut so is kept as one tile.
#include "analysis/PieceList.h"

#include <span>
#include <vector>

struct TTileList {
    TPieceList Rings;                // tile t: the rings of "piece" t
    std::vector<TSearchBox> Boxes;   // the box of each tile's rings
};

// Appends the tiles of the piece made of `rings` to `out`, each of at most mostPoints points
// where cuts can be found.
void CutIntoTiles(std::span<const std::span<const TPoint>> rings, size_t mostPoints, TTileList& out);
