/*
 * Integer plane geometry for layout shapes and rulers, with no shared state. Products and
 * differences of coordinates are widened to 64 or 128 bits, so no 32-bit input overflows them.
 * FindSegmentFoot answers both the distance query and the nearest-point query. MergeHoleToPolygon
 * uses those two queries to choose the bridge it splices a hole along. SnapRulerEnd turns a
 * ruler's direction into an angle and snaps its end point, and StoreRulerAngles writes the result
 * with its perpendiculars; both the Y-up and the Y-down entry points go through this pair.
 */
#include "layoutdb/CADFunctions.h"

#include "common/Numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {

// Cross products of 32-bit coordinate differences need up to 66 bits.
__extension__ typedef __int128 Int128;

constexpr double Pi = std::numbers::pi;

// Sign of the side of V relative to the line from U to W.
int SideOfLine(TPoint U, TPoint W, TPoint V)
{
    const Int128 cross = Int128{int64_t{W.X} - U.X} * (int64_t{V.Y} - U.Y)
        - Int128{int64_t{W.Y} - U.Y} * (int64_t{V.X} - U.X);
    // Positive when V lies left of the directed line from U to W, negative when it lies right, and
    // 0 when the three points are collinear.
    return (cross > 0) - (cross < 0);
}

bool Between(int32_t v, int32_t a, int32_t b) { return std::min(a, b) <= v && v <= std::max(a, b); }

// The foot of P on AB along the axis that gives the shorter distance; Distance -1 when none.
struct SegmentFoot {
    double Distance = -1.0;
    TPoint Point;
};

SegmentFoot FindSegmentFoot(TPoint P, TPoint A, TPoint B)
{
    // Distance -1 with Point P stands until one of the axis tests below finds a foot.
    SegmentFoot foot{-1.0, P};
    if (A.X == B.X) {
        if (Between(P.Y, A.Y, B.Y))
            foot = {static_cast<double>(std::llabs(int64_t{A.X} - P.X)), {A.X, P.Y}};
        return foot;
    }
    if (A.Y == B.Y) {
        if (Between(P.X, A.X, B.X))
            foot = {static_cast<double>(std::llabs(int64_t{A.Y} - P.Y)), {P.X, A.Y}};
        return foot;
    }
    const double dx = static_cast<double>(int64_t{B.X} - A.X);
    const double dy = static_cast<double>(int64_t{B.Y} - A.Y);
    // On a slanted segment the vertical distance is taken when P.X lies in its X range. Example: A
    // (0,0), B (10,10), P (2,5) gives y 2, distance 3 and foot (2,2).
    if (Between(P.X, A.X, B.X)) {
        const double y = A.Y + static_cast<double>(int64_t{P.X} - A.X) * dy / dx;
        foot = {RoundHalfEven(std::fabs(P.Y - y)), {P.X, RoundToInt32(y)}};
    }
    if (Between(P.Y, A.Y, B.Y)) {
        const double x = A.X + static_cast<double>(int64_t{P.Y} - A.Y) * dx / dy;
        const double dh = RoundHalfEven(std::fabs(P.X - x));
        // The horizontal distance wins a tie. In the example above x is 5 and the distance is also
        // 3, so the foot becomes (5,5).
        if (foot.Distance < 0.0 || dh <= foot.Distance)
            foot = {dh, {RoundToInt32(x), P.Y}};
    }
    return foot;
}

// A single wrap, which is enough for inputs within one turn of [0, 2π), as the ruler angles here
// are.
double NormalizeAngle(double angle)
{
    if (angle < 0.0)
        return angle + 2.0 * Pi;
    if (angle >= 2.0 * Pi)
        return angle - 2.0 * Pi;
    return angle;
}

