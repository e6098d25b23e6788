#pragma once
// One tile's part of a layer's Boolean: for each window, what its own shapes cover in the tile and
// neither the other window's own shapes nor the shared ones do, one polygon Boolean each, traced
// into cycles that depend on the region alone (analysis/RingCycles.h). A cycle with a point on a
// cut of the tile may go on in the tile beside it (a border cycle); the others are final.
#include "analysis/LayerTiles.h"
#include "analysis/RingCycles.h"

#include <array>
#include <cstdint>
#include <vector>

struct TTileRegions {
    std::array<TRingCycles, 2> Cycles;           // per window
    std::array<std::vector<uint8_t>, 2> Border;  // per window and cycle: it has a point on a cut

    // What one window's cycles hold.
    uint64_t Bytes(size_t w) const
    {
        return Cycles[w].Points.capacity() * sizeof(TPoint) + Cycles[w].Start.capacity() * sizeof(size_t)
            + Cycles[w].DoubleArea.capacity() * sizeof(TInt128) + Border[w].capacity();
    }
    uint64_t Bytes() const { return Bytes(0) + Bytes(1); }
};

// False when the polygon engine fails.
bool TileBooleans(const TTile& tile, TTileRegions& regions);

// What TileBooleans holds while it runs, and what its result keeps, at most, for a tile of that
// many points whose edges cross at most that many times.
uint64_t TileRunningBytes(uint64_t points, uint64_t crossings);
uint64_t TileKeptBytes(uint64_t points, uint64_t crossings);
