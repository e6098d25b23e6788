#include "analysis/WireTrace.h"

#include "common/ParallelFor.h"
#include "tests/support/AddressSpaceLimit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <new>
#include <random>

namespace {

// Role layers of the fixtures (layer slot + 1).
constexpr int16_t HR = 3, PLY1 = 5, CON = 6, ME1 = 8, VIA1 = 9, ME2 = 10;

TWireShape RectShape(int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool enabled = true)
{
    TWireShape s;
    s.Outline = {{x0, y0}, {x1, y1}, BoxOutline({x0, y0}, {x1, y1})};
    s.IsRectangle = true;
    s.WireTraceEnable = enabled;
    return s;
}

TWireShape PolygonShape(TArrayPoint xy)
{
    TWireShape s;
    s.Outline.PointMin = s.Outline.PointMax = xy.front();
    for (TPoint p : xy) {
        s.Outline.PointMin = {std::min(s.Outline.PointMin.X, p.X), std::min(s.Outline.PointMin.Y, p.Y)};
        s.Outline.PointMax = {std::max(s.Outline.PointMax.X, p.X), std::max(s.Outline.PointMax.Y, p.Y)};
    }
    s.Outline.XY = std::move(xy);
    return s;
}

// A cut as a small square whose lower-left corner is its point.
TWireShape Cut(int32_t x, int32_t y, bool enabled = true) { return RectShape(x, y, x + 2, y + 2, enabled); }

struct TraceFixture {
    std::map<int16_t, std::vector<TWireShape>> Shapes;  // by role layer (slot + 1)
    TWireTraceLists Lists;
    TWireTraceSettings Settings;
    TPoint Min{0, 0}, Max{1000, 1000};

    TraceFixture()
    {
        Settings.Roles.HighResiLayerIndex = HR;
        Settings.Roles.PolyLayerIndex = {PLY1, 0};
        Settings.Roles.MetalLayerIndex = {ME1, ME2, 0, 0, 0};
        Settings.Roles.ViaLayerIndex = {CON, VIA1, 0, 0, 0};
        Settings.Visible.fill(true);
        Settings.TextColor = 0xFFFFFF;
    }
    void Build()
    {
        ASSERT_TRUE(BuildWireTraceLists(Lists, Settings.Roles, Min, Max, Settings.TextColor, [this](int slot, TWireShapes& out) {
            const auto it = Shapes.find(static_cast<int16_t>(slot + 1));
            if (it != Shapes.end())
                for (const TWireShape& shape : it->second)
                    out.Add(shape);
        }));
    }
    TWireTraceOutcome Click(TPoint p, bool erase = false, TColor color = 0x0000FF)
    {
        return WireTraceStart(Lists, Settings, p, erase, color);
    }
    // Wave of each metal-1, metal-2 and poly element, -1 when not reached.
    std::vector<int32_t> Waves(const TWireElementList& list) const
    {
        std::vector<int32_t> waves;
        for (const TWireElement& e : list)
            waves.push_back(e.Traced ? e.PositionFromCenter : -1);
        return waves;
    }
    std::vector<int32_t> Metal(int role) const { return Waves(Lists.MetalWireElements[static_cast<size_t>(role)]); }
    std::vector<int32_t> Poly() const { return Waves(Lists.PolyWireElements[1]); }
};

using Waves = std::vector<int32_t>;

} // namespace

TEST(WireTraceTest, SetUpFillsTheAssignedRolesOnly)
{
    TraceFixture f;
    f.Settings.Roles = {};
    f.Settings.Roles.MetalLayerIndex[0] = ME1;
    f.Shapes[ME1] = {RectShape(0, 0, 10, 10), RectShape(990, 500, 1000, 510)};
    f.Shapes[PLY1] = {RectShape(0, 0, 10, 10)};
    f.Shapes[CON] = {Cut(1, 1)};
    f.Build();
    EXPECT_EQ(f.Lists.MetalWireElements[1].size(), 2u);
    EXPECT_EQ(f.Lists.TotalMetalCount[1], 2);
    EXPECT_TRUE(f.Lists.PolyWireElements[1].empty());
    EXPECT_EQ(f.Lists.TotalPolyCount[1], 0);
    EXPECT_TRUE(f.Lists.ViaElements[0].empty());
    EXPECT_EQ(f.Lists.TraceMetalLayerCount, 1);
    EXPECT_EQ(f.Lists.TracePolyLayerCount, 0);
    // A shape on the structure's right edge falls into column 15.
    EXPECT_EQ(f.Lists.MetalWireElements[1][1].DevisionXMin, 15);
    EXPECT_EQ(f.Lists.TotalMetalCountXY[1][15][8], 1);
    EXPECT_EQ(f.Lists.MetalWireXYIndex[1][0][0], (std::vector<int32_t>{0}));
}

