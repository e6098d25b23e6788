// The compare and the wire trace over real flattenings: layouts written with the GDSII builder,
// and the test-data layouts.
#include "analysis/FlatternStructure.h"
#include "analysis/LayerCompare.h"
#include "analysis/WireTrace.h"
#include "common/ParallelFor.h"
#include "layoutdb/StructurePasses.h"
#include "layoutdb/ViaCells.h"
#include "tests/analysis/AnalysisFixture.h"
#include "tests/support/GdsBuilder.h"
#include "tests/support/TestData.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// TOP places CELL (a 100 x 40 rectangle on layer 1 and a notched polygon on layer 2) as a 3 x 2
// array and once more mirrored and turned; `shift` moves the single placement in X.
QByteArray PlacedCells(int32_t shift)
{
    GdsBuilder b;
    b.Begin().Structure("CELL");
    b.BoundaryElement(1, {{0, 0}, {100, 0}, {100, 40}, {0, 40}, {0, 0}});
    b.BoundaryElement(2, {{0, 0}, {60, 0}, {60, 60}, {40, 60}, {40, 50}, {20, 50}, {20, 60}, {0, 60}, {0, 0}});
    b.EndStr();
    b.Structure("TOP");
    b.ArefElement("CELL", 3, 2, {0, 0}, {600, 0}, {0, 400});
    b.SrefElement("CELL", {1000 + shift, 1000}, 90, 0x8000);
    b.EndStr().EndLib();
    return b.Bytes();
}

struct TwoLayouts {
    std::array<std::unique_ptr<TGDS2Stream>, 2> Streams{std::make_unique<TGDS2Stream>(), std::make_unique<TGDS2Stream>()};
    std::array<TFlatternLists, 2> Flat;
    std::array<int32_t, 2> Top{};
    TLayerTable Layers{};
    std::array<TCompareResultLists, 2> Results;
    std::vector<TLayerCompareFigures> Figures;

    void Load(const QByteArray& bytes0, const QByteArray& bytes1, const char* top)
    {
        const QByteArray* bytes[2] = {&bytes0, &bytes1};
        for (size_t k = 0; k < 2; ++k) {
            ASSERT_TRUE(LoadAnalysisFixture(*bytes[k], *Streams[k]));
            Top[k] = StructureIndexNamed(*Streams[k], top);
            ASSERT_TRUE(FlatternStructure(*Streams[k], Top[k], uint64_t{1} << 32, Flat[k]).Made);
        }
    }
    TCompareOutcome Compare(int mode)
    {
        TCompareRequest request;
        for (size_t k = 0; k < 2; ++k) {
            request.StructureMin[k] = Streams[k]->Structures[static_cast<size_t>(Top[k])].PointMin;
            request.StructureMax[k] = Streams[k]->Structures[static_cast<size_t>(Top[k])].PointMax;
        }
        request.Mode = mode;
        request.Source = [this](int window, int slot, std::vector<TCompareLayerElement>& elements) {
            const auto w = static_cast<size_t>(window);
            LayerCompareInit(*Streams[w], Top[w], Flat[w], slot, elements);
        };
        Figures.clear();
        TSilentCompareProgress progress;
        return CompareLayers(request, Layers, progress, Results[0], Results[1], &Figures);
    }
    const TLayerCompareFigures* Figure(int slot) const
    {
        for (const TLayerCompareFigures& f : Figures)
            if (f.Slot == slot)
                return &f;
        return nullptr;
    }
};

} // namespace

