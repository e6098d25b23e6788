#include "analysis/HoleBridges.h"

#include "analysis/IndexLoop.h"
#include "common/BackgroundWork.h"
#include "common/ParallelFor.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr uint32_t NoCycle = std::numeric_limits<uint32_t>::max();
// Holes looked for at once, so that what the looks hold stays small.
constexpr size_t HolesPerBatch = size_t{1} << 18;
// Corners of a hole looked up from, at most, where the look from its top point met nothing.
constexpr size_t MostCornersRetried = 64;
// What a hole's look holds while its batch is looked for: its record, its looks in two rounds,
// what they find and the edges they meet, its bridge made and whether it met an edge between grid
// points.
constexpr uint64_t BytesPerHoleLooked = 256;
// What every hole holds until all are bridged: its cycle and its bridge.
constexpr uint64_t BytesPerHole = sizeof(uint32_t) + sizeof(THoleBridge);

// A height on a look: Num / Den with Den > 0.
struct THeight {
    TInt128 Num = 0;
    TInt128 Den = 1;
};
bool Below(const THeight& a, const THeight& b)
{
    return a.Den == 1 && b.Den == 1 ? a.Num < b.Num : a.Num * b.Den < b.Num * a.Den;
}
bool SameHeight(const THeight& a, const THeight& b)
{
    return a.Den == 1 && b.Den == 1 ? a.Num == b.Num : a.Num * b.Den == b.Num * a.Den;
}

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
    if (a.Y == b.Y) {
        if (a.Y <= p.Y)
            return false;
        at = {a.Y, 1};
        return true;
    }
    const TInt128 den = TInt128{b.X} - a.X;
    const TInt128 num = TInt128{a.Y} * den + (TInt128{p.X} - a.X) * (TInt128{b.Y} - a.Y);
    if (num <= TInt128{p.Y} * den)
        return false;
    at = {num, den};
    return true;
}

// An edge filed for looks: its ends, the lower X first, and which edge it is.
struct TFiledEdge {
    TPoint A, B;
    TEdgeRef Ref;
};

// A leaf's edges filed in the cells of a grid over it (each edge in every cell its box meets), for
// looks up at any point: a look goes up the column of cells it starts in until a cell below which
// it has met an edge.
class TCells {
public:
    TCells(const TSearchBox& box, std::vector<TFiledEdge> edges) : Edges_(std::move(edges)), Box_(box)
    {
        const double width = static_cast<double>(box.MaxX - box.MinX + 1), height = static_cast<double>(box.MaxY - box.MinY + 1);
        double cells = std::max(1.0, static_cast<double>(Edges_.size()) / 2);
        // Fewer cells where long edges would be filed in too many.
        for (;; cells /= 4) {
            Columns_ = static_cast<uint32_t>(std::clamp(std::sqrt(cells * width / height), 1.0, std::min(width, 4096.0)));
            Rows_ = static_cast<uint32_t>(std::clamp(cells / Columns_, 1.0, std::min(height, 4096.0)));
            CellWidth_ = (box.MaxX - box.MinX + Columns_) / Columns_;
            CellHeight_ = (box.MaxY - box.MinY + Rows_) / Rows_;
            uint64_t entries = 0;
            for (const TFiledEdge& e : Edges_)
                entries += uint64_t{Column(e.B.X) - Column(e.A.X) + 1} * (Row(std::max(e.A.Y, e.B.Y)) - Row(std::min(e.A.Y, e.B.Y)) + 1);
            if (cells <= 1 || entries <= 8 * Edges_.size() + 64)
                break;
        }
        Start_.assign(size_t{Columns_} * Rows_ + 1, 0);
        const auto forCells = [&](const TFiledEdge& e, auto&& f) {
            for (uint32_t c = Column(e.A.X); c <= Column(e.B.X); ++c)
                for (uint32_t r = Row(std::min(e.A.Y, e.B.Y)); r <= Row(std::max(e.A.Y, e.B.Y)); ++r)
                    f(size_t{c} * Rows_ + r);
        };
        for (const TFiledEdge& e : Edges_)
            forCells(e, [&](size_t cell) { ++Start_[cell + 1]; });
        for (size_t cell = 0; cell + 1 < Start_.size(); ++cell)
            Start_[cell + 1] += Start_[cell];
        Filed_.resize(Start_.back());
        std::vector<uint32_t> fill(Start_.begin(), Start_.end() - 1);
        for (uint32_t k = 0; k < Edges_.size(); ++k)
            forCells(Edges_[k], [&](size_t cell) { Filed_[fill[cell]++] = k; });
    }

