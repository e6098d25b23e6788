// The cut: snapping of the line, the stretches of shapes along it, the 8192 limit, and the cut
// of the region flattening against the cut of the whole one.
#include "analysis/CrossSectionCut.h"
#include "tests/analysis/AnalysisFixture.h"
#include "tests/support/CombOutline.h"
#include "tests/support/GdsBuilder.h"
#include "tests/support/TestData.h"


#include <gtest/gtest.h>

#include <algorithm>

namespace {

using TOutline = std::vector<GdsBuilder::Point>;

// Enables every layer slot, so no shape is skipped because of its layer.
std::array<bool, LayerSlotCount> AllLayers()
{
    std::array<bool, LayerSlotCount> all;
    all.fill(true);
    return all;
}

TOutline Comb(int teeth) { return CombOutline(teeth); }

// Flattens the whole structure with an unlimited budget and cuts its lists; the other tests
// compare against this result.
TCrossSectionCut CutWhole(const TGDS2Stream& stream, const char* name, TPoint b, TPoint e)
{
    TFlatternLists lists;
    EXPECT_TRUE(FlatternStructure(stream, StructureIndexNamed(stream, name), ~uint64_t{0}, lists).Made);
    return CrossSectionCutLists(stream, StructureIndexNamed(stream, name), lists, b, e, AllLayers(), {}, true);
}

// Flattens and cuts in one call, and requires the caller's lists to be left empty afterwards.
TCrossSectionCut CutRegion(const TGDS2Stream& stream, int32_t index, TPoint b, TPoint e)
{
    TFlatternLists lists;
    TFlattenOutcome outcome;
    TCrossSectionCut cut = MakeCrossSectionCut(stream, index, b, e, AllLayers(), ~uint64_t{0}, lists, outcome, {}, true);
    EXPECT_TRUE(outcome.Made);
    EXPECT_TRUE(lists.FlatternListsEmpty());
    return cut;
}

} // namespace

// A line of one point stays as it is; a nearly horizontal or vertical end snaps onto that axis; a
// grid of zero or less skips grid rounding; and 1130 on a 250 nm grid becomes 1250, which is five
// steps.
TEST(CrossSectionCut, EndPointSnapsToEightDirectionsAndTheGrid)
{
    struct TCase {
        TPoint Begin, End;
        double SnapGrid;
        TPoint Expected;
    } cases[] = {
        {{5, 5}, {5, 5}, 0.25, {5, 5}},              // one point: not snapped
        {{0, 0}, {1130, 0}, 0.25, {1250, 0}},         // 1130 nm is 4.52 steps of 250 nm
        {{0, 0}, {1130, 40}, 0.0, {1130, 0}},         // a grid of 0 leaves the point on its direction
        {{0, 0}, {1130, 40}, -1.0, {1130, 0}},
        {{0, 0}, {-30, 1130}, 0.25, {0, 1250}},
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(testing::Message() << t.End.X << "," << t.End.Y << " grid " << t.SnapGrid);
        EXPECT_EQ(SnapCrossSectionLine(t.Begin, t.End, 1e-9, t.SnapGrid), t.Expected);
    }
    // A line near 45 degrees snaps to the exact diagonal, with equal X and Y offsets from the
    // start.
    const TPoint diagonal = SnapCrossSectionLine({100, 100}, {1100, 1080}, 1e-9, 0.0);
    EXPECT_EQ(diagonal.X - 100, diagonal.Y - 100);
}

// The left end is the one with the smaller X, or the one with the smaller Y when both ends share
// an X; 3000 by 4000 gives a distance of 5000.
TEST(CrossSectionCut, LineEndsAndDistances)
{
    TPoint l, r;
    CrossSectionLineEnds({10, 5}, {-3, 7}, l, r);
    EXPECT_EQ(l, (TPoint{-3, 7}));
    CrossSectionLineEnds({4, 9}, {4, 2}, l, r);
    EXPECT_EQ(l, (TPoint{4, 2}));
    EXPECT_EQ(r, (TPoint{4, 9}));
    EXPECT_EQ(CrossSectionDistance({0, 0}, {3000, 4000}), 5000);
    // X0 from the second end, X1 from the first.
    EXPECT_EQ(AddCrossSectionElement(5, {100, 0}, {40, 0}, {0, 0}), (TCrossSectionInterval{5, 40, 100}));
}

