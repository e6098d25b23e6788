/*
 * Brings ring cycles onto the layout's grid in place: each cycle is copied out, thinned, taken out
 * of the work frame and back, thinned again and written over what was already read.
 * DropStraightPoints compacts a ring as a stack over its own storage, then trims the seam where
 * the ring closes.
 */
#include "analysis/GridSnap.h"

size_t DropStraightPoints(std::span<TPoint> ring)
{
    // Runs straight on, or turns right back (a stretch of no width there and back).
    const auto needless = [](TPoint a, TPoint b, TPoint c) { return Cross(b - a, c - b) == 0; };
    // ring[0, kept) is the stack; kept never passes k, so no unread point is overwritten.
    size_t kept = 0;
    for (size_t k = 0; k < ring.size(); ++k) {
        const TPoint p = ring[k];
        if (kept > 0 && ring[kept - 1] == p)
            continue;
        // For (0,0),(1,0),(2,0) the cross product at (1,0) is zero, so (1,0) is popped before
        // (2,0) is pushed.
        while (kept >= 2 && needless(ring[kept - 2], ring[kept - 1], p)) {
            --kept;
            if (ring[kept - 1] == p)  // back where it was
                --kept;
        }
        if (kept > 0 && ring[kept - 1] == p)
            continue;
        ring[kept++] = p;
    }
    // Where the ring closes.
    size_t first = 0;
    for (bool changed = true; changed && kept - first >= 3;) {
        changed = false;
        if (ring[kept - 1] == ring[first] || needless(ring[kept - 2], ring[kept - 1], ring[first])) {
            --kept;
            changed = true;
        } else if (needless(ring[kept - 1], ring[first], ring[first + 1])) {
            ++first;
            changed = true;
        }
    }
    // Fewer than three points enclose no area.
    if (kept - first < 3)
        return 0;
    std::copy(ring.begin() + static_cast<std::ptrdiff_t>(first), ring.begin() + static_cast<std::ptrdiff_t>(kept), ring.begin());
    return kept - first;
}

void SnapCycles(TRingCycles& cycles, const TWorkFrame& frame, const std::vector<uint8_t>* drop, std::vector<uint32_t>* kept)
{
    if (kept != nullptr)
        kept->clear();
    std::vector<TPoint> ring;
    size_t points = 0, left = 0;
    const size_t count = cycles.Count();
    for (size_t c = 0, begin = 0; c < count; ++c) {
        // Read before this cycle's own entry is written.
        const size_t end = cycles.Start[c + 1];
        ring.assign(cycles.Points.begin() + static_cast<std::ptrdiff_t>(begin), cycles.Points.begin() + static_cast<std::ptrdiff_t>(end));
        // Advanced before the drop test, so a dropped cycle's points are skipped too.
        begin = end;
        if (drop != nullptr && (*drop)[c])
            continue;
        DropStraightPoints(ring);
        for (TPoint& p : ring)
            p = frame.ToWork(frame.FromWork(p));
        DropStraightPoints(ring);
        const TInt128 area = ring.size() >= 3 ? RingDoubleArea(ring) : 0;
        // A cycle that collapsed, or whose area changed sign from the one stored, is not written.
        if (area == 0 || (area > 0) != (cycles.DoubleArea[c] > 0))
            continue;
        // Never more points than the cycle had, so the cycles written go no further than read.
        std::copy(ring.begin(), ring.end(), cycles.Points.begin() + static_cast<std::ptrdiff_t>(points));
        points += ring.size();
        // left never passes c, so each Start entry written has already been read.
        cycles.Start[left + 1] = points;
        cycles.DoubleArea[left] = area;
        ++left;
        if (kept != nullptr)
            kept->push_back(static_cast<uint32_t>(c));
    }
    cycles.Points.resize(points);
    cycles.Start.resize(left + 1);
    cycles.DoubleArea.resize(left);
}