    static uint64_t BytesFor(uint64_t edges) { return edges * (sizeof(TFiledEdge) + 9 * 4 + 3 * 8) + 1024; }

    // The lowest meeting of the look up from p with the edges here, and every edge that meets it
    // there (appended to `meeting`); false for none.
    template <class F>
    bool Look(TPoint p, THeight& best, std::vector<TEdgeRef>& meeting, F&& sees) const
    {
        if (p.X < Box_.MinX || p.X > Box_.MaxX || p.Y > Box_.MaxY)
            return false;
        const uint32_t c = Column(p.X);
        const size_t first = meeting.size();
        bool found = false;
        for (uint32_t r = Row(std::max<int64_t>(p.Y, Box_.MinY)); r < Rows_; ++r) {
            const size_t cell = size_t{c} * Rows_ + r;
            for (uint32_t k = Start_[cell]; k < Start_[cell + 1]; ++k) {
                const TFiledEdge& e = Edges_[Filed_[k]];
                THeight at;
                if (!LookMeets(p, e.A, e.B, at) || !sees(e.Ref))
                    continue;
                if (!found || Below(at, best)) {
                    meeting.resize(first);
                    best = at;
                    found = true;
                } else if (!SameHeight(at, best)) {
                    continue;
                }
                meeting.push_back(e.Ref);
            }
            // What lies in the cells above lies above this one's top.
            if (found && !Below(THeight{Box_.MinY + int64_t{r + 1} * CellHeight_ - 1, 1}, best))
                break;
        }
        return found;
    }

    // Calls f for every edge of another cycle than `own` that passes through p (ends included).
    template <class S, class F>
    void Through(TPoint p, uint32_t own, S&& sees, F&& f) const
    {
        if (p.X < Box_.MinX || p.X > Box_.MaxX || p.Y < Box_.MinY || p.Y > Box_.MaxY)
            return;
        const size_t cell = size_t{Column(p.X)} * Rows_ + Row(p.Y);
        for (uint32_t k = Start_[cell]; k < Start_[cell + 1]; ++k) {
            const TFiledEdge& e = Edges_[Filed_[k]];
            if (e.Ref.Cycle != own && sees(e.Ref) && p.X >= e.A.X && p.X <= e.B.X && std::min(e.A.Y, e.B.Y) <= p.Y && p.Y <= std::max(e.A.Y, e.B.Y)
                && SideOfLine(e.A, e.B, p) == 0)
                f(e.Ref);
        }
    }

private:
    uint32_t Column(int64_t x) const { return static_cast<uint32_t>(std::clamp<int64_t>((x - Box_.MinX) / CellWidth_, 0, Columns_ - 1)); }
    uint32_t Row(int64_t y) const { return static_cast<uint32_t>(std::clamp<int64_t>((y - Box_.MinY) / CellHeight_, 0, Rows_ - 1)); }

    std::vector<TFiledEdge> Edges_;
    TSearchBox Box_;
    uint32_t Columns_ = 1, Rows_ = 1;
    int64_t CellWidth_ = 1, CellHeight_ = 1;
    std::vector<uint32_t> Start_, Filed_;
};

