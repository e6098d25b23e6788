#include "analysis/RingSides.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

ClipperLib::Path Box(int minX, int minY, int maxX, int maxY) { return {{minX, minY}, {maxX, minY}, {maxX, maxY}, {minX, maxY}}; }

ClipperLib::Path Reversed(ClipperLib::Path ring)
{
    std::reverse(ring.begin(), ring.end());
    return ring;
}

} // namespace

// Each edge is read just after its start, where an edge the engine gives may run along a subject
// edge and go on along a clip edge on the same line, and where edges of one side meet end to end;
// the triangles' slanted sides lie on no given edge, so one edge decides.
TEST(RingSides, TheSideIsReadFromTheEdgesTheRingRunsAlong)
{
    // An L-shaped subject less the box under its arm: the result is the box (0, 0)-(20, 10),
    // whose bottom runs along the subject from 0 to 10 and along the clip from 10 to 20.
    const ClipperLib::Paths lShape{{{0, 0}, {10, 0}, {10, -10}, {20, -10}, {20, 10}, {0, 10}}};
    const ClipperLib::Paths underArm{Box(10, -10, 20, 0)};
    // Two boxes of one side meeting at a corner, their bottom and top on one line.
    const ClipperLib::Paths corner{Box(0, 0, 10, 10), Box(10, -10, 20, 0)};
    struct Case {
        const char* What;
        ClipperLib::Paths Subject, Clip;
        ClipperLib::Path Ring;
        int Side;
    } cases[] = {
        {"the result's outline", lShape, underArm, Box(0, 0, 20, 10), 1},
        {"turned the wrong way", lShape, underArm, Reversed(Box(0, 0, 20, 10)), -1},
        {"along the clip's end of a merged edge, back along the line", lShape, underArm, {{20, 0}, {0, 0}, {10, 5}}, -1},
        {"along the subject's end of a merged edge", lShape, underArm, {{0, 0}, {20, 0}, {10, 5}}, 1},
        {"a hole where a clip box was taken out", {Box(0, 0, 30, 30)}, {Box(10, 10, 20, 20)}, Reversed(Box(10, 10, 20, 20)), 1},
        {"a hole turned as an outline", {Box(0, 0, 30, 30)}, {Box(10, 10, 20, 20)}, Box(10, 10, 20, 20), -1},
        {"leaving the corner forward", corner, {}, {{10, 0}, {20, 0}, {15, 3}}, -1},
        {"leaving the corner backward", corner, {}, {{10, 0}, {0, 0}, {5, 3}}, -1},
        {"arriving at the corner", corner, {}, {{0, 0}, {10, 0}, {5, 3}}, 1},
        {"a slanted ring off every edge", {Box(0, 0, 30, 30)}, {}, {{1, 1}, {7, 2}, {3, 5}}, 0},
        {"a slanted ring along slanted edges", {{{0, 0}, {30, 10}, {10, 30}}}, {}, {{0, 0}, {30, 10}, {10, 30}}, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TRingSides(c.Subject, c.Clip).Side(c.Ring), c.Side) << c.What;
}

// Rings are turned where every crossing of the edges given lies on the grid, and keep the turn
// they have elsewhere (a rounded sliver's edges can lie on a given edge's line on the wrong side).
TEST(RingSides, RingsAreTurnedOnlyWhereNoCrossingIsRounded)
{
    const ClipperLib::Path diamond{{10, 0}, {20, 10}, {10, 20}, {0, 10}};
    const ClipperLib::Path oddDiamond{{11, 0}, {21, 10}, {11, 20}, {1, 10}};
    const ClipperLib::Path triangle{{0, 0}, {30, 10}, {10, 30}};
    struct Case {
        const char* What;
        ClipperLib::Paths Subject, Clip, Rings;
        bool Turned;
    } cases[] = {
        {"an outline and a hole, both turned wrong", {Box(0, 0, 30, 30)}, {Box(10, 10, 20, 20)},
         {Reversed(Box(0, 0, 30, 30)), Box(10, 10, 20, 20)}, true},
        {"diagonals whose points are alike in parity", {diamond}, {Box(40, 40, 50, 50)}, {Reversed(diamond)}, true},
        {"diagonals whose crossings can fall between grid points", {diamond}, {oddDiamond}, {Reversed(diamond)}, false},
        {"another slope", {triangle}, {}, {Reversed(triangle)}, false},
    };
    for (const Case& c : cases) {
        ClipperLib::Paths rings = c.Rings;
        TRingSides(c.Subject, c.Clip).Turn(rings);
        for (size_t r = 0; r < rings.size(); ++r)
            EXPECT_EQ(rings[r], c.Turned ? Reversed(c.Rings[r]) : c.Rings[r]) << c.What << ", ring " << r;
    }
}
