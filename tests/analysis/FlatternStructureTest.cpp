// The flattening walker: order, placement, counts against the passes' totals, the depth limit,
// the memory budget and the region mode.
#include "analysis/FlatternStructure.h"
#include "layoutdb/ReferenceGraph.h"
#include "tests/analysis/AnalysisFixture.h"
#include "tests/support/GdsBuilder.h"
#include "tests/support/TestData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// All bits set, the largest uint64_t, passed as the memory budget where a test wants the lists
// made whatever their size.
constexpr uint64_t Unlimited = ~uint64_t{0};

// Flattens the named structure into new lists with that budget, expects them to be made, and hands
// the outcome back only when asked.
TFlatternLists Flatten(const TGDS2Stream& stream, const char* name, TFlattenOutcome* outcome = nullptr)
{
    TFlatternLists lists;
    const TFlattenOutcome o = FlatternStructure(stream, StructureIndexNamed(stream, name), Unlimited, lists);
    EXPECT_TRUE(o.Made);
    if (outcome != nullptr)
        *outcome = o;
    return lists;
}

// LEAF and MID under TOP through mirrors, quarter turns, magnifications and an array; one
// reference names no structure.
QByteArray NestedLayout()
{
    GdsBuilder b;
    b.Begin();
    b.Structure("LEAF").BoxElement(1, {{0, 0}, {10, 0}, {10, 20}, {0, 20}, {0, 0}});
    b.BoundaryElement(2, {{2, 2}, {4, 2}, {4, 6}, {3, 8}, {2, 6}, {2, 2}}).EndStr();
    // MID places LEAF once turned 90 at (100, 0) and once as a mirrored (0x8000) array of 3
    // columns by 2 rows, 7 LEAF instances in all.
    b.Structure("MID").SrefElement("LEAF", {100, 0}, 90);
    b.ArefElement("LEAF", 3, 2, {0, 50}, {36, 50}, {0, 90}, 0, 0x8000);
    b.BoundaryElement(1, {{-8, -8}, {40, -8}, {40, 4}, {-8, 4}, {-8, -8}}).EndStr();
    // TOP places MID mirrored, turned 90 and magnified by 2, then turned 270, then as a 2 x 1
    // array turned 180 at magnification 0.5.
    b.Structure("TOP").SrefElement("MID", {1000, 1000}, 90, 0x8000, 2.0);
    b.SrefElement("MID", {-500, 0}, 270);
    // A name no structure carries; OracleShapes skips references whose StructureIndex is below
    // zero, and the totals test expects this one to add nothing.
    b.SrefElement("MISSING", {0, 0});
    b.ArefElement("MID", 2, 1, {0, -300}, {400, -300}, {0, -300}, 180, 0, 0.5);
    b.BoundaryElement(3, {{0, 0}, {300, 0}, {300, 300}, {0, 300}, {0, 0}});
    b.EndStr().EndLib();
    return b.Bytes();
}

// The composed placement of a chain of references as a 2 x 2 matrix and a move, in doubles.
struct TAffine {
    double A = 1, B = 0, C = 0, D = 1, X = 0, Y = 0;  // (x, y) -> (A x + B y + X, C x + D y + Y)
    // Applies inner first and this second: the matrices multiply, and inner's move is carried
    // through this matrix before this move is added.
    TAffine Then(const TAffine& inner) const
    {
        return {A * inner.A + B * inner.C, A * inner.B + B * inner.D, C * inner.A + D * inner.C, C * inner.B + D * inner.D,
                A * inner.X + B * inner.Y + X, C * inner.X + D * inner.Y + Y};
    }
    TPoint Apply(TPoint p) const
    {
        // Each coordinate is rounded to the nearest integer, halves away from zero, as std::lround
        // does.
        return {static_cast<int32_t>(std::lround(A * p.X + B * p.Y + X)), static_cast<int32_t>(std::lround(C * p.X + D * p.Y + Y))};
    }
};