// Every edge filed in a leaf.
std::vector<TFiledEdge> LeafEdgeList(const TCycleSet& cycles, const TLeafEdges& edges, int32_t leaf)
{
    std::vector<TFiledEdge> list;
    const auto add = [&](TEdgeRef e) {
        TPoint a = cycles.At(e.Cycle, e.Vertex), b = cycles.At(e.Cycle, cycles.Next(e.Cycle, e.Vertex));
        if (a.X > b.X)
            std::swap(a, b);
        list.push_back({a, b, e});
    };
    const auto l = static_cast<size_t>(leaf);
    for (uint32_t k = edges.CycleStart[l]; k < edges.CycleStart[l + 1]; ++k) {
        const uint32_t c = edges.Cycles[k];
        for (uint32_t v = 0; v < cycles.Cycles[c].Count; ++v)
            add({c, v});
    }
    for (uint64_t k = edges.EdgeStart[l]; k < edges.EdgeStart[l + 1]; ++k)
        add(edges.Edges[k]);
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
    // Another cycle passes through its top point with the region not above it there: snapped to
    // the grid, the hole touches its outline at that point, and the look up leaves the region.
    bool LeavesRegion = false;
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

// Whether the corner of the region at q that the pass bounds holds the direction `toward`.
bool CornerHolds(const TCycleSet& cycles, const TPass& pass, TPoint q, TVector toward)
{
    const TEdgeRef e = pass.At;
    const TPoint before = cycles.At(e.Cycle, pass.OnEdge ? e.Vertex : cycles.Prev(e.Cycle, e.Vertex));
    const TPoint after = cycles.At(e.Cycle, cycles.Next(e.Cycle, e.Vertex));
    return TClockwiseFrom(before - q).Inside(toward, after - q);
}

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
        if (CornerHolds(cycles, pass, q, toward)) {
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
    TBridgeFinder(const TCycleSet& cycles, const TTileTree& tree, const TLeafEdges& edges, int32_t grid, const std::vector<uint32_t>* pieceOf,
                  TStageMemory& memory)
        : Cycles_(cycles), Tree_(tree), Edges_(edges), Grid_(grid), PieceOf_(pieceOf), Memory_(memory)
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
                bool LeavesRegion = false;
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
                const TStageMemory::TMade filing = Memory_.Make(TCells::BytesFor(edgeCount));
                const TCells cells(Tree_.Nodes[static_cast<size_t>(leaf)].Box, LeafEdgeList(Cycles_, Edges_, leaf));
                for (size_t k = groups[gs]; k < groups[gs + 1]; ++k) {
                    TFound& f = found[gs][k - groups[gs]];
                    f.First = static_cast<uint32_t>(met[gs].size());
                    const THoleLook& hole = holes[looks[k].Hole];
                    const auto sees = [&](TEdgeRef e) { return Sees(hole, e); };
                    f.Found = cells.Look(hole.From, f.At, met[gs], sees);
                    cells.Through(hole.From, hole.Cycle, sees, [&](TEdgeRef e) { f.LeavesRegion = f.LeavesRegion || !RegionAbove(e, hole.From); });
                    f.Count = static_cast<uint32_t>(met[gs].size()) - f.First;
                }
            });
            // Each hole's lowest meeting so far.
            for (size_t g = 0; g + 1 < groups.size(); ++g)
                for (size_t k = groups[g]; k < groups[g + 1]; ++k) {
                    const TFound& f = found[g][k - groups[g]];
                    THoleLook& hole = holes[looks[k].Hole];
                    hole.LeavesRegion = hole.LeavesRegion || f.LeavesRegion;
                    if (!f.Found)
                        continue;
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
        // Kept from hole to hole on each thread.
        thread_local std::vector<TEdgeRef> meeting;
        meeting.assign(met.begin(), met.end());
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
        thread_local std::vector<TPass> passes;
        passes.clear();
        for (const TEdgeRef& e : meeting)
            PassOfEdge(Cycles_, e, q, passes);
        return BridgeFrom(Cycles_, passes, q, p - q, bridge);
    }

    // A hole whose look met edge e between grid points bridges instead to an end m of e, where
    // nothing lies in the triangle of its top point, the meeting and m (besides those two
    // points), and no other look meets e between the meeting and m: then nothing crosses the
    // bridge, and the edge keeps its course. The upper end is tried first, then the lower one
    // where it lies above the top point. `looksAtEdge` holds, by edge, the X of every look that
    // met an edge inside it.
    void Unkinked(const THoleLook& hole, const TEdgeRef& e, const std::vector<std::pair<uint64_t, int32_t>>& looksAtEdge, THoleBridge& bridge) const
    {
        const TPoint a = Cycles_.At(e.Cycle, e.Vertex), b = Cycles_.At(e.Cycle, Cycles_.Next(e.Cycle, e.Vertex));
        const TPoint upper = a.Y > b.Y ? a : b, lower = a.Y > b.Y ? b : a;
        if (!UnkinkedTo(hole, e, upper, looksAtEdge, bridge) && lower.Y > hole.From.Y)
            UnkinkedTo(hole, e, lower, looksAtEdge, bridge);
    }

    bool UnkinkedTo(const THoleLook& hole, const TEdgeRef& e, TPoint m, const std::vector<std::pair<uint64_t, int32_t>>& looksAtEdge,
                    THoleBridge& bridge) const
    {
        const TPoint p = hole.From;
        const TPoint a = Cycles_.At(e.Cycle, e.Vertex), b = Cycles_.At(e.Cycle, Cycles_.Next(e.Cycle, e.Vertex));
        const uint64_t key = (uint64_t{e.Cycle} << 32) | e.Vertex;
        const auto [lowX, highX] = std::minmax(p.X, m.X);
        const auto first = std::upper_bound(looksAtEdge.begin(), looksAtEdge.end(), std::pair<uint64_t, int32_t>{key, lowX});
        if (first != looksAtEdge.end() && first->first == key && first->second < highX)
            return false;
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
        // Up to the edge's upper end, which the meeting lies below.
        const TSearchBox box{std::min(p.X, m.X), p.Y, std::max(p.X, m.X), std::max(a.Y, b.Y)};
        bool clear = true;
        // Nor may an edge cross the bridge: where rounded edges at other slopes cross each other, one
        // can pass through the triangle without a point in it.
        const auto crosses = [&](TEdgeRef r) {
            const TPoint c = Cycles_.At(r.Cycle, r.Vertex), d = Cycles_.At(r.Cycle, Cycles_.Next(r.Cycle, r.Vertex));
            return SideOfLine(p, m, c) * SideOfLine(p, m, d) < 0 && SideOfLine(c, d, p) * SideOfLine(c, d, m) < 0;
        };
        ForPoints(box, [&](TEdgeRef r) { clear = clear && (!Sees(hole, r) || (!inside(Cycles_.At(r.Cycle, r.Vertex)) && !crosses(r))); });
        if (!clear)
            return false;
        std::vector<TPass> passes;
        ForPoints({m.X, m.Y, m.X, m.Y}, [&](TEdgeRef r) { PassOfEdge(Cycles_, r, m, passes); });
        THoleBridge straight = bridge;
        if (!BridgeFrom(Cycles_, passes, m, p - m, straight))
            return false;
        bridge = straight;
        return true;
    }

