/*
 * Turns a path's centre line into a closed outline, works out the size figures of shape records
 * and orders shapes by them. ConvertPathToPolygon extends the two end points, offsets each
 * centre-line segment to both sides with MakeSegment, and joins neighbouring offsets with Joint,
 * writing the right side forwards and the left side backwards. CalcShapeSideAndArea derives
 * SideMax, SideMin and AreaPerPeaks from box, vertex count and vertices. SortShapesBySideMax hands
 * the shapes to SortBySideMaxScheme.
 */
#include "layoutdb/ShapeGeometry.h"

#include "common/Numbers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

__extension__ typedef __int128 Int128;  // exact sums of coordinate products

struct PointD {
    int64_t X;
    int64_t Y;
};

// Moves p away from ref by e along the segment ref -> p.
void ExtendEnd(PointD& p, const PointD& ref, int64_t e)
{
    // A zero extension leaves the point as it is; a negative one moves it towards ref.
    if (e == 0)
        return;
    if (ref.X == p.X) {
        p.Y += p.Y >= ref.Y ? e : -e;
    } else if (ref.Y == p.Y) {
        p.X += ref.X <= p.X ? e : -e;
    } else {
        // a is the direction from p to ref, turned by pi when ref lies left of p since atan covers
        // only -pi/2..pi/2. Example: p (0, 0), ref (-3, -4), e 5 give cos -0.6, sin -0.8, so p
        // becomes (3, 4).
        double a = std::atan(static_cast<double>(ref.Y - p.Y) / static_cast<double>(ref.X - p.X));
        if (ref.X < p.X)
            a += std::numbers::pi;
        p.X -= RoundToInt64(std::cos(a) * static_cast<double>(e));
        p.Y -= RoundToInt64(std::sin(a) * static_cast<double>(e));
    }
}

struct Segment {
    int Class = 0;  // 0 right, 1 up, 2 left, 3 down, 4 oblique
    PointD A, B, C, D;  // start/end moved to the right side (A, C) and the left side (B, D)
};

// "Right" is the right of the direction p0 to p1 with y upwards: a rightward segment's right side
// is at y - h. Axis-parallel segments use the rounded h, oblique ones half along the normal. A
// zero-length segment falls into class 3.
Segment MakeSegment(const PointD& p0, const PointD& p1, int64_t h, double half)
{
    Segment s;
    const int64_t x0 = p0.X, y0 = p0.Y, x1 = p1.X, y1 = p1.Y;
    if (x0 == x1 && y1 > y0) {
        s.Class = 1;
        s.A = {x0 + h, y0}; s.B = {x0 - h, y0}; s.C = {x1 + h, y1}; s.D = {x1 - h, y1};
    } else if (x0 == x1) {
        s.Class = 3;
        s.A = {x0 - h, y0}; s.B = {x0 + h, y0}; s.C = {x1 - h, y1}; s.D = {x1 + h, y1};
    } else if (y0 == y1 && x0 >= x1) {
        s.Class = 2;
        s.A = {x0, y0 + h}; s.B = {x0, y0 - h}; s.C = {x1, y1 + h}; s.D = {x1, y1 - h};
    } else if (y0 == y1) {
        s.Class = 0;
        s.A = {x0, y0 - h}; s.B = {x0, y0 + h}; s.C = {x1, y1 - h}; s.D = {x1, y1 + h};
    } else {
        s.Class = 4;
        // a lies in (-pi/2, 3pi/2), and rx, ry take the signs of the right-hand normal (sin a,
        // -cos a). Example: (0, 0) to (10, 10), half 5: dx = dy = 4, so A = (4, -4).
        double a = std::atan(static_cast<double>(y1 - y0) / static_cast<double>(x1 - x0));
        if (x0 > x1)
            a += std::numbers::pi;
        const int64_t dx = std::llabs(RoundToInt64(std::cos(a - std::numbers::pi / 2) * half));
        const int64_t dy = std::llabs(RoundToInt64(std::sin(a - std::numbers::pi / 2) * half));
        const int64_t rx = (a >= 0 && a <= std::numbers::pi) ? dx : -dx;
        const int64_t ry = (a > std::numbers::pi / 2 && a < 3 * std::numbers::pi / 2) ? dy : -dy;
        s.A = {x0 + rx, y0 + ry}; s.B = {x0 - rx, y0 - ry}; s.C = {x1 + rx, y1 + ry}; s.D = {x1 - rx, y1 - ry};
    }
    return s;
}

