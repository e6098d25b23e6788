#include "analysis/HoleBridges.h"

#include "analysis/IndexLoop.h"
#include "common/BackgroundWork.h"
#include "common/ParallelFor.h"

#include <algorithm>
#include <limits>

namespace {

constexpr uint32_t NoCycle = std::numeric_limits<uint32_t>::max();
// Holes looked for at once, so that what the looks hold stays small.
constexpr size_t HolesPerBatch = size_t{1} << 18;
// What a hole's look holds while it is looked for (its record, its looks and what they find).
constexpr uint64_t BytesPerHole = 160;

// A height on a look: Num / Den with Den > 0.
struct THeight {
    TInt128 Num = 0;
    TInt128 Den = 1;
};
bool Below(const THeight& a, const THeight& b) { return a.Num * b.Den < b.Num * a.Den; }
bool SameHeight(const THeight& a, const THeight& b) { return a.Num * b.Den == b.Num * a.Den; }

// Where the look up from p meets the edge from a to b: above p, or at p for an edge along the look
// that reaches above it.
bool LookMeets(TPoint p, TPoint a, TPoint b, THeight& at)
{
    if (a.X == b.X) {
        if (a.X != p.X || std::max(a.Y, b.Y) <= p.Y)
            return false;
        at = {std::max(std::min(a.Y, b.Y), p.Y), 1};
        return true;
    }
    if (a.X > b.X)
        std::swap(a, b);
    if (p.X < a.X || p.X > b.X)
        return false;
    const TInt128 den = TInt128{b.X} - a.X;
    const TInt128 num = TInt128{a.Y} * den + (TInt128{p.X} - a.X) * (TInt128{b.Y} - a.Y);
    if (num <= TInt128{p.Y} * den)
        return false;
    at = {num, den};
    return true;
}

// A leaf's edges filed in columns across X, for looks up at any X.
class TColumns {
public:
    TColumns(const TCycleSet& cycles, const TSearchBox& box, std::vector<TEdgeRef> edges) : Cycles_(cycles), Edges_(std::move(edges)), MinX_(box.MinX)
    {
        const int64_t width = box.MaxX - box.MinX + 1;
        uint64_t count = std::clamp<uint64_t>(Edges_.size() / 4, 1, 256);
        // Fewer columns where long edges would be filed in too many.
        for (;; count = (count + 1) / 2) {
            Width_ = (width + static_cast<int64_t>(count) - 1) / static_cast<int64_t>(count);
            Count_ = static_cast<uint32_t>((width + Width_ - 1) / Width_);
            uint64_t entries = 0;
            for (const TEdgeRef& e : Edges_)
                entries += static_cast<uint64_t>(Column(MaxX(e)) - Column(MinX(e)) + 1);
            if (count == 1 || entries <= 16 * Edges_.size() + 64)
                break;
        }
        Start_.assign(Count_ + 1, 0);
        for (const TEdgeRef& e : Edges_)
            for (uint32_t c = Column(MinX(e)); c <= Column(MaxX(e)); ++c)
                ++Start_[c + 1];
        for (uint32_t c = 0; c < Count_; ++c)
            Start_[c + 1] += Start_[c];
        Filed_.resize(Start_.back());
        std::vector<uint32_t> fill(Start_.begin(), Start_.end() - 1);
        for (uint32_t k = 0; k < Edges_.size(); ++k)
            for (uint32_t c = Column(MinX(Edges_[k])); c <= Column(MaxX(Edges_[k])); ++c)
                Filed_[fill[c]++] = k;
    }

    static uint64_t BytesFor(uint64_t edges) { return edges * (sizeof(TEdgeRef) + 17 * 4) + 257 * 4 + 1024; }

