// The process model: how the phases rewrite the intervals of a cut and which polygons they give.
#include "analysis/CrossSectionModel.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// One layer of a test process in the order its cases spell it: Slot, Kind and Step first, then
// Reverse, OriginY, Depth, Side, Deposit, Taper and FlatBottom. A brace list may therefore stop
// after any field and leave the rest at these defaults. Kind is stored as a raw number into the
// layer's LayerKind.
struct TProcessLayer {
    int Slot;
    int Kind;
    int Step;  // 0: not in the process
    bool Reverse = false;
    int32_t OriginY = 0, Depth = 0, Side = 0, Deposit = 0, Taper = 0;
    bool FlatBottom = true;
};

// A layer table and a process order built from a list of test layers; MakeCrossSection reads both,
// and the order names which slot each step handles.
struct TProcess {
    TLayerTable Layers{};
    std::array<int16_t, LayerSlotCount> Order{};

    // stepOffset moves every step up, leaving empty steps below.
    explicit TProcess(const std::vector<TProcessLayer>& layers, int stepOffset = 0, bool gapsBetween = false)
    {
        // rank counts only the layers that take part in the process, so it is each one's place
        // among them.
        int rank = 0;
        std::vector<TProcessLayer> sorted = layers;
        // A stable sort by Step, so Order receives slots in rising step order and layers of equal
        // Step keep their listed order; Step 0 layers still get their table fields but no step.
        std::stable_sort(sorted.begin(), sorted.end(), [](const TProcessLayer& a, const TProcessLayer& b) { return a.Step < b.Step; });
        for (const TProcessLayer& l : sorted) {
            TLAYER& t = Layers[static_cast<size_t>(l.Slot)];
            t.LayerKind = static_cast<uint8_t>(l.Kind);
            t.ReverceData = l.Reverse;
            t.OriginY = l.OriginY, t.Depth = l.Depth, t.SideDiffution = l.Side, t.DepositHeight = l.Deposit, t.Taper = l.Taper;
            t.FlatBottom = l.FlatBottom;
            if (l.Step > 0) {
                // Steps are renumbered from 1 whatever Step values were given: four layers give
                // steps 1, 2, 3, 4, or with stepOffset 3 and gapsBetween, 4, 6, 8, 10. step - 1
                // must stay below LayerSlotCount and step must fit in a uint8_t.
                const int step = stepOffset + (gapsBetween ? 2 * rank : rank) + 1;
                t.ProcessOrder = static_cast<uint8_t>(step);
                // Order holds slot + 1 at index step - 1; the entries left at zero by
                // value-initialisation are the empty steps.
                Order[static_cast<size_t>(step - 1)] = static_cast<int16_t>(l.Slot + 1);
                ++rank;
            }
        }
    }
};

// Loads the cut over 0..length and runs the process on it; the expected gaps in the cases end at
// 1000 because of the default length.
TCrossSectionModel RunModel(const TProcess& process, const std::vector<TCrossSectionInterval>& intervals, int32_t length = 1000)
{
    TCrossSectionModel model;
    model.SetIntervals(intervals, 0, length);
    MakeCrossSection(model, process.Layers, process.Order);
    return model;
}

// The (X0, X1) of the model's entries of one layer slot, in order.
std::vector<std::pair<int32_t, int32_t>> IntervalsOf(const TCrossSectionModel& m, int slot)
{
    std::vector<std::pair<int32_t, int32_t>> out;
    for (int i = 0; i < m.ElementCount; ++i) {
        const TCrossSectionElement& e = m.CrossSectionElement[static_cast<size_t>(i)];
        // Model entries name their layer as slot + 1, the same field the cut's intervals carry, so
        // slot 2 matches layer field 3.
        if (e.Using && e.Layer == slot + 1)
            out.emplace_back(e.X0, e.X1);
    }
    return out;
}

// The first in-use entry of a slot, which in a polygon case is the shape under test.
const TCrossSectionElement& FirstOf(const TCrossSectionModel& m, int slot)
{
    for (int i = 0; i < m.ElementCount; ++i) {
        if (m.CrossSectionElement[static_cast<size_t>(i)].Using && m.CrossSectionElement[static_cast<size_t>(i)].Layer == slot + 1)
            return m.CrossSectionElement[static_cast<size_t>(i)];
    }
    // A static default element, so the returned reference stays valid and a missing slot shows up
    // as a failed comparison of Peaks and XY.
    static const TCrossSectionElement none;
    return none;
}

using TPairs = std::vector<std::pair<int32_t, int32_t>>;

} // namespace

