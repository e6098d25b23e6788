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
#include "tests/support/WireLayouts.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include <algorithm>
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

// A polygon of 201 points (the closing one included) from (0, 100): 99 steps of `step` up and to
// the right, then back along both axes.
std::vector<GdsBuilder::Point> Staircase(int32_t step)
{
    std::vector<GdsBuilder::Point> stairs{{0, 100}};
    for (int32_t k = 1; k <= 99; ++k) {
        stairs.push_back({k * step, 100 + (k - 1) * step});
        stairs.push_back({k * step, 100 + k * step});
    }
    stairs.push_back({0, 100 + 99 * step});
    stairs.push_back({0, 100});
    return stairs;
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
        request.Source = [this](int window, int slot, TCompareLayerElementList& elements) {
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

namespace {

// CELL holds on layer 1 a rectangle, a triangle, a second rectangle and a notched polygon (on
// layer 2 only when `withLayer1` is off: a frame over the same area); TOP places it as it is and
// at (1000, 2000) mirrored and turned by 90 degrees, which takes (x, y) to (y + 1000, x + 2000).
QByteArray MixedCell(bool withLayer1)
{
    GdsBuilder b;
    b.Begin().Structure("CELL");
    if (withLayer1) {
        b.BoundaryElement(1, {{0, 0}, {100, 0}, {100, 40}, {0, 40}, {0, 0}});
        b.BoundaryElement(1, {{0, 100}, {50, 100}, {0, 150}, {0, 100}});
        b.BoxElement(1, {{200, 0}, {230, 0}, {230, 90}, {200, 90}, {200, 0}});
        b.BoundaryElement(1, {{300, 0}, {360, 0}, {360, 60}, {340, 60}, {340, 50}, {320, 50}, {320, 60}, {300, 60}, {300, 0}});
    } else {
        b.BoundaryElement(2, {{0, 0}, {400, 0}, {400, 200}, {0, 200}, {0, 0}});
    }
    b.EndStr();
    b.Structure("TOP");
    b.SrefElement("CELL", {0, 0});
    b.SrefElement("CELL", {1000, 2000}, 90, 0x8000);
    b.EndStr().EndLib();
    return b.Bytes();
}

// Outlines in a fixed order, for comparing lists whose order is not the point.
std::vector<TArrayPoint> Sorted(std::vector<TArrayPoint> outlines)
{
    const auto pointLess = [](TPoint p, TPoint q) { return p.X != q.X ? p.X < q.X : p.Y < q.Y; };
    std::sort(outlines.begin(), outlines.end(), [&](const TArrayPoint& a, const TArrayPoint& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), pointLess);
    });
    return outlines;
}

} // namespace

// Each reported shape has its own outline: a rectangle the five corners of its placed box, any
// other shape its vertices placed by its instance; after the Booleans each result polygon too.
// Its box is its outline's (the layout window searches and draws differences by their boxes).
TEST(CompareOnLayouts, ReportedShapesHaveTheirOwnPlacedOutlines)
{
    const auto expectBoxOfOutline = [](const TCompareElement& e) {
        TPoint min = e.XY.front(), max = e.XY.front();
        for (const TPoint p : e.XY) {
            min = {std::min(min.X, p.X), std::min(min.Y, p.Y)};
            max = {std::max(max.X, p.X), std::max(max.Y, p.Y)};
        }
        EXPECT_EQ(e.PointMin, min);
        EXPECT_EQ(e.PointMax, max);
    };
    const std::vector<TArrayPoint> placed = {
        BoxOutline({0, 0}, {100, 40}),
        {{0, 100}, {50, 100}, {0, 150}, {0, 100}},
        BoxOutline({200, 0}, {230, 90}),
        {{300, 0}, {360, 0}, {360, 60}, {340, 60}, {340, 50}, {320, 50}, {320, 60}, {300, 60}, {300, 0}},
        BoxOutline({1000, 2000}, {1040, 2100}),
        {{1100, 2000}, {1100, 2050}, {1150, 2000}, {1100, 2000}},
        BoxOutline({1000, 2200}, {1090, 2230}),
        {{1000, 2300}, {1000, 2360}, {1060, 2360}, {1060, 2340}, {1050, 2340}, {1050, 2320}, {1060, 2320}, {1060, 2300}, {1000, 2300}},
    };
    TwoLayouts f;
    f.Load(MixedCell(true), MixedCell(false), "TOP");

    // Simple compare: window 1 shows data set 0's shapes as they are.
    ASSERT_EQ(f.Compare(0), TCompareOutcome::Done);
    std::vector<TArrayPoint> shownOutlines;
    for (const TCompareElement& e : f.Results[1].CompareElements[0]) {
        EXPECT_EQ(e.Peaks, static_cast<int32_t>(e.XY.size()));
        expectBoxOfOutline(e);
        shownOutlines.push_back(e.XY);
    }
    EXPECT_EQ(Sorted(shownOutlines), Sorted(placed));

    // Boolean compare: the shapes do not touch, so each is one result polygon of the same outline.
    ASSERT_EQ(f.Compare(2), TCompareOutcome::Done);
    const std::vector<TCompareElement>& shown = f.Results[1].CompareElements[0];
    ASSERT_EQ(shown.size(), placed.size());
    for (const TCompareElement& e : shown) {
        EXPECT_EQ(e.Peaks, static_cast<int32_t>(e.XY.size()));
        expectBoxOfOutline(e);
        EXPECT_EQ(std::count_if(placed.begin(), placed.end(), [&](const TArrayPoint& p) { return SameOutline(p, e.XY); }), 1);
    }
}

