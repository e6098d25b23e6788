#include "analysis/LayerTiles.h"

#include "analysis/HalfPlaneClip.h"
#include "common/BackgroundWork.h"
#include "common/ParallelFor.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <utility>

namespace {

// Parts cut before the rest is worked out on all cores, each part on its own: a number that does
// not depend on the machine, so that neither do the tiles' order and numbering.
constexpr size_t PartsBeforeAllCores = 64;

TSearchBox BoxOf(const TTileShape& s) { return {s.MinX, s.MinY, s.MaxX, s.MaxY}; }

// A part of the layer being worked out.
struct TPart {
    TSearchBox Clip;
    uint8_t CutSides = 0;
    std::vector<TTileShape> Shapes;
    TOutlinePoints Pool;  // outlines cut for this part
    uint64_t Points = 0;

    uint64_t Bytes() const { return Shapes.capacity() * sizeof(TTileShape) + Pool.capacity() * sizeof(TPoint); }
    bool HasOwn() const
    {
        return std::any_of(Shapes.begin(), Shapes.end(), [](const TTileShape& s) { return s.Set != TShapeSet::Shared; });
    }
    bool InPool(const TPoint* p) const { return p != nullptr && p >= Pool.data() && p < Pool.data() + Pool.size(); }
};

int64_t Low(const TSearchBox& b, int axis) { return axis == 0 ? b.MinX : b.MinY; }
int64_t High(const TSearchBox& b, int axis) { return axis == 0 ? b.MaxX : b.MaxY; }

// A cut strictly inside `tight` across `axis`, on the grid, at the median of the shapes' middles
// but not within an eighth of the box's sides (so that each cut shrinks the part); false for none.
bool ChooseCut(const TPart& part, const TSearchBox& tight, int axis, int32_t grid, int32_t& cut)
{
    const int64_t low = Low(tight, axis), high = High(tight, axis);
    if (high - low < 2 * int64_t{grid})
        return false;
    std::vector<int64_t> middles;  // doubled
    middles.reserve(part.Shapes.size());
    for (const TTileShape& s : part.Shapes)
        middles.push_back(axis == 0 ? int64_t{s.MinX} + s.MaxX : int64_t{s.MinY} + s.MaxY);
    auto middle = middles.begin() + static_cast<std::ptrdiff_t>(middles.size() / 2);
    std::nth_element(middles.begin(), middle, middles.end());
    const int64_t margin = (high - low) / 8;
    int64_t at = std::clamp(*middle / 2, low + margin, high - margin);
    // On the grid (a multiple of it), strictly inside.
    at -= ((at % grid) + grid) % grid;
    if (at <= low)
        at += grid;
    if (at >= high)
        return false;
    cut = static_cast<int32_t>(at);
    return true;
}

// Whether a cut leaves less work on each side than in the part: not where nearly every shape
// reaches across it (a pile of shapes over one spot).
bool Divides(const TPart& part, int axis, int32_t cut)
{
    uint64_t low = 0, high = 0;
    for (const TTileShape& s : part.Shapes) {
        const int64_t lo = axis == 0 ? s.MinX : s.MinY, hi = axis == 0 ? s.MaxX : s.MaxY;
        low += lo < cut ? s.PointCount() : 0;
        high += hi > cut ? s.PointCount() : 0;
    }
    return std::max(low, high) < part.Points - part.Points / 16;
}

// The shapes of `part` on each side of the cut, clipped where they reach across.
void Split(const TPart& part, int axis, int32_t cut, TPart& low, TPart& high)
{
    const TClipAxis clipAxis = axis == 0 ? TClipAxis::X : TClipAxis::Y;
    // Room for the outlines each side takes: a clipped outline has at most twice the points.
    uint64_t lowRoom = 0, highRoom = 0;
    for (const TTileShape& s : part.Shapes) {
        if (s.IsBox())
            continue;
        const int64_t lo = axis == 0 ? s.MinX : s.MinY, hi = axis == 0 ? s.MaxX : s.MaxY;
        const bool across = lo < cut && hi > cut;
        if (hi <= cut && part.InPool(s.Points))
            lowRoom += s.Count;
        else if (lo >= cut && part.InPool(s.Points))
            highRoom += s.Count;
        else if (across) {
            lowRoom += 2 * uint64_t{s.Count};
            highRoom += 2 * uint64_t{s.Count};
        }
    }
    low.Pool.reserve(lowRoom);
    high.Pool.reserve(highRoom);
    const auto copied = [&](const TTileShape& s, TPart& to) {
        TTileShape c = s;
        if (part.InPool(s.Points)) {
            c.Points = to.Pool.data() + to.Pool.size();
            to.Pool.insert(to.Pool.end(), s.Points, s.Points + s.Count);
        }
        to.Shapes.push_back(c);
        to.Points += c.PointCount();
    };
    const auto clipped = [&](const TTileShape& s, TPart& to, bool keepLow) {
        const size_t begin = to.Pool.size();
        // The pool has room: its points do not move.
        std::vector<TPoint> ring;
        ClipRingToHalfPlane({s.Points, s.Count}, clipAxis, cut, keepLow, ring);
        if (ring.size() < 3)
            return;
        to.Pool.insert(to.Pool.end(), ring.begin(), ring.end());
        const TSearchBox box = RingBox(ring);
        TTileShape c = s;
        c.Points = to.Pool.data() + begin;
        c.Count = static_cast<uint32_t>(ring.size());
        c.MinX = static_cast<int32_t>(box.MinX);
        c.MinY = static_cast<int32_t>(box.MinY);
        c.MaxX = static_cast<int32_t>(box.MaxX);
        c.MaxY = static_cast<int32_t>(box.MaxY);
        to.Shapes.push_back(c);
        to.Points += c.Count;
    };
    for (const TTileShape& s : part.Shapes) {
        const int64_t lo = axis == 0 ? s.MinX : s.MinY, hi = axis == 0 ? s.MaxX : s.MaxY;
        if (hi <= cut) {
            copied(s, low);
        } else if (lo >= cut) {
            copied(s, high);
        } else if (s.IsBox()) {
            TTileShape a = s, b = s;
            (axis == 0 ? a.MaxX : a.MaxY) = cut;
            (axis == 0 ? b.MinX : b.MinY) = cut;
            low.Shapes.push_back(a);
            high.Shapes.push_back(b);
            low.Points += 4;
            high.Points += 4;
        } else {
            clipped(s, low, true);
            clipped(s, high, false);
        }
    }
}

struct TSubtree {
    std::vector<TTileTree::TNode> Nodes;
    std::vector<TTile> Tiles;
};

class TTiler {
public:
    TTiler(const TTilingLimits& limits, TStageMemory& memory) : Limits_(limits), Memory_(memory) {}