// One reference's array element: XY + MAG x turn(mirror(p + pitch offset)).
TAffine ElementAffine(const TELEMENTSREF& ref, int col, int row)
{
    const double a = ref.ANGLE * M_PI / 180.0;
    // Rounding cos and sin makes quarter turns exact: 90 degrees gives cos 0 and sin 1 instead of
    // a tiny cosine. m negates y before the turn when the reflection bit is set.
    const double cs = std::round(std::cos(a)), sn = std::round(std::sin(a)), m = ref.STRANS.refl ? -1.0 : 1.0;
    // MAG times turn times mirror, then moved by the reference's XY: for angle 90, no mirror and
    // MAG 2, the point (10, 0) goes to XY + (0, 20).
    const TAffine turn{cs * ref.MAG, -sn * m * ref.MAG, sn * ref.MAG, cs * m * ref.MAG, static_cast<double>(ref.XY.X),
                       static_cast<double>(ref.XY.Y)};
    // The array offset in the reference's own frame: col times the column pitch and row times the
    // row pitch.
    const TAffine pitch{1, 0, 0, 1, static_cast<double>(ref.XYPitch.X) * col, static_cast<double>(ref.XYPitch.Y) * row};
    // The pitch is applied first, so it is turned, mirrored and scaled along with the instance.
    return turn.Then(pitch);
}

// Every shape below a structure placed by composing the placements of its chain.
void OracleShapes(const TGDS2Stream& stream, int32_t index, const TAffine& placement, std::vector<TPlacedShape>& out)
{
    // The oracle composes the placements in doubles down the whole chain, separately from the
    // walker, and applies no depth limit.
    const TSTRUCTURE& s = stream.Structures[static_cast<size_t>(index)];
    for (int slot = 0; slot < LayerSlotCount; ++slot) {
        const auto shapes = s.ShapesByLayer(slot);
        for (size_t k = 0; k < shapes.size(); ++k) {
            // A shape's box corners are placed and the box is rebuilt from their minima and
            // maxima, because turns and mirrors swap corners. Turned 90, corners (0, 0) and (10,
            // 20) land at (0, 0) and (-20, 10), which gives the box (-20, 0)..(0, 10).
            const TPoint a = placement.Apply(shapes[k].PointMin), b = placement.Apply(shapes[k].PointMax);
            out.push_back({shapes.Pointer(k), slot, {std::min(a.X, b.X), std::min(a.Y, b.Y)}, {std::max(a.X, b.X), std::max(a.Y, b.Y)}});
        }
    }
    for (const TELEMENTSREF& ref : s.SRef) {
        if (ref.StructureIndex < 0)
            continue;
        // Columns outer and rows inner, the same order the array test expects of the walker.
        for (int c = 0; c < ref.COLROW.X; ++c) {
            for (int r = 0; r < ref.COLROW.Y; ++r)
                OracleShapes(stream, ref.StructureIndex, placement.Then(ElementAffine(ref, c, r)), out);
        }
    }
}

// Whether the closed segment meets the closed box: the segment clipped to the box's slabs.
bool SegmentMeetsBox(const TFlattenRegion& r, const TPlacedShape& box)
{
    // The segment is Begin + u (End - Begin) for u in 0..1; each of the four box edges limits u
    // from one side, as in Liang-Barsky clipping.
    const double x0 = r.Begin.X, y0 = r.Begin.Y, dx = double(r.End.X) - x0, dy = double(r.End.Y) - y0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - box.Min.X, box.Max.X - x0, y0 - box.Min.Y, box.Max.Y - y0};
    double u0 = 0.0, u1 = 1.0;
    for (int k = 0; k < 4; ++k) {
        // A segment parallel to a slab lies wholly outside it when its start does, whatever u is.
        if (p[k] == 0.0) {
            if (q[k] < 0.0)
                return false;
        } else if (p[k] < 0.0) {
            // Entering across an edge raises the lowest u inside the box; leaving across one
            // lowers the highest.
            u0 = std::max(u0, q[k] / p[k]);
        } else {
            u1 = std::min(u1, q[k] / p[k]);
        }
    }
    // The segment meets the box when some u remains, and touching an edge counts. A one-point
    // segment reduces to a point-in-box test. For example, (-2000, 10)..(2000, 10) against the box
    // (0, 0)..(10, 20) gives u0 = 0.5 and u1 = 2010 / 4000, so it meets.
    return u0 <= u1;
}

} // namespace

