// The Boolean stage of the layer compare against one Boolean of each whole layer
// (checks/BooleanChecks.h): the same pieces, area for area, on hand-made layers and on random
// ones of several kinds, however small the tiles the layer is cut into.
#include "analysis/CompareBooleans.h"
#include "analysis/RingCycles.h"
#include "analysis/RingGeometry.h"
#include "checks/BooleanChecks.h"
#include "common/ParallelFor.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Checks the layer with every tile size; false (with the failures reported) where it differs.
bool MatchesWholeLayer(const TCheckLayer& layer, const std::string& what, bool exact = true)
{
    bool same = true;
    for (const uint64_t tileWork : CheckTileWorks())
        if (const std::string why = CheckLayer(layer, tileWork, exact); !why.empty()) {
            ADD_FAILURE() << what << ", tiles of at most " << tileWork << ":\n" << DescribeLayer(layer) << why;
            same = false;
        }
    return same;
}

TEST(BooleanDifference, HandMadeCasesAreTheWholeLayersPieces)
{
    struct Case {
        const char* What;
        TCheckLayer Shapes;
        bool Exact = true;
    };
    std::vector<Case> cases;
    const auto add = [&](const char* what, std::vector<TCheckShape> own0, std::vector<TCheckShape> own1, std::vector<TCheckShape> shared = {},
                         bool exact = true) {
        Case c{what, {}, exact};
        c.Shapes.Own[0] = std::move(own0);
        c.Shapes.Own[1] = std::move(own1);
        c.Shapes.Shared = std::move(shared);
        cases.push_back(std::move(c));
    };
    // Window 1's piece over window 0's was never taken from it.
    add("rectangles over paired ones on a coarse grid", {CheckRect(0, 2, 4, 4)},
        {CheckRect(2, 3, 6, 4), CheckRect(0, 0, 3, 5), CheckRect(4, 2, 6, 6), CheckPolygon({{1, 3}, {1, 0}, {5, 0}, {5, 3}})},
        {CheckRect(0, 0, 3, 3), CheckRect(1, 3, 3, 6)});
    // A part of window 1 was lost.
    add("rectangles across a paired one", {CheckRect(2, 4, 3, 5)},
        {CheckRect(4, 0, 5, 2), CheckRect(5, 1, 7, 3), CheckRect(1, 2, 7, 3), CheckRect(2, 2, 3, 7)}, {CheckRect(2, 2, 3, 3)});
    // Perpendicular 45-degree edges crossing half-way between grid points.
    add("45-degree edges crossing between grid points", {CheckPolygon({{1, 1}, {3, -1}, {5, 1}})}, {CheckRect(0, 0, 4, 4)},
        {CheckPolygon({{2, -1}, {4, 1}, {2, 3}})});
    // The polygon engine, given both boundaries at once, leaves out the strip between them.
    add("boundaries cut open to their holes, one lying on the other's edge", {},
        {CheckPolygon({{1, 3}, {8, 3}, {8, 13}, {1, 13}, {1, 5}, {3, 5}, {3, 11}, {6, 11}, {6, 5}, {1, 5}}),
         CheckPolygon({{3, 4}, {14, 4}, {14, 11}, {3, 11}, {3, 6}, {5, 6}, {5, 9}, {12, 9}, {12, 6}, {3, 6}})},
        {CheckRect(1, 7, 6, 9), CheckRect(1, 12, 6, 14), CheckRect(1, 9, 3, 12), CheckRect(4, 9, 6, 12)});
    // The engine asked for rings that do not touch turns a sliver into another shape.
    add("a sliver beside a box, less two bars", {}, {CheckPolygon({{106, 97}, {107, 98}, {108, 171}}), CheckRect(219, 54, 255, 133)},
        {CheckRect(77, 119, 162, 123), CheckRect(77, 136, 162, 140)}, false);
    // Cut into tiles, one boundary's part runs back along the cut over the other's: the engine
    // filled the hole between them.
    add("a boundary cut open to its hole, over a frame cut open to its own",
        {CheckPolygon({{7, 0}, {12, 0}, {12, 12}, {7, 12}, {7, 2}, {9, 2}, {9, 10}, {10, 10}, {10, 2}, {7, 2}}), CheckRect(7, 2, 9, 10),
         CheckRect(15, 2, 17, 10), CheckPolygon({{6, 6}, {14, 6}, {14, 14}, {6, 14}, {6, 7}, {7, 7}, {7, 13}, {13, 13}, {13, 7}, {6, 7}})},
        {});
    // A box fills a frame's hole from side to side: the engine's union gave the two holes left as
    // one ring running back along the box's ends, and the difference then made the box a hole.
    add("a box splitting a frame's hole in two",
        {CheckRect(5, 1, 6, 5), CheckRect(10, 1, 11, 5), CheckPolygon({{5, 0}, {14, 0}, {14, 6}, {5, 6}, {5, 1}, {6, 1}, {6, 5}, {13, 5}, {13, 1}, {5, 1}})},
        {CheckPolygon({{3, 5}, {13, 5}, {13, 14}, {3, 14}, {3, 8}, {6, 8}, {6, 11}, {10, 11}, {10, 8}, {3, 8}}), CheckRect(7, 3, 8, 5)});
    // Brought back from the doubled frame, a half-unit corner of a 45-degree layer leaves a long
    // edge at another slope; a hole below it whose look met it between grid points kinked it (an
    // area of 3 lost), as the edge's upper end was hidden by another hole's look: bridged to its
    // lower end instead.
    add("a hole below an edge that bringing back half-unit corners slants",
        {CheckPolygon({{9, 5}, {10, 6}, {9, 7}}), CheckPolygon({{3, 8}, {5, 8}, {4, 9}})},
        {CheckPolygon({{-1, 10}, {3, 6}, {7, 10}, {3, 14}}), CheckPolygon({{3, 6}, {7, 2}, {11, 6}, {7, 10}}),
         CheckPolygon({{9, 7}, {10, 6}, {11, 7}, {10, 8}})});
    // Bars crossing, less a box and a 45-degree slab over them: the engine turned one small piece
    // of the difference (a bar's stretch between two crossings) the wrong way round, counting it
    // as a hole at every tile size.
    add("a bar's stretch between crossings, left beside a 45-degree slab",
        {CheckRect(36, 12, 37, 37), CheckRect(36, 22, 61, 23), CheckRect(36, 27, 61, 28), CheckRect(51, 12, 52, 37), CheckRect(36, 32, 61, 33),
         CheckRect(56, 12, 57, 37)},
        {CheckRect(50, 6, 54, 23), CheckPolygon({{43, 27}, {53, 27}, {50, 30}, {40, 30}})});
    // Halved to the grid, a hole's half-unit top corner fell on a corner of its outline, and the
    // look up from it left the region and reached another piece.
    add("a hole whose top corner is halved onto its outline", {},
        {CheckPolygon({{-2, 2}, {1, -1}, {4, 2}, {1, 5}}), CheckPolygon({{3, 2}, {7, 2}, {5, 0}}), CheckPolygon({{4, 7}, {8, 7}, {6, 5}}),
         CheckPolygon({{1, 1}, {7, 1}, {4, -2}})});
    // Halved to the grid, a piece's half-unit corner moved its edge past the corner of a piece
    // that touched it there, and a hole's look met that corner first.
    add("a hole below a corner that halving pushes into its piece",
        {CheckPolygon({{4, 4}, {5, 4}, {6, 5}, {5, 5}}), CheckPolygon({{2, 5}, {4, 5}, {7, 8}, {5, 8}})},
        {CheckPolygon({{6, 6}, {12, 6}, {9, 9}}), CheckPolygon({{2, 4}, {8, 4}, {5, 7}}), CheckRect(2, 1, 6, 5)});
    // Halving pushed a piece's corner into the piece around a hole, whose look then met the other
    // piece's edges along the very line it looks up: the hole was spliced into the wrong piece.
    add("a hole looking up along an edge of a piece that halving pushes in",
        {CheckPolygon({{8, 4}, {12, 8}, {8, 12}}), CheckPolygon({{7, 2}, {9, 2}, {12, 5}, {10, 5}}), CheckPolygon({{2, 2}, {6, -2}, {10, 2}, {6, 6}})},
        {CheckPolygon({{5, 0}, {6, 0}, {8, 2}, {7, 2}})});
    // The same, with the hole's look kinking the piece's edge where the other piece's corner was
    // in the way (half a square unit lost).
    add("a hole's bridge kinking an edge past another piece's corner",
        {CheckPolygon({{2, 4}, {4, 4}, {3, 3}}), CheckPolygon({{-1, 7}, {1, 5}, {3, 7}, {1, 9}})},
        {CheckPolygon({{-3, 4}, {1, 0}, {5, 4}, {1, 8}}), CheckPolygon({{3, 10}, {3, 6}, {7, 6}, {7, 10}})});
    add("a zero-height box beside the rest", {CheckRect(0, 0, 1000, 1000), CheckRect(2000, 500, 3000, 500)}, {CheckRect(500, 500, 1500, 1500)});
    add("only zero-area shapes", {CheckRect(0, 0, 100, 0), CheckPolygon({{0, 0}, {50, 50}, {100, 100}})}, {CheckRect(10, 0, 10, 80)});
    add("two bars left where the middle of a bar is taken away", {CheckRect(0, 0, 100, 10)}, {CheckRect(40, 0, 60, 10)});
    add("bars meeting at a corner", {CheckRect(0, 0, 10, 10), CheckRect(10, 10, 20, 20)}, {});
    add("a hole touching its outline at a corner", {CheckRect(0, 0, 100, 100)}, {CheckRect(0, 0, 40, 40), CheckRect(40, 40, 60, 60)});
    add("two holes whose bridges could cross", {CheckRect(0, 0, 100, 100)}, {CheckRect(40, 10, 60, 20), CheckRect(45, 30, 55, 40)});
    add("holes in a column and in a row", {CheckRect(0, 0, 100, 100)},
        {CheckRect(10, 10, 20, 20), CheckRect(10, 30, 20, 40), CheckRect(10, 50, 20, 60), CheckRect(30, 10, 40, 20), CheckRect(50, 10, 60, 20)});
    {
        std::vector<TCheckShape> own0 = CheckFrame(0, 0, 100, 100, 20);
        own0.push_back(CheckRect(40, 40, 60, 60));
        add("a frame with an island holding a hole", own0, {CheckRect(45, 45, 55, 55)});
    }
    add("slanted holes far from the origin",
        {CheckPolygon({{1000000000, 1000000000}, {1000900000, 1000000003}, {1000900011, 1000700009}, {1000000007, 1000700001}})},
        {CheckPolygon({{1000100003, 1000100001}, {1000300007, 1000100011}, {1000200001, 1000300007}}),
         CheckPolygon({{1000500001, 1000200003}, {1000700009, 1000200001}, {1000600007, 1000400009}})},
        {}, false);
    // Rounded to the grid, an edge cutting past a frame's inner corner passes the other side of
    // it: the hole's top point lies outside its outline, and the look from it met nothing.
    add("a slanted edge passing a hole's corner less than a unit away", CheckFrame(7, 119, 83, 201, 7),
        {CheckPolygon({{90, 139}, {92, 139}, {173, 174}, {72, 210}})}, {}, false);
    // The rounded corner of the shape taken away lies past the other's edge: a slanted bridge to
    // it crossed that edge.
    add("a slanted bridge past an edge rounded across it",
        {CheckPolygon({{148, 211}, {171, 211}, {179, 238}, {146, 292}}), CheckRect(124, 196, 184, 200), CheckRect(154, 166, 158, 226),
         CheckRect(169, 166, 173, 226)},
        {CheckPolygon({{139, 197}, {145, 197}, {177, 242}, {120, 244}})}, {}, false);
    // Less than a unit wide, cut into tiles: kept in pieces where the whole layer's Boolean drops it.
    add("a sliver thinner than a unit", {CheckPolygon({{121, 137}, {192, 140}, {129, 138}})}, {CheckRect(97, 119, 140, 187)}, {}, false);
    add("slanted edges meeting between grid points", {CheckPolygon({{0, 0}, {7, 3}, {3, 7}}), CheckPolygon({{0, 5}, {6, 0}, {6, 6}})},
        {CheckPolygon({{2, 2}, {5, 3}, {3, 5}})}, {}, false);
    add("a mesh in one data set", CheckMesh(6, 20, 10), {});
    add("a mesh less a shared and a moved copy", CheckMesh(5, 20, 10), CheckMesh(5, 20, 10, 3, 0), CheckMesh(5, 20, 10));
    {
        std::vector<TCheckShape> across;
        for (int k = 0; k < 40; ++k)
            across.push_back(CheckRect(k * 2500, -5 + k % 3, k * 2500 + 100, 15 - k % 4));
        add("a long wire across many small shapes", {CheckRect(0, 0, 100000, 10)}, across);
    }
    add("shared shapes taking area from both", {CheckRect(0, 0, 50, 50)}, {CheckRect(25, 0, 75, 50)}, {CheckRect(20, 20, 80, 30)});
    add("a shape turned the other way round", {CheckPolygon({{0, 0}, {0, 50}, {50, 50}, {50, 0}})}, {CheckRect(10, 10, 20, 20)});
    add("a self-crossing outline", {CheckPolygon({{0, 0}, {100, 100}, {100, 0}, {0, 100}})}, {CheckRect(40, 0, 60, 100)});
    for (const Case& c : cases)
        MatchesWholeLayer(c.Shapes, c.What, c.Exact);
}

