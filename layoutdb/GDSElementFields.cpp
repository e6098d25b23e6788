/*
 * Normalises GDSII angles and derives the pitch of an array reference from its three lattice
 * points. The pitch is expressed in the placed structure's own axes.
 */
#include "layoutdb/GDSElementFields.h"

#include "common/Numbers.h"

#include <cmath>
#include <utility>

namespace GDSReading {

double NormaliseAngle(double degrees)
{
    if (!std::isfinite(degrees))
        return 0.0;
    double a = std::fmod(degrees, 360.0);
    if (a < 0)
        a += 360.0;
    // A tiny negative value, such as -1e-20 plus 360, rounds to exactly 360.0.
    if (a >= 360.0)
        a = 0.0;
    return a;
}

TPoint ArrayPitch(const TELEMENTSREF& ref, const TPoint& p1, const TPoint& p2, const TPoint& p3)
{
    const int columns = ref.COLROW.X;
    const int rows = ref.COLROW.Y;
    const int quarter = ref.ANGLE == 0.0 ? 0 : ref.ANGLE == 90.0 ? 1 : ref.ANGLE == 180.0 ? 2 : ref.ANGLE == 270.0 ? 3 : -1;
    // Only exact quarter turns are undone; any other angle gives a zero pitch.
    if (quarter < 0)
        return {};
    // Rotates the vector back by the quarter turns. For example, at 90° the vector (0, 10) becomes
    // (10, 0).
    auto unturn = [quarter](double x, double y) -> std::pair<double, double> {
        switch (quarter) {
        case 1: return {y, -x};
        case 2: return {-x, -y};
        case 3: return {-y, x};
        default: return {x, y};
        }
    };
    const double mag = ref.MAG;
    TPoint pitch;
    if (columns != 0) {
        const auto [x, y] = unturn(static_cast<double>(p2.X) - p1.X, static_cast<double>(p2.Y) - p1.Y);
        (void)y;
        // For example, P2-P1 = (300, 0) with magnification 1 and 3 columns gives a pitch.X of 100.
        pitch.X = RoundToInt32(x / (mag * columns));
    }
    if (rows != 0) {
        const auto [x, y] = unturn(static_cast<double>(p3.X) - p1.X, static_cast<double>(p3.Y) - p1.Y);
        (void)x;
        // The reflection about the x axis comes before the turn, so undoing it flips Y after
        // unturning.
        const double own = ref.STRANS.refl ? -y : y;
        pitch.Y = RoundToInt32(own / (mag * rows));
    }
    return pitch;
}

} // namespace GDSReading
