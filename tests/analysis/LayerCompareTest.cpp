#include "analysis/LayerCompare.h"

#include "analysis/CompareBooleans.h"
#include "analysis/ShapePlacement.h"
#include "common/ParallelFor.h"
#include "layoutdb/CADFunctions.h"
#include "tests/support/Latch.h"

#include <QCoreApplication>
#include <QTimer>

#include <clipper.hpp>
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <stdexcept>
#include <random>

namespace {

// A placed shape as a layer's source gives it to the compare.
struct TestShape {
    TPoint PointMin;
    TPoint PointMax;
    TArrayPoint XY;
    bool IsRectangle = false;
};

TestShape Shape(TArrayPoint xy, bool rectangle = false)
{
    TestShape e;
    e.PointMin = e.PointMax = xy.front();
    for (TPoint p : xy) {
        e.PointMin = MinPoint(e.PointMin, p);
        e.PointMax = MaxPoint(e.PointMax, p);
    }
    e.XY = std::move(xy);
    e.IsRectangle = rectangle;
    return e;
}

TestShape Rect(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    return Shape(BoxOutline({x0, y0}, {x1, y1}), true);
}

// Shapes per window and slot; the structure boxes are the shapes' boxes (an empty window gets a
// 100-unit box so that the compare runs).
struct CompareFixture {
    std::array<std::map<int, std::vector<TestShape>>, 2> Shapes;
    TLayerTable Layers{};
    TCompareResultLists Window0, Window1;
    std::vector<TLayerCompareFigures> Figures;
    // Runs where the source of a window's layer is read, before it is read.
    std::function<void(int window, int slot)> BeforeSource;

    uint64_t SpareBytes = std::numeric_limits<uint64_t>::max();

    TCompareOutcome Run(int mode, double threshold, TCompareProgress& progress)
    {
        TCompareRequest request;
        request.SpareBytes = SpareBytes;
        for (int w = 0; w < 2; ++w) {
            request.StructureMin[w] = {0, 0};
            request.StructureMax[w] = {100, 100};
            for (const auto& [slot, list] : Shapes[w])
                for (const TestShape& e : list) {
                    request.StructureMin[w] = MinPoint(request.StructureMin[w], e.PointMin);
                    request.StructureMax[w] = MaxPoint(request.StructureMax[w], e.PointMax);
                }
        }
        request.Mode = mode;
        request.AreaThreshold = threshold;
        request.Source = [this](int window, int slot, TCompareLayerElementList& out) {
            if (BeforeSource)
                BeforeSource(window, slot);
            const auto it = Shapes[window].find(slot);
            if (it != Shapes[window].end())
                for (const TestShape& e : it->second)
                    AddCompareElement(out, e.PointMin, e.PointMax, e.XY, e.IsRectangle);
        };
        return CompareLayers(request, Layers, progress, Window0, Window1, &Figures);
    }
    const TLayerCompareFigures& Figure(int slot) const
    {
        for (const TLayerCompareFigures& figure : Figures)
            if (figure.Slot == slot)
                return figure;
        throw std::runtime_error("layer not compared");
    }
    TCompareOutcome Run(int mode, double threshold = 0)
    {
        TSilentCompareProgress progress;
        return Run(mode, threshold, progress);
    }
};

// The outlines of shapes for the polygon engine, each counter-clockwise.
ClipperLib::Paths OutlinePaths(const std::vector<TestShape>& list)
{
    ClipperLib::Paths paths;
    for (const TestShape& e : list) {
        ClipperLib::Path p;
        for (TPoint q : e.XY)
            p.emplace_back(q.X, q.Y);
        if (!ClipperLib::Orientation(p))
            ClipperLib::ReversePath(p);
        paths.push_back(p);
    }
    return paths;
}

double RingArea(const TArrayPoint& xy)
{
    long double sum = 0;
    for (size_t k = 0; k + 1 < xy.size(); ++k)
        sum += static_cast<long double>(xy[k].X) * xy[k + 1].Y - static_cast<long double>(xy[k + 1].X) * xy[k].Y;
    return static_cast<double>(std::fabs(sum) / 2);
}

} // namespace

