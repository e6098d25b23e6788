// What the Boolean stage of the layer compare counts against its budget is at least what it
// holds: every block it allocates is counted (tests/allocation/AllocationCount.h), on layers whose
// differences grow with the crossings of their edges, in tiles of every size and on any number of
// threads; and the budget bounds it: with the least room it finishes in it makes the same polygons,
// and with less it is refused before it allocates, with figures.
#include "analysis/CompareBooleans.h"
#include "analysis/LayerTiles.h"
#include "analysis/RingCycles.h"
#include "analysis/TileBooleans.h"
#include "analysis/WorkFrame.h"
#include "checks/BooleanChecks.h"
#include "common/ParallelFor.h"
#include "tests/allocation/AllocationCount.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <span>
#include <random>
#include <string>
#include <vector>

namespace {


// Rectangles of 1 to 40 units side by side over a square they about cover, shared by both windows
// and each window's own: the layer is one region.
TCheckLayer DenseRectangles(int shared, uint32_t seed)
{
    std::mt19937 random(seed);
    const auto side = static_cast<int32_t>(std::sqrt(shared * 1.5) * 20);
    std::uniform_int_distribution<int32_t> place(0, side), size(1, 40);
    TCheckLayer layer;
    const auto rect = [&] {
        const int32_t x = place(random), y = place(random);
        return CheckRect(x, y, x + size(random), y + size(random));
    };
    for (int k = 0; k < shared; ++k)
        layer.Shared.push_back(rect());
    for (auto& own : layer.Own)
        for (int k = 0; k < shared / 2; ++k)
            own.push_back(rect());
    return layer;
}

// Overlapping 64-sided circles in window 0, and the same a unit larger in window 1.
TCheckLayer Circles(int count, uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int32_t> place(0, 40 * static_cast<int32_t>(std::sqrt(count)) * 30), radius(500, 1500);
    TCheckLayer layer;
    for (int k = 0; k < count; ++k) {
        const int32_t x = place(random), y = place(random), r = radius(random);
        for (int w = 0; w < 2; ++w) {
            std::vector<TPoint> ring;
            for (int p = 0; p < 64; ++p) {
                const double a = 2 * M_PI * p / 64;
                ring.push_back({x + static_cast<int32_t>(std::lround((r + w) * std::cos(a))), y + static_cast<int32_t>(std::lround((r + w) * std::sin(a)))});
            }
            layer.Own[w].push_back(CheckPolygon(ring));
        }
    }
    return layer;
}

struct TLayerCase {
    std::string What;
    TCheckLayer Layer;
};

std::vector<TLayerCase> LayersWhoseDifferencesGrowWithCrossings()
{
    std::vector<TLayerCase> cases;
    cases.push_back({"a mesh of 40 + 40 wires in one window", {}});
    cases.back().Layer.Own[0] = CheckMesh(40, 20, 8);
    cases.push_back({"a wire grid against a small rectangle", {}});
    cases.back().Layer.Own[0] = CheckMesh(30, 200, 100);
    cases.back().Layer.Own[1] = {CheckRect(150, 150, 250, 250)};
    cases.push_back({"dense rectangles, shared and own", DenseRectangles(3000, 7)});
    cases.push_back({"overlapping circles against the same grown", Circles(200, 11)});
    cases.push_back({"a mesh less a shared and a moved copy", {}});
    cases.back().Layer.Own[0] = CheckMesh(20, 20, 10);
    cases.back().Layer.Own[1] = CheckMesh(20, 20, 10, 3, 1);
    cases.back().Layer.Shared = CheckMesh(20, 20, 10, 1, 3);
    return cases;
}

TEST(BooleanStageMemory, WhatTheStageCountsIsAtLeastWhatItHolds)
{
    TAnalysisMemory budget;
    budget.AvailableBytes = uint64_t{1} << 34;
    for (const TLayerCase& c : LayersWhoseDifferencesGrowWithCrossings())
        for (const uint64_t tileWork : {DefaultTileWork, uint64_t{256}})
            for (const bool serial : {true, false}) {
                const TParallelForSerialScope mode(serial);
                std::array<TCompareLayerElementList, 2> lists = CheckLists(c.Layer);
                std::array<int64_t, 2> area{};
                uint64_t counted = 0;
                MarkAllocationPeak();
                ASSERT_EQ(CompareWithBooleans(lists[0], lists[1], 0, area, {}, budget, &counted, tileWork), TBooleanOutcome::Done);
                const int64_t held = AllocationPeakSinceMark();
                EXPECT_GE(static_cast<int64_t>(counted), held) << c.What << ", tiles of " << tileWork << (serial ? ", one thread" : ", all threads");
                EXPECT_GT(held, 0) << c.What;
            }
}

// The layer's shapes as the stage cuts them into tiles: each window's own and the shared ones
// (all of them), in the doubled frame, outlines counter-clockwise.
TLayerTiles TilesOf(const TCheckLayer& layer, uint64_t tileWork, std::vector<TPoint>& pool)
{
    TSearchBox box;
    bool first = true;
    for (const std::vector<TCheckShape>* shapes : {&layer.Own[0], &layer.Own[1], &layer.Shared})
        for (const TCheckShape& s : *shapes)
            for (TPoint p : s.XY) {
                box = first ? TSearchBox::Of(p) : box.Joined(TSearchBox::Of(p));
                first = false;
            }
    const TWorkFrame frame = TWorkFrame::Over(box, false);
    TTileShapes shapes;
    size_t points = 0;
    for (const std::vector<TCheckShape>* list : {&layer.Own[0], &layer.Own[1], &layer.Shared})
        for (const TCheckShape& s : *list)
            points += s.XY.size();
    pool.reserve(points);
    const TShapeSet sets[3] = {TShapeSet::Own0, TShapeSet::Own1, TShapeSet::Shared};
    const std::vector<TCheckShape>* lists[3] = {&layer.Own[0], &layer.Own[1], &layer.Shared};
    for (size_t k = 0; k < 3; ++k)
        for (const TCheckShape& s : *lists[k]) {
            TTileShape shape;
            shape.Set = sets[k];
            const size_t begin = pool.size();
            for (size_t p = 0; p + 1 < s.XY.size(); ++p)
                pool.push_back(frame.ToWork(s.XY[p]));
            std::span<TPoint> ring(pool.data() + begin, pool.size() - begin);
            if (RingDoubleArea(ring) < 0)
                std::reverse(ring.begin(), ring.end());
            const TSearchBox b = RingBox(ring);
            shape.MinX = static_cast<int32_t>(b.MinX);
            shape.MinY = static_cast<int32_t>(b.MinY);
            shape.MaxX = static_cast<int32_t>(b.MaxX);
            shape.MaxY = static_cast<int32_t>(b.MaxY);
            shape.Points = ring.data();
            shape.Count = static_cast<uint32_t>(ring.size());
            shapes.push_back(shape);
        }
    TAnalysisMemory budget;
    budget.AvailableBytes = uint64_t{1} << 34;
    TStageMemory memory(budget);
    TTilingLimits limits;
    limits.Work = tileWork;
    limits.Grid = frame.Scale;
    return CutIntoTiles(std::move(shapes), {frame.ToWorkX(static_cast<int32_t>(box.MinX)), frame.ToWorkY(static_cast<int32_t>(box.MinY)),
                                            frame.ToWorkX(static_cast<int32_t>(box.MaxX)), frame.ToWorkY(static_cast<int32_t>(box.MaxY))},
                        limits, memory);
}

// What a tile's Boolean holds while it runs, and what its result keeps, are at most what is
// counted for it from its points and the crossings it can have; and so is what tracing its
// cycles again holds, for the points traced.
TEST(BooleanStageMemory, ATilesBooleanAndTheTracingHoldAtMostWhatIsCounted)
{
    const TParallelForSerialScope oneThread;
    for (const TLayerCase& c : LayersWhoseDifferencesGrowWithCrossings())
        for (const uint64_t tileWork : {DefaultTileWork, uint64_t{256}}) {
            std::vector<TPoint> pool;
            const TLayerTiles tiles = TilesOf(c.Layer, tileWork, pool);
            ASSERT_FALSE(tiles.Tiles.empty()) << c.What;
            for (const TTile& tile : tiles.Tiles) {
                TTileRegions regions;
                MarkAllocationPeak();
                ASSERT_TRUE(TileBooleans(tile, regions));
                const int64_t held = AllocationPeakSinceMark();
                EXPECT_LE(static_cast<uint64_t>(held), TileRunningBytes(tile.Points, tile.Crossings) + TileKeptBytes(tile.Points, tile.Crossings))
                    << c.What << ", a tile of " << tile.Points << " points and " << tile.Crossings << " crossings";
                EXPECT_LE(regions.Bytes(), TileKeptBytes(tile.Points, tile.Crossings)) << c.What;
                for (size_t w = 0; w < 2; ++w) {
                    std::vector<std::span<const TPoint>> rings;
                    for (size_t k = 0; k < regions.Cycles[w].Count(); ++k)
                        rings.push_back(regions.Cycles[w].Cycle(k));
                    MarkAllocationPeak();
                    const TRingCycles traced = TraceRingCycles(rings);
                    EXPECT_LE(static_cast<uint64_t>(AllocationPeakSinceMark()), regions.Cycles[w].Points.size() * TraceRingCyclesBytesPerPoint + 4096)
                        << c.What << ", " << regions.Cycles[w].Points.size() << " points traced";
                }
            }
        }
}

// Tracing many cycles at once (the border cycles of a large layer) sorts their ends and edges in
// buffers beside them; it still holds at most what is counted per point. Bricks laid in rows, each
// row shifted by half a brick, so that ends lie inside the edges of the rows next to them and
// every shared stretch cancels; on one thread and on all.
TEST(BooleanStageMemory, TracingManyCyclesAtOnceHoldsAtMostWhatIsCounted)
{
    std::vector<std::vector<TPoint>> bricks;
    for (int32_t y = 0; y < 160; ++y)
        for (int32_t x = 0; x < 160; ++x)
            if ((x * 7 + y * 3) % 11 != 0)
                bricks.push_back({{2 * x + y % 2, y}, {2 * x + y % 2 + 2, y}, {2 * x + y % 2 + 2, y + 1}, {2 * x + y % 2, y + 1}});
    std::vector<std::span<const TPoint>> rings(bricks.begin(), bricks.end());
    const uint64_t points = bricks.size() * 4;
    for (const bool serial : {true, false}) {
        const TParallelForSerialScope threads(serial);
        MarkAllocationPeak();
        const TRingCycles traced = TraceRingCycles(rings);
        EXPECT_LE(static_cast<uint64_t>(AllocationPeakSinceMark()), points * TraceRingCyclesBytesPerPoint + 4096) << points << " points traced";
        EXPECT_GT(traced.Count(), 1u);
    }
}

// With less room than all threads take at once, the stage works on fewer tiles at a time and
// makes the same polygons; it is refused, with figures, only when what it holds and one tile more
// no longer fit. On one thread, so that what is held at each step does not depend on timing.
TEST(BooleanStageMemory, TheBudgetBoundsWhatIsHeldAtOnce)
{
    const TParallelForSerialScope oneThread;
    TCheckLayer layer;
    layer.Own[0] = CheckMesh(40, 20, 8);
    for (int k = 0; k < 600; ++k) {
        const int32_t x = 2000 + (k % 30) * 40, y = (k / 30) * 40;
        layer.Own[0].push_back(CheckRect(x, y, x + 20, y + 20));
        layer.Own[1].push_back(CheckRect(x + 5, y, x + 25, y + 20));
    }
    const auto run = [&](uint64_t budgetBytes, uint64_t* held, std::array<std::vector<std::vector<TPoint>>, 2>* polygons) {
        std::array<TCompareLayerElementList, 2> lists = CheckLists(layer);
        TAnalysisMemory budget;
        budget.AvailableBytes = budgetBytes;
        std::array<int64_t, 2> area{};
        EXPECT_EQ(CompareWithBooleans(lists[0], lists[1], 0, area, {}, budget, held, 512), TBooleanOutcome::Done);
        if (polygons != nullptr)
            for (size_t w = 0; w < 2; ++w)
                for (const TCompareLayerElement& e : lists[w]) {
                    const TPooledOutline xy = e.XY();
                    (*polygons)[w].emplace_back(xy.begin(), xy.end());
                }
    };
    uint64_t roomy = 0;
    std::array<std::vector<std::vector<TPoint>>, 2> all;
    run(uint64_t{1} << 34, &roomy, &all);
    ASSERT_GT(roomy, 0u);
    const auto fits = [&](uint64_t budget) {
        try {
            run(budget, nullptr, nullptr);
            return true;
        } catch (const TAnalysisMemoryRefused& refused) {
            EXPECT_EQ(refused.Memory.AvailableBytes, budget);
            EXPECT_GT(refused.Memory.NeedBytes, budget);
            EXPECT_GT(refused.Memory.Shapes, 0);
            return false;
        }
    };
    // The least room it finishes in.
    uint64_t low = 0, high = roomy;
    while (high - low > 1) {
        const uint64_t middle = low + (high - low) / 2;
        (fits(middle) ? high : low) = middle;
    }
    EXPECT_LT(high, roomy) << "all threads at once hold more than one tile at a time";
    uint64_t held = 0;
    std::array<std::vector<std::vector<TPoint>>, 2> tight;
    run(high, &held, &tight);
    EXPECT_LE(held, high);
    EXPECT_EQ(tight, all);
    EXPECT_FALSE(fits(high - 1));
}

} // namespace