bool Horizontal(int c) { return c == 0 || c == 2; }
bool Vertical(int c) { return c == 1 || c == 3; }

double Dx(const PointD& a, const PointD& b) { return static_cast<double>(b.X - a.X); }
double Dy(const PointD& a, const PointD& b) { return static_cast<double>(b.Y - a.Y); }

// Joint of one side at an inner point. (a0, c0): the previous segment's offset start and end on
// that side; (a1, c1): the next segment's.
PointD Joint(int prevClass, int nextClass, const PointD& a0, const PointD& c0, const PointD& a1, const PointD& c1)
{
    // Where the previous offset line on this side meets the next one. Parallel axis lines take a1,
    // a horizontal against a vertical meets at a corner, and an oblique line is solved at the
    // other's fixed x or y. Its divisor is nonzero because an offset keeps its segment's
    // direction.
    if (Horizontal(nextClass)) {
        if (Horizontal(prevClass))
            return a1;
        if (Vertical(prevClass))
            return {a0.X, a1.Y};
        const double x = static_cast<double>(a1.Y - a0.Y) / Dy(a0, c0) * Dx(a0, c0) + static_cast<double>(a0.X);
        return {RoundToInt64(x), a1.Y};
    }
    if (Vertical(nextClass)) {
        if (Horizontal(prevClass))
            return {a1.X, a0.Y};
        if (Vertical(prevClass))
            return a1;
        const double y = Dy(a0, c0) / Dx(a0, c0) * static_cast<double>(a1.X - a0.X) + static_cast<double>(a0.Y);
        return {a1.X, RoundToInt64(y)};
    }
    if (Horizontal(prevClass)) {
        const double x = static_cast<double>(a0.Y - a1.Y) / Dy(a1, c1) * Dx(a1, c1) + static_cast<double>(a1.X);
        return {RoundToInt64(x), a0.Y};
    }
    if (Vertical(prevClass)) {
        const double y = Dy(a1, c1) / Dx(a1, c1) * static_cast<double>(a0.X - a1.X) + static_cast<double>(a1.Y);
        return {a0.X, RoundToInt64(y)};
    }
    // Equal slopes give no single crossing, so a1 is used.
    const double m1 = Dy(a0, c0) / Dx(a0, c0);
    const double b1 = static_cast<double>(a0.Y) - static_cast<double>(a0.X) * m1;
    const double m2 = Dy(a1, c1) / Dx(a1, c1);
    const double b2 = static_cast<double>(a1.Y) - static_cast<double>(a1.X) * m2;
    if (m1 == m2)
        return a1;
    return {RoundToInt64((b1 - b2) / (m2 - m1)), RoundToInt64((b1 - b2) * m1 / (m2 - m1) + b1)};
}

TPoint ToPoint(const PointD& p) { return {ClampToInt32(p.X), ClampToInt32(p.Y)}; }

} // namespace

void ConvertPathToPolygon(std::span<const TPoint> centreLine, int32_t width, int32_t pathType,
                          int32_t bgnExtn, int32_t endExtn, std::vector<TPoint>& outline)
{
    // Fewer than two points leave 2n + 1 zero points.
    const size_t n = centreLine.size();
    outline.assign(2 * n + 1, TPoint{});
    if (n < 2)
        return;
    std::vector<PointD> p(n);
    for (size_t i = 0; i < n; ++i)
        p[i] = {centreLine[i].X, centreLine[i].Y};

    // The width's sign is ignored. Type 2 extends both ends by h, type 4 by the record's
    // extensions, any other type not at all.
    const double half = std::fabs(static_cast<double>(width)) / 2.0;
    const int64_t h = RoundToInt64(half);
    int64_t startExtension = 0;
    int64_t endExtension = 0;
    if (pathType == 2) {
        startExtension = endExtension = h;
    } else if (pathType == 4) {
        startExtension = bgnExtn;
        endExtension = endExtn;
    }
    ExtendEnd(p[0], p[1], startExtension);
    ExtendEnd(p[n - 1], p[n - 2], endExtension);

    std::vector<Segment> seg(n - 1);
    for (size_t k = 0; k + 1 < n; ++k)
        seg[k] = MakeSegment(p[k], p[k + 1], h, half);

    // Example n = 3: positions 0..2 are the right side (seg0.A, joint, seg1.C), 3..5 the left side
    // back (seg1.D, joint, seg0.B), and 6 repeats 0.
    outline[0] = ToPoint(seg[0].A);
    outline[2 * n - 1] = ToPoint(seg[0].B);
    for (size_t k = 1; k + 1 < n; ++k) {
        const Segment& prev = seg[k - 1];
        const Segment& next = seg[k];
        outline[k] = ToPoint(Joint(prev.Class, next.Class, prev.A, prev.C, next.A, next.C));
        outline[2 * n - 1 - k] = ToPoint(Joint(prev.Class, next.Class, prev.B, prev.D, next.B, next.D));
    }
    outline[n - 1] = ToPoint(seg[n - 2].C);
    outline[n] = ToPoint(seg[n - 2].D);
    outline[2 * n] = outline[0];
}