TEST(LayerCompareTest, OutlinesAreTheSameCycleEitherWay)
{
    const TArrayPoint square{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    const struct {
        const char* what;
        TArrayPoint other;
        bool same;
    } cases[] = {
        {"itself", square, true},
        {"reversed", {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}, true},
        {"other start, not closed", {{10, 10}, {0, 10}, {0, 0}, {10, 0}}, true},
        {"repeated and collinear points", {{0, 0}, {5, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 5}, {0, 0}}, true},
        {"notched, same box", {{0, 0}, {10, 0}, {10, 10}, {6, 10}, {6, 8}, {4, 8}, {4, 10}, {0, 10}, {0, 0}}, false},
        {"vertices a subset of the other's", {{0, 0}, {10, 0}, {10, 10}, {0, 0}}, false},
        {"degenerate", {{0, 0}, {10, 0}, {0, 0}}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SameOutline(square, c.other), c.same) << c.what;
}

TEST(LayerCompareTest, AreaThresholdIsTheSnapGridInDatabaseUnitsSquared)
{
    EXPECT_DOUBLE_EQ(CompareAreaThreshold(0.25, 1e-9), 62500.0);  // 1 nm units
    EXPECT_DOUBLE_EQ(CompareAreaThreshold(0.25, 1e-8), 625.0);    // 10 nm units
    EXPECT_DOUBLE_EQ(CompareAreaThreshold(0.25, 0.0), 0.0);       // no units: every difference counts
}

TEST(LayerCompareTest, EdgeCases)
{
    const TestShape notched = Shape({{0, 0}, {40, 0}, {40, 40}, {25, 40}, {25, 30}, {15, 30}, {15, 40}, {0, 40}, {0, 0}});
    const struct {
        const char* what;
        std::vector<TestShape> set0, set1;
        int mode;
        int32_t compare0, compare1;
        bool simple;
        double area0;  // net area shown in window 0 (data set 1 not covered by 0), -1 not checked
    } cases[] = {
        {"identical", {Rect(0, 0, 40, 40), Rect(50, 0, 60, 90)}, {Rect(50, 0, 60, 90), Rect(0, 0, 40, 40)}, 2, 0, 0, true, 0},
        {"moved one unit, simple: each window shows the other's shape", {Rect(0, 0, 40, 40)}, {Rect(1, 0, 41, 40)}, 0, 1, 1, true, -1},
        {"moved one unit, Boolean: strips", {Rect(0, 0, 40, 40)}, {Rect(1, 0, 41, 40)}, 2, 1, 1, false, 40},
        {"rectangle pairs with a five-point boundary", {Rect(0, 0, 40, 40)}, {Shape({{0, 40}, {40, 40}, {40, 0}, {0, 0}, {0, 40}})}, 2, 0, 0, true, 0},
        {"a rectangle does not pair with a notched polygon of the same box", {notched}, {Rect(0, 0, 40, 40)}, 2, 1, 0, false, 100},
        {"the notch in simple mode", {notched}, {Rect(0, 0, 40, 40)}, 0, 1, 1, true, -1},
        {"duplicates pair one to one", {Rect(0, 0, 40, 40), Rect(0, 0, 40, 40)}, {Rect(0, 0, 40, 40)}, 0, 0, 1, true, -1},
    };
    for (const auto& c : cases) {
        CompareFixture f;
        f.Shapes[0][3] = c.set0;
        f.Shapes[1][3] = c.set1;
        ASSERT_EQ(f.Run(c.mode), TCompareOutcome::Done) << c.what;
        EXPECT_EQ(f.Layers[3].Compare0, c.compare0) << c.what;
        EXPECT_EQ(f.Layers[3].Compare1, c.compare1) << c.what;
        EXPECT_EQ(f.Window0.TotalLayerCompareCount[3], c.compare0) << c.what;
        EXPECT_EQ(f.Window1.TotalLayerCompareCount[3], c.compare1) << c.what;
        EXPECT_EQ(f.Layers[3].SimpleCompare, c.simple) << c.what;
        if (c.area0 >= 0) {
            double shown = 0;
            for (const TCompareElement& e : f.Window0.CompareElements[3])
                shown += RingArea(e.XY);
            EXPECT_DOUBLE_EQ(shown, c.area0) << c.what;
        }
    }
}

TEST(LayerCompareTest, SimpleCompareShowsTheOtherDataSetsShapes)
{
    CompareFixture f;
    f.Shapes[0][0] = {Rect(0, 0, 40, 40)};
    f.Shapes[1][0] = {Rect(1, 0, 41, 40)};
    ASSERT_EQ(f.Run(0), TCompareOutcome::Done);
    ASSERT_EQ(f.Window0.CompareElements[0].size(), 1u);
    EXPECT_EQ(f.Window0.CompareElements[0][0].PointMin, (TPoint{1, 0}));
    EXPECT_EQ(f.Window1.CompareElements[0][0].PointMin, (TPoint{0, 0}));
}

TEST(LayerCompareTest, SmallBoxesAndLayersNotCompared)
{
    CompareFixture f;
    f.Shapes[0][0] = {Rect(0, 0, 9, 40)};
    f.Shapes[1][0] = {Rect(0, 0, 40, 40)};
    f.Layers[0].Compare0 = 7;
    TCompareRequest request;
    request.StructureMin = {TPoint{0, 0}, TPoint{0, 0}};
    request.StructureMax = {TPoint{9, 40}, TPoint{40, 40}};
    request.Source = [](int, int, TCompareLayerElementList&) { FAIL() << "nothing is read"; };
    TSilentCompareProgress progress;
    EXPECT_EQ(CompareLayers(request, f.Layers, progress, f.Window0, f.Window1), TCompareOutcome::NotRun);
    EXPECT_EQ(f.Layers[0].Compare0, 7);

    // A layer switched off or not in use is not compared: its counts are zero, its lists untouched.
    CompareFixture g;
    g.Shapes[0][1] = {Rect(0, 0, 40, 40)};
    g.Shapes[0][2] = {Rect(0, 0, 40, 40)};
    g.Layers[1].CompareEnable = false;
    g.Layers[2].DataUsing = false;
    g.Layers[1].Compare0 = g.Layers[2].Compare0 = 5;
    ASSERT_EQ(g.Run(2), TCompareOutcome::Done);
    EXPECT_EQ(g.Layers[1].Compare0, 0);
    EXPECT_EQ(g.Layers[2].Compare0, 0);
    EXPECT_EQ(g.Window1.TotalLayerCompareCount[1] + g.Window1.TotalLayerCompareCount[2], 0);
}

TEST(LayerCompareTest, ModeOneSkipsBooleansFromAThousandUnpaired)
{
    for (const int unpaired : {999, 1000}) {
        CompareFixture f;
        for (int i = 0; i < unpaired; ++i) {
            f.Shapes[0][0].push_back(Rect(i * 20, 0, i * 20 + 10, 10));
            f.Shapes[1][0].push_back(Rect(i * 20 + 1, 0, i * 20 + 11, 10));
        }
        ASSERT_EQ(f.Run(1), TCompareOutcome::Done);
        EXPECT_EQ(f.Layers[0].SimpleCompare, unpaired >= 1000) << unpaired;
        EXPECT_EQ(f.Figure(0).Boolean, unpaired < 1000) << unpaired;
    }
}

TEST(LayerCompareTest, SmallDifferencesAreNotReported)
{
    CompareFixture f;
    f.Shapes[0][0] = {Rect(0, 0, 40, 40)};
    f.Shapes[1][0] = {Rect(1, 0, 41, 40), Rect(60, 0, 70, 10)};  // strip 40, square 100
    ASSERT_EQ(f.Run(2, 100), TCompareOutcome::Done);
    // The 40-unit strip is dropped, the square of exactly the threshold stays; the area counts both.
    ASSERT_EQ(f.Window0.TotalLayerCompareCount[0], 1);
    EXPECT_EQ(f.Window0.CompareElements[0][0].PointMin, (TPoint{60, 0}));
    EXPECT_EQ(f.Figure(0).Area0, 140);
    EXPECT_EQ(f.Window1.TotalLayerCompareCount[0], 0);
}

TEST(LayerCompareTest, DifferencesBeyondTheSpareMemoryEndTheCompareWithTheirFigures)
{
    // Layer 1 differs by 10 shapes, layer 2 by 1001: the differences of layer 2 pass what is
    // spare once layer 1 has reported.
    CompareFixture f;
    for (int i = 0; i < 10; ++i)
        f.Shapes[1][0].push_back(Rect(i * 20, 0, i * 20 + 10, 10));
    for (int i = 0; i < 1000; ++i)
        f.Shapes[1][1].push_back(Rect(i * 20, 0, i * 20 + 10, 10));
    f.Shapes[0][0] = {Rect(0, 50, 10, 60)};
    f.Shapes[0][1] = {Rect(0, 50, 10, 60)};
    f.SpareBytes = 64 * 1024;
    CompareFixture roomy = f;
    try {
        f.Run(0);
        ADD_FAILURE() << "the compare was not refused";
    } catch (const TAnalysisMemoryRefused& refused) {
        EXPECT_EQ(refused.Memory.Analysis, QStringLiteral("differences of layer 2"));
        EXPECT_EQ(refused.Memory.Shapes, 1001);
        EXPECT_GT(refused.Memory.NeedBytes, refused.Memory.AvailableBytes);
        EXPECT_LT(refused.Memory.AvailableBytes, f.SpareBytes) << "layer 1's differences are counted";
    }
    EXPECT_EQ(f.Window0.TotalLayerCompareCount[0], 10);
    // With room for them all, the same compare reports both layers.
    roomy.SpareBytes = 4 * 1024 * 1024;
    ASSERT_EQ(roomy.Run(0), TCompareOutcome::Done);
    EXPECT_EQ(roomy.Window0.TotalLayerCompareCount[1], 1000);
    EXPECT_EQ(roomy.Window1.TotalLayerCompareCount[1], 1);
}

TEST(LayerCompareTest, HolesStayWithTheRingThatHoldsThem)
{
    // Data set 1: a frame 0..100 with a hole 20..80, and inside the hole an island frame 40..60
    // with a hole 45..55; each frame made of four rectangles. Data set 0 has nothing there.
    auto frame = [](int32_t a, int32_t b, int32_t w) {
        return std::vector<TestShape>{Rect(a, a, b, a + w), Rect(a, b - w, b, b), Rect(a, a + w, a + w, b - w),
                                                 Rect(b - w, a + w, b, b - w)};
    };
    CompareFixture f;
    f.Shapes[1][0] = frame(0, 100, 20);
    for (const auto& e : frame(40, 60, 5))
        f.Shapes[1][0].push_back(e);
    f.Shapes[0][1] = {Rect(0, 0, 100, 100)};
    ASSERT_EQ(f.Run(2), TCompareOutcome::Done);
    ASSERT_TRUE(f.Figure(0).Boolean);
    const auto& shown = f.Window0.CompareElements[0];
    ASSERT_EQ(shown.size(), 2u);
    std::vector<double> areas;
    for (const TCompareElement& e : shown) {
        areas.push_back(RingArea(e.XY));  // a spliced ring's area is the outer less its hole
        EXPECT_EQ(e.XY.front(), e.XY.back());
    }
    std::sort(areas.begin(), areas.end());
    EXPECT_EQ(areas, (std::vector<double>{300, 6400}));
    auto insideCount = [&](TPoint p) {
        int n = 0;
        for (const TCompareElement& e : shown)
            n += PointInPolygon(p, e.Peaks, e.XY, false) ? 1 : 0;
        return n;
    };
    EXPECT_EQ(insideCount({10, 10}), 1);  // the frame
    EXPECT_EQ(insideCount({30, 30}), 0);  // its hole
    EXPECT_EQ(insideCount({42, 42}), 1);  // the island
    EXPECT_EQ(insideCount({50, 50}), 0);  // the island's hole
    EXPECT_EQ(f.Figure(0).Area0, 6700);
}

TEST(LayerCompareTest, InterruptDuringLayerFiveKeepsLayersBefore)
{
    class InterruptAtSix : public TSilentCompareProgress {
    public:
        void SetLayerLabel(const QString& text) override { Down = Down || text == QStringLiteral("Layer No. 6"); }
        bool Interrupted() override { return Down; }
        bool Down = false;
    } progress;
    CompareFixture f;
    for (int slot = 0; slot < 8; ++slot) {
        f.Shapes[0][slot] = {Rect(0, 0, 40, 40)};
        f.Shapes[1][slot] = {Rect(2, 0, 42, 40)};
    }
    EXPECT_EQ(f.Run(2, 0, progress), TCompareOutcome::Interrupted);
    for (int slot = 0; slot < 8; ++slot) {
        EXPECT_EQ(f.Layers[static_cast<size_t>(slot)].Compare0, slot < 5 ? 1 : 0) << slot;
        EXPECT_EQ(f.Window1.TotalLayerCompareCount[static_cast<size_t>(slot)], slot < 5 ? 1 : 0) << slot;
    }
}

// The interface thread handles its events (repaints, the interrupt button) while a layer is
// compared: the source of the layer waits until an event posted before the compare was handled.
TEST(LayerCompareTest, TheInterfaceHandlesEventsWhileALayerIsCompared)
{
    CompareFixture f;
    f.Shapes[0][3] = {Rect(0, 0, 40, 40)};
    f.Shapes[1][3] = {Rect(2, 0, 42, 40)};
    TLatch handled;
    QTimer::singleShot(0, [&] { handled.Open(); });
    bool sawEvent = false;
    f.BeforeSource = [&](int window, int slot) {
        if (slot == 3 && window == 1)
            sawEvent = handled.Wait();
    };
    ASSERT_EQ(f.Run(2), TCompareOutcome::Done);
    EXPECT_TRUE(sawEvent);
    EXPECT_EQ(f.Layers[3].Compare0, 1);
    EXPECT_FALSE(f.Layers[3].SimpleCompare);
}

// The interrupt button pressed while layer 5 is being compared: layer 5 and the layers after it
// report nothing, the layers before keep their differences.
TEST(LayerCompareTest, InterruptPressedWhileALayerIsComparedEndsTheCompareThere)
{
    // Passes the message loop between layers, as the progress panel does.
    class TInterruptButton : public TSilentCompareProgress {
    public:
        void ProcessMessages() override { QCoreApplication::processEvents(); }
        bool Interrupted() override { return Down; }
        bool Down = false;  // the interface thread's
    } progress;
    CompareFixture f;
    for (int slot = 0; slot < 8; ++slot) {
        f.Shapes[0][slot] = {Rect(0, 0, 40, 40)};
        f.Shapes[1][slot] = {Rect(2, 0, 42, 40)};
    }
    TLatch pressed;
    bool sawPress = false;
    f.BeforeSource = [&](int window, int slot) {
        if (slot != 4 || window != 1)
            return;
        // A click on the button reaches the interface thread while the layer's work runs.
        QMetaObject::invokeMethod(qApp, [&] {
            progress.Down = true;
            pressed.Open();
        }, Qt::QueuedConnection);
        sawPress = pressed.Wait();
    };
    EXPECT_EQ(f.Run(2, 0, progress), TCompareOutcome::Interrupted);
    EXPECT_TRUE(sawPress);
    for (int slot = 0; slot < 8; ++slot) {
        SCOPED_TRACE(slot);
        const int expected = slot < 4 ? 1 : 0;
        EXPECT_EQ(f.Layers[static_cast<size_t>(slot)].Compare0, expected);
        EXPECT_EQ(f.Layers[static_cast<size_t>(slot)].Compare1, expected);
        EXPECT_EQ(f.Window0.TotalLayerCompareCount[static_cast<size_t>(slot)], expected);
        EXPECT_EQ(f.Window1.CompareElements[static_cast<size_t>(slot)].size(), static_cast<size_t>(expected));
    }
    EXPECT_TRUE(f.Layers[4].SimpleCompare);
}

TEST(LayerCompareTest, ClearingResultsZeroesTheCounts)
{
    CompareFixture f;
    f.Shapes[0][4] = {Rect(0, 0, 40, 40)};
    ASSERT_EQ(f.Run(0), TCompareOutcome::Done);
    ASSERT_EQ(f.Layers[4].Compare1, 1);
    ClearCompareResults(f.Window0, f.Window1, f.Layers);
    EXPECT_EQ(f.Layers[4].Compare1, 0);
    EXPECT_FALSE(f.Window1.HasDifferences());
    EXPECT_TRUE(f.Window1.CompareElements[4].empty());
}

// In mode 2 what the two windows show adds up to the exclusive-or of the two data sets, with any
// number of threads. (Axis-parallel edges: crossings of slanted edges are rounded to the grid, so
// other orders of operations may differ by a few units there.)
TEST(LayerCompareTest, BooleanAreasAddUpToTheExclusiveOr)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int32_t> coordinate(0, 2000), size(5, 120);
    CompareFixture base;
    for (int i = 0; i < 400; ++i) {
        const int32_t x = coordinate(random), y = coordinate(random), w = size(random), h = size(random);
        const TestShape r = (i % 5 == 0) ? Shape({{x, y}, {x + w, y}, {x + w, y + h / 2}, {x + w / 2, y + h / 2}, {x + w / 2, y + h}, {x, y + h}, {x, y}}) : Rect(x, y, x + w, y + h);
        switch (i % 4) {
        case 0: base.Shapes[0][2].push_back(r); base.Shapes[1][2].push_back(r); break;  // shared
        case 1: base.Shapes[0][2].push_back(r); break;
        case 2: base.Shapes[1][2].push_back(r); break;
        default: base.Shapes[0][2].push_back(r); base.Shapes[1][2].push_back(Rect(x + 3, y, x + w + 3, y + h)); break;
        }
    }
    ClipperLib::Clipper clipper;
    clipper.AddPaths(OutlinePaths(base.Shapes[0][2]), ClipperLib::ptSubject, true);
    clipper.AddPaths(OutlinePaths(base.Shapes[1][2]), ClipperLib::ptClip, true);
    ClipperLib::Paths xorPaths;
    ASSERT_TRUE(clipper.Execute(ClipperLib::ctXor, xorPaths, ClipperLib::pftNonZero, ClipperLib::pftNonZero));
    double xorArea = 0;
    for (const auto& p : xorPaths)
        xorArea += ClipperLib::Area(p);
    ASSERT_GT(xorArea, 0);
    for (const bool serial : {true, false}) {
        const TParallelForSerialScope mode(serial);
        CompareFixture f = base;
        ASSERT_EQ(f.Run(2), TCompareOutcome::Done);
        const TLayerCompareFigures& figure = f.Figure(2);
        EXPECT_TRUE(figure.Boolean);
        EXPECT_EQ(static_cast<double>(figure.Area0 + figure.Area1), xorArea) << serial;
        EXPECT_GT(figure.Area0, 0);
        EXPECT_GT(figure.Area1, 0);
    }
}

// The Booleans work group by group of shapes that meet; what each window shows is, polygon by
// polygon, the difference of the whole layers: a comb with more than a hundred shapes of the
// other data set over its teeth, inside them and in its gaps, a rail across many small shapes, and
// frames with holes, with shapes in the holes.
TEST(LayerCompareTest, BooleanGroupsShowTheWholeLayersDifference)
{
    std::mt19937 random(5);
    std::uniform_int_distribution<int32_t> along(0, 400000), size(300, 3000);
    CompareFixture base;
    auto& shapes0 = base.Shapes[0][2];
    auto& shapes1 = base.Shapes[1][2];
    // A comb: a spine with 30 teeth, as one boundary.
    TArrayPoint comb{{1001, 1003}, {300001, 1003}};
    for (int t = 29; t >= 0; --t) {
        const int32_t x = 1001 + t * 10000;
        comb.push_back({x + 6000, 6003});
        comb.push_back({x + 6000, 200003});
        comb.push_back({x, 200003});
        comb.push_back({x, 6003});
    }
    comb.erase(comb.end() - 1);  // the last tooth's foot is the spine's start
    comb.push_back(comb.front());
    shapes0.push_back(Shape(comb));
    // Over the comb: shapes crossing a tooth's side, inside a tooth, and in a gap.
    for (int i = 0; i < 150; ++i) {
        const int32_t x = 1001 + (i % 30) * 10000, y = 10007 + (i / 30) * 30011;
        switch (i % 3) {
        case 0: shapes1.push_back(Rect(x + 5011, y, x + 7013, y + 1009)); break;
        case 1: shapes1.push_back(Rect(x + 1013, y, x + 3017, y + 2011)); break;
        default: shapes1.push_back(Rect(x + 7019, y, x + 8021, y + 1013)); break;
        }
    }
    // A rail of data set 1 across 60 small shapes of data set 0.
    shapes1.push_back(Rect(2, 300002, 399998, 301998));
    for (int i = 0; i < 60; ++i)
        shapes0.push_back(Rect(5003 + i * 6007, 299005, 7001 + i * 6007, 303007));
    // Frames of data set 0 with shapes of data set 1 in their holes and over their sides.
    for (int f = 0; f < 10; ++f) {
        const int32_t x = 20003 + f * 30011, y = 320009;
        for (const TestShape& side : {Rect(x, y, x + 20011, y + 2003), Rect(x, y + 18001, x + 20011, y + 20011),
                                       Rect(x, y, x + 2003, y + 20011), Rect(x + 18001, y, x + 20011, y + 20011)})
            shapes0.push_back(side);
        shapes1.push_back(Rect(x + 5003, y + 5009, x + 9001, y + 9007));
        shapes1.push_back(Rect(x + 17003, y + 7001, x + 23003, y + 9011));
    }
    // And shapes anywhere.
    for (int i = 0; i < 300; ++i) {
        const int32_t x = along(random), y = along(random);
        (i % 2 == 0 ? shapes0 : shapes1).push_back(Rect(x, y, x + size(random), y + size(random)));
    }

    // What each data set covers and the other does not, from the whole layers at once: per
    // polygon its area less its holes.
    auto expectedAreas = [&](const std::vector<TestShape>& subject, const std::vector<TestShape>& clip) {
        ClipperLib::Clipper clipper;
        clipper.AddPaths(OutlinePaths(subject), ClipperLib::ptSubject, true);
        clipper.AddPaths(OutlinePaths(clip), ClipperLib::ptClip, true);
        ClipperLib::PolyTree tree;
        clipper.Execute(ClipperLib::ctDifference, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
        std::vector<double> areas;
        for (const ClipperLib::PolyNode* node = tree.GetFirst(); node != nullptr; node = node->GetNext()) {
            if (node->IsHole())
                continue;
            double area = std::fabs(ClipperLib::Area(node->Contour));
            for (const ClipperLib::PolyNode* hole : node->Childs)
                area -= std::fabs(ClipperLib::Area(hole->Contour));
            areas.push_back(area);
        }
        std::sort(areas.begin(), areas.end());
        return areas;
    };
    const std::array<std::vector<double>, 2> expected{expectedAreas(shapes1, shapes0), expectedAreas(shapes0, shapes1)};
    ASSERT_GT(expected[0].size(), 100u);
    ASSERT_GT(expected[1].size(), 100u);

    std::array<TCompareResultLists, 2> shown;
    for (const bool serial : {false, true}) {
        SCOPED_TRACE(serial);
        const TParallelForSerialScope mode(serial);
        CompareFixture f = base;
        ASSERT_EQ(f.Run(2), TCompareOutcome::Done);
        ASSERT_TRUE(f.Figure(2).Boolean);
        for (int w = 0; w < 2; ++w) {
            const auto& list = (w == 0 ? f.Window0 : f.Window1).CompareElements[2];
            std::vector<double> areas;
            for (const TCompareElement& e : list)
                areas.push_back(RingArea(e.XY));
            std::sort(areas.begin(), areas.end());
            EXPECT_EQ(areas, expected[static_cast<size_t>(w)]) << w;
        }
        if (serial) {
            // However many threads, the same polygons in the same order.
            for (int w = 0; w < 2; ++w) {
                const auto& now = (w == 0 ? f.Window0 : f.Window1).CompareElements[2];
                const auto& before = shown[static_cast<size_t>(w)].CompareElements[2];
                ASSERT_EQ(now.size(), before.size());
                for (size_t k = 0; k < now.size(); ++k)
                    EXPECT_EQ(now[k].XY, before[k].XY) << w << " " << k;
            }
        } else {
            shown = {f.Window0, f.Window1};
        }
    }
}

// The stage bar moves while the tiles are worked on, through 20 to 60, goes on to 70 once the
// first window's pieces are made, and ends at 80.
TEST(LayerCompareTest, TheStageBarMovesWithTheTiles)
{
    std::array<TCompareLayerElementList, 2> lists;
    for (int i = 0; i < 40; ++i)
        for (int w = 0; w < 2; ++w) {
            const int32_t x = i * 100 + w * 20;
            AddCompareElement(lists[static_cast<size_t>(w)], {x, 0}, {x + 50, 50}, {}, true);
        }
    std::mutex lock;
    std::vector<int> seen;
    std::array<int64_t, 2> area{};
    TAnalysisMemory budget;
    budget.AvailableBytes = 64 * 1024 * 1024;
    ASSERT_EQ(CompareWithBooleans(lists[0], lists[1], 0, area, [&](int position) {
        const std::lock_guard<std::mutex> guard(lock);
        seen.push_back(position);
    }, budget, nullptr, 16), TBooleanOutcome::Done);  // a tile for each pair of boxes
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), 80);
    EXPECT_EQ(area[0], 40 * 20 * 50);
    const auto within = [&](int from, int to) { return std::count_if(seen.begin(), seen.end(), [&](int p) { return p > from && p < to; }); };
    EXPECT_GT(within(20, 60), 10);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 70), 1);
    EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](int p) { return p >= 20 && p <= 80; }));
}