TEST(WireTraceTest, SetUpOutlinesCutsAndGuards)
{
    TraceFixture f;
    TWireShape mirrored = RectShape(0, 0, 10, 20);
    mirrored.Mirrored = true;
    f.Shapes[ME1] = {mirrored};
    f.Shapes[HR] = {mirrored};
    f.Shapes[CON] = {Cut(4, 4), Cut(8, 4, false), PolygonShape({{30, 31}, {40, 31}, {30, 41}})};
    f.Build();
    // Metal of a mirrored instance runs the other way round; the high-resistance list keeps it.
    const auto outline = [](const TWireElement& e) {
        const TPooledOutline xy = e.XY();
        return TArrayPoint(xy.begin(), xy.end());
    };
    EXPECT_EQ(outline(f.Lists.MetalWireElements[1][0]), (TArrayPoint{{0, 0}, {0, 20}, {10, 20}, {10, 0}, {0, 0}}));
    EXPECT_EQ(outline(f.Lists.HighResiElements[0]), BoxOutline({0, 0}, {10, 20}));
    // Cuts: a rectangle by its lower-left corner, a polygon by its first vertex; only enabled
    // cuts are indexed.
    ASSERT_EQ(f.Lists.ViaElements[0].size(), 3u);
    EXPECT_EQ(f.Lists.ViaElements[0][0].XY, (TPoint{4, 4}));
    EXPECT_EQ(f.Lists.ViaElements[0][2].XY, (TPoint{30, 31}));
    EXPECT_EQ(f.Lists.ViaXYIndex[0][0][0], (std::vector<int32_t>{0, 2}));

    // No width: nothing built. A box narrower than 16 units still has cells.
    TWireTraceLists lists;
    EXPECT_FALSE(BuildWireTraceLists(lists, f.Settings.Roles, {0, 0}, {0, 50}, 0, [](int, TWireShapes&) {}));
    TraceFixture narrow;
    narrow.Max = {5, 5};
    narrow.Shapes[ME1] = {RectShape(0, 0, 5, 2), RectShape(0, 2, 5, 5)};
    narrow.Build();
    EXPECT_EQ(narrow.Lists.MetalWireElements[1][1].DevisionYMin, 2);
    narrow.Click({2, 1});
    EXPECT_EQ(narrow.Metal(1), (Waves{0, 1}));
}

TEST(WireTraceTest, SameLayerTouching)
{
    const struct {
        const char* what;
        std::vector<TWireShape> metal;
        Waves expected;
    } cases[] = {
        {"abutting sides", {RectShape(0, 0, 100, 10), RectShape(100, 0, 200, 10)}, {0, 1}},
        {"corner on a side", {RectShape(0, 0, 100, 10), RectShape(50, 10, 60, 50)}, {0, 1}},
        {"inside, no edges meeting", {RectShape(0, 0, 100, 100), RectShape(40, 40, 60, 60)}, {0, -1}},
        {"one unit apart", {RectShape(0, 0, 100, 10), RectShape(101, 0, 200, 10)}, {0, -1}},
        {"polygon crossing a rectangle", {RectShape(0, 0, 100, 10), PolygonShape({{90, 5}, {150, 5}, {150, 60}, {90, 60}})}, {0, 1}},
        {"chain of four: three waves", {RectShape(0, 0, 11, 10), RectShape(10, 0, 21, 10), RectShape(20, 0, 31, 10), RectShape(30, 0, 41, 10)}, {0, 1, 2, 3}},
    };
    for (const auto& c : cases) {
        TraceFixture f;
        f.Shapes[ME1] = c.metal;
        f.Build();
        const TWireTraceOutcome outcome = f.Click({5, 5});
        EXPECT_TRUE(outcome.Hit) << c.what;
        EXPECT_EQ(f.Metal(1), c.expected) << c.what;
        // The waves end with the first one that marks nothing.
        EXPECT_EQ(outcome.Waves, *std::max_element(c.expected.begin(), c.expected.end()) + 1) << c.what;
        // The count starts at 1 and rises once per new mark.
        EXPECT_EQ(f.Lists.TraceWireCount.Value.load(), 1 + std::count_if(c.expected.begin(), c.expected.end(), [](int32_t w) { return w > 0; }))
            << c.what;
    }
}