// Each case runs one process over a raw cut and compares the slot's surviving intervals in model
// order. In the merge case the interval written 800, 300 acts as 300..800 and joins 0..500 into
// 0..800. In the last case the wire 100..400 with deposit 50 grows 50 past the opening that starts
// at 400, so it ends at 450.
TEST(CrossSectionModel, IntervalRewritesOfThePhases)
{
    const int16_t a = 3, b = 6;  // layer fields (slot + 1) of slots 2 and 5
    // Layers builds the process, Cut is the raw interval list with layer fields slot + 1, Slot is
    // the layer checked and Expected is its intervals in the order the model keeps them.
    struct TCase {
        const char* Name;
        std::vector<TProcessLayer> Layers;
        std::vector<TCrossSectionInterval> Cut;
        int Slot;
        TPairs Expected;
    } cases[] = {
        {"complement of nothing is the whole cut", {{2, 0, 1, true}}, {}, 2, {{0, 1000}}},
        {"complement of two intervals", {{2, 0, 1, true}}, {{a, 0, 100}, {a, 300, 400}}, 2, {{100, 300}, {400, 1000}}},
        {"overlapping intervals merge", {{2, 0, 1}}, {{a, 0, 500}, {a, 800, 300}}, 2, {{0, 800}}},
        {"an interval inside another disappears", {{2, 0, 1}}, {{a, 100, 200}, {a, 0, 800}}, 2, {{0, 800}}},
        {"intervals sorted by start", {{2, 0, 1}}, {{a, 600, 700}, {a, 0, 100}}, 2, {{0, 100}, {600, 700}}},
        {"diffusion cut under an earlier gate", {{5, 4, 2}, {2, 1, 3}}, {{a, 0, 1000}, {b, 400, 600}}, 2, {{0, 400}, {600, 1000}}},
        {"diffusion without an earlier active layer stays", {{2, 1, 2}, {5, 0, 1}}, {{a, 0, 1000}, {b, 100, 300}}, 2, {{0, 1000}}},
        {"diffusion stays only inside an earlier active area", {{5, 2, 1}, {2, 1, 2}}, {{a, 0, 1000}, {b, 200, 700}}, 2, {{200, 700}}},
        {"diffusion inside an earlier complemented active area goes", {{5, 2, 1, true}, {2, 1, 2}}, {{a, 0, 100}, {b, 500, 900}}, 2,
         {}},
        {"a wire grows over the edge of an earlier opening", {{5, 3, 1}, {2, 4, 2, false, 0, 0, 0, 50, 0, false}},
         {{a, 100, 400}, {b, 400, 600}}, 2, {{100, 450}}},
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.Name);
        // A fresh process with dense steps for each case, so nothing carries over between cases.
        const TCrossSectionModel m = RunModel(TProcess(t.Layers), t.Cut);
        EXPECT_EQ(IntervalsOf(m, t.Slot), t.Expected);
    }
}

// Each case checks the point list of a slot's first polygon. For the trapezoid, deposit 500 and
// taper 50 on 1000..3000 give a bottom from 1000 to 3000 at height 0 and a top inset by 50,
// 1050..2950 at 500. A taper of 5000 on the same width puts the top corners past each other, at
// 6000 and -2000.
TEST(CrossSectionModel, PolygonsOfWiresDiffusionsAndOpenings)
{
    struct TCase {
        const char* Name;
        std::vector<TProcessLayer> Layers;
        std::vector<TCrossSectionInterval> Cut;
        int Slot;
        std::vector<TPoint> Expected;
    } cases[] = {
        {"wire trapezoid", {{1, 4, 1, false, 0, 0, 0, 500, 50}}, {{2, 1000, 3000}}, 1, {{1000, 0}, {3000, 0}, {2950, 500}, {1050, 500}}},
        {"taper wider than the interval crosses over", {{1, 4, 1, false, 0, 0, 0, 500, 5000}}, {{2, 1000, 3000}}, 1,
         {{1000, 0}, {3000, 0}, {-2000, 500}, {6000, 500}}},
        {"no side growth at the cut's start", {{1, 1, 1, false, 0, 100, 30}}, {{2, 0, 500}}, 1, {{0, -100}, {500, -100}, {530, 0}, {0, 0}}},
        {"no side growth at the cut's end", {{1, 1, 1, false, 0, 100, 30, 20}}, {{2, 600, 1000}}, 1,
         {{600, -100}, {1000, -100}, {1000, 0}, {1000, 20}, {600, 20}, {570, 0}}},
        {"negative depth", {{1, 1, 1, false, 0, -100, 30}}, {{2, 200, 500}}, 1, {{200, 100}, {500, 100}, {530, 0}, {170, 0}}},
        {"active area with depth", {{1, 2, 1, false, 100, 50, 10, 200, 20}}, {{2, 200, 500}}, 1,
         {{200, 50}, {500, 50}, {510, 100}, {480, 300}, {220, 300}, {190, 100}}},
        {"opening down to the top of an earlier wire", {{4, 4, 1, false, 0, 0, 0, 300}, {1, 3, 2, false, 800, 900, 10}},
         {{5, 0, 1000}, {2, 200, 500}}, 1, {{200, 300}, {500, 300}, {490, 800}, {210, 800}}},
        {"wire on an earlier active area", {{4, 2, 1, false, 150, 0}, {1, 4, 2, false, 0, 0, 0, 100, 0, false}},
         {{5, 100, 900}, {2, 200, 500}}, 1, {{200, 150}, {500, 150}, {500, 250}, {200, 250}}},
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.Name);
        const TCrossSectionModel m = RunModel(TProcess(t.Layers), t.Cut);
        // Only the first entry of the slot is read; later entries of the same slot are not
        // checked.
        const TCrossSectionElement& e = FirstOf(m, t.Slot);
        EXPECT_EQ(e.Peaks, static_cast<int32_t>(t.Expected.size()));
        EXPECT_EQ(e.XY, t.Expected);
    }
}