// A rectangle keeps no outline of its own in the compare; it still pairs with the same outline
// written as a boundary with a point on an edge, placed as it is and turned.
TEST(CompareOnLayouts, ARectanglePairsWithABoundaryOfTheSameOutline)
{
    auto layout = [](bool boundary) {
        GdsBuilder b;
        b.Begin().Structure("CELL");
        if (boundary)
            b.BoundaryElement(1, {{0, 0}, {60, 0}, {100, 0}, {100, 40}, {0, 40}, {0, 0}});
        else
            b.BoxElement(1, {{0, 0}, {100, 0}, {100, 40}, {0, 40}, {0, 0}});
        b.EndStr();
        b.Structure("TOP");
        b.SrefElement("CELL", {0, 0});
        b.SrefElement("CELL", {500, 500}, 90);
        b.EndStr().EndLib();
        return b.Bytes();
    };
    TwoLayouts f;
    f.Load(layout(false), layout(true), "TOP");
    ASSERT_EQ(f.Compare(2), TCompareOutcome::Done);
    const TLayerCompareFigures* figure = f.Figure(0);
    ASSERT_NE(figure, nullptr);
    EXPECT_EQ(figure->Unpaired0, 0);
    EXPECT_EQ(figure->Unpaired1, 0);
    EXPECT_EQ(f.Layers[0].Compare0 + f.Layers[0].Compare1, 0);
}

// What the compare counts before it starts covers its working lists: each window's list keeps its
// room from layer to layer, so after a layer of many rectangles (no points) and one of a single
// polygon of many points it holds room for both at once.
TEST(CompareOnLayouts, TheCountCoversTheWorkingListsOfEveryLayer)
{
    GdsBuilder b;
    b.Begin().Structure("TOP");
    for (int32_t i = 0; i < 20; ++i)
        b.BoundaryElement(1, {{i * 20, 0}, {i * 20 + 10, 0}, {i * 20 + 10, 10}, {i * 20, 10}, {i * 20, 0}});
    b.BoundaryElement(2, Staircase(10));
    b.EndStr().EndLib();
    TwoLayouts f;
    f.Load(b.Bytes(), b.Bytes(), "TOP");

    std::array<TFlattenLayerCounts, 2> counts;
    std::array<bool, LayerSlotCount> compared{};
    compared[0] = compared[1] = true;
    uint64_t held = 0;
    for (size_t w = 0; w < 2; ++w) {
        counts[w] = CountFlattenedLayers(*f.Streams[w], f.Top[w]);
        TCompareLayerElementList list;
        uint64_t room = 0;
        for (int slot : {0, 1}) {
            LayerCompareInit(*f.Streams[w], f.Top[w], f.Flat[w], slot, list);
            room = std::max<uint64_t>(room, list.Elements.capacity() * sizeof(TCompareLayerElement) + list.Points.capacity() * sizeof(TPoint));
        }
        held += room;
    }
    ASSERT_GT(held, 2 * 200 * sizeof(TPoint));
    EXPECT_GE(CompareWorkingBytes(counts, compared), held);
}