    // What becomes of a part: a leaf (a tile, or nothing where it holds no own shape), or a cut
    // into two parts.
    struct TOutcome {
        bool Leaf = true;
        bool Empty = false;
        int Axis = 0;
        int32_t Cut = 0;
        uint64_t Crossings = 0;
    };
    TOutcome Decide(const TPart& part) const
    {
        TOutcome outcome;
        if (!part.HasOwn()) {
            outcome.Empty = true;
            return outcome;
        }
        TSearchBox tight = BoxOf(part.Shapes.front());
        for (const TTileShape& s : part.Shapes)
            tight = tight.Joined(BoxOf(s));
        tight = {std::max(tight.MinX, part.Clip.MinX), std::max(tight.MinY, part.Clip.MinY), std::min(tight.MaxX, part.Clip.MaxX),
                 std::min(tight.MaxY, part.Clip.MaxY)};
        // Across the longer side first.
        const int first = tight.MaxX - tight.MinX >= tight.MaxY - tight.MinY ? 0 : 1;
        bool canCut = ChooseCut(part, tight, first, Limits_.Grid, outcome.Cut);
        outcome.Axis = first;
        if (!canCut) {
            canCut = ChooseCut(part, tight, 1 - first, Limits_.Grid, outcome.Cut);
            outcome.Axis = 1 - first;
        }
        if (canCut && part.Points > Limits_.Work && Divides(part, outcome.Axis, outcome.Cut)) {
            outcome.Leaf = false;
            return outcome;
        }
        // Crossings are counted up to a bound, where the points alone do not call for a cut.
        const uint64_t room = canCut && part.Points < Limits_.Work ? Limits_.Work - part.Points : std::max<uint64_t>(Limits_.Work, 1);
        const TStageMemory::TMade counting = Memory_.Make(part.Points * (sizeof(TSearchBox) + sizeof(uint32_t)));
        outcome.Crossings = CountCrossingsBound(part.Shapes, part.Clip, room);
        // A tile whose Boolean would take more than it may is cut further.
        outcome.Leaf = !canCut || (outcome.Crossings <= room && (!Limits_.Bytes || Limits_.Bytes(part.Points, outcome.Crossings) <= Limits_.MostBytes));
        return outcome;
    }