// LEAF has no references, so no instances are listed and each slot's list is exactly LEAF's own
// shapes in order.
TEST(FlatternStructure, StructureWithoutReferencesListsOnlyItsOwnShapes)
{
    TGDS2Stream stream;
    ASSERT_TRUE(LoadAnalysisFixture(NestedLayout(), stream));
    const TFlatternLists lists = Flatten(stream, "LEAF");
    EXPECT_TRUE(lists.FlatternElementSRef.empty());
    const TSTRUCTURE& leaf = stream.Structures[static_cast<size_t>(StructureIndexNamed(stream, "LEAF"))];
    for (int slot = 0; slot < LayerSlotCount; ++slot) {
        const TFlatternElements& list = lists.FlatternShapesByLayer[static_cast<size_t>(slot)];
        ASSERT_EQ(list.size(), leaf.ShapesByLayer(slot).size()) << slot;
        for (size_t i = 0; i < list.size(); ++i) {
            // Entries point into the structure's own shape storage, and SRefIndex -1 marks a shape
            // of the flattened structure itself rather than of a placed instance.
            EXPECT_TRUE(list[i].ShapesByLayerPointer == leaf.ShapesByLayer(slot).Pointer(i));
            EXPECT_EQ(list[i].SRefIndex, -1);
        }
    }
}

TEST(FlatternStructure, ArrayElementsComeColumnByColumnMovedByTheTurnedScaledPitch)
{
    // The corner points give the pitches. With angle 0, (130, 200) is 3 columns of 10 and (100,
    // 240) is 2 rows of 20 from (100, 200). Turned 90 at magnification 2 they become (0, 20) per
    // column and (-40, 0) per row, so column c, row r lands at (100 - 40 r, 200 + 20 c).
    struct TCase {
        double Angle, Mag;
        GdsBuilder::Point P2, P3;     // array corner points for 3 columns of pitch 10 and 2 rows of pitch 20
        std::function<TPoint(int, int)> Origin;
    } cases[] = {
        {0, 1.0, {130, 200}, {100, 240}, [](int c, int r) { return TPoint{100 + 10 * c, 200 + 20 * r}; }},
        {90, 2.0, {100, 260}, {20, 200}, [](int c, int r) { return TPoint{100 - 40 * r, 200 + 20 * c}; }},
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.Angle);
        GdsBuilder b;
        b.Begin().Structure("CELL").BoxElement(1, {{0, 0}, {5, 0}, {5, 5}, {0, 5}, {0, 0}}).EndStr();
        b.Structure("TOP").ArefElement("CELL", 3, 2, {100, 200}, t.P2, t.P3, t.Angle, 0, t.Mag).EndStr().EndLib();
        TGDS2Stream stream;
        ASSERT_TRUE(LoadAnalysisFixture(b.Bytes(), stream));
        const TFlatternLists lists = Flatten(stream, "TOP");
        // 3 columns times 2 rows.
        ASSERT_EQ(lists.FlatternElementSRef.size(), 6u);
        int k = 0;
        // Listed column by column, with the row varying fastest.
        for (int c = 0; c < 3; ++c) {
            for (int r = 0; r < 2; ++r, ++k) {
                const TFlatternElementSRef& e = lists.FlatternElementSRef[static_cast<size_t>(k)];
                EXPECT_EQ(e.Origin, t.Origin(c, r)) << c << "," << r;
                // Direct references of the flattened structure sit at hierarchy level 1, and each
                // instance keeps the reference's angle and magnification.
                EXPECT_EQ(e.Hierarchy, 1);
                EXPECT_EQ(e.ANGLE, t.Angle);
                EXPECT_EQ(e.MAG, t.Mag);
            }
        }
    }
}