// Direction from B to E (Y up) and, in modes 1 and 2, E moved onto the nearest allowed direction.
double SnapRulerEnd(int mode, int64_t bx, int64_t by, int64_t& ex, int64_t& ey)
{
    double theta;
    if (ex == bx)
        theta = ey > by ? Pi / 2 : 3 * Pi / 2;
    else if (ey == by)
        theta = ex > bx ? 0.0 : Pi;
    else {
        // atan covers only -π/2 to π/2, so the quadrant is restored from the sign of the X
        // difference and the angle is then moved into [0, 2π).
        theta = std::atan(static_cast<double>(ey - by) / static_cast<double>(ex - bx));
        if (ex < bx)
            theta += Pi;
        if (theta < 0.0)
            theta += 2 * Pi;
    }
    if (mode == 1) {
        int sector = 0;
        // Sector k is centred on kπ/4 and spans π/8 on either side; angles below π/8 or from 15π/8
        // on stay in sector 0.
        for (int k = 1; k < 8; ++k) {
            if (theta >= (2 * k - 1) * Pi / 8 && theta < (2 * k + 1) * Pi / 8)
                sector = k;
        }
        // On a diagonal the half of the sector next to the X axis keeps X, the other keeps Y.
        const bool nearXAxis = (sector == 1 && theta < Pi / 4) || (sector == 3 && theta >= 3 * Pi / 4)
            || (sector == 5 && theta < 5 * Pi / 4) || (sector == 7 && theta >= 7 * Pi / 4);
        // Sectors 1 and 5 lie on the line of slope +1, and sectors 3 and 7 on the line of slope
        // -1.
        const int64_t diagonalSign = (sector == 1 || sector == 5) ? 1 : -1;
        switch (sector) {
        case 0:
        case 4: ey = by; break;
        case 2:
        case 6: ex = bx; break;
        default:
            // Example: B (0,0), E (10,8) gives theta about 0.675, sector 1 and the X half, so E
            // becomes (10,10) and theta π/4.
            if (nearXAxis)
                ey = by + diagonalSign * (ex - bx);
            else
                ex = bx + diagonalSign * (ey - by);
            break;
        }
        theta = sector * Pi / 4;
    } else if (mode == 2) {
        int sector = 0;
        if (theta >= Pi / 4 && theta < 3 * Pi / 4)
            sector = 1;
        else if (theta >= 3 * Pi / 4 && theta < 5 * Pi / 4)
            sector = 2;
        else if (theta >= 5 * Pi / 4 && theta < 7 * Pi / 4)
            sector = 3;
        // Even sectors run along X, so the end keeps its X and takes B's Y; odd sectors run along
        // Y.
        if (sector % 2 == 0)
            ey = by;
        else
            ex = bx;
        theta = sector * Pi / 2;
    }
    return theta;
}

void StoreRulerAngles(double theta, int64_t ex, int64_t ey, TRuler& ruler)
{
    ruler.Theta = theta;
    ruler.ThetaA = NormalizeAngle(theta - Pi / 2);
    ruler.ThetaB = NormalizeAngle(theta + Pi / 2);
    // Clamped because a diagonal snap can push the end past the 32-bit range.
    ruler.EndPoint = {ClampToInt32(ex), ClampToInt32(ey)};
}

} // namespace

bool PointInPolygon(TPoint P, int Peaks, std::span<const TPoint> XY, bool IsRectangle)
{
    // A negative Peaks counts as 0, which finds no crossing and returns false; a Peaks larger than
    // XY is cut to XY's size.
    const int peaks = static_cast<int>(std::min<size_t>(static_cast<size_t>(std::max(Peaks, 0)), XY.size()));
    if (IsRectangle && (peaks == 4 || peaks == 5)) {
        const TPoint a = XY[0];
        const TPoint c = XY[2];
        return std::min(a.X, c.X) < P.X && P.X < std::max(a.X, c.X) && std::min(a.Y, c.Y) < P.Y
            && P.Y < std::max(a.Y, c.Y);
    }
    bool inside = false;
    for (int i = 0, j = peaks - 1; i < peaks; j = i++) {
        const TPoint pi = XY[i];
        const TPoint pj = XY[j];
        // The half-open test counts a vertex on the ray only once and skips horizontal edges, so
        // the division below never divides by zero. The closing repeated vertex of a 5-point ring
        // forms such a zero-length edge.
        if (!((pi.Y <= P.Y && P.Y < pj.Y) || (pj.Y <= P.Y && P.Y < pi.Y)))
            continue;
        const double k = static_cast<double>(int64_t{pj.X} - pi.X) / static_cast<double>(int64_t{pj.Y} - pi.Y);
        const double x = static_cast<double>(int64_t{P.Y} - pi.Y) * k + pi.X;
        // Counts crossings of a ray going right from P; an odd count means inside.
        if (P.X < x)
            inside = !inside;
    }
    return inside;
}

