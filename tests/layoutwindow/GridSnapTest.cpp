// The snap grid shared by the mouse, the cursor snap and the fixed rulers.
#include "layoutwindow/GridSnap.h"

#include <gtest/gtest.h>

#include <limits>

TEST(GridSnap, RoundsToNearestStepHalvesToEven)
{
    struct Case {
        int64_t v;
        double unitSecond, snapGrid;
        int32_t expected;
    };
    const Case cases[] = {
        {374, 1e-9, 0.25, 250}, {375, 1e-9, 0.25, 500}, {625, 1e-9, 0.25, 500}, {-375, 1e-9, 0.25, -500},
        {-124, 1e-9, 0.25, 0},  {1499, 1e-9, 1.0, 1000}, {1500, 1e-9, 1.0, 2000}, {7, 1e-6, 0.25, 7},  // grid finer than a unit
        {12345, 1e-9, 0.0, 12345}, {12345, 1e-9, -1.0, 12345},                                         // no grid: identity
    };
    for (const Case& c : cases)
        EXPECT_EQ(GridSnap(c.v, c.unitSecond, c.snapGrid), c.expected) << c.v << " grid " << c.snapGrid;
}

TEST(GridSnap, FarValuesStayInRange)
{
    const int64_t big = int64_t{1} << 40;
    EXPECT_EQ(GridSnap(big, 1e-9, 0.25), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(GridSnap(-big, 1e-9, 0.25), std::numeric_limits<int32_t>::min());
}