    // The lowest meeting of the look up from p with the edges here, and every edge that meets it
    // there (appended to `meeting`); false for none.
    bool Look(TPoint p, THeight& best, std::vector<TEdgeRef>& meeting) const
    {
        if (p.X < MinX_ || Column(p.X) >= Count_)
            return false;
        const uint32_t c = Column(p.X);
        const size_t first = meeting.size();
        bool found = false;
        for (uint32_t k = Start_[c]; k < Start_[c + 1]; ++k) {
            const TEdgeRef& e = Edges_[Filed_[k]];
            THeight at;
            if (!LookMeets(p, Cycles_.At(e.Cycle, e.Vertex), Cycles_.At(e.Cycle, Cycles_.Next(e.Cycle, e.Vertex)), at))
                continue;
            if (!found || Below(at, best)) {
                meeting.resize(first);
                best = at;
                found = true;
            } else if (!SameHeight(at, best)) {
                continue;
            }
            meeting.push_back(e);
        }
        return found;
    }

private:
    int64_t MinX(const TEdgeRef& e) const
    {
        return std::min(Cycles_.At(e.Cycle, e.Vertex).X, Cycles_.At(e.Cycle, Cycles_.Next(e.Cycle, e.Vertex)).X);
    }
    int64_t MaxX(const TEdgeRef& e) const
    {
        return std::max(Cycles_.At(e.Cycle, e.Vertex).X, Cycles_.At(e.Cycle, Cycles_.Next(e.Cycle, e.Vertex)).X);
    }
    uint32_t Column(int64_t x) const { return static_cast<uint32_t>(std::clamp<int64_t>((x - MinX_) / Width_, 0, Count_ - 1)); }

    const TCycleSet& Cycles_;
    std::vector<TEdgeRef> Edges_;
    int64_t MinX_ = 0, Width_ = 1;
    uint32_t Count_ = 1;
    std::vector<uint32_t> Start_, Filed_;
};

// Every edge filed in a leaf.
std::vector<TEdgeRef> LeafEdgeList(const TCycleSet& cycles, const TLeafEdges& edges, int32_t leaf)
{
    std::vector<TEdgeRef> list;
    const auto l = static_cast<size_t>(leaf);
    for (uint32_t k = edges.CycleStart[l]; k < edges.CycleStart[l + 1]; ++k) {
        const uint32_t c = edges.Cycles[k];
        for (uint32_t v = 0; v < cycles.Cycles[c].Count; ++v)
            list.push_back({c, v});
    }
    list.insert(list.end(), edges.Edges.begin() + static_cast<std::ptrdiff_t>(edges.EdgeStart[l]),
                edges.Edges.begin() + static_cast<std::ptrdiff_t>(edges.EdgeStart[l + 1]));
    return list;
}

uint64_t LeafEdgeCount(const TCycleSet& cycles, const TLeafEdges& edges, int32_t leaf)
{
    const auto l = static_cast<size_t>(leaf);
    uint64_t count = edges.EdgeStart[l + 1] - edges.EdgeStart[l];
    for (uint32_t k = edges.CycleStart[l]; k < edges.CycleStart[l + 1]; ++k)
        count += cycles.Cycles[edges.Cycles[k]].Count;
    return count;
}

// A hole being looked for.
struct THoleLook {
    uint32_t Cycle = 0;
    uint32_t Top = 0;
    TPoint From;  // its top point
    THeight Best;
    bool Found = false;
    uint32_t MeetingStart = 0, MeetingCount = 0;  // in the batch's list of edges met
};

// A look in one leaf.
struct TLook {
    uint32_t Hole;  // in the batch
    int32_t Leaf;
    bool operator<(const TLook& o) const { return Leaf != o.Leaf ? Leaf < o.Leaf : Hole < o.Hole; }
    bool operator==(const TLook& o) const { return Leaf == o.Leaf && Hole == o.Hole; }
};

// Where the boundary passes through a point: at a vertex of a cycle, or inside one of its edges.
struct TPass {
    TEdgeRef At;   // the vertex, or the edge
    bool OnEdge = false;
    bool operator<(const TPass& o) const
    {
        return At.Cycle != o.At.Cycle ? At.Cycle < o.At.Cycle : (At.Vertex != o.At.Vertex ? At.Vertex < o.At.Vertex : OnEdge < o.OnEdge);
    }
    bool operator==(const TPass& o) const { return At == o.At && OnEdge == o.OnEdge; }
};

// The bridge from the pass through q whose corner of the region holds the direction `toward` (the
// first such, or the first pass when none does: a corner rounded away); false with no pass.
bool BridgeFrom(const TCycleSet& cycles, std::vector<TPass>& passes, TPoint q, TVector toward, THoleBridge& bridge)
{
    std::sort(passes.begin(), passes.end());
    passes.erase(std::unique(passes.begin(), passes.end()), passes.end());
    if (passes.empty())
        return false;
    TPass chosen = passes.front();
    for (const TPass& pass : passes) {
        const TEdgeRef e = pass.At;
        const TPoint before = cycles.At(e.Cycle, pass.OnEdge ? e.Vertex : cycles.Prev(e.Cycle, e.Vertex));
        const TPoint after = cycles.At(e.Cycle, cycles.Next(e.Cycle, e.Vertex));
        if (TClockwiseFrom(before - q).Inside(toward, after - q)) {
            chosen = pass;
            break;
        }
    }
    bridge.Anchor = chosen.At.Cycle;
    bridge.AnchorVertex = chosen.At.Vertex;
    bridge.OnEdge = chosen.OnEdge;
    bridge.At = q;
    return true;
}

// The pass of edge e through q, if q lies on it.
bool PassOfEdge(const TCycleSet& cycles, const TEdgeRef& e, TPoint q, std::vector<TPass>& passes)
{
    const TPoint a = cycles.At(e.Cycle, e.Vertex), b = cycles.At(e.Cycle, cycles.Next(e.Cycle, e.Vertex));
    if (a == q) {
        passes.push_back({e, false});
        return true;
    }
    if (b == q) {
        passes.push_back({{e.Cycle, cycles.Next(e.Cycle, e.Vertex)}, false});
        return true;
    }
    if (SideOfLine(a, b, q) == 0 && std::min(a.X, b.X) <= q.X && q.X <= std::max(a.X, b.X) && std::min(a.Y, b.Y) <= q.Y && q.Y <= std::max(a.Y, b.Y)) {
        passes.push_back({e, true});
        return true;
    }
    return false;
}

class TBridgeFinder {
public:
    TBridgeFinder(const TCycleSet& cycles, const TTileTree& tree, const TLeafEdges& edges, int32_t grid, TStageMemory& memory)
        : Cycles_(cycles), Tree_(tree), Edges_(edges), Grid_(grid), Memory_(memory)
    {
    }

