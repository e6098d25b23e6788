#include "analysis/CompareBooleans.h"

#include "analysis/BoxSweep.h"
#include "analysis/CycleSet.h"
#include "analysis/GridSnap.h"
#include "analysis/HoleBridges.h"
#include "analysis/HoleSplice.h"
#include "analysis/IndexLoop.h"
#include "analysis/LayerTiles.h"
#include "analysis/RingCycles.h"
#include "analysis/StageBar.h"
#include "analysis/StageMemory.h"
#include "analysis/TileBooleans.h"
#include "analysis/WorkFrame.h"
#include "analysis/WorkTasks.h"
#include "common/BackgroundWork.h"
#include "common/ParallelFor.h"
#include "common/ParallelSort.h"
#include "common/UninitialisedAllocator.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <limits>
#include <new>
#include <numeric>

namespace {

// Tracing the cycles that reach a cut again: what the tracing holds while it works, and the cycles
// it makes (at most twice the points given, as every point may cut an edge), for that many points.
uint64_t TracingBytes(uint64_t points) { return points * TraceRingCyclesBytesPerPoint; }
uint64_t StitchedBytes(uint64_t points) { return 2 * points * (sizeof(TPoint) + sizeof(size_t) + sizeof(TInt128)); }
// Outlines spliced per task, at most.
constexpr uint64_t SplicedPointsPerTask = uint64_t{1} << 18;

// Polygons in one pool, with the area of each one's outline alone and its net area (the outline
// less its holes), doubled.
struct TSplicedPolygons {
    std::vector<TPoint> Points;
    std::vector<size_t> Start{0};  // polygon k: Points[Start[k] .. Start[k + 1]), the first point repeated last
    std::vector<TInt128> OutlineDoubleArea;
    std::vector<TInt128> NetDoubleArea;