void CalcShapeSideAndArea(TELEMENTSHAPE& shape, std::span<const TPoint> xy)
{
    if (shape.Peaks == 0)
        return;
    const int64_t w = std::llabs(static_cast<int64_t>(shape.PointMax.X) - shape.PointMin.X);
    const int64_t h = std::llabs(static_cast<int64_t>(shape.PointMax.Y) - shape.PointMin.Y);
    const int64_t longer = std::max(w, h);
    // The longer box side divided by |Peaks - 5| / 32 + 1, with Peaks counted up to 255 only: a
    // divisor growing on with the count would make a large outline of many points (a circle of
    // 60000 points: 1/1876 of its box) count as smaller than a pixel, undrawn in every view that
    // shows it whole.
    constexpr int MostPeaksReduced = 255;
    // Example: 5 peaks give factor 1, 37 give 2, and 255 or more give 8.8125.
    const double peaksFactor = std::abs(std::min(static_cast<int>(shape.Peaks), MostPeaksReduced) - 5) / 32.0 + 1.0;
    shape.SideMax = RoundToInt32(static_cast<double>(longer) / peaksFactor);

    double area = 0.0;
    if (shape.IsRectangle || xy.empty()) {
        area = std::fabs(static_cast<double>(w) * static_cast<double>(h));
        shape.SideMin = ClampToInt32(std::min(w, h));
    } else {
        // Exact shoelace sum; the closing edge is added only when the last vertex does not repeat
        // the first. SideMin is area over the longer box side. Example: (0, 0), (10, 0), (0, 10),
        // (0, 0) sum to 100, area 50, SideMin 5.
        Int128 s = 0;
        for (size_t i = 0; i + 1 < xy.size(); ++i)
            s += static_cast<Int128>(static_cast<int64_t>(xy[i].X) - xy[i + 1].X) * (static_cast<int64_t>(xy[i].Y) + xy[i + 1].Y);
        if (!(xy.back() == xy.front()))
            s += static_cast<Int128>(static_cast<int64_t>(xy.back().X) - xy.front().X) * (static_cast<int64_t>(xy.back().Y) + xy.front().Y);
        area = std::fabs(static_cast<double>(s) / 2.0);
        const int64_t divisor = w > h ? w : h;
        shape.SideMin = divisor == 0 ? 0 : RoundToInt32(area / static_cast<double>(divisor));
    }
    // Divides by Peaks - 1: the triangle above, 4 peaks, gets about 17.
    shape.AreaPerPeaks = shape.Peaks > 1 ? RoundToInt32(area / (shape.Peaks - 1)) : 0;
}

void SortShapesBySideMax(std::span<TELEMENTSHAPE> shapes)
{
    // stableSort's hi is inclusive, hence the + 1.
    SortBySideMaxScheme(
        shapes.size(), [shapes](size_t i) { return shapes[i].SideMax; }, [shapes](size_t i, size_t j) { std::swap(shapes[i], shapes[j]); },
        [shapes](size_t lo, size_t hi) {
            std::stable_sort(shapes.begin() + static_cast<std::ptrdiff_t>(lo), shapes.begin() + static_cast<std::ptrdiff_t>(hi) + 1,
                             [](const TELEMENTSHAPE& a, const TELEMENTSHAPE& b) { return a.SideMax > b.SideMax; });
        });
}
