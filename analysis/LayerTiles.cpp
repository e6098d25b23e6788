#include "analysis/LayerTiles.h"

#include "analysis/HalfPlaneClip.h"
#include "common/BackgroundWork.h"
#include "common/ParallelFor.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <limits>
#include <new>
#include <span>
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
    TTileShapes Shapes;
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

// The shapes whose middles a cut is chosen from, at most.
constexpr size_t MiddlesLookedAt = size_t{1} << 16;

// A cut strictly inside `tight` across `axis`, on the grid, at the median of the shapes' middles
// but not within an eighth of the box's sides (so that each cut shrinks the part); false for none.
bool ChooseCut(const TPart& part, const TSearchBox& tight, int axis, int32_t grid, int32_t& cut)
{
    const int64_t low = Low(tight, axis), high = High(tight, axis);
    if (high - low < 2 * int64_t{grid})
        return false;
    // Of a large part, the median of shapes taken at even steps through it: as good a cut, without
    // looking at every shape.
    thread_local std::vector<int64_t> middles;  // doubled; kept from call to call on each thread
    middles.clear();
    const size_t step = std::max<size_t>(1, part.Shapes.size() / MiddlesLookedAt);
    for (size_t k = 0; k < part.Shapes.size(); k += step) {
        const TTileShape& s = part.Shapes[k];
        middles.push_back(axis == 0 ? int64_t{s.MinX} + s.MaxX : int64_t{s.MinY} + s.MaxY);
    }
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

// Parts are cut for their points alone down to half a tile's work, the other half left for the
// crossings, so that most tiles have their crossings counted once.
uint64_t PointsAlone(const TTilingLimits& limits) { return limits.Work / 2; }

// What counting a part's crossings holds per point: its edges, their ends and the sweep's events,
// sorted copies and tree.
constexpr uint64_t CountingBytesPerPoint = 192;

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
// Shapes of a part split on all cores, in chunks of this many.
constexpr size_t SplitChunk = 32768;

void SplitSerial(const TPart& part, int axis, int32_t cut, TPart& low, TPart& high);

// As SplitSerial, on all cores where asked (not from within a loop on all cores): each chunk of
// shapes counts what it gives each side, then writes it at its place; outlines clipped away leave
// gaps, closed up after. SplitSerial stays for the many small parts, where the counting pass and
// the closing up would cost more than they save.
void Split(const TPart& part, int axis, int32_t cut, TPart& low, TPart& high, bool allCores)
{
    const size_t chunks = (part.Shapes.size() + SplitChunk - 1) / SplitChunk;
    if (!allCores || chunks < 4) {
        SplitSerial(part, axis, cut, low, high);
        return;
    }
    const TClipAxis clipAxis = axis == 0 ? TClipAxis::X : TClipAxis::Y;
    struct TChunk {
        size_t Shapes[2] = {0, 0};   // at most, per side
        uint64_t Room[2] = {0, 0};   // pool points at most, per side
        size_t ShapeAt[2] = {0, 0};  // where its shapes go
        uint64_t PoolAt[2] = {0, 0};
        size_t Written[2] = {0, 0};
        uint64_t Points[2] = {0, 0};
    };
    std::vector<TChunk> chunk(chunks);
    const auto range = [&](size_t c) {
        return std::span<const TTileShape>(part.Shapes.data() + c * SplitChunk, std::min(SplitChunk, part.Shapes.size() - c * SplitChunk));
    };
    ParallelForEach(0, static_cast<int>(chunks) - 1, [&](int ci) {
        TChunk& c = chunk[static_cast<size_t>(ci)];
        for (const TTileShape& s : range(static_cast<size_t>(ci))) {
            const int64_t lo = axis == 0 ? s.MinX : s.MinY, hi = axis == 0 ? s.MaxX : s.MaxY;
            const bool pooled = part.InPool(s.Points);
            for (size_t side = 0; side < 2; ++side) {
                const bool whole = side == 0 ? hi <= cut : lo >= cut && hi > cut;  // on the cut: low, as SplitSerial
                const bool across = lo < cut && hi > cut;
                if (!whole && !across)
                    continue;
                ++c.Shapes[side];
                if (!s.IsBox() && (across || pooled))
                    c.Room[side] += (across ? 2 : 1) * uint64_t{s.Count};
            }
        }
    });
    size_t shapes[2] = {0, 0};
    uint64_t room[2] = {0, 0};
    for (TChunk& c : chunk)
        for (size_t side = 0; side < 2; ++side) {
            c.ShapeAt[side] = shapes[side];
            c.PoolAt[side] = room[side];
            shapes[side] += c.Shapes[side];
            room[side] += c.Room[side];
        }
    TPart* to[2] = {&low, &high};
    for (size_t side = 0; side < 2; ++side) {
        to[side]->Shapes.resize(shapes[side]);
        to[side]->Pool.resize(room[side]);
    }
    ParallelForEach(0, static_cast<int>(chunks) - 1, [&](int ci) {
        TChunk& c = chunk[static_cast<size_t>(ci)];
        std::vector<TPoint> ring;
        for (const TTileShape& s : range(static_cast<size_t>(ci))) {
            const int64_t lo = axis == 0 ? s.MinX : s.MinY, hi = axis == 0 ? s.MaxX : s.MaxY;
            const bool across = lo < cut && hi > cut;
            for (size_t side = 0; side < 2; ++side) {
                const bool whole = side == 0 ? hi <= cut : lo >= cut && hi > cut;  // on the cut: low, as SplitSerial
                if (!whole && !across)
                    continue;
                TTileShape t = s;
                TPoint* pool = to[side]->Pool.data() + c.PoolAt[side];
                if (whole && part.InPool(s.Points)) {
                    std::copy(s.Points, s.Points + s.Count, pool);
                    t.Points = pool;
                    c.PoolAt[side] += s.Count;
                } else if (across && s.IsBox()) {
                    (axis == 0 ? (side == 0 ? t.MaxX : t.MinX) : (side == 0 ? t.MaxY : t.MinY)) = cut;
                } else if (across) {
                    ring.clear();
                    ClipRingToHalfPlane({s.Points, s.Count}, clipAxis, cut, side == 0, ring);
                    if (ring.size() < 3)
                        continue;
                    std::copy(ring.begin(), ring.end(), pool);
                    const TSearchBox box = RingBox(ring);
                    t.Points = pool;
                    t.Count = static_cast<uint32_t>(ring.size());
                    t.MinX = static_cast<int32_t>(box.MinX);
                    t.MinY = static_cast<int32_t>(box.MinY);
                    t.MaxX = static_cast<int32_t>(box.MaxX);
                    t.MaxY = static_cast<int32_t>(box.MaxY);
                    c.PoolAt[side] += ring.size();
                }
                ::new (&to[side]->Shapes[c.ShapeAt[side] + c.Written[side]++]) TTileShape(t);
                c.Points[side] += t.PointCount();
            }
        }
    });
    // The gaps closed up, chunk by chunk.
    for (size_t side = 0; side < 2; ++side) {
        size_t kept = 0;
        for (const TChunk& c : chunk) {
            if (kept != c.ShapeAt[side])
                std::copy(to[side]->Shapes.begin() + static_cast<std::ptrdiff_t>(c.ShapeAt[side]),
                          to[side]->Shapes.begin() + static_cast<std::ptrdiff_t>(c.ShapeAt[side] + c.Written[side]),
                          to[side]->Shapes.begin() + static_cast<std::ptrdiff_t>(kept));
            kept += c.Written[side];
            to[side]->Points += c.Points[side];
        }
        to[side]->Shapes.resize(kept);
    }
}

void SplitSerial(const TPart& part, int axis, int32_t cut, TPart& low, TPart& high)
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
    std::vector<TPoint> ring;
    const auto clipped = [&](const TTileShape& s, TPart& to, bool keepLow) {
        const size_t begin = to.Pool.size();
        // The pool has room: its points do not move.
        ring.clear();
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
        // Across the longer side first, across the other where that would not divide the work
        // (long wires all reaching across it).
        const auto first = static_cast<size_t>(tight.MaxX - tight.MinX >= tight.MaxY - tight.MinY ? 0 : 1);
        std::array<int32_t, 2> cuts{};
        std::array<bool, 2> can{};
        for (size_t axis = 0; axis < 2; ++axis)
            can[axis] = ChooseCut(part, tight, static_cast<int>(axis), Limits_.Grid, cuts[axis]);
        size_t axis = can[first] ? first : 1 - first;
        bool divides = false;
        for (const size_t a : {first, 1 - first})
            if (can[a] && Divides(part, static_cast<int>(a), cuts[a])) {
                axis = a;
                divides = true;
                break;
            }
        const bool canCut = can[0] || can[1];
        outcome.Axis = static_cast<int>(axis);
        outcome.Cut = cuts[axis];
        if (canCut && part.Points > PointsAlone(Limits_) && divides) {
            outcome.Leaf = false;
            return outcome;
        }
        // Crossings are counted up to a bound, where the points alone do not call for a cut.
        const uint64_t room = canCut && part.Points < Limits_.Work ? Limits_.Work - part.Points : std::max<uint64_t>(Limits_.Work, 1);
        const TStageMemory::TMade counting = Memory_.Make(part.Points * CountingBytesPerPoint);
        outcome.Crossings = CountCrossingsBound(part.Shapes, part.Clip, room);
        // A tile whose Boolean would take more than it may is cut further.
        outcome.Leaf = !canCut || (outcome.Crossings <= room && (!Limits_.Bytes || Limits_.Bytes(part.Points, outcome.Crossings) <= Limits_.MostBytes));
        return outcome;
    }

    // The halves of a part cut as decided; the part's memory goes back.
    std::pair<TPart, TPart> Halves(TPart& part, const TOutcome& outcome, bool allCores = false)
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
        Split(part, outcome.Axis, outcome.Cut, low, high, allCores);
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

namespace {

struct TCountedEdge {
    TPoint A, B;
    TSearchBox Box;
};

// Of edges on one line, given as (low, high) along it: the ends of each lying strictly inside
// another.
uint64_t EndsInsideOthers(std::span<const std::pair<int64_t, int64_t>> spans, std::vector<int64_t>& lows, std::vector<int64_t>& highs)
{
    uint64_t count = 0;
    if (spans.size() <= 8) {
        for (const auto& [low, high] : spans)
            for (const auto& [otherLow, otherHigh] : spans) {
                count += otherLow < low && low < otherHigh ? 1 : 0;
                count += otherLow < high && high < otherHigh ? 1 : 0;
            }
        return count;
    }
    lows.clear();
    highs.clear();
    for (const auto& [low, high] : spans) {
        lows.push_back(low);
        highs.push_back(high);
    }
    std::sort(lows.begin(), lows.end());
    std::sort(highs.begin(), highs.end());
    // Spans holding v strictly inside: begun before it, less those ended at it or before.
    const auto holding = [&](int64_t v) {
        return static_cast<uint64_t>(std::lower_bound(lows.begin(), lows.end(), v) - lows.begin())
            - static_cast<uint64_t>(std::upper_bound(highs.begin(), highs.end(), v) - highs.begin());
    };
    for (const auto& [low, high] : spans)
        count += holding(low) + holding(high);
    return count;
}

// Sorts numbers byte by byte, the lowest first, leaving out the bytes they all share: the numbers
// of one tile differ in few of their bytes. `scratch` is worked in.
void SortNumbers(std::vector<uint64_t>& numbers, std::vector<uint64_t>& scratch)
{
    if (numbers.size() < 64) {
        std::sort(numbers.begin(), numbers.end());
        return;
    }
    uint64_t differ = 0;
    for (const uint64_t n : numbers)
        differ |= n ^ numbers.front();
    scratch.resize(numbers.size());
    for (int shift = 0; shift < 64; shift += 8) {
        if (((differ >> shift) & 0xff) == 0)
            continue;
        std::array<size_t, 257> start{};
        for (const uint64_t n : numbers)
            ++start[((n >> shift) & 0xff) + 1];
        for (size_t b = 1; b < start.size(); ++b)
            start[b] += start[b - 1];
        for (const uint64_t n : numbers)
            scratch[start[(n >> shift) & 0xff]++] = n;
        numbers.swap(scratch);
    }
}

// A number for a signed coordinate that sorts as it does.
uint64_t Unsigned(int64_t v) { return static_cast<uint32_t>(static_cast<int32_t>(v)) ^ 0x80000000u; }

// What counting the crossings of edges along X and Y works in, kept from call to call on each
// thread.
struct TAxisScratch {
    std::vector<uint64_t> OnLines;  // the line in the high half, the edge in the low
    std::vector<uint64_t> Scratch;
    std::vector<std::pair<int64_t, int64_t>> Spans;
    std::vector<int64_t> Lows, Highs, Ys;
    std::vector<uint64_t> EndsX, EndsY, Events;
    std::vector<int64_t> Tree;
    std::vector<uint32_t> YIndex;
};

// For edges all along X or Y: the points their meetings add, counted without looking at the pairs
// one by one. A crossing of an edge along X with one along Y adds one point unless it is an end of
// both; edges on one line add the ends of each that lie strictly inside another. Once past `most`,
// some number past it.
uint64_t AxisCrossings(const std::vector<TCountedEdge>& edges, uint64_t most)
{
    thread_local TAxisScratch scratch;
    TAxisScratch& w = scratch;
    uint64_t count = 0;
    // Edges on one line.
    size_t alongX = 0, alongY = 0;
    for (const bool x : {true, false}) {
        w.OnLines.clear();
        for (size_t k = 0; k < edges.size(); ++k) {
            const TCountedEdge& e = edges[k];
            if ((e.A.Y == e.B.Y) == x)
                w.OnLines.push_back((Unsigned(x ? e.Box.MinY : e.Box.MinX) << 32) | k);
        }
        (x ? alongX : alongY) = w.OnLines.size();
        SortNumbers(w.OnLines, w.Scratch);
        for (size_t first = 0; first < w.OnLines.size();) {
            size_t last = first + 1;
            while (last < w.OnLines.size() && (w.OnLines[last] >> 32) == (w.OnLines[first] >> 32))
                ++last;
            if (last - first > 1) {
                w.Spans.clear();
                for (size_t k = first; k < last; ++k) {
                    const TSearchBox& box = edges[static_cast<uint32_t>(w.OnLines[k])].Box;
                    w.Spans.emplace_back(x ? box.MinX : box.MinY, x ? box.MaxX : box.MaxY);
                }
                count += EndsInsideOthers(w.Spans, w.Lows, w.Highs);
            }
            first = last;
        }
    }
    if (alongX == 0 || alongY == 0 || count > most)
        return count;
    // The meetings at an end of both, which add no point: at each point, the edges along X ending
    // there times those along Y.
    w.EndsX.clear();
    w.EndsY.clear();
    for (const TCountedEdge& e : edges) {
        std::vector<uint64_t>& ends = e.A.Y == e.B.Y ? w.EndsX : w.EndsY;
        ends.push_back(SweepKey(e.A));
        ends.push_back(SweepKey(e.B));
    }
    SortNumbers(w.EndsX, w.Scratch);
    SortNumbers(w.EndsY, w.Scratch);
    uint64_t atEndsOfBoth = 0;
    for (size_t i = 0, j = 0; i < w.EndsX.size() && j < w.EndsY.size();) {
        if (w.EndsX[i] < w.EndsY[j]) {
            ++i;
        } else if (w.EndsY[j] < w.EndsX[i]) {
            ++j;
        } else {
            const uint64_t key = w.EndsX[i];
            uint64_t xs = 0, ys = 0;
            for (; i < w.EndsX.size() && w.EndsX[i] == key; ++i)
                ++xs;
            for (; j < w.EndsY.size() && w.EndsY[j] == key; ++j)
                ++ys;
            atEndsOfBoth += xs * ys;
        }
    }
    // Meetings of edges along X with edges along Y: a sweep along X, the edges along X it is on
    // counted by their Y in a Fenwick tree. Events as numbers: X, then starts before meetings
    // before ends, then the edge.
    w.Ys.clear();
    for (const TCountedEdge& e : edges)
        if (e.A.Y == e.B.Y)
            w.Ys.push_back(e.Box.MinY);
    std::sort(w.Ys.begin(), w.Ys.end());
    w.Ys.erase(std::unique(w.Ys.begin(), w.Ys.end()), w.Ys.end());
    w.Tree.assign(w.Ys.size() + 1, 0);
    w.YIndex.assign(edges.size(), 0);
    w.Events.clear();
    const auto event = [](int64_t x, uint64_t kind, size_t edge) {
        return (uint64_t{static_cast<uint32_t>(static_cast<int32_t>(x)) ^ 0x80000000u} << 32) | (kind << 30) | static_cast<uint64_t>(edge);
    };
    for (size_t k = 0; k < edges.size(); ++k) {
        const TCountedEdge& e = edges[k];
        if (e.A.Y == e.B.Y) {
            w.YIndex[k] = static_cast<uint32_t>(std::lower_bound(w.Ys.begin(), w.Ys.end(), e.Box.MinY) - w.Ys.begin()) + 1;
            w.Events.push_back(event(e.Box.MinX, 0, k));
            w.Events.push_back(event(e.Box.MaxX, 2, k));
        } else {
            w.Events.push_back(event(e.Box.MinX, 1, k));
        }
    }
    SortNumbers(w.Events, w.Scratch);
    const auto upTo = [&](size_t n) {  // the first n values of Ys
        int64_t sum = 0;
        for (size_t i = n; i > 0; i -= i & (~i + 1))
            sum += w.Tree[i];
        return sum;
    };
    uint64_t meetings = 0;
    for (const uint64_t ev : w.Events) {
        const uint64_t kind = (ev >> 30) & 3;
        const TCountedEdge& e = edges[ev & ((uint64_t{1} << 30) - 1)];
        if (kind == 1) {
            const auto low = static_cast<size_t>(std::lower_bound(w.Ys.begin(), w.Ys.end(), e.Box.MinY) - w.Ys.begin());
            const auto high = static_cast<size_t>(std::upper_bound(w.Ys.begin(), w.Ys.end(), e.Box.MaxY) - w.Ys.begin());
            meetings += static_cast<uint64_t>(upTo(high) - upTo(low));
            // Meetings only grow: past `most` already, the rest need not be counted.
            if (meetings > atEndsOfBoth && count + (meetings - atEndsOfBoth) > most)
                return count + (meetings - atEndsOfBoth);
        } else {
            const int64_t d = kind == 0 ? 1 : -1;
            for (size_t i = w.YIndex[ev & ((uint64_t{1} << 30) - 1)]; i < w.Tree.size(); i += i & (~i + 1))
                w.Tree[i] += d;
        }
    }
    return count + (meetings - atEndsOfBoth);
}

} // namespace

uint64_t CountCrossingsBound(const TTileShapes& shapes, const TSearchBox& clip, uint64_t most)
{
    // Edges along the clip box's sides are where the shapes were cut: they make no point of a
    // Boolean that the shapes' own edges do not make where they reach the sides.
    const auto onSide = [&](TPoint a, TPoint b) {
        return (a.X == b.X && (a.X == clip.MinX || a.X == clip.MaxX)) || (a.Y == b.Y && (a.Y == clip.MinY || a.Y == clip.MaxY));
    };
    using TEdge = TCountedEdge;
    uint64_t points = 0;
    for (const TTileShape& s : shapes)
        points += s.PointCount();
    std::vector<TEdge> edges;
    edges.reserve(points);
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
    if (std::all_of(edges.begin(), edges.end(), [](const TEdge& e) { return e.A.X == e.B.X || e.A.Y == e.B.Y; }))
        return AxisCrossings(edges, most);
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
        const bool endOfE = s3 == 0 || s4 == 0, endOfF = s1 == 0 || s2 == 0;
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

TLayerTiles CutIntoTiles(TTileShapes shapes, const TSearchBox& box, const TTilingLimits& limits, TStageMemory& memory)
{
    TTiler tiler(limits, memory);
    TPart root;
    root.Clip = box;
    root.Shapes = std::move(shapes);
    for (const TTileShape& s : root.Shapes)
        root.Points += s.PointCount();

    // The first cuts level by level, the parts of a level on all cores, until there are enough
    // parts for every core or the parts are small.
    TSubtree top;
    top.Nodes.emplace_back();
    struct TPending {
        TPart Part;
        int32_t Node;
    };
    std::vector<TPending> level;
    level.push_back({std::move(root), 0});
    std::vector<TPending> rest;
    while (!level.empty() && level.size() + rest.size() < PartsBeforeAllCores) {
        // Parts small enough that their crossings are counted go to all cores.
        std::vector<TPending> large;
        for (TPending& pending : level)
            (pending.Part.Points <= PointsAlone(limits) ? rest : large).push_back(std::move(pending));
        level.clear();
        // Few parts are each split on all cores, many are split on a core each.
        const bool fewParts = large.size() < static_cast<size_t>(ParallelForThreads());
        std::vector<TTiler::TOutcome> outcomes(large.size());
        ParallelForEach(0, static_cast<int>(large.size()) - 1, [&](int k) { outcomes[static_cast<size_t>(k)] = tiler.Decide(large[static_cast<size_t>(k)].Part); });
        for (size_t k = 0; k < large.size(); ++k)
            tiler.Place(large[k].Part, outcomes[k], top, large[k].Node);
        std::vector<std::pair<TPart, TPart>> halves(large.size());
        const auto halve = [&](size_t at) {
            if (!outcomes[at].Leaf)
                halves[at] = tiler.Halves(large[at].Part, outcomes[at], fewParts);
        };
        if (fewParts)
            for (size_t k = 0; k < large.size(); ++k)
                halve(k);
        else
            ParallelForEach(0, static_cast<int>(large.size()) - 1, [&](int k) { halve(static_cast<size_t>(k)); });
        for (size_t k = 0; k < large.size(); ++k) {
            if (outcomes[k].Leaf)
                continue;
            const auto lowIndex = static_cast<int32_t>(top.Nodes.size());
            top.Nodes.emplace_back();
            top.Nodes.emplace_back();
            top.Nodes[static_cast<size_t>(large[k].Node)].Low = lowIndex;
            top.Nodes[static_cast<size_t>(large[k].Node)].High = lowIndex + 1;
            level.push_back({std::move(halves[k].first), lowIndex});
            level.push_back({std::move(halves[k].second), lowIndex + 1});
        }
    }
    rest.insert(rest.end(), std::make_move_iterator(level.begin()), std::make_move_iterator(level.end()));
    level.clear();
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