bool SegmentsCross(TPoint A1, TPoint A2, TPoint B1, TPoint B2)
{
    // Each segment from its left end; a vertical one from its second argument.
    const TPoint p1 = A2.X <= A1.X ? A2 : A1;
    const TPoint q1 = A2.X <= A1.X ? A1 : A2;
    const TPoint p2 = B2.X <= B1.X ? B2 : B1;
    const TPoint q2 = B2.X <= B1.X ? B1 : B2;

    if (p1 == p2 && q1 == q2)
        return false;
    if (p1 == q1 || p2 == q2)
        return false;
    // Rejects B when it lies wholly right or left of A's X span, then when it lies wholly above or
    // below A's Y span.
    if ((B1.X > q1.X && B2.X > q1.X) || (B1.X < p1.X && B2.X < p1.X))
        return false;
    const int32_t aMinY = std::min(A1.Y, A2.Y);
    const int32_t aMaxY = std::max(A1.Y, A2.Y);
    if ((B1.Y > aMaxY && B2.Y > aMaxY) || (B1.Y < aMinY && B2.Y < aMinY))
        return false;

    const bool aVertical = p1.X == q1.X;
    const bool bVertical = p2.X == q2.X;
    const bool aHorizontal = p1.Y == q1.Y;
    const bool bHorizontal = p2.Y == q2.Y;
    // Two vertical segments that pass the span test share one X. Unless their first ends share a Y
    // they count as apart, even when they overlap.
    if (aVertical && bVertical && p1.Y != p2.Y)
        return false;
    if (aHorizontal && bHorizontal && p1.X != p2.X)
        return false;
    // A shared end counts as a crossing.
    if (p1 == p2 || q1 == p2 || p1 == q2 || q1 == q2)
        return true;
    if (aVertical && bHorizontal && Between(p1.X, p2.X, q2.X) && Between(p2.Y, p1.Y, q1.Y))
        return true;
    if (bVertical && aHorizontal && Between(p2.X, p1.X, q1.X) && Between(p1.Y, p2.Y, q2.Y))
        return true;

    // The orientation test accepts zero on either side, so touching at a point or lying collinear
    // also counts.
    return SideOfLine(p1, q1, p2) * SideOfLine(p1, q1, q2) <= 0
        && SideOfLine(p2, q2, p1) * SideOfLine(p2, q2, q1) <= 0;
}

double CalcDistanceToSegment(TPoint P, TPoint A, TPoint B)
{
    return FindSegmentFoot(P, A, B).Distance;
}

TPoint CalcNearestPointOnSegment(TPoint P, TPoint A, TPoint B)
{
    return FindSegmentFoot(P, A, B).Point;
}