    // The halves of a part cut as decided; the part's memory goes back.
    std::pair<TPart, TPart> Halves(TPart& part, const TOutcome& outcome)
    {
        std::pair<TPart, TPart> halves;
        TPart& low = halves.first;
        TPart& high = halves.second;
        low.Clip = high.Clip = part.Clip;
        (outcome.Axis == 0 ? low.Clip.MaxX : low.Clip.MaxY) = outcome.Cut;
        (outcome.Axis == 0 ? high.Clip.MinX : high.Clip.MinY) = outcome.Cut;
        low.CutSides = static_cast<uint8_t>(part.CutSides | (outcome.Axis == 0 ? CutMaxX : CutMaxY));
        high.CutSides = static_cast<uint8_t>(part.CutSides | (outcome.Axis == 0 ? CutMinX : CutMinY));
        // Each side takes at most every shape and twice the points.
        const TStageMemory::TMade making = Memory_.Make(2 * part.Bytes() + part.Points * 2 * sizeof(TPoint));
        Split(part, outcome.Axis, outcome.Cut, low, high);
        Memory_.Keep(low.Bytes() + high.Bytes());
        Memory_.Release(part.Bytes());
        part = TPart();
        return halves;
    }

    // The part as node `index` of `tree`, worked out to its leaves.
    void WorkOut(TPart part, TSubtree& tree, int32_t index)
    {
        ThrowIfWorkCancelled();
        const TOutcome outcome = Decide(part);
        Place(part, outcome, tree, index);
        if (outcome.Leaf)
            return;
        auto [low, high] = Halves(part, outcome);
        const auto lowIndex = static_cast<int32_t>(tree.Nodes.size());
        tree.Nodes.emplace_back();
        tree.Nodes.emplace_back();
        tree.Nodes[static_cast<size_t>(index)].Low = lowIndex;
        tree.Nodes[static_cast<size_t>(index)].High = lowIndex + 1;
        WorkOut(std::move(low), tree, lowIndex);
        WorkOut(std::move(high), tree, lowIndex + 1);
    }

    // Fills node `index` for the part; a leaf's part becomes its tile.
    void Place(TPart& part, const TOutcome& outcome, TSubtree& tree, int32_t index)
    {
        TTileTree::TNode& node = tree.Nodes[static_cast<size_t>(index)];
        node.Box = part.Clip;
        node.Axis = static_cast<uint8_t>(outcome.Axis);
        node.Cut = outcome.Cut;
        if (!outcome.Leaf)
            return;
        if (outcome.Empty) {
            Memory_.Release(part.Bytes());
            part = TPart();
            return;
        }
        node.Tile = static_cast<int32_t>(tree.Tiles.size());
        TTile& tile = tree.Tiles.emplace_back();
        tile.Clip = part.Clip;
        tile.CutSides = part.CutSides;
        tile.Shapes = std::move(part.Shapes);
        tile.Pool = std::move(part.Pool);
        tile.Points = part.Points;
        tile.Crossings = outcome.Crossings;
    }

    TStageMemory& Memory() { return Memory_; }

private:
    TTilingLimits Limits_;
    TStageMemory& Memory_;
};

} // namespace