private:
    // Whether the hole's look sees the edge: one of its own piece's, where pieces are known.
    bool Sees(const THoleLook& hole, TEdgeRef e) const { return PieceOf_ == nullptr || (*PieceOf_)[e.Cycle] == (*PieceOf_)[hole.Cycle]; }

    // Whether the region lies straight above p as far as edge e, which passes through p, and its
    // neighbour there tell: above p lies inside the corner of the region at p.
    bool RegionAbove(TEdgeRef e, TPoint p) const
    {
        std::vector<TPass> passes;
        PassOfEdge(Cycles_, e, p, passes);
        return std::all_of(passes.begin(), passes.end(), [&](const TPass& pass) { return CornerHolds(Cycles_, pass, p, TVector{0, 1}); });
    }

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
    const std::vector<uint32_t>* PieceOf_;
    TStageMemory& Memory_;
};

} // namespace

uint64_t HoleBridgesBytes(uint64_t holes)
{
    return std::min<uint64_t>(holes, HolesPerBatch) * BytesPerHoleLooked + holes * BytesPerHole + 4096;
}

std::vector<THoleBridge> FindHoleBridges(const TCycleSet& cycles, const TTileTree& tree, const TLeafEdges& edges, int32_t grid,
                                         const std::vector<uint32_t>* pieceOf, TStageMemory& memory)
{
    // The holes in the order of their cycles: each tile's together, so that a batch looks in few
    // leaves.
    std::vector<uint32_t> holes;
    for (uint32_t c = 0; c < cycles.Count(); ++c)
        if (cycles.Hole(c))
            holes.push_back(c);
    const TBridgeFinder finder(cycles, tree, edges, grid, pieceOf, memory);
    std::vector<THoleBridge> bridges;
    bridges.reserve(holes.size());
    struct TPending {
        uint32_t Bridge;
        THoleLook Look;
        TEdgeRef Edge;
    };
    std::vector<TPending> pending;
    std::vector<uint32_t> unbridged;  // holes whose look from the top point met nothing
    // What the waiting holes hold, given back when they are done with.
    struct TKeptFor {
        TStageMemory& Memory;
        uint64_t Bytes = 0;
        ~TKeptFor() { Memory.Release(Bytes); }
    } pendingKept{memory};
    for (size_t first = 0; first < holes.size(); first += HolesPerBatch) {
        const size_t last = std::min(holes.size(), first + HolesPerBatch);
        std::vector<THoleLook> batch(last - first);
        ForEachIndex(batch.size(), batch.size() * 8, [&](size_t h) {
            THoleLook& look = batch[h];
            look.Cycle = holes[first + h];
            look.Top = cycles.Top(look.Cycle);
            look.From = cycles.At(look.Cycle, look.Top);
        });
        std::vector<TEdgeRef> meeting;
        finder.Look(batch, meeting);
        std::vector<THoleBridge> made(batch.size());
        std::vector<uint8_t> found(batch.size(), 0);
        std::vector<TEdgeRef> slanted(batch.size(), TEdgeRef{NoCycle, 0});
        ForEachIndex(batch.size(), batch.size() * 64, [&](size_t h) {
            const std::span<const TEdgeRef> met(meeting.data() + batch[h].MeetingStart, batch[h].MeetingCount);
            found[h] = finder.Bridge(batch[h], met, made[h], &slanted[h]) ? 1 : 0;
        });
        // The holes whose looks met edges between grid points wait for every look to be known.
        const auto slantedHoles = static_cast<uint64_t>(std::count_if(slanted.begin(), slanted.end(), [](TEdgeRef e) { return e.Cycle != NoCycle; }));
        memory.Keep(2 * slantedHoles * sizeof(TPending));
        pendingKept.Bytes += 2 * slantedHoles * sizeof(TPending);
        for (size_t h = 0; h < batch.size(); ++h) {
            if (!found[h] || batch[h].LeavesRegion) {
                unbridged.push_back(batch[h].Cycle);
                continue;
            }
            if (slanted[h].Cycle != NoCycle)
                pending.push_back({static_cast<uint32_t>(bridges.size()), batch[h], slanted[h]});
            bridges.push_back(made[h]);
        }
    }
    // Where edges at other slopes were rounded, a hole can reach past the outline around it at its
    // top point, and the look from there meets nothing; where a half-unit corner was snapped to the
    // grid, its top point can fall on its outline, and the look from there leave the region. It is
    // looked for again from its other corners where the look leaves the hole upward, highest
    // first, until one meets another cycle without leaving the region.
    if (!unbridged.empty()) {
        struct TRetry {
            uint32_t Hole;
            std::vector<uint32_t> Corners;
        };
        std::vector<TRetry> retries;
        uint64_t corners = 0;
        for (const uint32_t hole : unbridged) {
            TRetry retry{hole, {}};
            const uint32_t n = cycles.Cycles[hole].Count;
            for (uint32_t v = 0; v < n && retry.Corners.size() < MostCornersRetried; ++v) {
                const TPoint at = cycles.At(hole, v);
                const TVector before = cycles.At(hole, cycles.Prev(hole, v)) - at, after = cycles.At(hole, cycles.Next(hole, v)) - at;
                if (v != cycles.Top(hole) && TClockwiseFrom(before).Inside(TVector{0, 1}, after))
                    retry.Corners.push_back(v);
            }
            std::sort(retry.Corners.begin(), retry.Corners.end(), [&](uint32_t a, uint32_t b) { return SweepBefore(cycles.At(hole, b), cycles.At(hole, a)); });
            corners += retry.Corners.size();
            retries.push_back(std::move(retry));
        }
        const TStageMemory::TMade retrying = memory.Make(corners * sizeof(uint32_t) + retries.size() * (sizeof(TRetry) + sizeof(THoleLook) + sizeof(THoleBridge)));
        for (size_t round = 0; round < MostCornersRetried && !retries.empty(); ++round) {
            std::vector<THoleLook> batch;
            std::vector<size_t> of;
            for (size_t r = 0; r < retries.size(); ++r)
                if (round < retries[r].Corners.size()) {
                    THoleLook look;
                    look.Cycle = retries[r].Hole;
                    look.Top = retries[r].Corners[round];
                    look.From = cycles.At(look.Cycle, look.Top);
                    batch.push_back(look);
                    of.push_back(r);
                }
            if (batch.empty())
                break;
            std::vector<TEdgeRef> meeting;
            finder.Look(batch, meeting);
            std::vector<uint8_t> done(retries.size(), 0);
            for (size_t h = 0; h < batch.size(); ++h) {
                THoleBridge made;
                TEdgeRef slanted{NoCycle, 0};
                const std::span<const TEdgeRef> met(meeting.data() + batch[h].MeetingStart, batch[h].MeetingCount);
                if (batch[h].LeavesRegion || !finder.Bridge(batch[h], met, made, &slanted) || made.Anchor == batch[h].Cycle)
                    continue;
                if (slanted.Cycle != NoCycle) {
                    memory.Keep(sizeof(TPending));
                    pendingKept.Bytes += sizeof(TPending);
                    pending.push_back({static_cast<uint32_t>(bridges.size()), batch[h], slanted});
                }
                bridges.push_back(made);
                done[of[h]] = 1;
            }
            size_t kept = 0;
            for (size_t r = 0; r < retries.size(); ++r)
                if (!done[r])
                    retries[kept++] = std::move(retries[r]);
            retries.resize(kept);
        }
    }
    if (pending.empty())
        return bridges;
    // The looks that met edges between grid points, once every look is known: where every look
    // met the edges they met.
    std::vector<uint64_t> slantedEdges;
    const auto keyOf = [](uint32_t cycle, uint32_t vertex) { return (uint64_t{cycle} << 32) | vertex; };
    uint64_t onSlanted = 0;
    {
        const TStageMemory::TMade sorting = memory.Make(pending.size() * sizeof(uint64_t));
        for (const TPending& p : pending)
            slantedEdges.push_back(keyOf(p.Edge.Cycle, p.Edge.Vertex));
        std::sort(slantedEdges.begin(), slantedEdges.end());
        for (const THoleBridge& b : bridges)
            onSlanted += b.OnEdge && std::binary_search(slantedEdges.begin(), slantedEdges.end(), keyOf(b.Anchor, b.AnchorVertex)) ? 1 : 0;
    }
    const TStageMemory::TMade looking = memory.Make(pending.size() * sizeof(uint64_t) + onSlanted * sizeof(std::pair<uint64_t, int32_t>));
    std::vector<std::pair<uint64_t, int32_t>> looksAtEdge;  // (edge, X)
    looksAtEdge.reserve(onSlanted);
    for (const THoleBridge& b : bridges) {
        const uint64_t edge = keyOf(b.Anchor, b.AnchorVertex);
        if (b.OnEdge && std::binary_search(slantedEdges.begin(), slantedEdges.end(), edge))
            looksAtEdge.push_back({edge, b.At.X});
    }
    std::sort(looksAtEdge.begin(), looksAtEdge.end());
    ForEachIndex(pending.size(), pending.size() * 4096, [&](size_t k) {
        finder.Unkinked(pending[k].Look, pending[k].Edge, looksAtEdge, bridges[pending[k].Bridge]);
    });
    return bridges;
}
