#include "analysis/RingCycles.h"

#include "analysis/EdgeSweep.h"
#include "common/ParallelSort.h"

#include <algorithm>
#include <array>
#include <numeric>

namespace {

using TEdge = TSegment;

// Fewer edges are checked against each other directly.
constexpr size_t FewEdges = 48;

// The directions in which the ends lying on an edge are found by number: along X, along Y and at
// 45 degrees either way.
enum class TFamily : uint8_t { AlongX, AlongY, Rising, Falling, Other };

TFamily FamilyOf(const TEdge& e)
{
    const TVector d = e.To - e.From;
    if (d.Y == 0)
        return TFamily::AlongX;
    if (d.X == 0)
        return TFamily::AlongY;
    if (d.X == d.Y)
        return TFamily::Rising;
    if (d.X == -d.Y)
        return TFamily::Falling;
    return TFamily::Other;
}

// The line through p at 45 degrees of a family, and where p lies on it.
std::pair<int64_t, int64_t> OnLine(TFamily family, TPoint p)
{
    return family == TFamily::Rising ? std::pair<int64_t, int64_t>{int64_t{p.X} - p.Y, p.X} : std::pair<int64_t, int64_t>{int64_t{p.X} + p.Y, p.X};
}

// For each edge, the ends of edges that lie inside it (edge, point): where the boundary touches
// itself at a point, or runs back along itself. Edges along X, along Y and at 45 degrees look the
// ends up on their line; edges at any other slope are found by a sweep over all edges. sweepKeys,
// when given, are the ends' SweepKey numbers sorted.
std::vector<std::pair<int32_t, TPoint>> EndsOnEdges(const std::vector<TEdge>& edges, std::span<const TPoint> ends, std::vector<uint64_t> sweepKeys = {})
{
    std::vector<std::pair<int32_t, TPoint>> cuts;
    if (edges.size() <= FewEdges) {
        // Every end against every edge.
        for (size_t e = 0; e < edges.size(); ++e)
            for (const TPoint p : ends)
                if (p != edges[e].From && p != edges[e].To && SideOfLine(edges[e].From, edges[e].To, p) == 0
                    && std::min(edges[e].From.X, edges[e].To.X) <= p.X && p.X <= std::max(edges[e].From.X, edges[e].To.X)
                    && std::min(edges[e].From.Y, edges[e].To.Y) <= p.Y && p.Y <= std::max(edges[e].From.Y, edges[e].To.Y))
                    cuts.emplace_back(static_cast<int32_t>(e), p);
        return cuts;
    }
    std::array<bool, 5> present{};
    for (const TEdge& e : edges)
        present[static_cast<size_t>(FamilyOf(e))] = true;
    if (present[static_cast<size_t>(TFamily::Other)]) {
        const TEdgeSweep sweep(edges);
        sweep.Run(
            [&](const TEdgeSweep::TAtPoint& at) {
                for (const int32_t e : at.OnIt)
                    if (sweep.High(static_cast<size_t>(e)) != at.Point)
                        cuts.emplace_back(e, at.Point);
            },
            [](TPoint, int32_t) {});
        return cuts;
    }
    // Along X and along Y the ends are found by one number each: the point in sweep order, or
    // with X and Y swapped. At 45 degrees by the line and the place on it.
    for (size_t f = 0; f < 2; ++f) {
        if (!present[f])
            continue;
        const bool alongY = static_cast<TFamily>(f) == TFamily::AlongY;
        const auto key = [&](TPoint p) { return SweepKey(alongY ? TPoint{p.Y, p.X} : p); };
        std::vector<uint64_t> keys;
        if (!alongY && !sweepKeys.empty()) {
            keys.swap(sweepKeys);  // sorted already
        } else {
            keys.resize(ends.size());
            for (size_t k = 0; k < ends.size(); ++k)
                keys[k] = key(ends[k]);
            ParallelSort(keys);
        }
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        for (size_t e = 0; e < edges.size(); ++e) {
            if (static_cast<size_t>(FamilyOf(edges[e])) != f)
                continue;
            const uint64_t from = key(edges[e].From), to = key(edges[e].To);
            for (auto it = std::upper_bound(keys.begin(), keys.end(), std::min(from, to)); it != keys.end() && *it < std::max(from, to); ++it) {
                // Back from the number to the point.
                const auto a = static_cast<int32_t>(static_cast<uint32_t>(*it >> 32) ^ 0x80000000u);
                const auto b = static_cast<int32_t>(static_cast<uint32_t>(*it) ^ 0x80000000u);
                cuts.emplace_back(static_cast<int32_t>(e), alongY ? TPoint{a, b} : TPoint{b, a});
            }
        }
    }
    std::vector<std::pair<std::pair<int64_t, int64_t>, TPoint>> onLine;
    for (size_t f = 2; f < 4; ++f) {
        if (!present[f])
            continue;
        const auto family = static_cast<TFamily>(f);
        onLine.clear();
        onLine.reserve(ends.size());
        for (const TPoint p : ends)
            onLine.emplace_back(OnLine(family, p), p);
        ParallelSort(onLine, [](const auto& a, const auto& b) { return a.first < b.first; });
        for (size_t e = 0; e < edges.size(); ++e) {
            if (FamilyOf(edges[e]) != family)
                continue;
            const auto from = OnLine(family, edges[e].From), to = OnLine(family, edges[e].To);
            const std::pair<int64_t, int64_t> low{from.first, std::min(from.second, to.second)}, high{from.first, std::max(from.second, to.second)};
            auto it = std::upper_bound(onLine.begin(), onLine.end(), low, [](const auto& v, const auto& x) { return v < x.first; });
            for (; it != onLine.end() && it->first < high; ++it)
                cuts.emplace_back(static_cast<int32_t>(e), it->second);
        }
    }
    return cuts;
}

// Edges cut at the ends found inside them (EndsOnEdges).
std::vector<TEdge> CutAtEndsOnThem(const std::vector<TEdge>& edges, std::vector<std::pair<int32_t, TPoint>> cuts)
{
    if (cuts.empty())
        return edges;
    const auto along = [&](int32_t e, TPoint p) {
        const TVector d = edges[static_cast<size_t>(e)].To - edges[static_cast<size_t>(e)].From, q = p - edges[static_cast<size_t>(e)].From;
        return TInt128{d.X} * q.X + TInt128{d.Y} * q.Y;
    };
    ParallelSort(cuts, [&](const auto& a, const auto& b) { return a.first != b.first ? a.first < b.first : along(a.first, a.second) < along(b.first, b.second); });
    cuts.erase(std::unique(cuts.begin(), cuts.end(), [](const auto& a, const auto& b) { return a.first == b.first && a.second == b.second; }), cuts.end());
    std::vector<TEdge> cut;
    cut.reserve(edges.size() + cuts.size());
    size_t k = 0;
    for (size_t e = 0; e < edges.size(); ++e) {
        TPoint from = edges[e].From;
        for (; k < cuts.size() && cuts[k].first == static_cast<int32_t>(e); ++k)
            if (cuts[k].second != from) {
                cut.push_back({from, cuts[k].second});
                from = cuts[k].second;
            }
        cut.push_back({from, edges[e].To});
    }
    return cut;
}

// Edges run both ways along the same stretch cancel in pairs.
std::vector<TEdge> CancelOpposite(std::vector<TEdge> edges)
{
    const auto low = [](const TEdge& e) { return SweepBefore(e.From, e.To) ? e.From : e.To; };
    const auto high = [](const TEdge& e) { return SweepBefore(e.From, e.To) ? e.To : e.From; };
    // By the stretch each runs along, as two numbers.
    std::vector<std::pair<std::pair<uint64_t, uint64_t>, uint32_t>> keyed(edges.size());
    for (size_t k = 0; k < edges.size(); ++k)
        keyed[k] = {{SweepKey(low(edges[k])), SweepKey(high(edges[k]))}, static_cast<uint32_t>(k)};
    ParallelSort(keyed);
    {
        std::vector<TEdge> sorted(edges.size());
        for (size_t k = 0; k < edges.size(); ++k)
            sorted[k] = edges[keyed[k].second];
        edges.swap(sorted);
    }
    std::vector<TEdge> kept;
    kept.reserve(edges.size());
    for (size_t first = 0; first < edges.size();) {
        size_t last = first + 1;
        while (last < edges.size() && low(edges[last]) == low(edges[first]) && high(edges[last]) == high(edges[first]))
            ++last;
        int64_t forward = 0;
        for (size_t k = first; k < last; ++k)
            forward += edges[k].From == low(edges[k]) ? 1 : -1;
        const TEdge up{low(edges[first]), high(edges[first])};
        for (int64_t k = 0; k < (forward < 0 ? -forward : forward); ++k)
            kept.push_back(forward > 0 ? up : TEdge{up.To, up.From});
        first = last;
    }
    return kept;
}

// An edge's end at a point: the direction from the point along the edge.
struct TEdgeEnd {
    uint64_t Key;  // SweepKey of the point
    TPoint At;
    TVector Direction;
    uint32_t Edge;
    bool Leaves;
};

// Counter-clockwise from the positive X axis.
bool AngleBefore(TVector a, TVector b)
{
    const auto half = [](TVector v) { return v.Y < 0 || (v.Y == 0 && v.X < 0) ? 1 : 0; };
    const int ha = half(a), hb = half(b);
    if (ha != hb)
        return ha < hb;
    return Cross(a, b) > 0;
}

// For each edge the edge that follows it (-1 where none can).
std::vector<int64_t> FollowingEdges(const std::vector<TEdge>& edges)
{
    std::vector<TEdgeEnd> ends;
    ends.reserve(edges.size() * 2);
    for (size_t i = 0; i < edges.size(); ++i) {
        ends.push_back({SweepKey(edges[i].From), edges[i].From, edges[i].To - edges[i].From, static_cast<uint32_t>(i), true});
        ends.push_back({SweepKey(edges[i].To), edges[i].To, edges[i].From - edges[i].To, static_cast<uint32_t>(i), false});
    }
    ParallelSort(ends, [](const TEdgeEnd& a, const TEdgeEnd& b) {
        if (a.Key != b.Key)
            return a.Key < b.Key;
        return AngleBefore(a.Direction, b.Direction);
    });
    std::vector<int64_t> next(edges.size(), -1);
    std::vector<uint8_t> taken;
    for (size_t first = 0; first < ends.size();) {
        size_t last = first + 1;
        while (last < ends.size() && ends[last].At == ends[first].At)
            ++last;
        const size_t n = last - first;
        taken.assign(n, 0);
        // The region lies clockwise of an arriving edge, up to the next edge there: the edge that
        // leaves first going clockwise from it.
        for (size_t k = 0; k < n; ++k) {
            if (ends[first + k].Leaves)
                continue;
            for (size_t step = 1; step < n; ++step) {
                const size_t j = (k + n - step) % n;
                if (ends[first + j].Leaves && !taken[j]) {
                    taken[j] = 1;
                    next[ends[first + k].Edge] = ends[first + j].Edge;
                    break;
                }
            }
        }
        first = last;
    }
    return next;
}

// Ends the cycle that began at `begin` in cycles.Points: kept with its area, or dropped when it
// has none (an open chain counts as none) unless kept empty: such a cycle can still wind around
// points, with as much area turning one way as the other.
void EndCycle(TRingCycles& cycles, size_t begin, bool closed, bool keepEmpty)
{
    const std::span<const TPoint> cycle(cycles.Points.data() + begin, cycles.Points.size() - begin);
    const TInt128 area = closed ? RingDoubleArea(cycle) : 0;
    if (!closed || (area == 0 && !(keepEmpty && cycle.size() >= 3))) {
        cycles.Points.resize(begin);
        return;
    }
    cycles.Start.push_back(cycles.Points.size());
    cycles.DoubleArea.push_back(area);
}

// The rings as they are given, each a cycle (repeated points dropped).
TRingCycles CyclesAsGiven(std::span<const std::span<const TPoint>> rings, size_t points, bool keepEmpty)
{
    TRingCycles cycles;
    cycles.Points.reserve(points);
    for (std::span<const TPoint> ring : rings) {
        const size_t begin = cycles.Points.size();
        for (size_t k = 0; k < ring.size(); ++k)
            if (ring[k] != ring[k + 1 < ring.size() ? k + 1 : 0])
                cycles.Points.push_back(ring[k]);
        EndCycle(cycles, begin, true, keepEmpty);
    }
    return cycles;
}

// The rings' edges cut where ends lie on them, stretches run both ways cancelled, linked again at
// each point; a cycle of no area is kept only where asked (it can still wind around points).
TRingCycles LinkedCycles(std::span<const std::span<const TPoint>> rings, bool keepEmpty)
{
    size_t points = 0;
    for (std::span<const TPoint> ring : rings)
        points += ring.size();
    std::vector<TEdge> edges;
    std::vector<TPoint> ends;
    edges.reserve(points);
    ends.reserve(points);
    for (std::span<const TPoint> ring : rings)
        for (size_t k = 0; k < ring.size(); ++k) {
            const TPoint a = ring[k], b = ring[k + 1 < ring.size() ? k + 1 : 0];
            if (a != b) {
                edges.push_back({a, b});
                ends.push_back(a);
            }
        }
    // Where each point of the rings is met once and no end lies on an edge, no ring touches itself
    // or another: the rings are the cycles.
    std::vector<uint64_t> keys(ends.size());
    for (size_t k = 0; k < ends.size(); ++k)
        keys[k] = SweepKey(ends[k]);
    ParallelSort(keys);
    const bool repeated = std::adjacent_find(keys.begin(), keys.end()) != keys.end();
    std::vector<std::pair<int32_t, TPoint>> cuts = EndsOnEdges(edges, ends, std::move(keys));
    if (!repeated && cuts.empty())
        return CyclesAsGiven(rings, ends.size(), keepEmpty);
    edges = CancelOpposite(CutAtEndsOnThem(edges, std::move(cuts)));
    std::vector<TPoint>().swap(ends);
    const std::vector<int64_t> next = FollowingEdges(edges);
    TRingCycles cycles;
    cycles.Points.reserve(edges.size());
    std::vector<uint8_t> visited(edges.size(), 0);
    for (size_t first = 0; first < edges.size(); ++first) {
        if (visited[first])
            continue;
        const size_t begin = cycles.Points.size();
        int64_t e = static_cast<int64_t>(first);
        while (e >= 0 && !visited[static_cast<size_t>(e)]) {
            visited[static_cast<size_t>(e)] = 1;
            cycles.Points.push_back(edges[static_cast<size_t>(e)].From);
            e = next[static_cast<size_t>(e)];
        }
        EndCycle(cycles, begin, e == static_cast<int64_t>(first), keepEmpty);
    }
    return cycles;
}

} // namespace

TRingCycles TraceRingCycles(std::span<const std::span<const TPoint>> rings) { return LinkedCycles(rings, false); }

TRingCycles CancelRunsBack(std::span<const std::span<const TPoint>> rings) { return LinkedCycles(rings, true); }