// P places C at (30, 40) and TOP places P at (1000, 0). With magnifications 2 and 0.5, the child's
// origin is (1000 + 2 * 30, 2 * 40) = (1060, 80) and its total magnification is 1, so (10, 0)
// lands at (1070, 80). Under P turned 270, (30, 40) turns to (40, -30); the mirrored child's 90
// adds up to 360, angle 0, and magnification 3 sends (10, 0) to (1070, -30).
TEST(FlatternStructure, OrientationAndMagnificationAccumulateDownTheChain)
{
    struct TCase {
        const char* Name;
        uint16_t ParentStrans;
        double ParentAngle, ParentMag;
        uint16_t ChildStrans;
        double ChildAngle, ChildMag;
        bool Mirror;
        int Angle;
        double Mag;
        TPoint Origin;       // of the child instance
        TPoint Placed;       // where the child's point (10, 0) lands
    } cases[] = {
        // Under a mirrored parent a quarter turn goes the other way: 90 + 90 + 180.
        {"mirrored 90, child 90", 0x8000, 90, 1.0, 0, 90, 1.0, true, 0, 1.0, {1040, 30}, {1050, 30}},
        {"mirrored 90, child 45", 0x8000, 90, 1.0, 0, 45, 1.0, true, 0, 1.0, {1040, 30}, {1050, 30}},
        // A turn that is not a quarter is kept but places points unturned.
        {"child 45", 0, 0, 1.0, 0, 45, 1.0, false, 45, 1.0, {1030, 40}, {1040, 40}},
        {"magnifications", 0, 0, 2.0, 0, 0, 0.5, false, 0, 1.0, {1060, 80}, {1070, 80}},
        {"mirrored child under a turned parent", 0, 270, 1.0, 0x8000, 90, 3.0, true, 0, 3.0, {1040, -30}, {1070, -30}},
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.Name);
        GdsBuilder b;
        b.Begin().Structure("C").BoxElement(1, {{0, 0}, {5, 0}, {5, 5}, {0, 5}, {0, 0}}).EndStr();
        b.Structure("P").SrefElement("C", {30, 40}, t.ChildAngle, t.ChildStrans, t.ChildMag).EndStr();
        b.Structure("TOP").SrefElement("P", {1000, 0}, t.ParentAngle, t.ParentStrans, t.ParentMag).EndStr().EndLib();
        TGDS2Stream stream;
        ASSERT_TRUE(LoadAnalysisFixture(b.Bytes(), stream));
        const TFlatternLists lists = Flatten(stream, "TOP");
        // P's instance comes first at level 1, then C's at level 2.
        ASSERT_EQ(lists.FlatternElementSRef.size(), 2u);
        const TFlatternElementSRef& child = lists.FlatternElementSRef[1];
        EXPECT_EQ(child.Hierarchy, 2);
        EXPECT_EQ(child.Mirror, t.Mirror);
        EXPECT_EQ(child.ANGLE, t.Angle);
        EXPECT_EQ(child.MAG, t.Mag);
        EXPECT_EQ(child.Origin, t.Origin);
        // The child's local point, placed with its accumulated mirror, angle, magnification and
        // origin.
        EXPECT_EQ(FlatternPlacePoint(child, {10, 0}), t.Placed);
    }
}

TEST(FlatternStructure, InstancesAreListedDepthByDepthAndShapesFollowInInstanceOrder)
{
    // A holds one C and a box, B holds two Cs, and TOP places A, then B, and has its own box.
    GdsBuilder b;
    b.Begin().Structure("C").BoxElement(1, {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}).EndStr();
    b.Structure("A").SrefElement("C", {10, 0}).BoxElement(1, {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}}).EndStr();
    b.Structure("B").SrefElement("C", {20, 0}).SrefElement("C", {30, 0}).EndStr();
    b.Structure("TOP").SrefElement("A", {0, 100}).SrefElement("B", {0, 200});
    b.BoxElement(1, {{0, 0}, {3, 0}, {3, 3}, {0, 3}, {0, 0}}).EndStr().EndLib();
    TGDS2Stream stream;
    ASSERT_TRUE(LoadAnalysisFixture(b.Bytes(), stream));
    const TFlatternLists lists = Flatten(stream, "TOP");
    const int32_t a = StructureIndexNamed(stream, "A"), bIndex = StructureIndexNamed(stream, "B"), c = StructureIndexNamed(stream, "C");
    // Level 1 comes first, A then B in TOP's order, then level 2: the C under A, then the two
    // under B. Each C's origin adds its parent's.
    const std::vector<std::pair<int32_t, TPoint>> expected = {{a, {0, 100}}, {bIndex, {0, 200}}, {c, {10, 100}}, {c, {20, 200}}, {c, {30, 200}}};
    ASSERT_EQ(lists.FlatternElementSRef.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(lists.FlatternElementSRef[i].StructureIndex, expected[i].first) << i;
        EXPECT_EQ(lists.FlatternElementSRef[i].Origin, expected[i].second) << i;
        EXPECT_EQ(lists.FlatternElementSRef[i].Hierarchy, i < 2 ? 1 : 2) << i;
    }
    // Own shape first, then A's (instance 0), then C's of instances 2, 3, 4.
    std::vector<int32_t> order;
    // A shape's SRefIndex is the index of its instance in FlatternElementSRef.
    for (const TFlatternElement& e : lists.FlatternShapesByLayer[0])
        order.push_back(e.SRefIndex);
    EXPECT_EQ(order, (std::vector<int32_t>{-1, 0, 2, 3, 4}));
}