// Each case builds a one-structure library, cuts the whole of it, and swaps X0 and X1 into
// ascending order, since the direction of an interval is not what is being checked.
TEST(CrossSectionCut, StretchesOfShapesAlongTheLine)
{
    struct TCase {
        const char* Name;
        // In these cases the interval's layer is the GDSII layer number.
        std::vector<std::pair<int, TOutline>> Shapes;  // GDSII layer, outline
        TPoint Begin, End;
        std::vector<TCrossSectionInterval> Expected;
    } cases[] = {
        {"rectangle crossed outside to outside", {{3, {{100, 0}, {300, 0}, {300, 50}, {100, 50}, {100, 0}}}}, {0, 20}, {500, 20},
         {{3, 100, 300}}},
        {"line from right to left measures from the left end", {{3, {{100, 0}, {300, 0}, {300, 50}, {100, 50}, {100, 0}}}}, {500, 20}, {0, 20},
         {{3, 100, 300}}},
        {"line starting inside", {{2, {{100, 0}, {300, 0}, {300, 50}, {100, 50}, {100, 0}}}}, {150, 20}, {500, 20}, {{2, 0, 150}}},
        {"vertical line through a slanted edge", {{1, {{0, 0}, {100, 0}, {100, 100}, {0, 0}}}}, {50, -50}, {50, 200}, {{1, 50, 100}}},
        {"line along an edge takes no crossing from it", {{1, {{0, 0}, {100, 0}, {100, 50}, {0, 50}, {0, 0}}}}, {-10, 50}, {200, 50}, {}},
        {"concave shape crossed twice",
         {{4, {{0, 0}, {300, 0}, {300, 100}, {200, 100}, {200, 30}, {100, 30}, {100, 100}, {0, 100}, {0, 0}}}},
         {-10, 60},
         {310, 60},
         {{4, 10, 110}, {4, 210, 310}}},
        {"slanted line", {{1, {{0, 0}, {400, 0}, {400, 400}, {0, 400}, {0, 0}}}}, {-100, -50}, {500, 550}, {{1, 141, 636}}},
        {"layers in slot order", {{5, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}}, {2, {{20, 0}, {30, 0}, {30, 10}, {20, 10}, {20, 0}}}},
         {-5, 5}, {40, 5}, {{2, 25, 35}, {5, 5, 15}}},
        {"zero-length line finds nothing", {{1, {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}}}}, {50, 50}, {50, 50}, {}},
        {"line through nothing", {{1, {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}}}}, {200, 50}, {400, 50}, {}},
    };
    // Slanted case: the line from -100,-50 rises at 45 degrees, enters the square at 0,50 about
    // 141 from its start, and leaves at 350,400 about 636 from its start.
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.Name);
        GdsBuilder b;
        b.Begin().Structure("TOP");
        for (const auto& [layer, outline] : t.Shapes)
            b.BoundaryElement(static_cast<uint16_t>(layer), outline);
        b.EndStr().EndLib();
        TGDS2Stream stream;
        ASSERT_TRUE(LoadAnalysisFixture(b.Bytes(), stream));
        const TCrossSectionCut cut = CutWhole(stream, "TOP", t.Begin, t.End);
        std::vector<TCrossSectionInterval> ordered = cut.Intervals;
        for (TCrossSectionInterval& i : ordered) {
            if (i.X1 < i.X0)
                std::swap(i.X0, i.X1);
        }
        EXPECT_EQ(ordered, t.Expected);
        // Stretches counts the intervals that were found.
        EXPECT_EQ(cut.Stretches, static_cast<int64_t>(t.Expected.size()));
    }
}

// Teeth are 10 wide at a pitch of 20, and the line starts at X -5, so tooth k spans 20k+5 ..
// 20k+15 along the line.
TEST(CrossSectionCut, ThousandVertexCombCrossedFiveHundredTimes)
{
    GdsBuilder b;
    b.Begin().Structure("TOP").BoundaryElement(7, Comb(250)).EndStr().EndLib();
    TGDS2Stream stream;
    ASSERT_TRUE(LoadAnalysisFixture(b.Bytes(), stream));
    const TCrossSectionCut cut = CutWhole(stream, "TOP", {-5, 50}, {5000, 50});
    ASSERT_EQ(cut.Intervals.size(), 250u);
    for (int k = 0; k < 250; ++k)
        EXPECT_EQ(cut.Intervals[static_cast<size_t>(k)], (TCrossSectionInterval{7, 20 * k + 5, 20 * k + 15})) << k;
    // Layer 7 is counted in Covered[6]: 250 teeth of 10 each make 2500, and Xmax is the line
    // length from -5 to 5000.
    EXPECT_EQ(cut.Covered[6], 2500);
    EXPECT_EQ(cut.Xmax, 5005);
}

