#pragma once
// Cycles of the work frame (analysis/WorkFrame.h) brought onto the layout's grid: the points where a
// cycle runs straight on (or back) dropped, the others moved to the nearest point of the layout's grid (a
// half rounded away from zero, as the polygon engine rounds), and the points that then fall
// together or run straight on dropped. Where the frame doubles, only points where 45-degree edges
// cross between grid points move, by half a unit each way.
#include "analysis/RingCycles.h"
#include "analysis/WorkFrame.h"

#include <cstdint>
#include <span>
#include <vector>

// Drops repeated points, the points where the ring (closed implicitly) runs straight on, and
// stretches it runs there and back, moving the points left to the front; returns how many are
// left (none where no area is left).
size_t DropStraightPoints(std::span<TPoint> ring);
inline void DropStraightPoints(std::vector<TPoint>& ring) { ring.resize(DropStraightPoints(std::span<TPoint>(ring))); }

// Snaps the cycles in place. A cycle whose area vanishes or turns round is dropped, and so are the
// cycles `drop` marks (when given); `kept` (when given) gets the index each cycle left had before.
void SnapCycles(TRingCycles& cycles, const TWorkFrame& frame, const std::vector<uint8_t>* drop = nullptr, std::vector<uint32_t>* kept = nullptr);