TEST(FlatternStructure, ListsHoldExactlyTheTotalsAndPlaceShapesAsTheComposedPlacement)
{
    TGDS2Stream stream;
    ASSERT_TRUE(LoadAnalysisFixture(NestedLayout(), stream));
    const int32_t top = StructureIndexNamed(stream, "TOP");
    const TSTRUCTURE& s = stream.Structures[static_cast<size_t>(top)];
    TFlattenOutcome outcome;
    const TFlatternLists lists = Flatten(stream, "TOP", &outcome);
    // 4 MID placements (one array of 2) of 1 + 7 LEAF each; the missing name adds nothing.
    EXPECT_EQ(s.TotalSrefCount, 32);
    // The instance list and each slot's shape list must match both the totals stored on the
    // structure and the walker's own count.
    EXPECT_EQ(static_cast<int64_t>(lists.FlatternElementSRef.size()), s.TotalSrefCount);
    EXPECT_EQ(outcome.Count.Instances, s.TotalSrefCount);
    EXPECT_EQ(outcome.Count.Shapes, s.TotalShapesCount);
    for (size_t slot = 0; slot < LayerSlotCount; ++slot)
        EXPECT_EQ(static_cast<int64_t>(lists.FlatternShapesByLayer[slot].size()), s.TotalShapesCountByLayer[slot]) << slot;

    std::vector<TPlacedShape> oracle;
    // The oracle starts from the identity placement at TOP and is sorted with TPlacedShape's
    // ordering before the comparison with PlacedShapes of the lists.
    OracleShapes(stream, top, {}, oracle);
    std::sort(oracle.begin(), oracle.end());
    EXPECT_EQ(PlacedShapes(lists), oracle);
}

TEST(FlatternStructure, ChainDeeperThanTheWalkStopsAtItsDeepestLevel)
{
    // S0 places S1 ... places S1024: one level more than the walks follow.
    GdsBuilder b;
    b.Begin();
    // Each Si places S(i+1) at (1, 0) and holds one box; S1024 is the bottom and places nothing.
    for (int i = 1024; i >= 0; --i) {
        b.Structure(QByteArray("S") + QByteArray::number(i));
        if (i < 1024)
            b.SrefElement(QByteArray("S") + QByteArray::number(i + 1), {1, 0});
        b.BoxElement(1, {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}});
        b.EndStr();
    }
    b.EndLib();
    TGDS2Stream stream;
    ASSERT_TRUE(LoadAnalysisFixture(b.Bytes(), stream));
    // The reader cut S0's reference (the chain below it is too deep); S1 is 1023 levels deep.
    const TSTRUCTURE& s0 = stream.Structures[static_cast<size_t>(StructureIndexNamed(stream, "S0"))];
    // For S0, only the agreement with its stored total is checked.
    EXPECT_EQ(static_cast<int64_t>(Flatten(stream, "S0").FlatternElementSRef.size()), s0.TotalSrefCount);
    const TSTRUCTURE& s1 = stream.Structures[static_cast<size_t>(StructureIndexNamed(stream, "S1"))];
    const TFlatternLists lists = Flatten(stream, "S1");
    ASSERT_EQ(static_cast<int64_t>(lists.FlatternElementSRef.size()), s1.TotalSrefCount);
    // S1's chain fits the walk exactly: MaxPlacementDepth instances, one per level.
    ASSERT_EQ(lists.FlatternElementSRef.size(), static_cast<size_t>(MaxPlacementDepth));
    for (size_t i = 0; i < lists.FlatternElementSRef.size(); ++i) {
        EXPECT_EQ(lists.FlatternElementSRef[i].Hierarchy, static_cast<int>(i) + 1);
        // Each level adds 1 in x, so level i + 1 sits at (i + 1, 0).
        EXPECT_EQ(lists.FlatternElementSRef[i].Origin, (TPoint{static_cast<int32_t>(i) + 1, 0}));
    }
    EXPECT_EQ(static_cast<int64_t>(lists.FlatternShapesByLayer[0].size()), s1.TotalShapesCountByLayer[0]);
    // 1024 boxes: S1's own and one in each level below it.
    EXPECT_EQ(lists.FlatternShapesByLayer[0].size(), 1024u);
}