namespace {

// The trace lists of test-data layout `name`'s structure with the most elements, with `roles`
// and the vias found as a file opening finds them.
bool TestDataTraceLists(const QString& name, const TWireRoles& roles, TWireTraceLists& lists)
{
    auto stream = std::make_unique<TGDS2Stream>();
    if (!LoadAnalysisFile(TestDataDir() + QLatin1Char('/') + name, *stream))
        return false;
    SearchViaHole(*stream, roles);
    int32_t top = 0;
    for (int32_t i = 0; i < static_cast<int32_t>(stream->Structures.size()); ++i)
        if (stream->Structures[static_cast<size_t>(i)].TotalElementCount > stream->Structures[static_cast<size_t>(top)].TotalElementCount)
            top = i;
    TFlatternLists flat;
    if (!FlatternStructure(*stream, top, uint64_t{1} << 32, flat).Made)
        return false;
    const TSTRUCTURE& s = stream->Structures[static_cast<size_t>(top)];
    return BuildWireTraceLists(lists, roles, s.PointMin, s.PointMax, 0xFFFFFF, WireShapesFromFlattern(*stream, top, flat));
}

} // namespace

TEST(TestDataFiles, RingoTraceEqualsTheFloodFillFromEveryMetalElement)
{
    SKIP_WITHOUT_TEST_DATA();
    TWireRoles roles;
    roles.PolyLayerIndex[0] = 5;
    roles.ViaLayerIndex[0] = 8;
    roles.MetalLayerIndex[0] = 9;
    roles.ViaLayerIndex[1] = 10;
    roles.MetalLayerIndex[1] = 11;
    auto base = std::make_unique<TWireTraceLists>();
    ASSERT_TRUE(TestDataTraceLists(QStringLiteral("ringo.gds"), roles, *base));
    TWireTraceSettings settings;
    settings.Roles = roles;
    settings.Visible.fill(true);
    settings.TraceLimitDistance = 1000000;
    int64_t largest = 0;
    int starts = 0;
    for (const bool serial : {true, false}) {
        const TParallelForSerialScope mode(serial);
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
    EXPECT_GT(starts, 10);
    EXPECT_GT(largest, 5);  // some nets cross layers
}

// Two abutting first-metal boxes of the SRAM macro share the side x = 277975: a start on it
// traces their net from the first of them in list order, as a start one unit to either side
// does, not the second-metal net below.
TEST(TestDataFiles, SramStartOnTheSideTwoBoxesShareTracesTheirNet)
{
    SKIP_WITHOUT_TEST_DATA();
    const QString name = QStringLiteral("sram_2p_1024x32.gds");
    if (!QFileInfo::exists(TestDataDir() + QLatin1Char('/') + name))
        GTEST_SKIP() << "the test-data folder does not hold " << qPrintable(name);
    TWireRoles roles;
    roles.MetalLayerIndex[0] = 8;
    roles.ViaLayerIndex[1] = 19;
    roles.MetalLayerIndex[1] = 10;
    auto lists = std::make_unique<TWireTraceLists>();
    ASSERT_TRUE(TestDataTraceLists(name, roles, *lists));
    TWireTraceSettings settings;
    settings.Roles = roles;
    settings.Visible.fill(true);
    settings.TextColor = 0xFFFFFF;
    struct TStart {
        int32_t Role, Index;
        int64_t Traced;
    };
    const auto trace = [&](TPoint p) {
        const TWireTraceOutcome outcome = WireTraceStart(*lists, settings, p, false, 0x0000FF);
        const TStart start{outcome.StartRole, outcome.StartIndex, CountTrace(*lists, outcome.StartRole, outcome.StartIndex).Traced};
        if (outcome.StartIndex >= 0)
            EraseTrace(*lists, outcome.StartRole, outcome.StartIndex, settings.TextColor);
        return start;
    };
    const TStart left = trace({277974, 58725});
    const TStart right = trace({277976, 58725});
    ASSERT_EQ(left.Role, 1);
    ASSERT_EQ(right.Role, 1);
    ASSERT_NE(left.Index, right.Index);
    EXPECT_EQ(left.Traced, right.Traced);
    for (const TPoint onSide : {TPoint{277975, 58725}, TPoint{277975, 58760}}) {
        const TStart start = trace(onSide);
        EXPECT_EQ(start.Role, 1) << onSide.Y;
        EXPECT_EQ(start.Index, std::min(left.Index, right.Index)) << onSide.Y;
        EXPECT_EQ(start.Traced, left.Traced) << onSide.Y;
    }
}

namespace {

// CELL: on first metal (layer 8) a box and a triangle, on the resistor layer (3) the same box, on
// poly (5) a staircase of 201 points and on contacts (6) two box cuts. TOP places CELL as it is,
// mirrored at (1000, 1000), and as a 4 x 4 array.
QByteArray TraceCells()
{
    GdsBuilder b;
    b.Begin().Structure("CELL");
    b.BoxElement(8, {{0, 0}, {100, 0}, {100, 40}, {0, 40}, {0, 0}});
    b.BoundaryElement(8, {{200, 0}, {300, 0}, {200, 50}, {200, 0}});
    b.BoxElement(3, {{0, 0}, {100, 0}, {100, 40}, {0, 40}, {0, 0}});
    b.BoundaryElement(5, Staircase(2));
    for (int32_t x : {10, 60})
        b.BoxElement(6, {{x, 10}, {x + 4, 10}, {x + 4, 14}, {x, 14}, {x, 10}});
    b.EndStr();
    b.Structure("TOP");
    b.SrefElement("CELL", {0, 0});
    b.SrefElement("CELL", {1000, 1000}, 0, 0x8000);
    b.ArefElement("CELL", 4, 4, {2000, 0}, {3600, 0}, {2000, 1600});
    b.EndStr().EndLib();
    return b.Bytes();
}

TWireRoles TraceCellRoles()
{
    TWireRoles roles;
    roles.HighResiLayerIndex = 3;
    roles.PolyLayerIndex[0] = 5;
    roles.ViaLayerIndex[0] = 6;
    roles.MetalLayerIndex[0] = 8;
    return roles;
}

TArrayPoint OutlineOf(const TWireElement& e)
{
    const TPooledOutline xy = e.XY();
    return {xy.begin(), xy.end()};
}

// What the lists and their indexes hold.
uint64_t HeldBytes(const TWireTraceLists& lists)
{
    uint64_t bytes = 0;
    const auto wires = [&](const TWireElementList& list) {
        bytes += list.Elements.capacity() * sizeof(TWireElement) + list.Points.capacity() * sizeof(TPoint);
    };
    const auto cells = [&](const TDevidedAreaIndexElement& index) {
        for (const auto& column : index)
            for (const std::vector<int32_t>& cell : column)
                bytes += cell.capacity() * sizeof(int32_t);
    };
    const auto search = [&](const TWireSearchIndex& index) {
        bytes += (index.CellStart.capacity() + index.Entries.capacity() + index.Large.capacity()) * sizeof(int32_t);
    };
    wires(lists.HighResiElements);
    cells(lists.HighResiXYIndex);
    search(lists.HighResiSearch);
    for (size_t k = 0; k < 3; ++k) {
        wires(lists.PolyWireElements[k]);
        cells(lists.PolyWireXYIndex[k]);
        search(lists.PolySearch[k]);
    }
    for (size_t k = 0; k < 6; ++k) {
        wires(lists.MetalWireElements[k]);
        cells(lists.MetalWireXYIndex[k]);
        search(lists.MetalSearch[k]);
    }
    for (size_t k = 0; k < 5; ++k) {
        bytes += lists.ViaElements[k].capacity() * sizeof(TContactElement);
        cells(lists.ViaXYIndex[k]);
        search(lists.ViaSearch[k]);
    }
    return bytes;
}

// The source, raising peak to what the set-up holds as each layer's shapes come in (the shapes
// on their way in, the list they become, the lists made before and the room earlier layers'
// shapes passed through) and adding to `passed` the room the shapes leave once their list is
// made: all of it for a cut layer, whose outlines are not kept, the shapes alone for a wire layer,
// whose list keeps them. The allocator may keep that room until the set-up ends, as a larger
// layer's shapes do not fit into it.
TWireShapeSource NotingPeak(TWireShapeSource source, const TWireTraceLists& lists, const TWireRoles& roles, uint64_t& peak,
                            uint64_t& passed)
{
    return [source = std::move(source), &lists, roles, &peak, &passed](int slot, TWireShapes& shapes) {
        source(slot, shapes);
        const bool cuts = std::find(roles.ViaLayerIndex.begin(), roles.ViaLayerIndex.end(), slot + 1) != roles.ViaLayerIndex.end();
        const uint64_t shapeRoom = shapes.Shapes.capacity() * sizeof(TWireShapes::TShape);
        const uint64_t pointRoom = shapes.Points.capacity() * sizeof(TPoint);
        peak = std::max<uint64_t>(peak, HeldBytes(lists) + passed + shapeRoom + pointRoom
                                            + shapes.Shapes.size() * (cuts ? sizeof(TContactElement) : sizeof(TWireElement)));
        passed += shapeRoom + (cuts ? pointRoom : 0);
    };
}

} // namespace

// Outlines as the flattening places them: a rectangle's five box corners made from its box, a
// polygon's vertices, both the other way round in a mirrored instance except on the resistor
// layer.
TEST(TraceOnLayouts, PlacedOutlinesRunTheOtherWayInAMirroredInstance)
{
    auto stream = std::make_unique<TGDS2Stream>();
    ASSERT_TRUE(LoadAnalysisFixture(TraceCells(), *stream));
    const int32_t top = StructureIndexNamed(*stream, "TOP");
    TFlatternLists flat;
    ASSERT_TRUE(FlatternStructure(*stream, top, uint64_t{1} << 32, flat).Made);
    const TSTRUCTURE& s = stream->Structures[static_cast<size_t>(top)];
    TWireTraceLists lists;
    ASSERT_TRUE(BuildWireTraceLists(lists, TraceCellRoles(), s.PointMin, s.PointMax, 0xFFFFFF, WireShapesFromFlattern(*stream, top, flat)));

    const TWireElementList& metal = lists.MetalWireElements[1];
    ASSERT_EQ(metal.size(), 36u);
    EXPECT_EQ(OutlineOf(metal[0]), (TArrayPoint{{0, 0}, {100, 0}, {100, 40}, {0, 40}, {0, 0}}));
    EXPECT_EQ(OutlineOf(metal[1]), (TArrayPoint{{200, 0}, {300, 0}, {200, 50}, {200, 0}}));
    EXPECT_EQ(OutlineOf(metal[2]), (TArrayPoint{{1000, 960}, {1000, 1000}, {1100, 1000}, {1100, 960}, {1000, 960}}));
    EXPECT_EQ(OutlineOf(metal[3]), (TArrayPoint{{1200, 1000}, {1200, 950}, {1300, 1000}, {1200, 1000}}));
    for (const TWireElement& e : metal)
        EXPECT_EQ(e.Peaks, static_cast<int32_t>(OutlineOf(e).size()));
    const TWireElementList& resistor = lists.HighResiElements;
    ASSERT_EQ(resistor.size(), 18u);
    EXPECT_EQ(OutlineOf(resistor[1]), (TArrayPoint{{1000, 960}, {1100, 960}, {1100, 1000}, {1000, 1000}, {1000, 960}}));
}

// A rectangle keeps no points in its list, and what the set-up is counted at before it starts
// covers what it holds: the lists with their indexes, and on the way each layer's placed shapes
// beside the lists made before and the room the shapes of the layers before passed through.
TEST(TraceOnLayouts, RectanglesKeepNoPointsAndTheCountCoversTheSetUp)
{
    auto stream = std::make_unique<TGDS2Stream>();
    ASSERT_TRUE(LoadAnalysisFixture(TraceCells(), *stream));
    const int32_t top = StructureIndexNamed(*stream, "TOP");
    const TWireRoles roles = TraceCellRoles();
    const TFlattenLayerCounts counts = CountFlattenedLayers(*stream, top);
    TFlatternLists flat;
    ASSERT_TRUE(FlatternStructure(*stream, top, uint64_t{1} << 32, flat).Made);
    const TSTRUCTURE& s = stream->Structures[static_cast<size_t>(top)];
    TWireTraceLists lists;
    uint64_t peak = 0;
    uint64_t passed = 0;
    ASSERT_TRUE(BuildWireTraceLists(lists, roles, s.PointMin, s.PointMax, 0xFFFFFF,
                                    NotingPeak(WireShapesFromFlattern(*stream, top, flat), lists, roles, peak, passed)));
    peak = std::max(peak, HeldBytes(lists) + passed);

    // 18 placements: only the triangles and the staircases keep points.
    EXPECT_EQ(lists.MetalWireElements[1].Points.size(), 18 * 4u);
    EXPECT_TRUE(lists.HighResiElements.Points.empty());
    EXPECT_EQ(lists.PolyWireElements[1].Points.size(), 18 * 201u);
    EXPECT_GE(WireTraceSetUpBytes(roles, counts), peak);
}

namespace {

// Room the indexes hold beyond what they were filled with.
uint64_t SpareIndexRoom(const TWireTraceLists& lists)
{
    uint64_t spare = 0;
    const auto cells = [&](const TDevidedAreaIndexElement& index) {
        for (const auto& column : index)
            for (const std::vector<int32_t>& cell : column)
                spare += cell.capacity() - cell.size();
    };
    const auto search = [&](const TWireSearchIndex& index) {
        spare += index.CellStart.capacity() - index.CellStart.size() + index.Entries.capacity() - index.Entries.size()
            + index.Large.capacity() - index.Large.size();
    };
    cells(lists.HighResiXYIndex);
    search(lists.HighResiSearch);
    for (size_t k = 0; k < 3; ++k) {
        cells(lists.PolyWireXYIndex[k]);
        search(lists.PolySearch[k]);
    }
    for (size_t k = 0; k < 6; ++k) {
        cells(lists.MetalWireXYIndex[k]);
        search(lists.MetalSearch[k]);
    }
    for (size_t k = 0; k < 5; ++k) {
        cells(lists.ViaXYIndex[k]);
        search(lists.ViaSearch[k]);
    }
    return spare;
}

} // namespace

// Shapes that each cover many cells of the indexes (long wires, the rails of a power grid, combs
// reaching across the structure) are filed in every cell they cover: more than the estimate
// before the set-up allows. Once the boxes are known the set-up counts what it will hold, the
// indexes exactly, with the room every layer's placed shapes passed through (layers of one size
// each, or growing layer by layer, so that no layer's shapes fit into the room the layer before
// left) and the margin for what lies beside the blocks, and every index holds exactly what it
// was filled with.
TEST(TraceOnLayouts, TheIndexesOfShapesAcrossManyCellsAreCountedFromTheirBoxes)
{
    struct TCase {
        const char* Name;
        QByteArray Bytes;
        bool EstimateShort;  // the estimate before the set-up falls short (the many vias of the grid make up for its rails)
    } cases[] = {{"long wires", LongWires(300), true},
                 {"power grid", PowerGrid(40), false},
                 {"combs", Combs(60), true},
                 {"growing layers", GrowingLayers(100), true}};
    const TWireRoles roles = WireLayoutRoles();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto stream = std::make_unique<TGDS2Stream>();
        ASSERT_TRUE(LoadAnalysisFixture(c.Bytes, *stream));
        SearchViaHole(*stream, roles);
        const int32_t top = StructureIndexNamed(*stream, "TOP");
        TFlatternLists flat;
        ASSERT_TRUE(FlatternStructure(*stream, top, uint64_t{1} << 32, flat).Made);
        const TSTRUCTURE& s = stream->Structures[static_cast<size_t>(top)];
        TWireTraceLists lists;
        uint64_t peak = 0;
        uint64_t passed = 0;
        TAnalysisMemory memory;
        memory.AvailableBytes = uint64_t{1} << 40;
        TWireTraceBudget budget{memory, 1000};
        ASSERT_TRUE(BuildWireTraceLists(lists, roles, s.PointMin, s.PointMax, 0xFFFFFF,
                                        NotingPeak(WireShapesFromFlattern(*stream, top, flat), lists, roles, peak, passed), &budget));
        const uint64_t held = std::max(peak, HeldBytes(lists) + passed);
        const uint64_t margin = WireTraceSetUpMarginBytes(roles);
        if (c.EstimateShort) {
            EXPECT_LT(WireTraceSetUpBytes(roles, CountFlattenedLayers(*stream, top)), held + margin);
        }
        EXPECT_GE(memory.NeedBytes, budget.HeldBeside + held + margin);
        EXPECT_EQ(SpareIndexRoom(lists), 0u);
    }
}
