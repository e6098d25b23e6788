#pragma once
// The boundary of a region traced again into cycles that depend on the region alone, not on how a
// polygon Boolean happened to link its rings. The rings given keep the region on their left
// (outlines counter-clockwise, holes clockwise); they may touch themselves or each other at points
// and run back along themselves where the region is zero wide. Here:
// - stretches the boundary runs both ways (zero-wide parts of a ring, or two rings along one
//   line) cancel, after the edges on one line are cut at each other's ends;
// - where several edges meet at a point, each edge arriving goes on with the edge that leaves
//   next to it on the region's side, so each cycle bounds one corner of the region there: two
//   pieces that meet at a point get cycles of their own, and a hole touching its outline at a
//   point becomes part of the outline's cycle;
// - cycles of no area are dropped.
// Each cycle keeps the region on its left: those with positive area are outlines, the others holes.
#include "analysis/RingGeometry.h"

#include <cstdint>
#include <span>
#include <vector>

struct TRingCycles {
    std::vector<TPoint> Points;
    std::vector<size_t> Start{0};  // cycle c: Points[Start[c] .. Start[c + 1]), closed implicitly
    std::vector<TInt128> DoubleArea;

    size_t Count() const { return Start.size() - 1; }
    std::span<const TPoint> Cycle(size_t c) const { return {Points.data() + Start[c], Start[c + 1] - Start[c]}; }
};

TRingCycles TraceRingCycles(std::span<const std::span<const TPoint>> rings);

// Any rings (their windings added up) with every stretch their edges run both ways cancelled and
// the rest linked again into cycles, none dropped: each point off the edges keeps its winding
// number, so a polygon Boolean under the non-zero rule covers the same, but no two edges run back
// along each other, where the polygon engine can go wrong.
TRingCycles CancelRunsBack(std::span<const std::span<const TPoint>> rings);

// What TraceRingCycles holds at most while it works, per point given, the cycles it makes included
// (its large sorts take a buffer as large as what they sort).
constexpr uint64_t TraceRingCyclesBytesPerPoint = 448;
