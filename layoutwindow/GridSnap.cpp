/*
 * Counts grid steps and converts back. For example, unit 1e-9 and grid 0.005 give q 0.2, so v 12
 * becomes 2 steps, which is 10.
 */
#include "layoutwindow/GridSnap.h"

#include "common/Numbers.h"

#include <cmath>

int32_t GridSnap(int64_t v, double unitSecond, double snapGrid)
{
    if (!(snapGrid > 0.0))
        return ClampToInt32(v);
    const double q = unitSecond / snapGrid * 1000000.0;
    if (!(q > 0.0) || !std::isfinite(q))
        return ClampToInt32(v);
    const int64_t steps = RoundToInt64(static_cast<double>(v) * q);
    return RoundToInt32(static_cast<double>(steps) / q);
}
