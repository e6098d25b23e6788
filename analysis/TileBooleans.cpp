#include "analysis/TileBooleans.h"

#include "analysis/PolygonDifference.h"

#include <algorithm>

namespace {

// The polygon engine's edges, scan lines, crossings, output points and tree per point it is given
// and per point it makes (about 220 bytes were seen where shapes overlap much), with the copies of
// what it is given and makes.
constexpr uint64_t EngineBytesPerPoint = 256;
// Tracing a result into cycles: its edges, ends, sort keys and links per point.
constexpr uint64_t TracingBytesPerPoint = 96;
// A kept cycle: its points, and its start, area and border flag per cycle (at most one per three points).
constexpr uint64_t KeptBytesPerPoint = sizeof(TPoint) + (sizeof(size_t) + sizeof(TInt128) + 1 + 2) / 3 + 1;

// Points a result can have: every point given, and both ends of each crossing.
uint64_t ResultPoints(uint64_t points, uint64_t crossings) { return points + 2 * crossings; }

// Adds the shape's outline as the engine takes it, moved by -offset. The engine can go wrong where
// an outline runs back along itself (a boundary cut open to its hole, or clipped to the tile where
// it goes around outside, lying over another shape's edges): those stretches are taken out first,
// which leaves every point's winding as it was.
void AddEngineShape(const TTileShape& s, TPoint offset, ClipperLib::Paths& paths)
{
    const auto moved = [&](TPoint p) { return ClipperLib::IntPoint(int64_t{p.X} - offset.X, int64_t{p.Y} - offset.Y); };
    if (s.IsBox()) {
        paths.push_back({moved({s.MinX, s.MinY}), moved({s.MaxX, s.MinY}), moved({s.MaxX, s.MaxY}), moved({s.MinX, s.MaxY})});
        return;
    }
    const std::span<const TPoint> outline(s.Points, s.Count);
    const TRingCycles cancelled = CancelRunsBack({&outline, 1});
    for (size_t c = 0; c < cancelled.Count(); ++c) {
        ClipperLib::Path& path = paths.emplace_back();
        path.reserve(cancelled.Cycle(c).size());
        for (const TPoint p : cancelled.Cycle(c))
            path.push_back(moved(p));
    }
}

// One side of a difference as rings that neither touch nor run along each other: a box alone as it
// is, anything else united.
bool UnitedSide(const ClipperLib::Paths& rings, ClipperLib::Paths& united)
{
    if (rings.empty()) {
        united.clear();
        return true;
    }
    if (rings.size() == 1 && rings.front().size() == 4 && rings.front()[0].Y == rings.front()[1].Y && rings.front()[1].X == rings.front()[2].X
        && rings.front()[2].Y == rings.front()[3].Y && rings.front()[3].X == rings.front()[0].X) {
        united = rings;
        return true;
    }
    return UniteRings(rings, united);
}

} // namespace

uint64_t TileRunningBytes(uint64_t points, uint64_t crossings)
{
    return (EngineBytesPerPoint + TracingBytesPerPoint) * ResultPoints(points, crossings);
}

uint64_t TileKeptBytes(uint64_t points, uint64_t crossings)
{
    return 2 * KeptBytesPerPoint * ResultPoints(points, crossings) + 256;
}

bool TileBooleans(const TTile& tile, TTileRegions& regions)
{
    // The engine works near the origin, where its arithmetic is quickest; an even offset keeps
    // every point where it lies on the doubled grid.
    const TPoint offset{static_cast<int32_t>(((tile.Clip.MinX + tile.Clip.MaxX) / 2) & ~int64_t{1}),
                        static_cast<int32_t>(((tile.Clip.MinY + tile.Clip.MaxY) / 2) & ~int64_t{1})};
    std::array<ClipperLib::Paths, 3> sets;  // by TShapeSet
    for (const TTileShape& s : tile.Shapes)
        AddEngineShape(s, offset, sets[static_cast<size_t>(s.Set)]);
    for (size_t w = 0; w < 2; ++w) {
        if (sets[w].empty())
            continue;
        // The engine can go wrong where the rings of one side of a difference run along each
        // other or touch (a boundary cut open to its hole along a line of no width, lying on
        // another's edge): each side is first united into rings that do not, which it takes
        // reliably.
        ClipperLib::Paths taking = sets[1 - w];
        taking.insert(taking.end(), sets[2].begin(), sets[2].end());
        ClipperLib::Paths subject, clip;
        if (!UnitedSide(sets[w], subject) || !UnitedSide(taking, clip))
            return false;
        TPieceList made;
        if (!AppendDifference(subject, clip, made))
            return false;
        for (TPoint& p : made.Points)
            p = {p.X + offset.X, p.Y + offset.Y};
        std::vector<std::span<const TPoint>> rings;
        rings.reserve(made.Rings());
        for (size_t r = 0; r < made.Rings(); ++r)
            rings.push_back(made.Ring(r));
        regions.Cycles[w] = TraceRingCycles(rings);
        const TRingCycles& cycles = regions.Cycles[w];
        regions.Border[w].assign(cycles.Count(), 0);
        if (tile.CutSides == 0)
            continue;
        for (size_t c = 0; c < cycles.Count(); ++c) {
            const std::span<const TPoint> cycle = cycles.Cycle(c);
            regions.Border[w][c] = std::any_of(cycle.begin(), cycle.end(), [&](TPoint p) { return tile.OnCut(p); }) ? 1 : 0;
        }
    }
    return true;
}