TEST(WireTraceTest, WaveLimit)
{
    TraceFixture f;
    f.Settings.TraceLimitDistance = 2;
    for (int i = 0; i < 5; ++i)
        f.Shapes[ME1].push_back(RectShape(i * 10, 0, i * 10 + 11, 10));
    f.Build();
    const TWireTraceOutcome outcome = f.Click({5, 5});
    EXPECT_EQ(f.Metal(1), (Waves{0, 1, 2, -1, -1}));
    EXPECT_TRUE(outcome.LimitReached);
    EXPECT_EQ(outcome.Waves, 2);
}

TEST(WireTraceTest, ThroughCuts)
{
    // Metal-1 wire at y 0..20 with a contact at (50, 5) over a poly wire, and a via at (150, 5)
    // up to metal 2.
    const TWireShape metal = RectShape(0, 0, 200, 20);
    const TWireShape poly = RectShape(40, -100, 60, 10);
    const struct {
        const char* what;
        std::vector<TWireShape> metal1, poly, cuts, vias, metal2, resistor;
        std::vector<int16_t> hidden;
        Waves metal1Waves, polyWaves, metal2Waves;
    } cases[] = {
        {"contact down to poly, via up to metal 2", {metal}, {poly}, {Cut(50, 5)}, {Cut(150, 5)}, {RectShape(140, 0, 300, 10)}, {}, {}, {0}, {1}, {1}},
        {"a contact inside a resistor passes nothing", {metal}, {poly}, {Cut(50, 5)}, {}, {}, {RectShape(45, 0, 55, 9)}, {}, {0}, {-1}, {}},
        {"a hidden cut layer passes nothing", {metal}, {poly}, {Cut(50, 5)}, {}, {}, {}, {CON}, {0}, {-1}, {}},
        {"a disabled cut passes nothing", {metal}, {poly}, {Cut(50, 5, false)}, {}, {}, {}, {}, {0}, {-1}, {}},
        {"a cut on the metal's border counts", {metal}, {poly}, {Cut(50, 0)}, {}, {}, {}, {}, {0}, {1}, {}},
        {"poly to poly and back up through another contact",
         {metal, RectShape(400, -95, 500, 20)}, {poly, RectShape(60, -100, 420, -80)}, {Cut(50, 5), Cut(410, -90)}, {}, {}, {}, {}, {0, 3}, {1, 2}, {}},
        // A small metal-1 shape lies inside the start without meeting its edges; the poly under
        // both passes the already marked contact up to it.
        {"a marked cut is passed again from the other layer", {RectShape(0, 0, 200, 100), RectShape(40, 40, 60, 60)}, {RectShape(45, 45, 55, 55)},
         {Cut(50, 50)}, {}, {}, {}, {}, {0, 2}, {1}, {}},
        // A hidden layer is still reached from a visible one, but never spreads.
        {"a hidden metal 2 is reached and does not spread", {metal}, {}, {}, {Cut(150, 5)}, {RectShape(140, 0, 300, 10), RectShape(300, 0, 400, 10)}, {}, {ME2},
         {0}, {}, {1, -1}},
    };
    for (const auto& c : cases) {
        TraceFixture f;
        f.Shapes[ME1] = c.metal1;
        f.Shapes[PLY1] = c.poly;
        f.Shapes[CON] = c.cuts;
        f.Shapes[VIA1] = c.vias;
        f.Shapes[ME2] = c.metal2;
        f.Shapes[HR] = c.resistor;
        for (int16_t layer : c.hidden)
            f.Settings.Visible[static_cast<size_t>(layer - 1)] = false;
        f.Min = {-100, -100};
        f.Build();
        f.Click({10, 10});
        EXPECT_EQ(f.Metal(1), c.metal1Waves) << c.what;
        EXPECT_EQ(f.Poly(), c.polyWaves) << c.what;
        EXPECT_EQ(f.Metal(2), c.metal2Waves) << c.what;
    }
}

