/*
 * Table-driven tests of the integer geometry helpers: polygon membership with its rectangle
 * shortcut, segment crossing, axis-aligned distance, hole merging and placement turns. They also
 * cover the end points and angles the ruler is snapped to. Every table row carries a label or
 * trace that goes into its failure message. Many rows sit at the ends of the int32 coordinate
 * range, where differences and products no longer fit in the coordinate type.
 */
#include "layoutdb/CADFunctions.h"

#include <gtest/gtest.h>

#include <limits>
#include <numbers>

namespace {

constexpr double Pi = std::numbers::pi;
// The int32 limits place points at both ends of the coordinate range, where a difference such as
// MaxInt − MinInt = 4294967295 needs more than 32 bits.
constexpr int32_t MaxInt = std::numeric_limits<int32_t>::max();
constexpr int32_t MinInt = std::numeric_limits<int32_t>::min();

} // namespace

// Found by argument-dependent lookup, so it must live beside TPoint.
static std::ostream& operator<<(std::ostream& out, TPoint p) { return out << '(' << p.X << ", " << p.Y << ')'; }

TEST(CADFunctionsTest, PointInPolygon)
{
    const TArrayPoint square{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    const TArrayPoint triangle{{0, 0}, {10, 0}, {0, 10}};
    // Corners at ±2000000000 make edge differences of 4000000000, which do not fit in int32.
    const TArrayPoint huge{{-2000000000, -2000000000}, {2000000000, -2000000000}, {2000000000, 2000000000}, {-2000000000, 2000000000}};
    // Concave: a U open at the top.
    const TArrayPoint u{{0, 0}, {30, 0}, {30, 30}, {20, 30}, {20, 10}, {10, 10}, {10, 30}, {0, 30}};
    // peaks is the count passed in and may differ from the array's size. In the general test a
    // point on the left or bottom edge is inside, and one on the right, top or slanted edge is
    // outside. With the rectangle flag every boundary point is outside. A count of 0 gives
    // outside, and a count larger than the array still answers for the triangle.
    const struct {
        const char* what;
        const TArrayPoint& polygon;
        int peaks;
        bool rectangle;
        TPoint p;
        bool inside;
    } cases[] = {
        {"rectangle centre", square, 5, true, {5, 5}, true},
        {"rectangle corner", square, 5, true, {0, 0}, false},
        {"rectangle bottom edge", square, 5, true, {5, 0}, false},
        {"rectangle right edge", square, 4, true, {10, 5}, false},
        {"rectangle outside", square, 5, true, {11, 5}, false},
        {"ring left edge is inside", square, 5, false, {0, 5}, true},
        {"ring bottom edge is inside", square, 5, false, {5, 0}, true},
        {"ring right edge is outside", square, 5, false, {10, 5}, false},
        {"ring top edge is outside", square, 5, false, {5, 10}, false},
        {"triangle inside", triangle, 3, false, {4, 4}, true},
        {"triangle outside", triangle, 3, false, {6, 6}, false},
        {"triangle vertical edge", triangle, 3, false, {0, 5}, true},
        {"triangle slanted edge", triangle, 3, false, {5, 5}, false},
        {"rectangle flag needs 4 or 5 peaks", triangle, 3, true, {4, 4}, true},
        {"U arm", u, 8, false, {5, 20}, true},
        {"U gap", u, 8, false, {15, 20}, false},
        {"U base", u, 8, false, {15, 5}, true},
        {"full coordinate range", huge, 4, false, {0, 0}, true},
        {"full coordinate range outside", huge, 4, false, {2100000000, 0}, false},
        {"no peaks", square, 0, false, {5, 5}, false},
        {"peaks beyond the array", triangle, 9, false, {4, 4}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PointInPolygon(c.p, c.peaks, c.polygon, c.rectangle), c.inside) << c.what;
}

TEST(CADFunctionsTest, SegmentsCross)
{
    // Touching counts as crossing here: a shared end, a T, or an end lying on the other segment.
    // For collinear pairs along an axis each row fixes the answer: horizontals from one left end
    // cross, overlapping ones from different ends do not, and verticals cross when they share
    // their second point but not when they share only their first. A segment does not cross
    // itself, and overlapping collinear obliques cross while separated ones do not.
    const struct {
        const char* what;
        TPoint a1, a2, b1, b2;
        bool cross;
    } cases[] = {
        {"diagonals", {0, 0}, {10, 10}, {0, 10}, {10, 0}, true},
        {"overlapping horizontals", {0, 0}, {10, 0}, {5, 0}, {15, 0}, false},
        {"horizontals from one left end", {0, 0}, {10, 0}, {0, 0}, {5, 0}, true},
        {"shared end", {0, 0}, {10, 0}, {0, 0}, {0, 10}, true},
        {"itself", {0, 0}, {10, 10}, {0, 0}, {10, 10}, false},
        {"itself reversed", {10, 10}, {0, 0}, {0, 0}, {10, 10}, false},
        {"opposite verticals from one point", {0, 0}, {0, 10}, {0, 0}, {0, -10}, false},
        {"verticals with the same second point", {0, 0}, {0, 10}, {0, 5}, {0, 10}, true},
        {"overlapping verticals, different second points", {0, 10}, {0, 0}, {0, 10}, {0, 5}, false},
        {"vertical and oblique", {0, 0}, {0, 10}, {-1, -1}, {1, 5}, true},
        {"zero length", {3, 3}, {3, 3}, {0, 0}, {10, 10}, false},
        {"parallel obliques", {0, 0}, {10, 10}, {0, 1}, {10, 11}, false},
        {"end on the other segment", {0, 0}, {10, 10}, {5, 5}, {10, 0}, true},
        {"collinear obliques overlapping", {0, 0}, {10, 10}, {5, 5}, {15, 15}, true},
        {"collinear obliques apart", {0, 0}, {10, 10}, {11, 11}, {20, 20}, false},
        {"plus sign", {5, 0}, {5, 10}, {0, 5}, {10, 5}, true},
        {"T touching", {5, 0}, {5, 10}, {5, 5}, {10, 5}, true},
        {"vertical beside horizontal", {5, 0}, {5, 10}, {6, 5}, {10, 5}, false},
        {"oblique misses", {0, 0}, {10, 10}, {6, 0}, {10, 3}, false},
        {"full-range diagonals", {-2000000000, -2000000000}, {2000000000, 2000000000},
         {-2000000000, 2000000000}, {2000000000, -2000000000}, true},
        {"full-range parallels one unit apart", {-2000000000, -2000000000}, {2000000000, 2000000000},
         {-2000000000, -1999999999}, {2000000000, 2000000001}, false},
        {"cross products beyond 64 bits", {-2000000000, -2000000000}, {2000000000, -1999999999},
         {0, 2000000000}, {1, MinInt}, true},
    };
    // In the last row the cross products come from differences near 4000000000 on each axis, about
    // 1.6e19. That is above the int64 limit of about 9.2e18.
    for (const auto& c : cases)
        EXPECT_EQ(SegmentsCross(c.a1, c.a2, c.b1, c.b2), c.cross) << c.what;
}

TEST(CADFunctionsTest, DistanceAndNearestPointAlongTheAxes)
{
    // Only the two axis-parallel feet count: the point of the segment with the point's Y, or the
    // one with its X. With neither foot the distance is -1 and the nearest point is the point
    // itself. With both, the nearer foot wins, and a tie goes to the Y one: (3,0) to (0,0)-(4,4)
    // meets (0,0) and (3,3), both 3 away. Results are whole: for (1,7) to (0,0)-(2,5) the foot
    // lies at Y 2.5 and the distance is 4.5, which round half to even to 2 and 4.
    const struct {
        const char* what;
        TPoint p, a, b;
        double distance;
        TPoint nearest;
    } cases[] = {
        {"above a horizontal", {5, 7}, {0, 0}, {10, 0}, 7.0, {5, 0}},
        {"beside a horizontal", {20, 7}, {0, 0}, {10, 0}, -1.0, {20, 7}},
        {"beside a vertical", {7, 5}, {0, 10}, {0, 0}, 7.0, {0, 5}},
        {"past a vertical", {7, 11}, {0, 0}, {0, 10}, -1.0, {7, 11}},
        {"single point, same Y", {3, 2}, {2, 2}, {2, 2}, 1.0, {2, 2}},
        {"single point, other Y", {3, 3}, {2, 2}, {2, 2}, -1.0, {3, 3}},
        {"tie goes to the horizontal foot", {3, 0}, {0, 0}, {4, 4}, 3.0, {0, 0}},
        {"only the vertical foot", {5, 4}, {0, 0}, {10, 2}, 3.0, {5, 1}},
        {"only the horizontal foot", {-3, 5}, {0, 0}, {10, 10}, 8.0, {5, 5}},
        {"vertical foot nearer", {5, 2}, {0, 0}, {10, 2}, 1.0, {5, 1}},
        {"horizontal foot nearer", {8, 1}, {0, 0}, {10, 20}, 8.0, {0, 1}},
        {"halves round to even", {1, 7}, {0, 0}, {2, 5}, 4.0, {1, 2}},
        {"halves round to even upward", {1, 8}, {0, 0}, {2, 5}, 6.0, {1, 2}},
        {"full range", {MaxInt, 0}, {MinInt, 5}, {MinInt, -5}, 4294967295.0, {MinInt, 0}},
    };
    for (const auto& c : cases) {
        // The full-range row expects MaxInt − MinInt = 4294967295, which does not fit in int32.
        EXPECT_EQ(CalcDistanceToSegment(c.p, c.a, c.b), c.distance) << c.what;
        EXPECT_EQ(CalcNearestPointOnSegment(c.p, c.a, c.b), c.nearest) << c.what;
    }
}

TEST(CADFunctionsTest, MergeHoleToPolygon)
{
    const TArrayPoint square{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    const TArrayPoint hole{{4, 4}, {6, 4}, {6, 6}, {4, 6}, {4, 4}};
    // Each expected result leaves the outer walk at a bridge point on one of its edges. It then
    // walks the hole in full from the vertex the bridge reaches, closes the hole at that vertex,
    // and returns along the bridge to the same outer point. A bridge point that is already an
    // outer vertex is not repeated. For the shifted hole the bridge leaves the right edge at
    // (10,5) for (7,5), 3 away, instead of starting at the hole's first point. An empty hole
    // returns the outer unchanged; an empty outer gives nothing.
    const struct {
        const char* what;
        TArrayPoint outer, hole, merged;
    } cases[] = {
        {"bridge to the middle of an edge", square, hole,
         {{0, 0}, {4, 0}, {4, 4}, {6, 4}, {6, 6}, {4, 6}, {4, 4}, {4, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}},
        {"bridge to an edge's end", {{0, 0}, {4, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, hole,
         {{0, 0}, {4, 0}, {4, 4}, {6, 4}, {6, 6}, {4, 6}, {4, 4}, {4, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}},
        {"bridge to an edge's start", {{4, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {4, 0}}, hole,
         {{4, 0}, {4, 4}, {6, 4}, {6, 6}, {4, 6}, {4, 4}, {4, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {4, 0}}},
        {"hole walk from its nearest vertex", square, {{5, 5}, {7, 5}, {7, 7}, {5, 7}, {5, 5}},
         {{0, 0}, {10, 0}, {10, 5}, {7, 5}, {7, 7}, {5, 7}, {5, 5}, {7, 5}, {10, 5}, {10, 10}, {0, 10}, {0, 0}}},
        {"empty hole", square, {}, square},
        {"empty outer", {}, hole, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MergeHoleToPolygon(c.outer, c.hole), c.merged) << c.what;
}

TEST(CADFunctionsTest, MinMaxAndPlacementTurns)
{
    EXPECT_EQ(MinPoint({3, -4}, {-1, 8}), (TPoint{-1, -4}));
    EXPECT_EQ(MaxPoint({3, -4}, {-1, 8}), (TPoint{3, 8}));

    // Mirroring flips Y before the turn, so (3,4) mirrored at 90 becomes (3,-4) and then (4,3).
    // Angles of 45 and 90.000001 return the point untouched, mirror included, and 360 also gives
    // it back.
    const struct {
        bool mirror;
        double angle;
        TPoint result;
    } cases[] = {
        {false, 0, {3, 4}},  {false, 90, {-4, 3}}, {false, 180, {-3, -4}}, {false, 270, {4, -3}},
        {true, 0, {3, -4}},  {true, 90, {4, 3}},   {true, 180, {-3, 4}},    {true, 270, {-4, -3}},
        {true, 45, {3, 4}},  {false, 360, {3, 4}}, {true, 90.000001, {3, 4}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CalcMirrorAndRotate({3, 4}, c.mirror, c.angle), c.result) << c.mirror << ' ' << c.angle;
    // Negating MinInt for the 180 turn has no int32 result, so the expected X is held at MaxInt.
    EXPECT_EQ(CalcMirrorAndRotate({MinInt, 0}, false, 180), (TPoint{MaxInt, 0}));
}

TEST(CADFunctionsTest, RulerAnglesAndSnapping)
{
    // Mode 0 keeps the end point and only measures its direction. Mode 1 snaps to the nearest
    // multiple of 45 degrees, and mode 2 to the nearer axis. A snapped diagonal uses the larger of
    // |dx| and |dy| on both axes, so (100,60) becomes (100,100) while (100,30) drops to (100,0).
    // In every row ThetaA and ThetaB are Theta minus and plus a right angle, wrapped into [0, 2π):
    // Theta 0 gives 3π/2 and π/2.
    const struct {
        int mode;
        bool canvas;  // Y pointing down
        TPoint begin, end, snapped;
        double theta, thetaA, thetaB;
    } cases[] = {
        {1, false, {0, 0}, {100, 30}, {100, 0}, 0, 3 * Pi / 2, Pi / 2},
        {1, false, {0, 0}, {100, -30}, {100, 0}, 0, 3 * Pi / 2, Pi / 2},
        {1, false, {0, 0}, {100, 60}, {100, 100}, Pi / 4, 7 * Pi / 4, 3 * Pi / 4},
        {1, false, {0, 0}, {60, 100}, {100, 100}, Pi / 4, 7 * Pi / 4, 3 * Pi / 4},
        {1, false, {0, 0}, {30, 100}, {0, 100}, Pi / 2, 0, Pi},
        {1, false, {0, 0}, {-60, 100}, {-100, 100}, 3 * Pi / 4, Pi / 4, 5 * Pi / 4},
        {1, false, {0, 0}, {-100, 60}, {-100, 100}, 3 * Pi / 4, Pi / 4, 5 * Pi / 4},
        {1, false, {0, 0}, {-100, -60}, {-100, -100}, 5 * Pi / 4, 3 * Pi / 4, 7 * Pi / 4},
        {1, false, {0, 0}, {-60, -100}, {-100, -100}, 5 * Pi / 4, 3 * Pi / 4, 7 * Pi / 4},
        {1, false, {0, 0}, {60, -100}, {100, -100}, 7 * Pi / 4, 5 * Pi / 4, Pi / 4},
        {1, false, {0, 0}, {100, -60}, {100, -100}, 7 * Pi / 4, 5 * Pi / 4, Pi / 4},
        {1, false, {10, 20}, {110, 80}, {110, 120}, Pi / 4, 7 * Pi / 4, 3 * Pi / 4},
        {1, false, {MinInt, 0}, {MaxInt, 2000000000}, {MaxInt, MaxInt}, Pi / 4, 7 * Pi / 4, 3 * Pi / 4},
        {2, false, {0, 0}, {100, 99}, {100, 0}, 0, 3 * Pi / 2, Pi / 2},
        {2, false, {0, 0}, {99, 100}, {0, 100}, Pi / 2, 0, Pi},
        {2, false, {0, 0}, {-100, -99}, {-100, 0}, Pi, Pi / 2, 3 * Pi / 2},
        {2, false, {0, 0}, {99, -100}, {0, -100}, 3 * Pi / 2, Pi, 0},
        {0, false, {0, 0}, {0, 0}, {0, 0}, 3 * Pi / 2, Pi, 0},
        {0, false, {5, 5}, {-5, 5}, {-5, 5}, Pi, Pi / 2, 3 * Pi / 2},
        {0, false, {0, 0}, {100, 100}, {100, 100}, Pi / 4, 7 * Pi / 4, 3 * Pi / 4},
        {1, true, {0, 0}, {100, -60}, {100, -100}, Pi / 4, 7 * Pi / 4, 3 * Pi / 4},
        {1, true, {0, 0}, {-60, 100}, {-100, 100}, 5 * Pi / 4, 3 * Pi / 4, 7 * Pi / 4},
        {1, true, {0, 0}, {100, 30}, {100, 0}, 0, 3 * Pi / 2, Pi / 2},
        {2, true, {0, 0}, {10, -100}, {0, -100}, Pi / 2, 0, Pi},
        {0, true, {0, 0}, {0, -10}, {0, -10}, Pi / 2, 0, Pi},
    };
    for (const auto& c : cases) {
        // The ruler starts with its own begin point and length, which the calls must leave alone;
        // the begin coordinates are passed as separate arguments.
        TRuler ruler;
        ruler.BeginPoint = {7, 7};
        ruler.RulerLength = 1.5;
        // The canvas variant measures angles with Y pointing down. So (100,-60) from the origin
        // snaps to (100,-100) at Theta π/4, where the other variant would give 7π/4.
        if (c.canvas)
            CalcRulerThetaRev(c.mode, c.begin.X, c.begin.Y, c.end.X, c.end.Y, ruler);
        else
            CalcRulerTheta(c.mode, c.begin.X, c.begin.Y, c.end.X, c.end.Y, ruler);
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.canvas ? " canvas " : " ") << c.begin << " to " << c.end);
        // In the full-range row the diagonal end would need Y = 0 + 4294967295, so it is held at
        // MaxInt. A zero-length ruler in mode 0 still gets Theta 3π/2.
        EXPECT_EQ(ruler.EndPoint, c.snapped);
        EXPECT_NEAR(ruler.Theta, c.theta, 1e-12);
        EXPECT_NEAR(ruler.ThetaA, c.thetaA, 1e-12);
        EXPECT_NEAR(ruler.ThetaB, c.thetaB, 1e-12);
        EXPECT_EQ(ruler.BeginPoint, (TPoint{7, 7}));
        EXPECT_EQ(ruler.RulerLength, 1.5);
    }
}
