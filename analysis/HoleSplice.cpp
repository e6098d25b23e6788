#include "analysis/HoleSplice.h"

#include "analysis/EdgeSweep.h"

#include <algorithm>
#include <numeric>

namespace {

// The cycles' points as vertices 0 .. n - 1; edge v runs from vertex v to the next of its cycle.
class TCycleVertices {
public:
    explicit TCycleVertices(const TRingCycles& cycles) : Cycles_(cycles), CycleOf_(cycles.Points.size())
    {
        for (size_t c = 0; c < cycles.Count(); ++c)
            std::fill(CycleOf_.begin() + static_cast<std::ptrdiff_t>(cycles.Start[c]), CycleOf_.begin() + static_cast<std::ptrdiff_t>(cycles.Start[c + 1]),
                      static_cast<int32_t>(c));
    }
    size_t Count() const { return CycleOf_.size(); }
    TPoint At(size_t v) const { return Cycles_.Points[v]; }
    int32_t Cycle(size_t v) const { return CycleOf_[v]; }
    size_t Next(size_t v) const { return v + 1 < Cycles_.Start[static_cast<size_t>(CycleOf_[v]) + 1] ? v + 1 : Cycles_.Start[static_cast<size_t>(CycleOf_[v])]; }
    size_t Prev(size_t v) const { return v > Cycles_.Start[static_cast<size_t>(CycleOf_[v])] ? v - 1 : Cycles_.Start[static_cast<size_t>(CycleOf_[v]) + 1] - 1; }

private:
    const TRingCycles& Cycles_;
    std::vector<int32_t> CycleOf_;
};

// Where a hole is joined to the boundary around it: at a vertex, or at a point of an edge.
struct TBridge {
    int32_t Hole = -1;       // the hole's cycle
    size_t Anchor = 0;       // the vertex, or the edge (its first vertex)
    bool OnEdge = false;
    TPoint At;               // the anchor's point
    TVector Direction;       // from At towards the hole, for ordering the bridges met at one point
    TVector BackDirection;   // from the hole's top point towards At
};

// The bridges of all holes: for each hole the first point met above its top point between the
// edges to its left and right, found in one sweep.
std::vector<TBridge> FindBridges(const TCycleVertices& v, const TRingCycles& cycles, const std::vector<size_t>& topOf)
{
    const size_t n = v.Count();
    std::vector<int32_t> holeAtTop(n, -1);
    for (size_t c = 0; c < cycles.Count(); ++c)
        if (cycles.DoubleArea[c] < 0)
            holeAtTop[topOf[c]] = static_cast<int32_t>(c);
    std::vector<TSegment> edges(n);
    for (size_t e = 0; e < n; ++e)
        edges[e] = {v.At(e), v.At(v.Next(e))};
    const TEdgeSweep sweep(edges);
    // Holes waiting, by the edge left of their gap (slot 0: none, slot e + 1: edge e), each slot a
    // list through nextWaiting.
    std::vector<int32_t> waiting(n + 1, -1), nextWaiting(cycles.Count(), -1);
    std::vector<TBridge> bridges;
    bridges.reserve(static_cast<size_t>(std::count_if(cycles.DoubleArea.begin(), cycles.DoubleArea.end(), [](TInt128 a) { return a < 0; })));
    std::vector<int32_t> through;  // edges the point lies inside of
    std::vector<uint32_t> order;    // the vertices at the point: the first ends of their edges
    size_t first = 0, last = 0;
    sweep.Run(
        [&](const TEdgeSweep::TAtPoint& at) {
            const TPoint q = at.Point;
            order.clear();
            for (const std::span<const int32_t> ends : {at.Ending, at.Beginning})
                for (const int32_t e : ends)
                    if (v.At(static_cast<size_t>(e)) == q)
                        order.push_back(static_cast<uint32_t>(e));
            std::sort(order.begin(), order.end());
            first = 0;
            last = order.size();
            through.clear();
            for (const int32_t e : at.OnIt)
                if (sweep.High(static_cast<size_t>(e)) != q)
                    through.push_back(e);
            // Holes waiting in the gaps this point closes bridge to it, to whatever owns the
            // corner of the region they lie in.
            const auto answer = [&](int64_t key) {
                int32_t& slot = waiting[static_cast<size_t>(key + 1)];
                for (int32_t hole = slot; hole >= 0; hole = nextWaiting[static_cast<size_t>(hole)]) {
                    const TPoint top = v.At(topOf[static_cast<size_t>(hole)]);
                    TBridge bridge;
                    bridge.Hole = hole;
                    bridge.At = q;
                    bridge.Direction = top - q;
                    bridge.BackDirection = q - top;
                    bool owned = false;
                    for (size_t k = first; k < last && !owned; ++k) {
                        const size_t w = order[k];
                        if (TClockwiseFrom(v.At(v.Prev(w)) - q).Inside(bridge.Direction, v.At(v.Next(w)) - q)) {
                            bridge.Anchor = w;
                            owned = true;
                        }
                    }
                    for (size_t k = 0; k < through.size() && !owned; ++k) {
                        const auto e = static_cast<size_t>(through[k]);
                        if (TClockwiseFrom(v.At(e) - q).Inside(bridge.Direction, v.At(v.Next(e)) - q)) {
                            bridge.Anchor = e;
                            bridge.OnEdge = true;
                            owned = true;
                        }
                    }
                    if (!owned && first < last)
                        bridge.Anchor = order[first];
                    else if (!owned)
                        continue;  // nothing owns the point: the hole stays unplaced
                    bridges.push_back(bridge);
                }
                slot = -1;
            };
            answer(at.Left);
            for (const int32_t e : at.OnIt)
                answer(e);
        },
        [&](TPoint q, int32_t leftAbove) {
            for (size_t k = first; k < last; ++k) {
                const int32_t hole = holeAtTop[order[k]];
                if (hole < 0)
                    continue;
                if (!through.empty()) {
                    // The top point lies on an edge: the hole is spliced in right there.
                    const auto e = static_cast<size_t>(through.front());
                    const TVector along = v.At(v.Next(e)) - v.At(e);
                    TBridge bridge;
                    bridge.Hole = hole;
                    bridge.Anchor = e;
                    bridge.OnEdge = true;
                    bridge.At = q;
                    bridge.Direction = v.At(v.Next(order[k])) - q;
                    bridge.BackDirection = {along.Y, -along.X};  // off the edge, away from the region
                    bridges.push_back(bridge);
                    continue;
                }
                int32_t& slot = waiting[static_cast<size_t>(leftAbove + 1)];
                nextWaiting[static_cast<size_t>(hole)] = slot;
                slot = hole;
            }
        });
    return bridges;
}

// Where the polygon engine rounds a crossing, an edge can cross another a fraction of a unit, and
// the sweep may then miss the gap a hole waits in. Such a hole is joined to the first edge straight
// above its top point, at that edge's nearer end: the bridge may cross where the engine's edges
// cross, but the hole stays in the outline that holds it. Each such hole looks at every edge.
void AddCrossedBridges(const TCycleVertices& v, const TRingCycles& cycles, const std::vector<size_t>& topOf, std::vector<TBridge>& bridges)
{
    std::vector<uint8_t> bridged(cycles.Count(), 0);
    for (const TBridge& b : bridges)
        bridged[static_cast<size_t>(b.Hole)] = 1;
    for (size_t c = 0; c < cycles.Count(); ++c) {
        if (cycles.DoubleArea[c] >= 0 || bridged[c])
            continue;
        const TPoint top = v.At(topOf[c]);
        // The lowest crossing of the line X = top.X above top: Y as a fraction, compared exactly.
        size_t best = v.Count();
        TInt128 bestNumerator = 0, bestDenominator = 1;
        for (size_t e = 0; e < v.Count(); ++e) {
            if (static_cast<size_t>(v.Cycle(e)) == c)
                continue;
            const TPoint a = v.At(e), b = v.At(v.Next(e));
            if (std::min(a.X, b.X) > top.X || std::max(a.X, b.X) < top.X)
                continue;
            TInt128 numerator, denominator;
            if (a.X == b.X) {
                numerator = std::min(a.Y, b.Y);
                denominator = 1;
            } else {
                // y = a.Y + (top.X - a.X) (b.Y - a.Y) / (b.X - a.X), over a positive denominator
                denominator = TInt128{b.X} - a.X;
                numerator = TInt128{a.Y} * denominator + (TInt128{top.X} - a.X) * (TInt128{b.Y} - a.Y);
                if (denominator < 0) {
                    denominator = -denominator;
                    numerator = -numerator;
                }
            }
            if (numerator <= TInt128{top.Y} * denominator)
                continue;
            if (best == v.Count() || numerator * bestDenominator < bestNumerator * denominator) {
                best = e;
                bestNumerator = numerator;
                bestDenominator = denominator;
            }
        }
        if (best == v.Count())
            continue;  // nothing above: no outline holds it
        const TPoint a = v.At(best), b = v.At(v.Next(best));
        const int64_t da = std::abs(int64_t{a.X} - top.X) + std::abs(int64_t{a.Y} - top.Y);
        const int64_t db = std::abs(int64_t{b.X} - top.X) + std::abs(int64_t{b.Y} - top.Y);
        TBridge bridge;
        bridge.Hole = static_cast<int32_t>(c);
        bridge.Anchor = da <= db ? best : v.Next(best);
        bridge.At = v.At(bridge.Anchor);
        bridge.Direction = top - bridge.At;
        bridge.BackDirection = bridge.At - top;
        bridges.push_back(bridge);
    }
}

// Each hole's top point, its bridge, and the outline it belongs to.
struct THolePlaces {
    std::vector<size_t> TopOf;       // per cycle: the last point the sweep meets
    std::vector<TBridge> Bridges;
    std::vector<int32_t> Outline;    // per cycle: the outline whose piece it is, -1 for none
};

THolePlaces PlaceHoles(const TCycleVertices& v, const TRingCycles& cycles)
{
    THolePlaces places;
    places.TopOf.assign(cycles.Count(), 0);
    for (size_t c = 0; c < cycles.Count(); ++c) {
        size_t top = cycles.Start[c];
        for (size_t w = cycles.Start[c]; w < cycles.Start[c + 1]; ++w)
            if (SweepBefore(v.At(top), v.At(w)))
                top = w;
        places.TopOf[c] = top;
    }
    if (std::any_of(cycles.DoubleArea.begin(), cycles.DoubleArea.end(), [](TInt128 a) { return a < 0; })) {
        places.Bridges = FindBridges(v, cycles, places.TopOf);
        AddCrossedBridges(v, cycles, places.TopOf, places.Bridges);
    }
    // The outline each hole belongs to, through the holes its bridge reaches.
    std::vector<int32_t> parent(cycles.Count(), -1);
    for (const TBridge& bridge : places.Bridges)
        parent[static_cast<size_t>(bridge.Hole)] = v.Cycle(bridge.Anchor);
    // Each chain followed once: the outline found is kept for every hole on the way.
    constexpr int32_t Unknown = -2;
    places.Outline.assign(cycles.Count(), Unknown);
    std::vector<int32_t> chain;
    for (size_t c = 0; c < cycles.Count(); ++c) {
        chain.clear();
        int32_t at = static_cast<int32_t>(c);
        while (at >= 0 && places.Outline[static_cast<size_t>(at)] == Unknown && cycles.DoubleArea[static_cast<size_t>(at)] < 0
               && chain.size() <= cycles.Count()) {
            places.Outline[static_cast<size_t>(at)] = -1;  // on the way: a chain that comes back here holds no outline
            chain.push_back(at);
            at = parent[static_cast<size_t>(at)];
        }
        int32_t found = -1;
        if (at >= 0 && cycles.DoubleArea[static_cast<size_t>(at)] > 0)
            found = at;
        else if (at >= 0 && places.Outline[static_cast<size_t>(at)] != Unknown)
            found = places.Outline[static_cast<size_t>(at)];
        for (const int32_t h : chain)
            places.Outline[static_cast<size_t>(h)] = found;
        if (cycles.DoubleArea[c] > 0)
            places.Outline[c] = static_cast<int32_t>(c);
    }
    return places;
}

} // namespace