// The sum over the rings of how often each winds around the point (x + 1/2, y + 1/2).
int WindingAround(const std::vector<std::vector<TPoint>>& rings, int32_t x, int32_t y)
{
    int winding = 0;
    for (const std::vector<TPoint>& ring : rings)
        for (size_t k = 0; k < ring.size(); ++k) {
            const TPoint a = ring[k], b = ring[(k + 1) % ring.size()];
            // Doubled, so that the point lies off every grid line.
            const int64_t ay = 2 * int64_t{a.Y}, by = 2 * int64_t{b.Y}, py = 2 * int64_t{y} + 1, px = 2 * int64_t{x} + 1;
            if ((ay <= py) == (by <= py))
                continue;
            const TInt128 side = TInt128{2 * int64_t{b.X} - 2 * int64_t{a.X}} * (py - ay) - TInt128{px - 2 * int64_t{a.X}} * (by - ay);
            if (by > ay && side > 0)
                ++winding;
            else if (by < ay && side < 0)
                --winding;
        }
    return winding;
}

// Stretches run both ways are cancelled and nothing else changes: every point keeps its winding
// number, and no two edges left run back along each other.
TEST(BooleanDifference, CancellingRunsBackKeepsEveryWinding)
{
    const std::vector<std::pair<const char*, std::vector<std::vector<TPoint>>>> cases = {
        // A boundary's part clipped to a tile and a frame's, both running back along the tile's sides.
        {"clipped parts running back along the cuts",
         {{{-2, 4}, {-8, 4}, {-8, -2}, {-4, -2}, {-4, 4}, {-2, 4}, {-2, -2}},
          {{-8, -2}, {-4, -2}, {-4, 4}, {-8, 4}},
          {{-10, -2}, {-2, -2}, {-2, 4}, {-10, 4}, {-10, 0}, {-8, 0}, {-8, 4}, {-2, 4}, {-2, 0}, {-10, 0}}}},
        {"a boundary cut open to its hole", {{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 2}, {3, 2}, {3, 8}, {7, 8}, {7, 2}, {0, 2}}}},
        {"a box twice over, once turned round, and once more", {{{0, 0}, {4, 0}, {4, 4}, {0, 4}}, {{0, 0}, {0, 4}, {4, 4}, {4, 0}}, {{0, 0}, {4, 0}, {4, 4}, {0, 4}}, {{2, 0}, {6, 0}, {6, 4}, {2, 4}}}},
        {"a figure eight winding both ways", {{{0, 0}, {4, 4}, {4, 0}, {0, 4}}}},
        {"45-degree edges running back over each other", {{{0, 0}, {6, 6}, {2, 2}, {2, 0}}, {{3, 3}, {0, 6}, {0, 3}}}},
    };
    for (const auto& [what, rings] : cases) {
        std::vector<std::span<const TPoint>> spans(rings.begin(), rings.end());
        const TRingCycles cancelled = CancelRunsBack(spans);
        std::vector<std::vector<TPoint>> out;
        for (size_t c = 0; c < cancelled.Count(); ++c)
            out.emplace_back(cancelled.Cycle(c).begin(), cancelled.Cycle(c).end());
        for (int32_t x = -12; x < 12; ++x)
            for (int32_t y = -12; y < 12; ++y)
                ASSERT_EQ(WindingAround(out, x, y), WindingAround(rings, x, y)) << what << " at " << x << "," << y;
        // No edge left has another running back along any part of it.
        std::vector<std::pair<TPoint, TPoint>> edges;
        for (const auto& ring : out)
            for (size_t k = 0; k < ring.size(); ++k)
                edges.emplace_back(ring[k], ring[(k + 1) % ring.size()]);
        for (const auto& [a, b] : edges)
            for (const auto& [c, d] : edges) {
                const TVector ab = b - a, dc = c - d;
                if (Cross(ab, dc) != 0 || ab.X * dc.X + ab.Y * dc.Y <= 0 || SideOfLine(a, b, c) != 0)
                    continue;  // not one line, or not running back
                const auto along = [&](TPoint p) { return int64_t{p.X - a.X} * ab.X + int64_t{p.Y - a.Y} * ab.Y; };
                const int64_t length = along(b), from = std::min(along(c), along(d)), to = std::max(along(c), along(d));
                EXPECT_FALSE(from < length && to > 0) << what << ": (" << a.X << "," << a.Y << ")-(" << b.X << "," << b.Y << ") runs back along (" << c.X << "," << c.Y << ")-(" << d.X << "," << d.Y << ")";
            }
    }
}