TEST(FlatternStructure, RefusesBeyondTheBudgetWithoutTouchingThePreviousLists)
{
    TGDS2Stream stream;
    ASSERT_TRUE(LoadAnalysisFixture(NestedLayout(), stream));
    // The lists first hold MID's flattening, so the test can show that a refusal leaves them as
    // they were.
    TFlatternLists lists = Flatten(stream, "MID");
    const std::vector<TPlacedShape> before = PlacedShapes(lists);
    const TFlattenCount need = CountFlattenedStructure(stream, StructureIndexNamed(stream, "TOP"));
    // 32 x 32 bytes for TOP's 32 instances, plus 16 bytes per shape.
    EXPECT_EQ(need.NeedBytes(), 32u * 32u + static_cast<uint64_t>(need.Shapes) * 16u);

    // One byte short of the need: refused, nothing made, the count still reported and the lists
    // untouched.
    const TFlattenOutcome refused = FlatternStructure(stream, StructureIndexNamed(stream, "TOP"), need.NeedBytes() - 1, lists);
    EXPECT_TRUE(refused.Refused);
    EXPECT_FALSE(refused.Made);
    EXPECT_EQ(refused.Count.Instances, 32);
    EXPECT_EQ(PlacedShapes(lists), before);
    // With these values the need, well under a megabyte, is shown as 1 MB, and the budget of need
    // - 1 bytes as 0 MB.
    EXPECT_EQ(refused.Memory(QStringLiteral("flattening"), QStringLiteral("TOP")).RefusalText(),
              QStringLiteral("Not enough memory for the flattening of structure TOP: %1 shapes in 32 placed instances need 1 MB; 0 MB are available.")
                  .arg(need.Shapes));

    // A budget equal to the need is enough.
    const TFlattenOutcome made = FlatternStructure(stream, StructureIndexNamed(stream, "TOP"), need.NeedBytes(), lists);
    EXPECT_TRUE(made.Made);
    EXPECT_EQ(lists.FlatternElementSRef.size(), 32u);
}

TEST(FlatternStructure, CountsBeyondSixtyFourBitsSaturateAndAreRefused)
{
    // Three levels of 32767 x 32767 arrays: 2^90 instances.
    GdsBuilder b;
    b.Begin().Structure("L0").BoxElement(1, {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}).EndStr();
    for (int i = 1; i <= 3; ++i) {
        b.Structure(QByteArray("L") + QByteArray::number(i));
        // Corner points 32767 away across 32767 columns and rows give a pitch of 1. Each level
        // multiplies the instances by 32767 squared, and three levels go past what int64_t holds.
        b.ArefElement(QByteArray("L") + QByteArray::number(i - 1), 32767, 32767, {0, 0}, {32767, 0}, {0, 32767});
        b.EndStr();
    }
    b.EndLib();
    TGDS2Stream stream;
    ASSERT_TRUE(LoadAnalysisFixture(b.Bytes(), stream));
    TFlatternLists lists;
    // Checked against the real analysis budget, which a saturated need of the largest uint64_t
    // exceeds.
    const TFlattenOutcome o = FlatternStructure(stream, StructureIndexNamed(stream, "L3"), AnalysisMemoryBudget(), lists);
    EXPECT_TRUE(o.Refused);
    EXPECT_EQ(o.Count.Instances, std::numeric_limits<int64_t>::max());
    EXPECT_EQ(o.Count.NeedBytes(), std::numeric_limits<uint64_t>::max());
    // A refusal leaves freshly made lists empty.
    EXPECT_TRUE(lists.FlatternListsEmpty());
    // The budget is positive, so the refusal comes from the count and not from a zero budget.
    EXPECT_GT(AnalysisMemoryBudget(), 0u);
}

