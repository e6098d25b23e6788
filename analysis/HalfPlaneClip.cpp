/*
 * Clips a ring to one side of an axis-parallel line in one pass over its edges: an edge strictly
 * across the line adds its crossing, and a kept end adds itself; crossings are computed in 128
 * bits and rounded.
 */
#include "analysis/HalfPlaneClip.h"

#include "analysis/RingGeometry.h"

#include <utility>

namespace {

int32_t Along(TPoint p, TClipAxis axis) { return axis == TClipAxis::X ? p.X : p.Y; }
int32_t Across(TPoint p, TClipAxis axis) { return axis == TClipAxis::X ? p.Y : p.X; }

// numerator / denominator (denominator > 0), a half rounded away from zero.
int64_t RoundedQuotient(TInt128 numerator, TInt128 denominator)
{
    const bool negative = numerator < 0;
    const TInt128 magnitude = negative ? -numerator : numerator;
    // Adding half the denominator before dividing rounds a half away from zero: 5/2 gives (10 + 2)
    // / 4 = 3, and -5/2 gives -3.
    const TInt128 rounded = (2 * magnitude + denominator) / (2 * denominator);
    return static_cast<int64_t>(negative ? -rounded : rounded);
}

} // namespace

TPoint CrossingWithLine(TPoint a, TPoint b, TClipAxis axis, int32_t at)
{
    // From the end lower along the axis, so that the edge gives one point either way it runs.
    if (Along(a, axis) > Along(b, axis) || (Along(a, axis) == Along(b, axis) && Across(a, axis) > Across(b, axis)))
        std::swap(a, b);
    const TInt128 run = TInt128{Along(b, axis)} - Along(a, axis);
    const TInt128 rise = TInt128{Across(b, axis)} - Across(a, axis);
    // From a=(0,0) to b=(3,1) at X=2: 2 x 1 / 3 rounds to 1, giving (2,1).
    const int64_t across = Across(a, axis) + RoundedQuotient((TInt128{at} - Along(a, axis)) * rise, run);
    const auto value = static_cast<int32_t>(across);
    return axis == TClipAxis::X ? TPoint{at, value} : TPoint{value, at};
}

void ClipRingToHalfPlane(std::span<const TPoint> ring, TClipAxis axis, int32_t at, bool keepLow, std::vector<TPoint>& out)
{
    const auto inside = [&](TPoint p) { return keepLow ? Along(p, axis) <= at : Along(p, axis) >= at; };
    const size_t n = ring.size();
    for (size_t k = 0; k < n; ++k) {
        const TPoint previous = ring[k == 0 ? n - 1 : k - 1], current = ring[k];
        const bool in = inside(current), wasIn = inside(previous);
        // An end on the line is itself the crossing and is kept by either side, so no extra point
        // is added.
        if (in != wasIn && Along(previous, axis) != at && Along(current, axis) != at)
            out.push_back(CrossingWithLine(previous, current, axis, at));
        if (in)
            out.push_back(current);
    }
}