TEST(WireTraceTest, ClicksAndErase)
{
    TraceFixture f;
    f.Shapes[ME1] = {RectShape(0, 0, 100, 10), RectShape(100, 0, 200, 10), RectShape(0, 50, 100, 60)};
    f.Shapes[ME2] = {RectShape(0, 100, 100, 110)};
    f.Build();

    EXPECT_FALSE(f.Click({500, 500}).Hit);                     // off metal
    EXPECT_EQ(f.Metal(1), (Waves{-1, -1, -1}));
    const TWireTraceOutcome untraced = f.Click({150, 5}, true);  // nothing traced: erase changes nothing
    EXPECT_TRUE(untraced.Hit);
    EXPECT_FALSE(untraced.Erased);
    EXPECT_EQ(f.Metal(1), (Waves{-1, -1, -1}));

    f.Settings.Visible[ME2 - 1] = false;
    EXPECT_FALSE(f.Click({50, 105}).Hit);                      // a hidden layer cannot be clicked
    f.Settings.Visible[ME2 - 1] = true;

    const TWireTraceOutcome first = f.Click({50, 5}, false, 0x00FF00);
    EXPECT_TRUE(first.BlinkOn);
    f.Click({50, 55}, false, 0xFF0000);
    f.Click({50, 105});
    EXPECT_EQ(f.Metal(1), (Waves{0, 1, 0}));
    EXPECT_EQ(f.Lists.MetalWireElements[1][1].Color, 0x00FF00u);
    EXPECT_EQ(f.Lists.MetalWireElements[1][1].CenterWireIndex, 0);
    EXPECT_EQ(f.Lists.MetalWireElements[1][0].CrossingPoint, (TPoint{50, 5}));

    // Erasing from the second element of the first trace clears that trace only.
    EXPECT_TRUE(f.Click({150, 5}, true).Erased);
    EXPECT_EQ(f.Metal(1), (Waves{-1, -1, 0}));
    EXPECT_EQ(f.Metal(2), (Waves{0}));
    EXPECT_EQ(f.Lists.MetalWireElements[1][1].Color, f.Settings.TextColor);
    EXPECT_EQ(f.Lists.MetalWireElements[1][1].CenterWireIndex, -1);
}

// A click on a rectangle's border picks that rectangle: on the side two abutting first-metal
// rectangles share it picks the first in list order, not the second metal below both.
TEST(WireTraceTest, AClickOnARectanglesBorderStartsThere)
{
    const struct {
        const char* what;
        std::vector<TWireShape> metal1;
        TPoint click;
        int32_t startIndex;
        Waves metal1Waves;
    } cases[] = {
        {"shared left-right side", {RectShape(0, 0, 100, 10), RectShape(100, 0, 200, 10)}, {100, 5}, 0, {0, 1}},
        {"shared top-bottom side, upper first", {RectShape(0, 10, 100, 20), RectShape(0, 0, 100, 10)}, {50, 10}, 0, {0, 1}},
        {"shared corner", {RectShape(100, 10, 200, 20), RectShape(0, 0, 100, 10)}, {100, 10}, 0, {0, 1}},
        {"outer corner, second in the list", {RectShape(300, 0, 400, 10), RectShape(0, 0, 100, 10)}, {0, 0}, 1, {-1, 0}},
    };
    for (const auto& c : cases) {
        TraceFixture f;
        f.Shapes[ME1] = c.metal1;
        f.Shapes[ME2] = {RectShape(-50, -50, 500, 60)};
        f.Min = {-100, -100};
        f.Build();
        const TWireTraceOutcome outcome = f.Click(c.click);
        EXPECT_EQ(outcome.StartRole, 1) << c.what;
        EXPECT_EQ(outcome.StartIndex, c.startIndex) << c.what;
        EXPECT_EQ(f.Metal(1), c.metal1Waves) << c.what;
        EXPECT_EQ(f.Metal(2), (Waves{-1})) << c.what;
    }
}

TEST(WireTraceTest, EraseClearsTheTraceOfEachMetalLayerUnderThePoint)
{
    TraceFixture f;
    f.Shapes[ME1] = {RectShape(0, 0, 100, 10)};
    f.Shapes[ME2] = {RectShape(0, 0, 100, 10), RectShape(100, 0, 200, 10)};
    f.Build();
    f.Click({50, 5});   // metal 1 is the first layer under the point: its own trace
    f.Click({150, 5});  // a metal-2 trace that reaches the metal-2 shape under (50, 5)
    EXPECT_EQ(f.Metal(1), (Waves{0}));
    EXPECT_EQ(f.Metal(2), (Waves{1, 0}));
    EXPECT_TRUE(f.Click({50, 5}, true).Erased);
    EXPECT_EQ(f.Metal(1), (Waves{-1}));
    EXPECT_EQ(f.Metal(2), (Waves{-1, -1}));
}