    // Looks up from every hole of the batch, round after round of leaves.
    void Look(std::vector<THoleLook>& holes, std::vector<TEdgeRef>& meeting) const
    {
        std::vector<TLook> looks;
        for (uint32_t h = 0; h < holes.size(); ++h)
            Tree_.LeavesGoingUp(holes[h].From.X, holes[h].From.Y, [&](int32_t leaf) { looks.push_back({h, leaf}); });
        while (!looks.empty()) {
            ThrowIfWorkCancelled();
            std::sort(looks.begin(), looks.end());
            looks.erase(std::unique(looks.begin(), looks.end()), looks.end());
            std::vector<size_t> groups{0};
            for (size_t k = 1; k < looks.size(); ++k)
                if (looks[k].Leaf != looks[k - 1].Leaf)
                    groups.push_back(k);
            groups.push_back(looks.size());
            struct TFound {
                THeight At;
                bool Found = false;
                uint32_t First = 0, Count = 0;  // in the group's edges met
            };
            std::vector<std::vector<TFound>> found(groups.size() - 1);
            std::vector<std::vector<TEdgeRef>> met(groups.size() - 1);
            ParallelForEach(0, static_cast<int>(groups.size()) - 2, [&](int g) {
                const auto gs = static_cast<size_t>(g);
                const int32_t leaf = looks[groups[gs]].Leaf;
                found[gs].resize(groups[gs + 1] - groups[gs]);
                const uint64_t edgeCount = LeafEdgeCount(Cycles_, Edges_, leaf);
                if (edgeCount == 0)
                    return;
                const TStageMemory::TMade filing = Memory_.Make(TColumns::BytesFor(edgeCount), static_cast<int64_t>(edgeCount));
                const TColumns columns(Cycles_, Tree_.Nodes[static_cast<size_t>(leaf)].Box, LeafEdgeList(Cycles_, Edges_, leaf));
                for (size_t k = groups[gs]; k < groups[gs + 1]; ++k) {
                    TFound& f = found[gs][k - groups[gs]];
                    f.First = static_cast<uint32_t>(met[gs].size());
                    f.Found = columns.Look(holes[looks[k].Hole].From, f.At, met[gs]);
                    f.Count = static_cast<uint32_t>(met[gs].size()) - f.First;
                }
            });
            // Each hole's lowest meeting so far.
            for (size_t g = 0; g + 1 < groups.size(); ++g)
                for (size_t k = groups[g]; k < groups[g + 1]; ++k) {
                    const TFound& f = found[g][k - groups[g]];
                    if (!f.Found)
                        continue;
                    THoleLook& hole = holes[looks[k].Hole];
                    if (hole.Found && Below(hole.Best, f.At))
                        continue;
                    if (!hole.Found || Below(f.At, hole.Best)) {
                        hole.Best = f.At;
                        hole.Found = true;
                        hole.MeetingStart = static_cast<uint32_t>(meeting.size());
                        hole.MeetingCount = 0;
                    } else if (hole.MeetingStart + hole.MeetingCount != meeting.size()) {
                        // Met at the same height in another leaf: gathered at the end of the list.
                        const std::vector<TEdgeRef> earlier(meeting.begin() + hole.MeetingStart, meeting.begin() + hole.MeetingStart + hole.MeetingCount);
                        hole.MeetingStart = static_cast<uint32_t>(meeting.size());
                        meeting.insert(meeting.end(), earlier.begin(), earlier.end());
                    }
                    meeting.insert(meeting.end(), met[g].begin() + f.First, met[g].begin() + f.First + f.Count);
                    hole.MeetingCount += f.Count;
                }
            // Looks that leave their leaf through its top go on above, while a lower meeting may
            // still be there.
            std::vector<TLook> next;
            for (size_t g = 0; g + 1 < groups.size(); ++g)
                for (size_t k = groups[g]; k < groups[g + 1]; ++k) {
                    const TFound& f = found[g][k - groups[g]];
                    const TSearchBox& box = Tree_.Nodes[static_cast<size_t>(looks[k].Leaf)].Box;
                    const THeight top{box.MaxY, 1};
                    const THoleLook& hole = holes[looks[k].Hole];
                    if ((f.Found && Below(f.At, top)) || (hole.Found && Below(hole.Best, top)))
                        continue;
                    Tree_.LeavesGoingUp(hole.From.X, box.MaxY, [&](int32_t leaf) { next.push_back({looks[k].Hole, leaf}); });
                }
            looks.swap(next);
        }
    }