    size_t Count() const { return Start.size() - 1; }
    std::span<const TPoint> Polygon(size_t k) const { return {Points.data() + Start[k], Start[k + 1] - Start[k]}; }
    // What lists of that many points and polygons hold at most, grown as they grow.
    static uint64_t BytesFor(uint64_t points, uint64_t polygons)
    {
        return points * sizeof(TPoint) + 2 * polygons * (sizeof(size_t) + 2 * sizeof(TInt128)) + 4096;
    }
};

TSearchBox ElementBox(const TCompareLayerElement& e) { return {e.PointMin.X, e.PointMin.Y, e.PointMax.X, e.PointMax.Y}; }

// The shapes the Boolean takes, in the work frame: each window's unpaired shapes, and the paired
// ones (window 0's copy) whose boxes meet an unpaired box, the only ones that can take area from
// them. Shapes of no area take nothing and are left out.
struct TLayerShapes {
    TTileShapes Shapes;
    TOutlinePoints Pool;  // the outlines, counter-clockwise
    TSearchBox Box;       // of all shapes, in the layout's coordinates
    TWorkFrame Frame;
    uint64_t PoolBytes() const { return Pool.capacity() * sizeof(TPoint); }
};

bool HasArea(const TCompareLayerElement& e)
{
    return e.Peaks > 0 && e.PointMin.X < e.PointMax.X && e.PointMin.Y < e.PointMax.Y;
}

// Shapes repeated in one set (a structure placed many times at one spot) cover no more than one
// of them: all but the first are dropped, keeping the order. Found by a number made from each
// shape, then compared point by point among those with the same number.
void DropRepeatedShapes(TTileShapes& shapes)
{
    const auto outline = [](const TTileShape& s) { return std::span<const TPoint>(s.Points, s.IsBox() ? 0 : s.Count); };
    const auto mix = [](uint64_t h, uint64_t v) {
        h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
        return h * 0xff51afd7ed558ccdull;
    };
    struct TKeyed {
        uint64_t Key;
        uint32_t Index;
        bool operator<(const TKeyed& other) const { return Key != other.Key ? Key < other.Key : Index < other.Index; }
    };
    using TKeyedList = std::vector<TKeyed, TUninitialisedAllocator<TKeyed>>;
    TKeyedList keyed(shapes.size());
    ForEachIndex(shapes.size(), shapes.size() * 8, [&](size_t k) {
        const TTileShape& s = shapes[k];
        uint64_t h = mix(mix(static_cast<uint64_t>(s.Set) + (s.IsBox() ? 4 : 0), (uint64_t{static_cast<uint32_t>(s.MinX)} << 32) | static_cast<uint32_t>(s.MinY)),
                         (uint64_t{static_cast<uint32_t>(s.MaxX)} << 32) | static_cast<uint32_t>(s.MaxY));
        for (const TPoint p : outline(s))
            h = mix(h, (uint64_t{static_cast<uint32_t>(p.X)} << 32) | static_cast<uint32_t>(p.Y));
        keyed[k] = {h, static_cast<uint32_t>(k)};
    });
    // In buckets by the number's top bits, each sorted and looked through on its own. The shapes
    // go to their buckets in chunks on all cores, each chunk's share of a bucket counted first.
    constexpr int BucketBits = 8;
    constexpr size_t Buckets = size_t{1} << BucketBits;
    // A chunk's counts take 2 kB: a chunk per 64 k shapes at most, so that they are few beside the shapes.
    const size_t chunks = std::clamp<size_t>(keyed.size() >> 16, 1, 64);
    const auto bucketOf = [](const TKeyed& k) { return static_cast<size_t>(k.Key >> (64 - BucketBits)); };
    const auto chunkBound = [&](size_t c) { return c * keyed.size() / chunks; };
    std::vector<size_t> fill(chunks * Buckets, 0);  // per chunk and bucket: counted, then where it goes
    ForEachIndex(chunks, keyed.size(), [&](size_t c) {
        for (size_t k = chunkBound(c); k < chunkBound(c + 1); ++k)
            ++fill[c * Buckets + bucketOf(keyed[k])];
    });
    std::vector<size_t> bucketStart(Buckets + 1, 0);
    for (size_t b = 0, at = 0; b < Buckets; ++b) {
        bucketStart[b] = at;
        for (size_t c = 0; c < chunks; ++c) {
            const size_t count = fill[c * Buckets + b];
            fill[c * Buckets + b] = at;
            at += count;
        }
        bucketStart[b + 1] = at;
    }
    {
        TKeyedList bucketed(keyed.size());
        ForEachIndex(chunks, keyed.size(), [&](size_t c) {
            for (size_t k = chunkBound(c); k < chunkBound(c + 1); ++k)
                bucketed[fill[c * Buckets + bucketOf(keyed[k])]++] = keyed[k];
        });
        keyed.swap(bucketed);
    }
    const auto same = [&](const TTileShape& a, const TTileShape& b) {
        const std::span<const TPoint> pa = outline(a), pb = outline(b);
        return a.Set == b.Set && a.MinX == b.MinX && a.MinY == b.MinY && a.MaxX == b.MaxX && a.MaxY == b.MaxY && a.IsBox() == b.IsBox()
            && std::equal(pa.begin(), pa.end(), pb.begin(), pb.end());
    };
    std::vector<uint8_t> repeated(shapes.size(), 0);
    ForEachIndex(bucketStart.size() - 1, shapes.size() * 16, [&](size_t b) {
        const auto begin = keyed.begin() + static_cast<std::ptrdiff_t>(bucketStart[b]), end = keyed.begin() + static_cast<std::ptrdiff_t>(bucketStart[b + 1]);
        std::sort(begin, end);
        std::vector<uint32_t> distinct;  // of one number, the first of each shape
        for (auto first = begin; first != end;) {
            auto last = first + 1;
            while (last != end && last->Key == first->Key)
                ++last;
            distinct.clear();
            for (auto k = first; k != last; ++k) {
                const uint32_t index = k->Index;
                if (std::any_of(distinct.begin(), distinct.end(), [&](uint32_t d) { return same(shapes[d], shapes[index]); }))
                    repeated[index] = 1;
                else
                    distinct.push_back(index);
            }
            first = last;
        }
    });
    // Moved up from the first repeated shape on, if any.
    size_t kept = static_cast<size_t>(std::find(repeated.begin(), repeated.end(), uint8_t{1}) - repeated.begin());
    for (size_t k = kept; k < shapes.size(); ++k)
        if (!repeated[k])
            shapes[kept++] = shapes[k];
    shapes.resize(kept);
}

TLayerShapes LayerShapes(const std::array<TCompareLayerElementList*, 2>& lists, TStageMemory& memory)
{
    // Which elements take part: at most every element, with the boxes of the own and paired
    // ones while the paired ones near the own are looked for.
    const uint64_t elements = lists[0]->size() + lists[1]->size();
    const TStageMemory::TMade choosing = memory.Make(elements * (sizeof(std::pair<uint8_t, uint32_t>) + sizeof(TSearchBox) + sizeof(uint32_t) + 1));
    std::vector<std::pair<uint8_t, uint32_t>> taken;  // (set, element)
    std::vector<TSearchBox> own, shared;
    std::vector<uint32_t> sharedElement;
    taken.reserve(elements);
    // The own boxes are looked at only where there are paired shapes.
    const bool anyPaired = std::any_of(lists[0]->begin(), lists[0]->end(), [](const TCompareLayerElement& e) { return e.SameElementFound && HasArea(e); });
    for (size_t w = 0; w < 2; ++w) {
        const TCompareLayerElementList& list = *lists[w];
        for (size_t i = 0; i < list.size(); ++i) {
            if (!HasArea(list[i]))
                continue;
            if (!list[i].SameElementFound) {
                taken.emplace_back(static_cast<uint8_t>(w == 0 ? TShapeSet::Own0 : TShapeSet::Own1), static_cast<uint32_t>(i));
                if (anyPaired)
                    own.push_back(ElementBox(list[i]));
            } else if (w == 0) {
                shared.push_back(ElementBox(list[i]));
                sharedElement.push_back(static_cast<uint32_t>(i));
            }
        }
    }
    if (!own.empty() && !shared.empty()) {
        std::vector<std::atomic<uint8_t>> meets(shared.size());
        const TBoxSweep sweep(own, shared);
        const TStageMemory::TMade sweeping = memory.Make(sweep.Bytes());
        sweep.Run([&](int, int32_t, int32_t s) { meets[static_cast<size_t>(s)].store(1, std::memory_order_relaxed); });
        for (size_t s = 0; s < shared.size(); ++s)
            if (meets[s].load(std::memory_order_relaxed) != 0)
                taken.emplace_back(static_cast<uint8_t>(TShapeSet::Shared), sharedElement[s]);
    }
    TLayerShapes layer;
    uint64_t points = 0;
    bool otherSlopes = false;
    // Where each element's outline goes in the pool.
    std::vector<uint64_t> at(taken.size() + 1, 0);
    for (size_t k = 0; k < taken.size(); ++k) {
        const auto [set, i] = taken[k];
        const TCompareLayerElement& e = (*lists[set == static_cast<uint8_t>(TShapeSet::Own1) ? 1 : 0])[i];
        layer.Box = k == 0 ? ElementBox(e) : layer.Box.Joined(ElementBox(e));
        at[k + 1] = at[k];
        if (e.IsRectangle)
            continue;
        points += static_cast<uint64_t>(e.Peaks);
        at[k + 1] = points;
        const TPooledOutline xy = e.XY();
        for (size_t p = 0; p + 1 < xy.size() && !otherSlopes; ++p)
            otherSlopes = !AlongAxisOrDiagonal(xy[p], xy[p + 1]);
        otherSlopes = otherSlopes || (!xy.empty() && !AlongAxisOrDiagonal(xy[xy.size() - 1], xy[0]));
    }
    // Kept: the outlines' points here, the shapes until they are cut into tiles; and the order
    // repeated shapes are found in, for a while.
    memory.Keep(points * sizeof(TPoint) + taken.size() * sizeof(TTileShape) + taken.size() * (2 * sizeof(std::pair<uint64_t, uint32_t>) + sizeof(uint64_t) + 1));
    layer.Frame = TWorkFrame::Over(layer.Box, otherSlopes);
    layer.Shapes.resize(taken.size());
    layer.Pool.resize(points);
    ForEachIndex(taken.size(), points + taken.size(), [&](size_t k) {
        const auto [set, i] = taken[k];
        const TCompareLayerElement& e = (*lists[set == static_cast<uint8_t>(TShapeSet::Own1) ? 1 : 0])[i];
        TTileShape& s = *::new (&layer.Shapes[k]) TTileShape;
        s.Set = static_cast<TShapeSet>(set);
        const TPoint min = layer.Frame.ToWork(e.PointMin), max = layer.Frame.ToWork(e.PointMax);
        s.MinX = min.X;
        s.MinY = min.Y;
        s.MaxX = max.X;
        s.MaxY = max.Y;
        if (!e.IsRectangle) {
            const TPooledOutline xy = e.XY();
            size_t count = xy.size();
            while (count > 1 && xy[count - 1] == xy[0])
                --count;  // the closing point
            const std::span<TPoint> ring(layer.Pool.data() + at[k], count);
            for (size_t p = 0; p < count; ++p)
                ring[p] = layer.Frame.ToWork(xy[p]);
            if (RingDoubleArea(ring) < 0)
                std::reverse(ring.begin(), ring.end());
            s.Points = ring.data();
            s.Count = static_cast<uint32_t>(count);
        }
    });
    DropRepeatedShapes(layer.Shapes);
    return layer;
}

// One window's region from the tiles' cycles: the cycles that reach a cut traced again together,
// every hole bridged and spliced into its outline, brought back to the layout. The tiles' cycles
// of the window are given back as they are done with. What is made here is counted before it is
// made and given back as it goes; the polygons made stay counted (their Bytes).
struct TRegionPolygons {
    std::vector<TSplicedPolygons> Made;
    uint64_t Bytes = 0;  // counted for them
};

// The cycles of a tile's list that reach no cut (those that do are among the stitched ones).
size_t OwnCycles(const TTileRegions& r, size_t w)
{
    return static_cast<size_t>(std::count(r.Border[w].begin(), r.Border[w].end(), uint8_t{0}));
}

// The region's cycles gathered (the stitched ones, then each tile's own that reach no cut) and
// filed by the leaf of the tile tree that holds them, and a bridge for each hole; `then` is given
// both while what they hold is counted. With `pieceOf` (by cycle), a hole's look sees only the
// cycles of its own piece.
template <class F>
void WithBridgedHoles(const TLayerTiles& tiles, const std::vector<TTileRegions>& regions, size_t w, const TRingCycles& stitched, int32_t grid,
                      const std::vector<uint32_t>* pieceOf, TStageMemory& memory, F&& then)
{
    uint64_t innerCycles = 0;
    for (const TTileRegions& r : regions)
        innerCycles += OwnCycles(r, w);
    // Every cycle of the region: the stitched ones, then each tile's own; and where their edges
    // are filed: a tile's own cycles in its leaf, the stitched ones edge by edge in every leaf the
    // edge crosses (once the points where it ran straight on are dropped, it can run on through
    // several).
    const auto& nodes = tiles.Tree.Nodes;
    const uint64_t cycleCount = stitched.Count() + innerCycles;
    // Per stitched edge, the leaves it crosses: counted on all cores, then found again and kept in
    // the edges' order, so that each leaf's list is filled by one pass over them.
    const uint64_t filingStartBytes = (stitched.Points.size() + 1) * sizeof(uint64_t);
    memory.Keep(filingStartBytes);
    std::vector<uint64_t> firstFiling(stitched.Points.size() + 1, 0);
    ForEachIndex(stitched.Count(), stitched.Points.size() * 16, [&](size_t c) {
        const std::span<const TPoint> cycle = stitched.Cycle(c);
        for (size_t v = 0; v < cycle.size(); ++v)
            tiles.Tree.LeavesMeetingSegment(cycle[v], cycle[v + 1 < cycle.size() ? v + 1 : 0], [&](int32_t) { ++firstFiling[stitched.Start[c] + v + 1]; });
    });
    for (size_t e = 0; e < stitched.Points.size(); ++e)
        firstFiling[e + 1] += firstFiling[e];
    const uint64_t filedEdges = firstFiling.back();
    const TStageMemory::TMade filing = memory.Make(cycleCount * sizeof(TCycleSet::TCycle) + tiles.Tiles.size() * sizeof(int32_t)
                                                       + (nodes.size() + 1) * (sizeof(uint32_t) + sizeof(uint64_t)) * 2 + innerCycles * sizeof(uint32_t)
                                                       + filedEdges * (sizeof(TEdgeRef) + sizeof(int32_t)));
    std::vector<int32_t> leafOfFiling(filedEdges);
    ForEachIndex(stitched.Count(), stitched.Points.size() * 16, [&](size_t c) {
        const std::span<const TPoint> cycle = stitched.Cycle(c);
        for (size_t v = 0; v < cycle.size(); ++v) {
            uint64_t at = firstFiling[stitched.Start[c] + v];
            tiles.Tree.LeavesMeetingSegment(cycle[v], cycle[v + 1 < cycle.size() ? v + 1 : 0], [&](int32_t leaf) { leafOfFiling[at++] = leaf; });
        }
    });
    TCycleSet cycles;
    cycles.Cycles.reserve(cycleCount);
    for (size_t c = 0; c < stitched.Count(); ++c)
        cycles.Add(stitched.Cycle(c), stitched.DoubleArea[c]);
    TLeafEdges filed;
    std::vector<int32_t> leafOfTile(tiles.Tiles.size(), -1);
    for (size_t n = 0; n < nodes.size(); ++n)
        if (nodes[n].Leaf() && nodes[n].Tile >= 0)
            leafOfTile[static_cast<size_t>(nodes[n].Tile)] = static_cast<int32_t>(n);
    filed.CycleStart.assign(nodes.size() + 1, 0);
    for (size_t t = 0; t < regions.size(); ++t) {
        const TRingCycles& own = regions[t].Cycles[w];
        for (size_t c = 0; c < own.Count(); ++c)
            if (!regions[t].Border[w][c])
                cycles.Add(own.Cycle(c), own.DoubleArea[c]);
        filed.CycleStart[static_cast<size_t>(leafOfTile[t]) + 1] += static_cast<uint32_t>(OwnCycles(regions[t], w));
    }
    for (size_t n = 0; n < nodes.size(); ++n)
        filed.CycleStart[n + 1] += filed.CycleStart[n];
    filed.Cycles.resize(innerCycles);
    {
        std::vector<uint32_t> fill(filed.CycleStart.begin(), filed.CycleStart.end() - 1);
        auto c = static_cast<uint32_t>(stitched.Count());
        for (size_t t = 0; t < regions.size(); ++t) {
            const auto leaf = static_cast<size_t>(leafOfTile[t]);
            for (size_t k = 0, own = OwnCycles(regions[t], w); k < own; ++k)
                filed.Cycles[fill[leaf]++] = c++;
        }
    }
    filed.EdgeStart.assign(nodes.size() + 1, 0);
    for (const int32_t leaf : leafOfFiling)
        ++filed.EdgeStart[static_cast<size_t>(leaf) + 1];
    for (size_t n = 0; n < nodes.size(); ++n)
        filed.EdgeStart[n + 1] += filed.EdgeStart[n];
    filed.Edges.resize(filedEdges);
    {
        std::vector<uint64_t> fill(filed.EdgeStart.begin(), filed.EdgeStart.end() - 1);
        for (size_t c = 0; c < stitched.Count(); ++c)
            for (size_t v = 0; v < stitched.Start[c + 1] - stitched.Start[c]; ++v) {
                const size_t e = stitched.Start[c] + v;
                for (uint64_t f = firstFiling[e]; f < firstFiling[e + 1]; ++f)
                    filed.Edges[fill[static_cast<size_t>(leafOfFiling[f])]++] = TEdgeRef{static_cast<uint32_t>(c), static_cast<uint32_t>(v)};
            }
    }
    std::vector<int32_t>().swap(leafOfFiling);
    std::vector<uint64_t>().swap(firstFiling);
    memory.Release(filingStartBytes);
    ThrowIfWorkCancelled();

    // Every hole bridged to its piece.
    uint64_t holes = 0;
    for (const TCycleSet::TCycle& c : cycles.Cycles)
        holes += c.Hole ? 1 : 0;
    const TStageMemory::TMade bridging = memory.Make(HoleBridgesBytes(holes) + THoleAttachments::BytesFor(cycleCount));
    then(cycles, FindHoleBridges(cycles, tiles.Tree, filed, grid, pieceOf, memory));
}

TRegionPolygons RegionPolygons(const TLayerTiles& tiles, std::vector<TTileRegions>& regions, size_t w, const TWorkFrame& frame, TStageMemory& memory)
{
    // The cycles that reach a cut, traced again together: the two sides of a cut cancel.
    uint64_t borderPoints = 0, borderCycles = 0, allPoints = 0;
    for (const TTileRegions& r : regions) {
        allPoints += r.Cycles[w].Points.size();
        for (size_t c = 0; c < r.Cycles[w].Count(); ++c)
            if (r.Border[w][c]) {
                ++borderCycles;
                borderPoints += r.Cycles[w].Start[c + 1] - r.Cycles[w].Start[c];
            }
    }
    // The stitched cycles have at most twice the points given (every point may cut an edge).
    const uint64_t stitchedBytes = StitchedBytes(borderPoints);
    memory.Keep(stitchedBytes);
    TRingCycles stitched;
    {
        const TStageMemory::TMade tracing = memory.Make(borderCycles * sizeof(std::span<const TPoint>) + TracingBytes(borderPoints));
        std::vector<std::span<const TPoint>> border;
        border.reserve(borderCycles);
        for (const TTileRegions& r : regions)
            for (size_t c = 0; c < r.Cycles[w].Count(); ++c)
                if (r.Border[w][c])
                    border.push_back(r.Cycles[w].Cycle(c));
        stitched = TraceRingCycles(border);
    }
    ThrowIfWorkCancelled();
    // Where halving moves points (45-degree edges crossing between grid points), pieces that
    // touched can overlap by less than a unit, and a hole's look meet another piece first. Each
    // hole's piece is found before, on the cycles as traced, where nothing overlaps; each hole then
    // looks only at the cycles of its own piece.
    const auto offGrid = [](const TRingCycles& r) {
        return std::any_of(r.Points.begin(), r.Points.end(), [](TPoint p) { return (p.X & 1) != 0 || (p.Y & 1) != 0; });
    };
    const bool halvingMoves =
        frame.Scale == 2 && (offGrid(stitched) || std::any_of(regions.begin(), regions.end(), [&](const TTileRegions& r) { return offGrid(r.Cycles[w]); }));
    std::vector<uint32_t> pieceOf;  // by cycle as traced, then by cycle as halved
    std::vector<size_t> ownStart;   // per tile: where its own cycles begin among the cycles as traced
    uint64_t pieceBytes = 0;
    if (halvingMoves) {
        ownStart.resize(regions.size());
        size_t traced = stitched.Count();
        for (size_t t = 0; t < regions.size(); ++t) {
            ownStart[t] = traced;
            traced += OwnCycles(regions[t], w);
        }
        // The pieces by cycle as traced and as halved, the cycles kept by halving, and per tile
        // its cycles' places while it is halved.
        uint64_t tileCycles = 0;
        for (const TTileRegions& r : regions)
            tileCycles += r.Cycles[w].Count();
        pieceBytes = 3 * traced * sizeof(uint32_t) + tileCycles * sizeof(uint32_t) + regions.size() * (sizeof(size_t) + sizeof(std::vector<uint32_t>));
        memory.Keep(pieceBytes);
        WithBridgedHoles(tiles, regions, w, stitched, 1, nullptr, memory, [&](const TCycleSet& cycles, std::vector<THoleBridge> bridges) {
            pieceOf.resize(cycles.Count());
            std::iota(pieceOf.begin(), pieceOf.end(), uint32_t{0});
            const auto root = [&](uint32_t c) {
                while (pieceOf[c] != c)
                    c = pieceOf[c] = pieceOf[pieceOf[c]];
                return c;
            };
            for (const THoleBridge& b : bridges)
                pieceOf[root(b.Hole)] = root(b.Anchor);
            for (uint32_t c = 0; c < pieceOf.size(); ++c)
                pieceOf[c] = root(c);
        });
        ThrowIfWorkCancelled();
    }
    // On the layout's grid from here on: the cycles that reach a cut have been traced again and are
    // left out of the tiles' lists. Where pieces were found, each cycle kept takes its piece along.
    std::vector<uint32_t> keptStitched;
    std::vector<std::vector<uint32_t>> keptOwn(halvingMoves ? regions.size() : 0);
    SnapCycles(stitched, frame, nullptr, halvingMoves ? &keptStitched : nullptr);
    ForEachIndex(regions.size(), allPoints, [&](size_t t) {
        std::vector<uint8_t>& border = regions[t].Border[w];
        if (halvingMoves) {
            SnapCycles(regions[t].Cycles[w], frame, &border, &keptOwn[t]);
            // A cycle kept: its place among the tile's own cycles as traced.
            std::vector<uint32_t> own(border.size());
            for (uint32_t c = 0, k = 0; c < border.size(); ++c)
                own[c] = border[c] ? 0 : k++;
            for (uint32_t& c : keptOwn[t])
                c = static_cast<uint32_t>(ownStart[t]) + own[c];
        } else {
            SnapCycles(regions[t].Cycles[w], frame, &border);
        }
        border.assign(regions[t].Cycles[w].Count(), 0);
    });
    if (halvingMoves) {
        std::vector<uint32_t> halved;
        halved.reserve(pieceOf.size());
        for (const uint32_t c : keptStitched)
            halved.push_back(pieceOf[c]);
        for (const std::vector<uint32_t>& kept : keptOwn)
            for (const uint32_t c : kept)
                halved.push_back(pieceOf[c]);
        pieceOf.swap(halved);
    }
    TRegionPolygons result;
    WithBridgedHoles(tiles, regions, w, stitched, frame.Scale, halvingMoves ? &pieceOf : nullptr, memory,
                     [&](const TCycleSet& cycles, std::vector<THoleBridge> bridges) {
        const THoleAttachments attachments(cycles, std::move(bridges));

        // One ring per outline, in tasks of a few outlines, each counted before it is made: every
        // point of its cycles and three per bridge.
        std::vector<uint32_t> outlines;
        std::vector<size_t> taskStart{0};
        std::vector<uint64_t> taskRoom;
        uint64_t taskPoints = 0, room = 0;
        for (uint32_t c = 0; c < cycles.Count(); ++c)
            if (!cycles.Hole(c)) {
                outlines.push_back(c);
                const uint64_t points = attachments.RingPoints(cycles, c);
                taskPoints += points;
                room += points;
                if (taskPoints >= SplicedPointsPerTask) {
                    taskStart.push_back(outlines.size());
                    taskRoom.push_back(taskPoints);
                    taskPoints = 0;
                }
            }
        if (taskStart.back() != outlines.size()) {
            taskStart.push_back(outlines.size());
            taskRoom.push_back(taskPoints);
        }
        result.Bytes = TSplicedPolygons::BytesFor(room, outlines.size()) + (taskStart.size() - 1) * sizeof(TSplicedPolygons);
        memory.Keep(result.Bytes);
        std::vector<TSplicedPolygons>& made = result.Made;
        made.resize(taskStart.size() - 1);
        const TInt128 scaleSquared = TInt128{frame.Scale} * frame.Scale;
        ForEachIndex(made.size(), room, [&](size_t task) {
            TSplicedPolygons& polygons = made[task];
            polygons.Points.reserve(taskRoom[task]);
            for (size_t k = taskStart[task]; k < taskStart[task + 1]; ++k) {
                // Made in the frame, where the cycles lie on the layout's grid, and brought back there.
                const size_t begin = polygons.Points.size();
                SpliceBridgedHoles(cycles, outlines[k], attachments, polygons.Points);
                const std::span<TPoint> ring(polygons.Points.data() + begin, polygons.Points.size() - begin);
                const size_t kept = DropStraightPoints(ring);
                polygons.Points.resize(begin + kept);
                if (kept == 0)
                    continue;
                for (size_t p = begin; p < polygons.Points.size(); ++p)
                    polygons.Points[p] = frame.FromWork(polygons.Points[p]);
                polygons.Points.push_back(polygons.Points[begin]);
                polygons.Start.push_back(polygons.Points.size());
                polygons.OutlineDoubleArea.push_back(RingDoubleArea(cycles.Points(outlines[k])) / scaleSquared);
                polygons.NetDoubleArea.push_back(RingDoubleArea(polygons.Polygon(polygons.Count() - 1)));
            }
        });
    });
    memory.Release(pieceBytes);
    // The stitched cycles and the tiles' cycles of the window are done with.
    memory.Release(stitchedBytes);
    for (TTileRegions& r : regions) {
        memory.Release(r.Bytes(w));
        r.Cycles[w] = {};
        r.Border[w] = {};
    }
    return result;
}

// The working list becomes the polygons made, from the top of the layout down, then from the
// left; returns their net area.
int64_t ElementsFromPolygons(const std::vector<TSplicedPolygons>& made, double areaThreshold, TStageMemory& memory, TCompareLayerElementList& out)
{
    struct TPlace {
        int32_t Top, Left;
        const TSplicedPolygons* List;
        uint32_t Index;
        TPoint Min, Max;
    };
    size_t count = 0, points = 0;
    for (const TSplicedPolygons& polygons : made) {
        count += polygons.Count();
        points += polygons.Points.size();
    }
    // The list made stays; the order it is made in goes.
    memory.Keep(count * sizeof(TCompareLayerElement) + points * sizeof(TPoint));
    const TStageMemory::TMade ordering = memory.Make(count * (sizeof(TPlace) + sizeof(size_t)) + ParallelSortBytes<TPlace>(count));
    std::vector<TPlace> places;
    places.reserve(count);
    TInt128 net = 0;
    for (const TSplicedPolygons& polygons : made)
        for (size_t k = 0; k < polygons.Count(); ++k) {
            const TSearchBox box = RingBox(polygons.Polygon(k));
            const TPoint min{static_cast<int32_t>(box.MinX), static_cast<int32_t>(box.MinY)};
            const TPoint max{static_cast<int32_t>(box.MaxX), static_cast<int32_t>(box.MaxY)};
            places.push_back({max.Y, min.X, &polygons, static_cast<uint32_t>(k), min, max});
            net += polygons.NetDoubleArea[k];
        }
    // Ties by the rest of the box, then by the outlines themselves: the same order however many
    // threads made them.
    ParallelSort(places, [](const TPlace& a, const TPlace& b) {
        if (a.Top != b.Top)
            return a.Top > b.Top;
        if (a.Left != b.Left)
            return a.Left < b.Left;
        if (a.Min.Y != b.Min.Y)
            return a.Min.Y < b.Min.Y;
        if (a.Max.X != b.Max.X)
            return a.Max.X < b.Max.X;
        const std::span<const TPoint> ra = a.List->Polygon(a.Index), rb = b.List->Polygon(b.Index);
        return std::lexicographical_compare(ra.begin(), ra.end(), rb.begin(), rb.end(),
                                            [](TPoint p, TPoint q) { return p.X != q.X ? p.X < q.X : p.Y < q.Y; });
    });
    std::vector<size_t> firstPoint(places.size() + 1, 0);
    for (size_t k = 0; k < places.size(); ++k)
        firstPoint[k + 1] = firstPoint[k] + places[k].List->Polygon(places[k].Index).size();
    out.clear();
    out.Elements.resize(places.size());
    out.Points.resize(firstPoint.back());
    ForEachIndex(places.size(), points, [&](size_t k) {
        const TPlace& place = places[k];
        const std::span<const TPoint> ring = place.List->Polygon(place.Index);
        TCompareLayerElement& e = *::new (&out.Elements[k]) TCompareLayerElement;
        e.Peaks = static_cast<int32_t>(ring.size());
        e.PointMin = place.Min;
        e.PointMax = place.Max;
        e.SameElementFound = static_cast<double>(place.List->OutlineDoubleArea[place.Index]) / 2.0 < areaThreshold;
        e.XYData = out.Points.data() + firstPoint[k];
        std::copy(ring.begin(), ring.end(), out.Points.begin() + static_cast<std::ptrdiff_t>(firstPoint[k]));
    });
    net /= 2;
    return net > std::numeric_limits<int64_t>::max() ? std::numeric_limits<int64_t>::max() : static_cast<int64_t>(net);
}

} // namespace