TEST(CompareOnLayouts, PlacedShapesPairAndAMovedPlacementShowsItsStrips)
{
    TwoLayouts same;
    same.Load(PlacedCells(0), PlacedCells(0), "TOP");
    ASSERT_EQ(same.Compare(2), TCompareOutcome::Done);
    for (int slot : {0, 1}) {
        ASSERT_NE(same.Figure(slot), nullptr);
        EXPECT_EQ(same.Figure(slot)->Unpaired0 + same.Figure(slot)->Unpaired1, 0) << slot;
    }

    TwoLayouts moved;
    moved.Load(PlacedCells(0), PlacedCells(3), "TOP");
    ASSERT_EQ(moved.Compare(2), TCompareOutcome::Done);
    // The turned placement's rectangle is 40 wide and 100 high: moving it 3 in X leaves two 3 x 100
    // strips; the notched polygon (60 x 60, its 20 x 10 notch turned to the right side) leaves
    // 3 units of each of its 60 rows on either side.
    const TLayerCompareFigures* rect = moved.Figure(0);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->Unpaired0, 1);
    EXPECT_EQ(rect->Unpaired1, 1);
    EXPECT_EQ(rect->Area0, 300);
    EXPECT_EQ(rect->Area1, 300);
    const TLayerCompareFigures* notched = moved.Figure(1);
    ASSERT_NE(notched, nullptr);
    EXPECT_EQ(notched->Unpaired0, 1);
    EXPECT_EQ(notched->Area0, 180);
    EXPECT_EQ(notched->Area1, 180);
}

TEST(TestDataFiles, RingoTraceEqualsTheFloodFillFromEveryMetalElement)
{
    SKIP_WITHOUT_TEST_DATA();
    auto stream = std::make_unique<TGDS2Stream>();
    ASSERT_TRUE(LoadAnalysisFile(TestDataDir() + QStringLiteral("/ringo.gds"), *stream));
    TWireRoles roles;
    roles.PolyLayerIndex[0] = 5;
    roles.ViaLayerIndex[0] = 8;
    roles.MetalLayerIndex[0] = 9;
    roles.ViaLayerIndex[1] = 10;
    roles.MetalLayerIndex[1] = 11;
    SearchViaHole(*stream, roles);
    int32_t top = 0;
    for (int32_t i = 0; i < static_cast<int32_t>(stream->Structures.size()); ++i)
        if (stream->Structures[static_cast<size_t>(i)].TotalElementCount > stream->Structures[static_cast<size_t>(top)].TotalElementCount)
            top = i;
    TFlatternLists flat;
    ASSERT_TRUE(FlatternStructure(*stream, top, uint64_t{1} << 32, flat).Made);
    const TSTRUCTURE& s = stream->Structures[static_cast<size_t>(top)];
    auto base = std::make_unique<TWireTraceLists>();
    ASSERT_TRUE(BuildWireTraceLists(*base, roles, s.PointMin, s.PointMax, 0xFFFFFF, WireShapesFromFlattern(*stream, top, flat)));
    TWireTraceSettings settings;
    settings.Roles = roles;
    settings.Visible.fill(true);
    settings.TraceLimitDistance = 1000000;
    int64_t largest = 0;
    int starts = 0;
    for (const bool serial : {true, false}) {
        SetParallelForSerial(serial);
        for (int role = 1; role <= 2; ++role) {
            for (size_t i = 0; i < base->MetalWireElements[static_cast<size_t>(role)].size(); ++i) {
                auto lists = std::make_unique<TWireTraceLists>(*base);
                bool limitReached = false;
                MarkTraceStart(*lists, role, static_cast<int32_t>(i), 1, {});
                const int waves = RunWireTraceWaves(*lists, settings, role, static_cast<int32_t>(i), 1, limitReached);
                const TWireTraceFigures traced = CountTrace(*lists, role, static_cast<int32_t>(i));
                const TWireTraceFigures flood = FloodFillTrace(*base, settings, role, static_cast<int32_t>(i));
                EXPECT_EQ(traced.Traced, flood.Traced) << role << ' ' << i;
                EXPECT_EQ(traced.Cuts, flood.Cuts) << role << ' ' << i;
                EXPECT_EQ(traced.Area, flood.Area) << role << ' ' << i;
                EXPECT_EQ(waves, flood.Depth + 1) << role << ' ' << i;
                largest = std::max(largest, traced.Traced);
                ++starts;
            }
        }
    }
    SetParallelForSerial(false);
    EXPECT_GT(starts, 10);
    EXPECT_GT(largest, 5);  // some nets cross layers
}