// Random layers of every kind, each with tiles as small as the layer can be cut, small, and the
// program's: the same pieces as the whole layer's Boolean (within rounding where edges run at
// other slopes).
TEST(BooleanDifference, RandomLayersOfEveryKindAreTheWholeLayersPieces)
{
    for (const TCheckKind& kind : CheckKinds()) {
        int failed = 0;
        for (uint64_t seed = 0; seed < 300 && failed < 3; ++seed)
            if (!MatchesWholeLayer(kind.Make(seed), std::string(kind.Name) + " seed " + std::to_string(seed), kind.Exact))
                ++failed;
    }
}

// However many threads work on it, the same polygons in the same order.
TEST(BooleanDifference, ThreadsDoNotChangeTheResult)
{
    TCheckLayer layer;
    const TCheckKind& kind = *FindCheckKind("any-slope");
    for (int k = 0; k < 800; ++k) {  // enough work for every thread
        const TCheckLayer part = kind.Make(static_cast<uint64_t>(k));
        const int32_t dx = (k % 32) * 500, dy = (k / 32) * 500;
        for (int w = 0; w < 2; ++w)
            for (TCheckShape s : part.Own[w]) {
                for (TPoint& p : s.XY)
                    p = {p.X + dx, p.Y + dy};
                layer.Own[w].push_back(s);
            }
    }
    std::array<std::vector<std::vector<TPoint>>, 2> serial, parallel;
    std::array<int64_t, 2> area{};
    {
        const TParallelForSerialScope oneThread;
        ASSERT_TRUE(StagePolygons(layer, DefaultTileWork, serial, area));
    }
    ASSERT_TRUE(StagePolygons(layer, DefaultTileWork, parallel, area));
    EXPECT_EQ(serial, parallel);
    EXPECT_GT(serial[0].size(), 1000u);
}