TEST(CrossSectionCut, BeyondTheLimitNoIntervalIsKept)
{
    // Combs of 1024 teeth, half on layer 9 and half on layer 4, crossed once per tooth; with one
    // box more on layer 2 the cut is a stretch over the limit. A part of the stretches would be
    // a picture with material missing, so the cut keeps all of them or none.
    struct TCase {
        bool ExtraBox;
        int64_t Stretches;
        bool OverLimit;
    } cases[] = {{false, 8192, false}, {true, 8193, true}};
    // Eight combs of 1024 teeth make exactly 8192 stretches; the extra box makes 8193.
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.Stretches);
        GdsBuilder b;
        b.Begin().Structure("TOP");
        for (const uint16_t layer : {9, 4}) {
            for (int comb = 0; comb < 4; ++comb) {
                TOutline outline = Comb(1024);
                for (auto& p : outline)
                    p.first += comb * 30000;
                b.BoundaryElement(layer, outline);
            }
        }
        if (t.ExtraBox)
            b.BoundaryElement(2, {{200000, 0}, {200100, 0}, {200100, 100}, {200000, 100}, {200000, 0}});
        b.EndStr().EndLib();
        TGDS2Stream stream;
        ASSERT_TRUE(LoadAnalysisFixture(b.Bytes(), stream));
        const TCrossSectionCut cut = CutWhole(stream, "TOP", {-5, 50}, {300000, 50});
        EXPECT_EQ(cut.Stretches, t.Stretches);
        EXPECT_EQ(cut.OverLimit(), t.OverLimit);
        // Layer 4's four combs cover 4 × 1024 teeth × 10 each.
        EXPECT_EQ(cut.Covered[3], 4 * 1024 * 10) << "the lengths are measured either way";
        if (t.OverLimit) {
            EXPECT_TRUE(cut.Intervals.empty());
            continue;
        }
        // Intervals are kept in slot order, so the 4096 stretches on layer 4 come before those on
        // layer 9.
        ASSERT_EQ(cut.Intervals.size(), static_cast<size_t>(CrossSectionElementCapacity));
        EXPECT_EQ(cut.Intervals[4095].Layer, 4);
        EXPECT_EQ(cut.Intervals[4096].Layer, 9);
    }
}

// Only slot 1 is enabled; since both boxes share one outline, only the one on layer 2 yields an
// interval.
TEST(CrossSectionCut, LayersNotInUseAreNotCut)
{
    GdsBuilder b;
    b.Begin().Structure("TOP").BoxElement(1, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
    b.BoxElement(2, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}).EndStr().EndLib();
    TGDS2Stream stream;
    ASSERT_TRUE(LoadAnalysisFixture(b.Bytes(), stream));
    std::array<bool, LayerSlotCount> layers{};
    layers[1] = true;
    TFlatternLists lists;
    TFlattenOutcome outcome;
    int pumped = 0;
    const TCrossSectionCut cut = MakeCrossSectionCut(stream, 0, {-5, 5}, {20, 5}, layers, ~uint64_t{0}, lists, outcome, [&] { ++pumped; });
    EXPECT_EQ(cut.Intervals, (std::vector<TCrossSectionInterval>{{2, 5, 15}}));
    // The callback runs LayerSlotCount times even though only one slot is enabled.
    EXPECT_EQ(pumped, LayerSlotCount);
}