uint64_t CountCrossingsBound(const std::vector<TTileShape>& shapes, const TSearchBox& clip, uint64_t most)
{
    // Edges along the clip box's sides are where the shapes were cut: they make no point of a
    // Boolean that the shapes' own edges do not make where they reach the sides.
    const auto onSide = [&](TPoint a, TPoint b) {
        return (a.X == b.X && (a.X == clip.MinX || a.X == clip.MaxX)) || (a.Y == b.Y && (a.Y == clip.MinY || a.Y == clip.MaxY));
    };
    struct TEdge {
        TPoint A, B;
        TSearchBox Box;
    };
    std::vector<TEdge> edges;
    const auto ring = [&](const TPoint* points, uint32_t count) {
        for (uint32_t k = 0; k < count; ++k) {
            const TPoint a = points[k], b = points[k + 1 < count ? k + 1 : 0];
            if (a != b && !onSide(a, b))
                edges.push_back({a, b, {std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)}});
        }
    };
    for (const TTileShape& s : shapes) {
        if (s.IsBox()) {
            const TPoint corners[4] = {{s.MinX, s.MinY}, {s.MaxX, s.MinY}, {s.MaxX, s.MaxY}, {s.MinX, s.MaxY}};
            ring(corners, 4);
            continue;
        }
        ring(s.Points, s.Count);
    }
    // The points two edges can add: where they cross, or where an end of one lies inside the other;
    // edges that only share an end, or run along each other end to end, add none.
    const auto added = [](const TEdge& e, const TEdge& f) -> uint64_t {
        const int s1 = SideOfLine(e.A, e.B, f.A), s2 = SideOfLine(e.A, e.B, f.B);
        const int s3 = SideOfLine(f.A, f.B, e.A), s4 = SideOfLine(f.A, f.B, e.B);
        if (s1 == 0 && s2 == 0) {
            // On one line: the ends of each strictly inside the other.
            const auto inside = [](const TEdge& g, TPoint p) {
                return p != g.A && p != g.B && g.Box.MinX <= p.X && p.X <= g.Box.MaxX && g.Box.MinY <= p.Y && p.Y <= g.Box.MaxY;
            };
            return (inside(e, f.A) ? 1u : 0u) + (inside(e, f.B) ? 1u : 0u) + (inside(f, e.A) ? 1u : 0u) + (inside(f, e.B) ? 1u : 0u);
        }
        if (s1 * s2 > 0 || s3 * s4 > 0)
            return 0;  // apart
        // They meet at one point: none is added where it is an end of both.
        const bool endOfE = s3 == 0, endOfF = s1 == 0 || s2 == 0;
        return endOfE && endOfF ? 0 : 1;
    };
    // A sweep along the way the edges are short, the edges it crosses in a list: few, for the few
    // edges a tile holds. The pairs looked at are bounded too, so that a pile of edges on one spot
    // is taken as crossing much rather than looked at pair by pair.
    double alongX = 0, alongY = 0;
    for (const TEdge& e : edges) {
        alongX += static_cast<double>(e.Box.MaxX - e.Box.MinX);
        alongY += static_cast<double>(e.Box.MaxY - e.Box.MinY);
    }
    const bool alongYFirst = alongY < alongX;
    const auto begin = [&](const TEdge& e) { return alongYFirst ? e.Box.MinY : e.Box.MinX; };
    const auto end = [&](const TEdge& e) { return alongYFirst ? e.Box.MaxY : e.Box.MaxX; };
    std::sort(edges.begin(), edges.end(), [&](const TEdge& a, const TEdge& b) { return begin(a) < begin(b); });
    const uint64_t looks = 64 * (most + edges.size());
    uint64_t count = 0, looked = 0;
    std::vector<uint32_t> crossed;
    for (uint32_t k = 0; k < edges.size(); ++k) {
        const TEdge& e = edges[k];
        size_t kept = 0;
        for (const uint32_t c : crossed) {
            if (end(edges[c]) < begin(e))
                continue;  // passed
            crossed[kept++] = c;
            if (edges[c].Box.Meets(e.Box)) {
                count += added(edges[c], e);
                ++looked;
            }
        }
        crossed.resize(kept);
        if (count > most)
            return count;
        if (looked > looks)
            return std::max(count, most + 1);
        crossed.push_back(k);
    }
    return count;
}

