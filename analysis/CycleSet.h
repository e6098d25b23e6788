#pragma once
// The boundary cycles of a region, gathered from the lists that traced them without copying their
// points: cycle c runs through Points(c), closed implicitly, with the region on its left
// (an outline counter-clockwise, a hole clockwise).
#include "analysis/RingGeometry.h"

#include <cstdint>
#include <span>
#include <vector>

struct TCycleSet {
    struct TCycle {
        const TPoint* Points = nullptr;
        uint32_t Count = 0;
        bool Hole = false;
    };
    std::vector<TCycle> Cycles;

    size_t Count() const { return Cycles.size(); }
    std::span<const TPoint> Points(size_t c) const { return {Cycles[c].Points, Cycles[c].Count}; }
    TPoint At(size_t c, uint32_t v) const { return Cycles[c].Points[v]; }
    uint32_t Next(size_t c, uint32_t v) const { return v + 1 < Cycles[c].Count ? v + 1 : 0; }
    uint32_t Prev(size_t c, uint32_t v) const { return v > 0 ? v - 1 : Cycles[c].Count - 1; }
    bool Hole(size_t c) const { return Cycles[c].Hole; }
    void Add(std::span<const TPoint> points, TInt128 doubleArea) { Cycles.push_back({points.data(), static_cast<uint32_t>(points.size()), doubleArea < 0}); }
    // The point a sweep from the bottom up meets last: the highest, the rightmost of those.
    uint32_t Top(size_t c) const
    {
        uint32_t top = 0;
        for (uint32_t v = 1; v < Cycles[c].Count; ++v)
            if (SweepBefore(Cycles[c].Points[top], Cycles[c].Points[v]))
                top = v;
        return top;
    }
};