TArrayPoint MergeHoleToPolygon(const TArrayPoint& Outer, const TArrayPoint& Hole)
{
    const size_t n = Outer.size();
    const size_t m = Hole.size();
    if (n == 0 || m == 0)
        return Outer;

    size_t bestHole = 0;
    size_t bestEdge = 0;
    double bestDistance = -1.0;
    // Every hole vertex is tried against every outer edge, and edges with no axis foot (-1) are
    // skipped. When no pair has a foot, vertex 0 and edge 0 stay chosen, and q below is then that
    // hole vertex itself.
    for (size_t j = 0; j < m; ++j) {
        for (size_t i = 0; i < n; ++i) {
            const double d = CalcDistanceToSegment(Hole[j], Outer[i], Outer[(i + 1) % n]);
            if (d >= 0.0 && (bestDistance < 0.0 || d < bestDistance)) {
                bestDistance = d;
                bestHole = j;
                bestEdge = i;
            }
        }
    }
    const size_t i = bestEdge;
    const size_t i2 = (i + 1) % n;
    const TPoint q = CalcNearestPointOnSegment(Hole[bestHole], Outer[i], Outer[i2]);

    // Around the hole from the chosen vertex back to it, skipping the repeated closing vertex.
    TArrayPoint holeWalk(m);
    for (size_t k = 0; k < m; ++k) {
        const size_t index = bestHole + k;
        // Index m-1 is the closing repeat and is skipped. Example: m 5 and bestHole 2 give
        // vertices 2, 3, 0, 1, 2.
        holeWalk[k] = index < m - 1 ? Hole[index] : Hole[(index + 1) % m];
    }

    TArrayPoint merged;
    merged.reserve(n + m + 2);
    const auto appendOuter = [&](size_t first, size_t last) {
        for (size_t k = first; k <= last && k < n; ++k)
            merged.push_back(Outer[k]);
    };
    // When the bridge lands on an outer vertex, that vertex is written both before and after the
    // hole. Otherwise q is inserted on both sides, so the result holds at most n+m+2 points.
    if (q == Outer[i] || q == Outer[i2]) {
        const size_t bridge = q == Outer[i] ? i : i2;
        appendOuter(0, bridge);
        merged.insert(merged.end(), holeWalk.begin(), holeWalk.end());
        appendOuter(bridge, n - 1);
    } else {
        appendOuter(0, i);
        merged.push_back(q);
        merged.insert(merged.end(), holeWalk.begin(), holeWalk.end());
        merged.push_back(q);
        appendOuter(i + 1, n - 1);
    }
    return merged;
}

TPoint MinPoint(TPoint A, TPoint B) { return {std::min(A.X, B.X), std::min(A.Y, B.Y)}; }

TPoint MaxPoint(TPoint A, TPoint B) { return {std::max(A.X, B.X), std::max(A.Y, B.Y)}; }

TPoint CalcMirrorAndRotate(TPoint P, bool Mirror, double Angle)
{
    const int64_t x = P.X;
    // Widened so that negating INT32_MIN and the turns cannot overflow before clamping.
    const int64_t y = Mirror ? -int64_t{P.Y} : int64_t{P.Y};
    int64_t rx;
    int64_t ry;
    // The comparisons are exact, so only the four right angles turn the point.
    if (Angle == 0.0) {
        rx = x;
        ry = y;
    } else if (Angle == 90.0) {
        rx = -y;
        ry = x;
    } else if (Angle == 180.0) {
        rx = -x;
        ry = -y;
    } else if (Angle == 270.0) {
        rx = y;
        ry = -x;
    } else {
        return P;
    }
    return {ClampToInt32(rx), ClampToInt32(ry)};
}

void CalcRulerTheta(int Mode, int32_t BeginX, int32_t BeginY, int32_t EndX, int32_t EndY, TRuler& Ruler)
{
    int64_t ex = EndX;
    int64_t ey = EndY;
    const double theta = SnapRulerEnd(Mode, BeginX, BeginY, ex, ey);
    StoreRulerAngles(theta, ex, ey, Ruler);
}

void CalcRulerThetaRev(int Mode, int32_t BeginX, int32_t BeginY, int32_t EndX, int32_t EndY, TRuler& Ruler)
{
    // Y flipped into a Y-up frame and the snapped end flipped back.
    int64_t ex = EndX;
    // Held as int64 so that negating INT32_MIN stays exact.
    int64_t ey = -int64_t{EndY};
    const double theta = SnapRulerEnd(Mode, BeginX, -int64_t{BeginY}, ex, ey);
    StoreRulerAngles(theta, ex, -ey, Ruler);
}