TEST(CrossSectionCut, RegionCutEqualsTheCutOfTheWholeFlattening)
{
    // The nested fixture of the walker tests plus the real layouts.
    std::vector<std::pair<QString, TGDS2Stream>> streams;
    // Cuts every structure of the test data files and of a nested fixture with rotated, scaled,
    // flagged and arrayed references.
    for (const QString& file : TestDataFiles()) {
        streams.emplace_back(file, TGDS2Stream{});
        ASSERT_TRUE(LoadAnalysisFile(file, streams.back().second));
    }
    GdsBuilder b;
    b.Begin().Structure("LEAF").BoxElement(1, {{0, 0}, {10, 0}, {10, 20}, {0, 20}, {0, 0}});
    b.BoundaryElement(2, {{2, 2}, {4, 2}, {4, 6}, {3, 8}, {2, 6}, {2, 2}}).EndStr();
    b.Structure("MID").SrefElement("LEAF", {100, 0}, 90).ArefElement("LEAF", 3, 2, {0, 50}, {36, 50}, {0, 90}, 0, 0x8000);
    b.SrefElement("LEAF", {60, 60}, 30).EndStr();
    b.Structure("TOP").SrefElement("MID", {1000, 1000}, 90, 0x8000, 2.0).SrefElement("MID", {-500, 0}, 270);
    b.ArefElement("MID", 2, 1, {0, -300}, {400, -300}, {0, -300}, 180, 0, 0.5).EndStr().EndLib();
    streams.emplace_back(QStringLiteral("nested"), TGDS2Stream{});
    ASSERT_TRUE(LoadAnalysisFixture(b.Bytes(), streams.back().second));

    for (const auto& [name, stream] : streams) {
        SCOPED_TRACE(name.toStdString());
        for (int32_t index = 0; index < static_cast<int32_t>(stream.Structures.size()); ++index) {
            const TSTRUCTURE& s = stream.Structures[static_cast<size_t>(index)];
            // Structures without references are skipped, since flattening them adds nothing to
            // check, and so are those over 2,000,000 shapes.
            if (s.SRef.empty() || s.TotalShapesCount > 2000000)
                continue;
            SCOPED_TRACE(s.StructureName.toStdString());
            const TPoint lo = s.PointMin, hi = s.PointMax;
            // Three lines per structure: a horizontal one through the middle that runs past both
            // sides, a vertical one at two-thirds of the width, and a slanted one across the
            // bounds.
            const TPoint lines[][2] = {
                {{lo.X - 1, (lo.Y + hi.Y) / 2}, {hi.X + 1, (lo.Y + hi.Y) / 2}},
                {{(lo.X + 2 * hi.X) / 3, lo.Y - 1}, {(lo.X + 2 * hi.X) / 3, hi.Y + 1}},
                {{lo.X, lo.Y + (hi.Y - lo.Y) / 4}, {hi.X, hi.Y - (hi.Y - lo.Y) / 3}},
            };
            for (const auto& line : lines) {
                TFlatternLists whole;
                ASSERT_TRUE(FlatternStructure(stream, index, ~uint64_t{0}, whole).Made);
                const TCrossSectionCut expected = CrossSectionCutLists(stream, index, whole, line[0], line[1], AllLayers(), {}, true);
                const TCrossSectionCut region = CutRegion(stream, index, line[0], line[1]);
                EXPECT_EQ(region.Intervals, expected.Intervals);
                EXPECT_EQ(region.Stretches, expected.Stretches);
                EXPECT_EQ(region.Covered, expected.Covered);
                // Flattening only the region the line crosses may list fewer shapes than the whole
                // flattening does, but it must cut the same intervals.
                EXPECT_LE(region.ShapesListed, expected.ShapesListed);
            }
        }
    }
}

TEST(CrossSectionCut, AHugeArrayIsCutWithoutVisitingEveryElement)
{
    // 32767 x 32767 cells of 5 x 5 at a pitch of 10, turned a quarter: 2^30 elements, which
    // visited one by one for each cut would not be done within the suite's time limit.
    GdsBuilder b;
    b.Begin().Structure("CELL").BoxElement(1, {{0, 0}, {5, 0}, {5, 5}, {0, 5}, {0, 0}}).EndStr();
    b.Structure("TOP").ArefElement("CELL", 32767, 32767, {0, 0}, {0, 327670}, {-327670, 0}, 90).EndStr().EndLib();
    TGDS2Stream stream;
    ASSERT_TRUE(LoadAnalysisFixture(b.Bytes(), stream));
    const int32_t top = StructureIndexNamed(stream, "TOP");
    // A row, a column and the diagonal each meet 32767 cells.
    const TPoint lines[][2] = {{{-400000, 2}, {10, 2}}, {{-3, -10}, {-3, 400000}}, {{-327670, 327672}, {0, 2}}};
    // A row, a column and the diagonal each yield 32767 stretches, which is above the limit, so no
    // intervals are kept.
    for (const auto& line : lines) {
        const TCrossSectionCut cut = CutRegion(stream, top, line[0], line[1]);
        EXPECT_EQ(cut.Stretches, 32767);
        EXPECT_TRUE(cut.OverLimit());
        EXPECT_TRUE(cut.Intervals.empty());
    }

    // Under a small budget the count stops early and the cut is refused.
    TFlatternLists lists;
    // With a budget of 100000, flattening the row's region is refused and leaves the lists empty.
    const TFlattenRegion row{{-400000, 2}, {10, 2}};
    const TFlattenOutcome refused = FlatternStructure(stream, top, 100000, lists, &row);
    EXPECT_TRUE(refused.Refused);
    EXPECT_TRUE(lists.FlatternListsEmpty());
}