// A layer large enough that its first cuts are made on all cores, chunk by chunk: the areas each
// window covers alone are those counted cell by cell.
TEST(BooleanDifference, ALargeLayerCutOnAllCoresHasTheAreasCountedByCell)
{
    constexpr int32_t Side = 1200;
    std::mt19937_64 random(41);
    std::uniform_int_distribution<int32_t> at(0, Side - 8), size(1, 7);
    TCheckLayer layer;
    std::vector<uint8_t> cells(static_cast<size_t>(Side) * Side, 0);  // bit w: window w covers it
    for (int k = 0; k < 160000; ++k) {
        const int w = k % 2;
        const int32_t x = at(random), y = at(random), dx = size(random), dy = size(random);
        layer.Own[w].push_back(CheckRect(x, y, x + dx, y + dy));
        for (int32_t cy = y; cy < y + dy; ++cy)
            for (int32_t cx = x; cx < x + dx; ++cx)
                cells[static_cast<size_t>(cy) * Side + static_cast<size_t>(cx)] |= static_cast<uint8_t>(1 << w);
    }
    std::array<int64_t, 2> counted{};
    for (const uint8_t c : cells) {
        counted[0] += c == 1 ? 1 : 0;
        counted[1] += c == 2 ? 1 : 0;
    }
    std::array<std::vector<std::vector<TPoint>>, 2> polygons;
    std::array<int64_t, 2> area{};
    ASSERT_TRUE(StagePolygons(layer, DefaultTileWork, polygons, area));
    EXPECT_EQ(area, counted);
}

// A mesh of 30 + 30 wires in one data set is one outline with 29 x 29 holes, spliced into one
// ring, whether the mesh lies in one tile or in many.
TEST(BooleanDifference, ManyHolesInOneOutline)
{
    TCheckLayer layer;
    layer.Own[0] = CheckMesh(30, 20, 8);
    for (const uint64_t tileWork : CheckTileWorks()) {
        std::array<std::vector<std::vector<TPoint>>, 2> polygons;
        std::array<int64_t, 2> area{};
        ASSERT_TRUE(StagePolygons(layer, tileWork, polygons, area));
        ASSERT_EQ(polygons[0].size(), 1u) << tileWork;
        EXPECT_EQ(area[0], 2 * 30 * 600 * 8 - 30 * 30 * 8 * 8);  // the wires less where they cross
        EXPECT_EQ(RingDoubleArea(polygons[0][0]), 2 * area[0]);
        EXPECT_TRUE(polygons[1].empty());
    }
    EXPECT_TRUE(CheckLayer(layer, 1, true).empty());
}

} // namespace