    // The bridge of a hole from what its look met; false where it met nothing. Where the look met
    // an edge between grid points, `slanted` gets that edge, and the bridge goes to the grid
    // point on the look next to the meeting, on the hole's side where it lies above the hole's
    // top (a kink in the edge of less than the grid).
    bool Bridge(const THoleLook& hole, std::span<const TEdgeRef> met, THoleBridge& bridge, TEdgeRef* slanted) const
    {
        if (!hole.Found || met.empty())
            return false;
        bridge.Hole = hole.Cycle;
        bridge.Top = hole.Top;
        const TPoint p = hole.From;
        std::vector<TEdgeRef> meeting(met.begin(), met.end());
        std::sort(meeting.begin(), meeting.end(), [](const TEdgeRef& a, const TEdgeRef& b) { return a.Cycle != b.Cycle ? a.Cycle < b.Cycle : a.Vertex < b.Vertex; });
        meeting.erase(std::unique(meeting.begin(), meeting.end()), meeting.end());
        if (hole.Best.Num % (hole.Best.Den * Grid_) != 0) {
            const TInt128 grid = Grid_;
            const TInt128 scaled = hole.Best.Num / hole.Best.Den;  // toward zero
            TInt128 below = scaled - ((scaled % grid) + grid) % grid;
            if (below * hole.Best.Den > hole.Best.Num)
                below -= grid;
            const TInt128 y = below > p.Y ? below : below + grid;
            bridge.Anchor = meeting.front().Cycle;
            bridge.AnchorVertex = meeting.front().Vertex;
            bridge.OnEdge = true;
            bridge.At = {p.X, static_cast<int32_t>(y)};
            *slanted = meeting.front();
            return true;
        }
        const TPoint q{p.X, static_cast<int32_t>(hole.Best.Num / hole.Best.Den)};
        std::vector<TPass> passes;
        for (const TEdgeRef& e : meeting)
            PassOfEdge(Cycles_, e, q, passes);
        return BridgeFrom(Cycles_, passes, q, p - q, bridge);
    }