void TSplicedPolygons::Append(const TSplicedPolygons& more)
{
    const size_t base = Points.size();
    Points.insert(Points.end(), more.Points.begin(), more.Points.end());
    for (size_t k = 1; k < more.Start.size(); ++k)
        Start.push_back(base + more.Start[k]);
    OutlineDoubleArea.insert(OutlineDoubleArea.end(), more.OutlineDoubleArea.begin(), more.OutlineDoubleArea.end());
    NetDoubleArea.insert(NetDoubleArea.end(), more.NetDoubleArea.begin(), more.NetDoubleArea.end());
}

void AppendPieces(const TRingCycles& cycles, TPieceList& out)
{
    const TCycleVertices v(cycles);
    const THolePlaces places = PlaceHoles(v, cycles);
    std::vector<std::vector<uint32_t>> holes(cycles.Count());
    for (size_t c = 0; c < cycles.Count(); ++c)
        if (cycles.DoubleArea[c] < 0 && places.Outline[c] >= 0)
            holes[static_cast<size_t>(places.Outline[c])].push_back(static_cast<uint32_t>(c));
    for (size_t c = 0; c < cycles.Count(); ++c) {
        if (cycles.DoubleArea[c] <= 0)
            continue;
        out.AddRing(cycles.Cycle(c));
        for (const uint32_t h : holes[c])
            out.AddRing(cycles.Cycle(h));
        out.EndPiece();
    }
}