TEST(CrossSectionModel, AnOpeningReachesTheHighestWireBelowIt)
{
    // Gate poly (top 200), Metal1 (600..1000), Metal2 (1400..1800) and Metal3 (2200..2600) under
    // a Via3 opening (top 3000, depth 500). The lower a wire lies, the further right it starts,
    // so the lowest comes last along the cut.
    const std::vector<TProcessLayer> stack = {{4, 4, 1, false, 0, 0, 0, 200},    {7, 4, 2, false, 600, 0, 0, 400},
                                              {9, 4, 3, false, 1400, 0, 0, 400}, {29, 4, 4, false, 2200, 0, 0, 400},
                                              {48, 3, 6, false, 3000, 500, 0, 0}};
    // Layer fields are slot + 1: Metal3 on slot 29 is 30 and Via3 on slot 48 is 49. The expected
    // bottoms are the reached wire's OriginY plus Deposit, 2200 + 400 = 2600 for Metal3 and 1400 +
    // 400 = 1800 for Metal2. Where nothing lies under it, the bottom is the opening's top less its
    // depth, 3000 - 500 = 2500.
    const TCrossSectionInterval metal3{30, 0, 1000}, metal2{10, 100, 900}, metal1{8, 150, 800}, poly{5, 300, 700}, via{49, 400, 600};
    struct TCase {
        const char* Name;
        std::vector<TProcessLayer> Extra;
        std::vector<TCrossSectionInterval> Cut;
        // The height of the opening's bottom edge, read from its first two points.
        int32_t Bottom;
    } cases[] = {
        {"on Metal3, not on the poly that starts last", {}, {metal3, metal2, metal1, poly, via}, 2600},
        {"on Metal2 where Metal3 is not under it", {}, {metal2, metal1, poly, via}, 1800},
        {"a wire of an earlier step above it is passed by", {{60, 4, 5, false, 5000, 0, 0, 100}}, {metal3, metal2, {61, 350, 650}, via}, 2600},
        {"no wire under it: down to its depth", {}, {metal3, {49, 1200, 1300}}, 2500},
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.Name);
        // The shared stack plus the case's extra layers; TProcess renumbers all the steps densely
        // after sorting.
        std::vector<TProcessLayer> layers = stack;
        layers.insert(layers.end(), t.Extra.begin(), t.Extra.end());
        // A cut of 2000, longer than every interval used here.
        const TCrossSectionModel m = RunModel(TProcess(layers), t.Cut, 2000);
        const TCrossSectionElement& opening = FirstOf(m, 48);
        // ASSERT, so XY is not indexed when fewer than four points come out.
        ASSERT_EQ(opening.Peaks, 4);
        EXPECT_EQ(opening.XY[0].Y, t.Bottom);
        EXPECT_EQ(opening.XY[1].Y, t.Bottom);
        // The third point lies on the top edge, at the opening's OriginY of 3000.
        EXPECT_EQ(opening.XY[2].Y, 3000);
    }
}