    // A hole whose look met edge e between grid points bridges instead to e's upper end m, where
    // nothing lies in the triangle of its top point, the meeting and m (besides those two
    // points), and no other look meets e between the meeting and m: then nothing crosses the
    // bridge, and the edge keeps its course. `looksAtEdge` holds, by edge, the X of every look that
    // met an edge inside it.
    void Unkinked(const THoleLook& hole, const TEdgeRef& e, const std::vector<std::pair<uint64_t, int32_t>>& looksAtEdge, THoleBridge& bridge) const
    {
        const TPoint p = hole.From;
        const TPoint a = Cycles_.At(e.Cycle, e.Vertex), b = Cycles_.At(e.Cycle, Cycles_.Next(e.Cycle, e.Vertex));
        const TPoint m = a.Y > b.Y ? a : b;
        const uint64_t key = (uint64_t{e.Cycle} << 32) | e.Vertex;
        const auto [lowX, highX] = std::minmax(p.X, m.X);
        const auto first = std::upper_bound(looksAtEdge.begin(), looksAtEdge.end(), std::pair<uint64_t, int32_t>{key, lowX});
        if (first != looksAtEdge.end() && first->first == key && first->second < highX)
            return;
        const int sideX = m.X > p.X ? 1 : -1;
        const int sideOfEdge = SideOfLine(a, b, p);
        const auto inside = [&](TPoint v) {
            const int64_t dx = int64_t{v.X} - p.X;
            if (v == p || v == m || (dx != 0 && (dx > 0 ? 1 : -1) != sideX))
                return false;
            const int s = SideOfLine(p, m, v);
            if (s != 0 && s != sideX)
                return false;
            const int t = SideOfLine(a, b, v);
            return t == 0 || t == sideOfEdge;
        };
        const TSearchBox box{std::min(p.X, m.X), p.Y, std::max(p.X, m.X), m.Y};
        bool clear = true;
        ForPoints(box, [&](TEdgeRef r) { clear = clear && !inside(Cycles_.At(r.Cycle, r.Vertex)); });
        if (!clear)
            return;
        std::vector<TPass> passes;
        ForPoints({m.X, m.Y, m.X, m.Y}, [&](TEdgeRef r) { PassOfEdge(Cycles_, r, m, passes); });
        THoleBridge straight = bridge;
        if (BridgeFrom(Cycles_, passes, m, p - m, straight))
            bridge = straight;
    }

private:
    // Calls f for every vertex (as the edge it begins) filed in the leaves meeting the box.
    template <class F>
    void ForPoints(const TSearchBox& box, F&& f) const
    {
        Tree_.LeavesMeeting(box, [&](int32_t leaf) {
            const auto l = static_cast<size_t>(leaf);
            for (uint32_t k = Edges_.CycleStart[l]; k < Edges_.CycleStart[l + 1]; ++k) {
                const uint32_t c = Edges_.Cycles[k];
                if (!RingBox(Cycles_.Points(c)).Meets(box))
                    continue;
                for (uint32_t v = 0; v < Cycles_.Cycles[c].Count; ++v)
                    f(TEdgeRef{c, v});
            }
            for (uint64_t k = Edges_.EdgeStart[l]; k < Edges_.EdgeStart[l + 1]; ++k)
                f(Edges_.Edges[k]);
        });
    }