TLayerTiles CutIntoTiles(std::vector<TTileShape> shapes, const TSearchBox& box, const TTilingLimits& limits, TStageMemory& memory)
{
    TTiler tiler(limits, memory);
    TPart root;
    root.Clip = box;
    root.Shapes = std::move(shapes);
    for (const TTileShape& s : root.Shapes)
        root.Points += s.PointCount();

    // The first cuts one part after another, until there are enough parts for every core or the
    // parts are small.
    TSubtree top;
    top.Nodes.emplace_back();
    struct TPending {
        TPart Part;
        int32_t Node;
    };
    std::vector<TPending> pending;
    pending.push_back({std::move(root), 0});
    size_t at = 0;
    std::vector<TPending> rest;
    for (; at < pending.size() && pending.size() - at + rest.size() < PartsBeforeAllCores; ++at) {
        // Parts small enough that their crossings are counted go to all cores.
        if (pending[at].Part.Points <= limits.Work) {
            rest.push_back(std::move(pending[at]));
            continue;
        }
        TPart part = std::move(pending[at].Part);
        const int32_t index = pending[at].Node;
        const TTiler::TOutcome outcome = tiler.Decide(part);
        tiler.Place(part, outcome, top, index);
        if (outcome.Leaf)
            continue;
        auto [low, high] = tiler.Halves(part, outcome);
        const auto lowIndex = static_cast<int32_t>(top.Nodes.size());
        top.Nodes.emplace_back();
        top.Nodes.emplace_back();
        top.Nodes[static_cast<size_t>(index)].Low = lowIndex;
        top.Nodes[static_cast<size_t>(index)].High = lowIndex + 1;
        pending.push_back({std::move(low), lowIndex});
        pending.push_back({std::move(high), lowIndex + 1});
    }
    rest.insert(rest.end(), std::make_move_iterator(pending.begin() + static_cast<std::ptrdiff_t>(at)), std::make_move_iterator(pending.end()));
    pending.clear();
    // The rest, part by part on all cores.
    std::vector<TSubtree> subtrees(rest.size());
    ParallelForEach(0, static_cast<int>(rest.size()) - 1, [&](int k) {
        TSubtree& tree = subtrees[static_cast<size_t>(k)];
        tree.Nodes.emplace_back();
        tiler.WorkOut(std::move(rest[static_cast<size_t>(k)].Part), tree, 0);
    });
    // Grafted onto the first cuts.
    TLayerTiles layer;
    layer.Tree.Nodes = std::move(top.Nodes);
    layer.Tiles = std::move(top.Tiles);
    for (size_t k = 0; k < rest.size(); ++k) {
        TSubtree& tree = subtrees[k];
        const auto nodeBase = static_cast<int32_t>(layer.Tree.Nodes.size()) - 1;  // its root replaces the pending leaf
        const auto tileBase = static_cast<int32_t>(layer.Tiles.size());
        for (size_t n = 0; n < tree.Nodes.size(); ++n) {
            TTileTree::TNode node = tree.Nodes[n];
            if (!node.Leaf()) {
                node.Low += nodeBase;
                node.High += nodeBase;
            }
            if (node.Tile >= 0)
                node.Tile += tileBase;
            if (n == 0)
                layer.Tree.Nodes[static_cast<size_t>(rest[k].Node)] = node;
            else
                layer.Tree.Nodes.push_back(node);
        }
        for (TTile& tile : tree.Tiles)
            layer.Tiles.push_back(std::move(tile));
    }
    memory.Keep(layer.TreeBytes());
    return layer;
}

int32_t TTileTree::LeafHoldingDoubled(int64_t x2, int64_t y2) const
{
    int32_t index = 0;
    while (!Nodes[static_cast<size_t>(index)].Leaf()) {
        const TNode& node = Nodes[static_cast<size_t>(index)];
        const int64_t v = node.Axis == 0 ? x2 : y2;
        index = v <= 2 * int64_t{node.Cut} ? node.Low : node.High;
    }
    return index;
}


namespace {

// Whether the segment from a to b meets the box (edges included).
bool SegmentMeetsBox(TPoint a, TPoint b, const TSearchBox& box)
{
    if (!box.Meets({std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)}))
        return false;
    // The box's corners on both sides of the line (or on it).
    const TVector d = b - a;
    int below = 0, above = 0;
    for (const int64_t x : {box.MinX, box.MaxX})
        for (const int64_t y : {box.MinY, box.MaxY}) {
            const TInt128 c = TInt128{d.X} * (y - a.Y) - TInt128{d.Y} * (x - a.X);
            below += c <= 0 ? 1 : 0;
            above += c >= 0 ? 1 : 0;
        }
    return below > 0 && above > 0;
}

} // namespace

void TTileTree::Walk(const std::function<bool(const TSearchBox&)>& enter, const std::function<void(int32_t leaf)>& visit) const
{
    if (Nodes.empty() || !enter(Nodes.front().Box))
        return;
    std::vector<int32_t> stack{0};
    while (!stack.empty()) {
        const int32_t index = stack.back();
        stack.pop_back();
        const TNode& node = Nodes[static_cast<size_t>(index)];
        if (node.Leaf()) {
            visit(index);
            continue;
        }
        for (const int32_t child : {node.High, node.Low})
            if (enter(Nodes[static_cast<size_t>(child)].Box))
                stack.push_back(child);
    }
}

void TTileTree::LeavesGoingUp(int64_t x, int64_t y, const std::function<void(int32_t leaf)>& visit) const
{
    Walk([&](const TSearchBox& b) { return b.MinX <= x && x <= b.MaxX && b.MinY <= y && y < b.MaxY; }, visit);
}

void TTileTree::LeavesMeeting(const TSearchBox& box, const std::function<void(int32_t leaf)>& visit) const
{
    Walk([&](const TSearchBox& b) { return b.Meets(box); }, visit);
}

void TTileTree::LeavesMeetingSegment(TPoint a, TPoint b, const std::function<void(int32_t leaf)>& visit) const
{
    Walk([&](const TSearchBox& box) { return SegmentMeetsBox(a, b, box); }, visit);
}