// An active layer on slot 3 with intervals 200..300 and 600..700 lies under a wire whose bottom is
// at 400. Its gaps 0..200, 300..600 and 700..1000 are appended after its own intervals, each as a
// box from 0 up to the wire's OriginY.
TEST(CrossSectionModel, GapsOfAnActiveLayerReachUpToTheFirstWire)
{
    const TProcess p({{3, 2, 1, false, 0, 0}, {6, 4, 2, false, 400, 0, 0, 100}});
    const TCrossSectionModel m = RunModel(p, {{4, 200, 300}, {4, 600, 700}});
    EXPECT_EQ(IntervalsOf(m, 3), (TPairs{{200, 300}, {600, 700}, {0, 200}, {300, 600}, {700, 1000}}));
    // The last entry is the last appended gap, 700..1000.
    const TCrossSectionElement& gap = m.CrossSectionElement[static_cast<size_t>(m.ElementCount - 1)];
    EXPECT_EQ(gap.XY, (std::vector<TPoint>{{700, 0}, {1000, 0}, {1000, 400}, {700, 400}}));
}

// The same four layers run once with steps 1 to 4 and once with steps 4, 6, 8, 10, with empty
// steps in between and below; the two models must match entry by entry.
TEST(CrossSectionModel, EmptyProcessStepsChangeNothing)
{
    const std::vector<TProcessLayer> layers = {{1, 2, 1, false, 0, 300, 20}, {2, 4, 2, false, 0, 0, 0, 200, 30, false},
                                               {3, 1, 3, false, 0, 100, 15}, {4, 3, 4, false, 200, 200, 5}};
    const std::vector<TCrossSectionInterval> cut = {{2, 100, 800}, {3, 300, 450}, {4, 0, 1000}, {5, 500, 700}, {3, 900, 990}};
    const TCrossSectionModel dense = RunModel(TProcess(layers), cut);
    const TCrossSectionModel sparse = RunModel(TProcess(layers, 3, true), cut);
    ASSERT_EQ(dense.ElementCount, sparse.ElementCount);
    // At least six entries, more than the cut's five intervals.
    ASSERT_GT(dense.ElementCount, 5);
    for (int i = 0; i < dense.ElementCount; ++i) {
        const TCrossSectionElement &x = dense.CrossSectionElement[static_cast<size_t>(i)], &y = sparse.CrossSectionElement[static_cast<size_t>(i)];
        // Layer, bounds and points are compared together, and the index in the message locates the
        // first difference.
        EXPECT_EQ(std::tie(x.Layer, x.X0, x.X1, x.XY), std::tie(y.Layer, y.X0, y.X1, y.XY)) << i;
    }
}

// CrossElementList keeps each raw interval as given, the reversed 90, 40 included, formatted as
// layer, X0, X1 with a trailing separator. CrossElementText ends every line with CR LF, while the
// model itself merges the three into 0..1000.
TEST(CrossSectionModel, RawTextKeepsTheIntervalsAsCut)
{
    const TCrossSectionModel m = RunModel(TProcess({{4, 0, 1}}), {{5, 100, 250}, {5, 90, 40}, {5, 0, 1000}});
    EXPECT_EQ(m.CrossElementList, (QStringList{"5, 100, 250, ", "5, 90, 40, ", "5, 0, 1000, "}));
    EXPECT_EQ(CrossElementText(m.CrossElementList), QStringLiteral("5, 100, 250, \r\n5, 90, 40, \r\n5, 0, 1000, \r\n"));
    EXPECT_EQ(IntervalsOf(m, 4), (TPairs{{0, 1000}}));
}

TEST(CrossSectionModel, AFullModelDropsFurtherAppends)
{
    // 8192 intervals of a complemented layer: its gaps replace them in place, the final append is dropped.
    std::vector<TCrossSectionInterval> cut;
    // Intervals 5..8, 15..18 and so on, one every ten units. The complement therefore has one gap
    // more than there are intervals: 0..5 first and a last one from 10 * (N - 1) + 8 to the cut's
    // end.
    for (int i = 0; i < CrossSectionElementCapacity; ++i)
        cut.push_back({1, 10 * i + 5, 10 * i + 8});
    // Reverse on slot 0 (layer field 1), with a cut of 100000 that reaches beyond the last
    // interval's end.
    const TCrossSectionModel m = RunModel(TProcess({{0, 0, 1, true}}), cut, 100000);
    EXPECT_EQ(m.ElementCount, CrossSectionElementCapacity);
    // The first gap, 0..5, has replaced the first interval in place.
    EXPECT_EQ(m.CrossSectionElement[0].X0, 0);
    EXPECT_EQ(m.CrossSectionElement[0].X1, 5);
    // The last kept gap ends where the last interval starts; the gap after it, up to 100000, is
    // the dropped append.
    EXPECT_EQ(m.CrossSectionElement.back().X1, 10 * (CrossSectionElementCapacity - 1) + 5);
}