TBooleanOutcome CompareWithBooleans(TCompareLayerElementList& window0, TCompareLayerElementList& window1, double areaThreshold,
                                    std::array<int64_t, 2>& area, const std::function<void(int)>& stage, const TAnalysisMemory& budget,
                                    uint64_t* heldPeak, uint64_t tileWork)
{
    const std::array<TCompareLayerElementList*, 2> lists{&window0, &window1};
    TStageMemory memory(budget);
    memory.SetShapes(static_cast<int64_t>(window0.size() + window1.size()));
    const auto reach = [&](int position) {
        if (stage)
            stage(position);
        ThrowIfWorkCancelled();
    };
    {
        TLayerShapes shapes = LayerShapes(lists, memory);
        const TWorkFrame frame = shapes.Frame;
        const TSearchBox box{frame.ToWorkX(static_cast<int32_t>(shapes.Box.MinX)), frame.ToWorkY(static_cast<int32_t>(shapes.Box.MinY)),
                             frame.ToWorkX(static_cast<int32_t>(shapes.Box.MaxX)), frame.ToWorkY(static_cast<int32_t>(shapes.Box.MaxY))};
        TTilingLimits limits;
        limits.Work = tileWork;
        limits.Grid = frame.Scale;
        // A tile takes at most a share of the budget, so that a tile runs on each thread beside what
        // is kept.
        limits.Bytes = [](uint64_t points, uint64_t crossings) { return AddBytes(TileRunningBytes(points, crossings), TileKeptBytes(points, crossings)); };
        limits.MostBytes = budget.AvailableBytes / (4 * static_cast<uint64_t>(std::max(ParallelForThreads(), 1)));
        TLayerTiles tiles = CutIntoTiles(std::move(shapes.Shapes), box, limits, memory);
        // Each tile's Boolean, as many at once as fit.
        const TStageMemory::TMade planning = memory.Make(tiles.Tiles.size() * (sizeof(TWorkJob) * 2 + sizeof(uint32_t) + sizeof(size_t)));
        std::vector<TWorkJob> jobs(tiles.Tiles.size());
        for (size_t t = 0; t < jobs.size(); ++t) {
            const TTile& tile = tiles.Tiles[t];
            jobs[t] = {TileRunningBytes(tile.Points, tile.Crossings), TileKeptBytes(tile.Points, tile.Crossings)};
        }
        const TWorkTasks tasks(jobs);
        std::vector<TTileRegions> regions(tiles.Tiles.size());
        memory.Keep(regions.size() * sizeof(TTileRegions));
        std::atomic<bool> failed{false};
        RunTasks(tasks, memory, TStageBar(stage, 20, 60), [&](size_t task) {
            uint64_t kept = 0;
            for (const uint32_t t : tasks.Jobs(task)) {
                if (!TileBooleans(tiles.Tiles[t], regions[t]))
                    failed = true;
                kept += regions[t].Bytes();
                // The tile's shapes are done with.
                memory.Release(tiles.Tiles[t].Bytes());
                tiles.Tiles[t].Shapes = {};
                tiles.Tiles[t].Pool = {};
            }
            return kept;
        });
        if (failed)
            return TBooleanOutcome::Failed;
        memory.Release(shapes.PoolBytes());
        shapes = TLayerShapes();
        reach(60);
        for (size_t k = 0; k < 2; ++k) {
            TRegionPolygons made = RegionPolygons(tiles, regions, k, frame, memory);
            area[k] = ElementsFromPolygons(made.Made, areaThreshold, memory, *lists[k]);
            memory.Release(made.Bytes);
            made = {};
            reach(k == 0 ? 70 : 80);
        }
    }
    if (heldPeak != nullptr)
        *heldPeak = memory.Peak();
    return TBooleanOutcome::Done;
}