TSplicedPolygons SpliceHoles(const TRingCycles& cycles)
{
    const TCycleVertices v(cycles);
    const size_t n = v.Count();
    const THolePlaces places = PlaceHoles(v, cycles);
    const std::vector<size_t>& topOf = places.TopOf;
    const std::vector<TBridge>& bridges = places.Bridges;
    const std::vector<int32_t>& outline = places.Outline;

    // The rings as linked nodes: first the vertices, then copies and points on edges.
    std::vector<TPoint> point(cycles.Points);
    std::vector<size_t> next(n);
    const auto newNode = [&](TPoint p) {
        point.push_back(p);
        next.push_back(0);
        return point.size() - 1;
    };
    // A bridged hole is entered at its top point and left at a copy of it.
    std::vector<size_t> arrive(n);
    std::iota(arrive.begin(), arrive.end(), size_t{0});
    std::vector<size_t> leaveOf(cycles.Count(), 0);
    for (size_t c = 0; c < cycles.Count(); ++c)
        if (cycles.DoubleArea[c] < 0 && outline[c] >= 0) {
            leaveOf[c] = newNode(v.At(topOf[c]));
            arrive[topOf[c]] = leaveOf[c];
        }
    // Points on edges where bridges meet them, in order along each edge.
    std::vector<size_t> onEdge;
    for (size_t b = 0; b < bridges.size(); ++b)
        if (bridges[b].OnEdge && outline[static_cast<size_t>(bridges[b].Hole)] >= 0)
            onEdge.push_back(b);
    std::sort(onEdge.begin(), onEdge.end(), [&](size_t a, size_t b) {
        const TBridge &x = bridges[a], &y = bridges[b];
        if (x.Anchor != y.Anchor)
            return x.Anchor < y.Anchor;
        const TPoint from = v.At(x.Anchor);
        const TInt128 dx = TInt128{x.At.X - int64_t{from.X}} * (x.At.X - int64_t{from.X}) + TInt128{x.At.Y - int64_t{from.Y}} * (x.At.Y - int64_t{from.Y});
        const TInt128 dy = TInt128{y.At.X - int64_t{from.X}} * (y.At.X - int64_t{from.X}) + TInt128{y.At.Y - int64_t{from.Y}} * (y.At.Y - int64_t{from.Y});
        return dx != dy ? dx < dy : a < b;
    });
    std::vector<size_t> anchorNode(bridges.size(), 0);  // where each bridge leaves its boundary
    for (size_t w = 0; w < n; ++w)
        next[w] = arrive[v.Next(w)];
    for (size_t k = 0; k < onEdge.size();) {
        const size_t e = bridges[onEdge[k]].Anchor;
        size_t tail = e;
        while (k < onEdge.size() && bridges[onEdge[k]].Anchor == e) {
            const TPoint at = bridges[onEdge[k]].At;
            const size_t node = newNode(at);
            next[node] = next[tail];
            next[tail] = node;
            tail = node;
            for (; k < onEdge.size() && bridges[onEdge[k]].Anchor == e && bridges[onEdge[k]].At == at; ++k)
                anchorNode[onEdge[k]] = node;
        }
    }
    for (size_t b = 0; b < bridges.size(); ++b)
        if (!bridges[b].OnEdge)
            anchorNode[b] = bridges[b].Anchor;

    // At each node the bridges in the order the region's corner meets them, clockwise from the
    // edge the ring arrives by; at a hole's top point the way back to its own bridge splits them
    // into those met when the hole is entered and those met when it is left.
    struct TTurn {
        size_t Node;
        TVector From;      // towards the point the ring arrives from
        TVector Direction;
        int32_t Hole;      // -1: the way back up the hole's own bridge
    };
    std::vector<TTurn> turns;
    for (size_t b = 0; b < bridges.size(); ++b) {
        const TBridge& bridge = bridges[b];
        const auto hole = static_cast<size_t>(bridge.Hole);
        if (outline[hole] < 0)
            continue;
        const size_t anchor = anchorNode[b];
        const TPoint before = bridge.OnEdge ? v.At(bridge.Anchor) : v.At(v.Prev(bridge.Anchor));
        turns.push_back({anchor, before - bridge.At, bridge.Direction, bridge.Hole});
        const size_t top = topOf[hole];
        turns.push_back({top, v.At(v.Prev(top)) - v.At(top), bridge.BackDirection, -1});
    }
    std::sort(turns.begin(), turns.end(), [](const TTurn& a, const TTurn& b) {
        if (a.Node != b.Node)
            return a.Node < b.Node;
        return TClockwiseFrom(a.From).Before(a.Direction, b.Direction);
    });
    // A hole is left at the end of the chain behind its top point's copy: the copy itself until
    // bridges of holes met when leaving are spliced in after it.
    constexpr size_t Open = static_cast<size_t>(-1);
    std::vector<size_t> exitOf(leaveOf);
    for (size_t c = 0; c < cycles.Count(); ++c)
        if (cycles.DoubleArea[c] < 0 && outline[c] >= 0)
            next[leaveOf[c]] = Open;
    // Splices hole `hole` in after `node`: node, the hole from its top point round to its copy,
    // then a copy of node, then what followed node. `owner`: the hole whose copy `node` is, if any.
    const auto spliceAfter = [&](size_t node, int32_t hole, int32_t owner) {
        const auto h = static_cast<size_t>(hole);
        const size_t back = newNode(point[node]);
        next[back] = next[node];
        next[node] = topOf[h];
        next[exitOf[h]] = back;
        if (next[back] == Open && owner >= 0)
            exitOf[static_cast<size_t>(owner)] = back;
    };
    for (size_t first = 0; first < turns.size();) {
        size_t last = first + 1;
        while (last < turns.size() && turns[last].Node == turns[first].Node)
            ++last;
        const auto own = std::find_if(turns.begin() + static_cast<std::ptrdiff_t>(first), turns.begin() + static_cast<std::ptrdiff_t>(last),
                                      [](const TTurn& t) { return t.Hole < 0; });
        const size_t split = static_cast<size_t>(own - turns.begin());
        if (split < last) {
            // A hole's top point: after its own way back (entering) at the top, before it (leaving) at the copy.
            const int32_t hole = v.Cycle(turns[split].Node);
            for (size_t k = last; k-- > split + 1;)
                spliceAfter(turns[split].Node, turns[k].Hole, -1);
            for (size_t k = split; k-- > first;)
                spliceAfter(leaveOf[static_cast<size_t>(hole)], turns[k].Hole, hole);
        } else {
            for (size_t k = last; k-- > first;)
                spliceAfter(turns[first].Node, turns[k].Hole, -1);
        }
        first = last;
    }

    TSplicedPolygons polygons;
    std::vector<TInt128> net(cycles.Count(), 0);
    for (size_t c = 0; c < cycles.Count(); ++c)
        if (outline[c] >= 0)
            net[static_cast<size_t>(outline[c])] += cycles.DoubleArea[c];
    for (size_t c = 0; c < cycles.Count(); ++c) {
        if (cycles.DoubleArea[c] <= 0)
            continue;
        const size_t start = cycles.Start[c];
        const size_t begin = polygons.Points.size();
        size_t node = start;
        for (size_t steps = 0; steps < point.size(); ++steps) {
            if (polygons.Points.size() == begin || polygons.Points.back() != point[node])
                polygons.Points.push_back(point[node]);
            node = next[node];
            if (node == start || node >= point.size())
                break;
        }
        while (polygons.Points.size() - begin > 1 && polygons.Points.back() == polygons.Points[begin])
            polygons.Points.pop_back();
        polygons.Points.push_back(polygons.Points[begin]);
        polygons.Start.push_back(polygons.Points.size());
        polygons.OutlineDoubleArea.push_back(cycles.DoubleArea[c]);
        polygons.NetDoubleArea.push_back(net[c]);
    }
    return polygons;
}