    const TCycleSet& Cycles_;
    const TTileTree& Tree_;
    const TLeafEdges& Edges_;
    int32_t Grid_;
    TStageMemory& Memory_;
};

} // namespace

uint64_t HoleBridgesBytes(uint64_t holes)
{
    return std::min<uint64_t>(holes, HolesPerBatch) * BytesPerHole + holes * sizeof(THoleBridge);
}

std::vector<THoleBridge> FindHoleBridges(const TCycleSet& cycles, const TTileTree& tree, const TLeafEdges& edges, int32_t grid, TStageMemory& memory)
{
    std::vector<THoleLook> all;
    for (uint32_t c = 0; c < cycles.Count(); ++c)
        if (cycles.Hole(c)) {
            THoleLook look;
            look.Cycle = c;
            look.Top = cycles.Top(c);
            look.From = cycles.At(c, look.Top);
            all.push_back(look);
        }
    // Holes of one leaf together, so that a batch looks in few leaves.
    std::vector<int32_t> leafOf(all.size());
    ForEachIndex(all.size(), all.size() * 16, [&](size_t h) {
        leafOf[h] = tree.LeafHoldingDoubled(2 * int64_t{all[h].From.X}, 2 * int64_t{all[h].From.Y});
    });
    std::vector<uint32_t> order(all.size());
    for (uint32_t h = 0; h < order.size(); ++h)
        order[h] = h;
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return leafOf[a] < leafOf[b]; });
    std::vector<int32_t>().swap(leafOf);

    const TBridgeFinder finder(cycles, tree, edges, grid, memory);
    std::vector<THoleBridge> bridges;
    bridges.reserve(all.size());
    std::vector<std::pair<uint64_t, int32_t>> looksAtEdge;  // (edge, X) of every look that met an edge inside it
    struct TPending {
        uint32_t Bridge;
        THoleLook Look;
        TEdgeRef Edge;
    };
    std::vector<TPending> pending;
    for (size_t first = 0; first < order.size(); first += HolesPerBatch) {
        const size_t last = std::min(order.size(), first + HolesPerBatch);
        std::vector<THoleLook> batch;
        batch.reserve(last - first);
        for (size_t k = first; k < last; ++k)
            batch.push_back(all[order[k]]);
        std::vector<TEdgeRef> meeting;
        finder.Look(batch, meeting);
        std::vector<THoleBridge> made(batch.size());
        std::vector<uint8_t> found(batch.size(), 0);
        std::vector<TEdgeRef> slanted(batch.size(), TEdgeRef{NoCycle, 0});
        ForEachIndex(batch.size(), batch.size() * 64, [&](size_t h) {
            const std::span<const TEdgeRef> met(meeting.data() + batch[h].MeetingStart, batch[h].MeetingCount);
            found[h] = finder.Bridge(batch[h], met, made[h], &slanted[h]) ? 1 : 0;
        });
        for (size_t h = 0; h < batch.size(); ++h) {
            if (!found[h])
                continue;
            if (made[h].OnEdge)
                looksAtEdge.push_back({(uint64_t{made[h].Anchor} << 32) | made[h].AnchorVertex, made[h].At.X});
            if (slanted[h].Cycle != NoCycle)
                pending.push_back({static_cast<uint32_t>(bridges.size()), batch[h], slanted[h]});
            bridges.push_back(made[h]);
        }
    }
    // The looks that met edges between grid points, once every look is known.
    std::sort(looksAtEdge.begin(), looksAtEdge.end());
    ForEachIndex(pending.size(), pending.size() * 4096, [&](size_t k) {
        finder.Unkinked(pending[k].Look, pending[k].Edge, looksAtEdge, bridges[pending[k].Bridge]);
    });
    return bridges;
}