TEST(FlatternStructure, RegionListsHoldExactlyTheShapesWhoseBoxMeetsTheSegment)
{
    TGDS2Stream stream;
    ASSERT_TRUE(LoadAnalysisFixture(NestedLayout(), stream));
    const int32_t top = StructureIndexNamed(stream, "TOP");
    // The whole flattening is the reference that the region results are filtered from.
    const std::vector<TPlacedShape> whole = PlacedShapes(Flatten(stream, "TOP"));
    // A horizontal line, a vertical line, a long diagonal, a single point, a short slanted
    // segment, one far from everything, and one from TOP's MID array origin to its column corner.
    const TFlattenRegion segments[] = {
        {{-2000, 10}, {2000, 10}},   {{950, -2000}, {950, 2000}}, {{-600, -400}, {1200, 1100}}, {{-478, 100}, {-478, 100}},
        {{-498, 108}, {-480, 140}}, {{5000, 5000}, {6000, 6000}}, {{0, -300}, {400, -300}},
    };
    for (const TFlattenRegion& r : segments) {
        SCOPED_TRACE(testing::Message() << r.Begin.X << "," << r.Begin.Y << " " << r.End.X << "," << r.End.Y);
        std::vector<TPlacedShape> expected;
        for (const TPlacedShape& p : whole) {
            // Expected holds every shape of the whole flattening whose box meets the segment, ends
            // and edges included.
            const bool meets = SegmentMeetsBox(r, p);
            if (meets)
                expected.push_back(p);
        }
        TFlatternLists lists;
        // Passing the region limits the lists to the shapes that meet it; the budget is again
        // unlimited.
        const TFlattenOutcome o = FlatternStructure(stream, top, Unlimited, lists, &r);
        ASSERT_TRUE(o.Made);
        EXPECT_EQ(PlacedShapes(lists), expected);
    }
}

TEST(TestDataFiles, FlatteningMatchesTheTotalsAndTheRegionModeTheWholeWalk)
{
    SKIP_WITHOUT_TEST_DATA();
    for (const QString& file : TestDataFiles()) {
        SCOPED_TRACE(file.toStdString());
        TGDS2Stream stream;
        ASSERT_TRUE(LoadAnalysisFile(file, stream));
        for (int32_t index = 0; index < static_cast<int32_t>(stream.Structures.size()); ++index) {
            const TSTRUCTURE& s = stream.Structures[static_cast<size_t>(index)];
            SCOPED_TRACE(s.StructureName.toStdString());
            // Counting alone is checked against the stored totals for every structure.
            const TFlattenCount count = CountFlattenedStructure(stream, index);
            EXPECT_EQ(count.Instances, s.TotalSrefCount);
            EXPECT_EQ(count.Shapes, s.TotalShapesCount);
            // Structures without references, and those over two million shapes, are only counted
            // and not flattened.
            if (s.SRef.empty() || s.TotalShapesCount > 2000000)
                continue;
            TFlatternLists lists;
            ASSERT_TRUE(FlatternStructure(stream, index, Unlimited, lists).Made);
            ASSERT_EQ(static_cast<int64_t>(lists.FlatternElementSRef.size()), s.TotalSrefCount);
            for (size_t slot = 0; slot < LayerSlotCount; ++slot)
                ASSERT_EQ(static_cast<int64_t>(lists.FlatternShapesByLayer[slot].size()), s.TotalShapesCountByLayer[slot]);
            // A diagonal through the structure's box: the region lists are the whole lists' shapes
            // whose box meets it.
            const TFlattenRegion region{{s.PointMin.X, s.PointMin.Y + (s.PointMax.Y - s.PointMin.Y) / 3},
                                        {s.PointMax.X, s.PointMax.Y - (s.PointMax.Y - s.PointMin.Y) / 5}};
            // The diagonal runs from the left edge a third of the way up to the right edge a fifth
            // below the top: for a box 0..1000 by 0..900 that is (0, 300) to (1000, 720).
            TFlatternLists regionLists;
            ASSERT_TRUE(FlatternStructure(stream, index, Unlimited, regionLists, &region).Made);
            std::vector<TPlacedShape> expected;
            // Filtered from the whole lists with the same segment test as the fixture cases.
            for (const TPlacedShape& p : PlacedShapes(lists)) {
                if (SegmentMeetsBox(region, p))
                    expected.push_back(p);
            }
            EXPECT_EQ(PlacedShapes(regionLists), expected);
        }
    }
}