// Waves that run out of memory (under an address-space limit, the memory left taken) end the
// trace with the failed allocation and leave no mark, not even on the element clicked; with the
// memory back the same click traces the whole net.
TEST(WireTraceTest, ATraceThatRunsOutOfMemoryLeavesNoMark)
{
    if (!TAddressSpaceLimit::Possible())
        GTEST_SKIP() << "no address-space limit under AddressSanitizer";
    // A spine with 20000 teeth standing on it: all of them in the first wave.
    TraceFixture f;
    f.Max = {100000, 100};
    f.Shapes[ME1].push_back(RectShape(0, 0, 100000, 10));
    for (int32_t x = 0; x < 100000; x += 5)
        f.Shapes[ME1].push_back(RectShape(x, 10, x + 2, 20));
    f.Build();
    const auto marked = [&] {
        const Waves waves = f.Metal(1);
        return std::count_if(waves.begin(), waves.end(), [](int32_t w) { return w >= 0; });
    };
    bool failed = false;
    {
        const TParallelForSerialScope serial;
        TTakenMemory taken;
        const TAddressSpaceLimit limit(size_t{1} << 20);
        ASSERT_TRUE(limit.Applied());
        taken.Take();
        try {
            f.Click({50, 5});
        } catch (const std::bad_alloc&) {
            failed = true;
        }
    }
    EXPECT_TRUE(failed);
    EXPECT_EQ(marked(), 0);
    EXPECT_EQ(f.Lists.MetalWireElements[1][0].Color, f.Settings.TextColor);
    f.Click({50, 5});
    EXPECT_EQ(marked(), 20001);
}

// The waves reach what a plain breadth-first flood fill reaches, each element in the wave of its
// distance, with one thread and with all.
TEST(WireTraceTest, WavesEqualTheFloodFill)
{
    std::mt19937 random(11);
    std::uniform_int_distribution<int32_t> at(0, 960), length(5, 60);
    TraceFixture base;
    for (int i = 0; i < 300; ++i) {
        const int32_t x = at(random), y = at(random), w = length(random);
        base.Shapes[i % 2 ? ME1 : ME2].push_back(i % 3 ? RectShape(x, y, x + w, y + 6) : RectShape(x, y, x + 6, y + w));
        base.Shapes[PLY1].push_back(i % 4 ? RectShape(y, x, y + 4, x + w) : PolygonShape({{x, y}, {x + w, y}, {x + w, y + w}, {x, y}}));
        base.Shapes[i % 2 ? CON : VIA1].push_back(Cut(at(random), at(random)));
    }
    base.Shapes[HR] = {RectShape(0, 0, 200, 200)};
    base.Build();
    int compared = 0;
    for (const bool serial : {true, false}) {
        const TParallelForSerialScope mode(serial);
        for (int role = 1; role <= 2; ++role) {
            for (size_t i = 0; i < base.Lists.MetalWireElements[static_cast<size_t>(role)].size(); i += 7) {
                TraceFixture f = base;
                f.Settings.TraceLimitDistance = 1000000;
                const TWireElement& start = f.Lists.MetalWireElements[static_cast<size_t>(role)][i];
                if (start.Traced)
                    continue;
                bool limitReached = false;
                MarkTraceStart(f.Lists, role, static_cast<int32_t>(i), 1, start.PointMin);
                const int waves = RunWireTraceWaves(f.Lists, f.Settings, role, static_cast<int32_t>(i), 1, limitReached);
                EXPECT_FALSE(limitReached);
                const TWireTraceFigures traced = CountTrace(f.Lists, role, static_cast<int32_t>(i));
                const TWireTraceFigures flood = FloodFillTrace(base.Lists, base.Settings, role, static_cast<int32_t>(i));
                ASSERT_EQ(traced.Traced, flood.Traced) << role << ' ' << i;
                ASSERT_EQ(traced.Cuts, flood.Cuts) << role << ' ' << i;
                ASSERT_EQ(traced.Area, flood.Area) << role << ' ' << i;
                ASSERT_EQ(traced.Poly, flood.Poly);
                ASSERT_EQ(traced.Metal, flood.Metal);
                ASSERT_EQ(traced.Depth, flood.Depth);
                ASSERT_EQ(waves, flood.Depth + 1);
                compared += traced.Traced > 3 ? 1 : 0;
            }
        }
    }
    EXPECT_GT(compared, 4);  // some starts reach a net of several elements
}
