/*
 * Builds automatic rulers through a clicked pixel. For each of the horizontal, vertical and two
 * diagonal lines through the click, it finds the nearest shape edge on each side and measures
 * between them. The screen lines are mapped into structure coordinates and given strips 10 units
 * wide on either side. The outlines per layer slot that MakeSnapSubjectPaths leaves in paths are
 * grouped into runs along each line, clipped to the strip, merged and tested edge by edge. The
 * nearest crossings are kept per side across all shown layers, and a line becomes a ruler only
 * when both of its kept crossings lie on edges perpendicular to it.
 */
#include "layoutwindow/AutoRuler.h"

#include "common/Numbers.h"
#include "layoutdb/CADFunctions.h"
#include "layoutwindow/RulerLayout.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double Pi = std::numbers::pi;

// Holds the nearest crossing found so far on one side: its point, its layer, and Found, which
// offer copies from whether the crossing edge is perpendicular to the line.
struct TSide {
    double X = 0.0, Y = 0.0;
    int16_t Layer = -1;
    bool Found = false;
};

// Box of a path, for leaving out paths that cannot meet a strip.
struct TBox {
    ClipperLib::cInt MinX, MinY, MaxX, MaxY;
};
TBox BoxOf(const ClipperLib::Path& path)
{
    // The path must not be empty; the callers skip empty outlines, and each strip has five points.
    TBox b{path[0].X, path[0].Y, path[0].X, path[0].Y};
    for (const ClipperLib::IntPoint& p : path) {
        b.MinX = std::min(b.MinX, p.X);
        b.MaxX = std::max(b.MaxX, p.X);
        b.MinY = std::min(b.MinY, p.Y);
        b.MaxY = std::max(b.MaxY, p.Y);
    }
    return b;
}
// Boxes that only touch still meet; they are apart only when there is a gap on one axis.
bool Meet(const TBox& a, const TBox& b) { return !(a.MaxX < b.MinX || b.MaxX < a.MinX || a.MaxY < b.MinY || b.MaxY < a.MinY); }

// Whether a box can reach the band of 10 units (along the axes) about the line through e1 and e2:
// the signed cross product of the box's corners against the line must reach the band's range.
bool ReachesBand(const TBox& b, TPoint e1, TPoint e2)
{
    const double dx = static_cast<double>(e2.X) - e1.X, dy = static_cast<double>(e2.Y) - e1.Y;
    // f is the offset across the line scaled by the line's length. For a horizontal line, a point
    // 10 above gives f = 10·dx, inside the reach 11·dx, so the bound is a little looser than the
    // 10-unit band.
    const double reach = 11.0 * (std::fabs(dx) + std::fabs(dy));
    double lo = 0.0, hi = 0.0;
    bool first = true;
    for (const double x : {static_cast<double>(b.MinX), static_cast<double>(b.MaxX)})
        for (const double y : {static_cast<double>(b.MinY), static_cast<double>(b.MaxY)}) {
            const double f = (y - e1.Y) * dx - (x - e1.X) * dy;
            lo = first ? f : std::min(lo, f);
            hi = first ? f : std::max(hi, f);
            first = false;
        }
    // The corners' values span [lo, hi], and the box can reach the band when that span overlaps
    // [-reach, reach].
    return lo <= reach && hi >= -reach;
}

// Where an outline's box lies along a line (X, or Y for the vertical line), and the outline.
struct TSpan {
    ClipperLib::cInt Low, High;
    size_t Index;
};

// Runs of spans that overlap or come within two units of each other along a line, in order along
// it; each run lists its outlines in their original order. Runs lie apart, so the union of the
// outlines near one run does not depend on the others.
std::vector<std::vector<size_t>> SpanRuns(const std::vector<TSpan>& spans, std::vector<std::pair<ClipperLib::cInt, ClipperLib::cInt>>& extents)
{
    std::vector<size_t> order(spans.size());
    for (size_t k = 0; k < order.size(); ++k)
        order[k] = k;
    // Sorting by Low allows one merging pass: a span joins the current run when it starts at most
    // two units past the run's high end. For example, [0,5], [6,9] and [12,15] give the runs [0,9]
    // and [12,15], since 6 <= 5 + 2 but 12 > 9 + 2.
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return spans[a].Low < spans[b].Low; });
    std::vector<std::vector<size_t>> runs;
    // extents gets each run's low and high end, in the same order as the runs.
    extents.clear();
    for (const size_t k : order) {
        if (!runs.empty() && spans[k].Low <= extents.back().second + 2) {
            extents.back().second = std::max(extents.back().second, spans[k].High);
        } else {
            runs.emplace_back();
            extents.emplace_back(spans[k].Low, spans[k].High);
        }
        runs.back().push_back(spans[k].Index);
    }
    for (std::vector<size_t>& run : runs)
        std::sort(run.begin(), run.end());
    return runs;
}

// Clipper coordinates are 64-bit; they are clamped into the 32-bit range of TPoint.
TPoint ToPoint(const ClipperLib::IntPoint& p) { return {ClampToInt32(static_cast<int64_t>(p.X)), ClampToInt32(static_cast<int64_t>(p.Y))}; }

}  // namespace

TAutoRulerResult MakeAutoRulers(const TMeasureContext& context, TPoint pixel, int layer, TSnapPaths& paths)
{
    TAutoRulerResult result;
    const TSTRUCTURE* shown = context.Structure();
    // With no structure shown, there are no strips and no rulers, and paths is left untouched.
    if (shown == nullptr)
        return result;
    const TViewGeometry& view = context.View;
    const int w = view.ImageWidth, h = view.ImageHeight;
    // This is the number of structure units per pixel, rounded up, so it is at least 1. For
    // example, zoom 0.25 gives 4 and zoom 2 gives 1.
    const int64_t one = ClampToInt64(std::ceil(1.0 / view.DisplayZoomRatio));
    // The bottom-left and top-right canvas corners are sorted by min and max, so the rectangle
    // fits any rotation or mirror of the view. It is then widened by one pixel's worth on each
    // side, with Y growing upward.
    const TPoint r1 = CanvasToCADPoint(view, {0, h});
    const TPoint r2 = CanvasToCADPoint(view, {w, 0});
    const TSnapRect rect{ClampToInt32(std::min<int64_t>(r1.X, r2.X) - one), ClampToInt32(std::max<int64_t>(r1.Y, r2.Y) + one),
                         ClampToInt32(std::max<int64_t>(r1.X, r2.X) + one), ClampToInt32(std::min<int64_t>(r1.Y, r2.Y) - one)};
    const TPoint p = CanvasToCADPoint(view, pixel);
    result.ClickPoint = p;
    const int x = pixel.X, y = pixel.Y;

    // The four screen lines through the pixel as pairs of border points, each with its direction
    // in view orientation (y up).
    struct TScreenLine {
        TPoint End1, End2;
        int Dx, Dy;
    };
    // The diagonals end where the lines y − x = const and y + x = const leave the canvas. At a
    // corner pixel one of them shrinks to a single point.
    const TScreenLine screenLines[4] = {
        {{0, y}, {w, y}, 1, 0},
        {{x, h}, {x, 0}, 0, 1},
        {x < y ? TPoint{0, y - x} : TPoint{x - y, 0}, w + y - x < h ? TPoint{w, w + y - x} : TPoint{h + x - y, h}, 1, -1},
        {h > y + x ? TPoint{0, y + x} : TPoint{y + x - h, h}, w < y + x ? TPoint{w, y + x - w} : TPoint{y + x, 0}, 1, 1},
    };
    // Each screen line is one of the structure's four lines, decided by the view's orientation.
    std::array<std::pair<TPoint, TPoint>, 4> lines{};  // horizontal A-B, vertical C-D, slope -1 E-F, slope +1 G-H
    std::array<bool, 4> have{};
    const TMirrorAndAngleCoefficient back = InverseCoefficient(view.ViewCoefficient());
    for (const TScreenLine& s : screenLines) {
        const TPoint64 d = ApplyCoefficient(back, s.Dx, s.Dy);
        const int line = d.Y == 0 ? 0 : (d.X == 0 ? 1 : (d.X * d.Y < 0 ? 2 : 3));
        TPoint a = CanvasToCADPoint(view, s.End1);
        TPoint b = CanvasToCADPoint(view, s.End2);
        // The ends are ordered so that the first is the lower end of the vertical line, or the
        // left end of the others. sides and the pivots below rely on this order. have is false
        // when both ends map to the same point.
        if (line == 1 ? a.Y > b.Y : a.X > b.X)
            std::swap(a, b);
        lines[static_cast<size_t>(line)] = {a, b};
        have[static_cast<size_t>(line)] = !(a == b);
    }
    const auto [A, B] = lines[0];
    const auto [C, D] = lines[1];
    const auto [E, F] = lines[2];
    const auto [G, H] = lines[3];
    using IP = ClipperLib::IntPoint;
    const auto ip = [](int64_t px, int64_t py) { return IP(px, py); };
    // Each strip is a closed outline with its first point repeated, 10 units to either side of its
    // line. The offset is in Y for the horizontal line, in X for the vertical one, and along the
    // axes at the ends of the diagonals.
    result.Strips[0] = {ip(A.X, A.Y - 10LL), ip(B.X, B.Y - 10LL), ip(B.X, B.Y + 10LL), ip(A.X, A.Y + 10LL), ip(A.X, A.Y - 10LL)};
    result.Strips[1] = {ip(C.X - 10LL, C.Y), ip(D.X - 10LL, D.Y), ip(D.X + 10LL, D.Y), ip(C.X + 10LL, C.Y), ip(C.X - 10LL, C.Y)};
    result.Strips[2] = {ip(E.X - 10LL, E.Y), ip(F.X, F.Y - 10LL), ip(F.X + 10LL, F.Y), ip(E.X, E.Y + 10LL), ip(E.X - 10LL, E.Y)};
    result.Strips[3] = {ip(G.X, G.Y - 10LL), ip(H.X + 10LL, H.Y), ip(H.X, H.Y + 10LL), ip(G.X - 10LL, G.Y), ip(G.X, G.Y - 10LL)};

    TSnapPathsOptions options;
    options.Restrict = true;
    // A negative layer leaves LayerChosen off, so every shown layer takes part.
    options.LayerChosen = layer >= 0;
    options.LayerFilter = static_cast<int16_t>(layer);
    options.Through = p;
    MakeSnapSubjectPaths(context, rect, options, paths);

    // Nearest crossings: left/right, below/above, E/F side, G/H side.
    std::array<TSide, 8> sides{};
    sides[0] = {static_cast<double>(A.X), static_cast<double>(A.Y)};
    sides[1] = {static_cast<double>(B.X), static_cast<double>(B.Y)};
    sides[2] = {static_cast<double>(C.X), static_cast<double>(C.Y)};
    sides[3] = {static_cast<double>(D.X), static_cast<double>(D.Y)};
    sides[4] = {static_cast<double>(E.X), static_cast<double>(E.Y)};
    sides[5] = {static_cast<double>(F.X), static_cast<double>(F.Y)};
    sides[6] = {static_cast<double>(G.X), static_cast<double>(G.Y)};
    sides[7] = {static_cast<double>(H.X), static_cast<double>(H.Y)};
    // On the lower side a larger coordinate is nearer, and on the upper side a smaller one. The
    // vertical line compares Y and the others compare X. On a tie the earlier crossing stays. A
    // nearer crossing on a slanted edge replaces a perpendicular one and leaves that side with
    // Found false.
    const auto offer = [&](int lower, bool lowerSide, double coordinate, double px, double py, int16_t slot, bool perpendicular) {
        // lowerSide: the crossing lies before the click along the line; nearer means larger.
        TSide& s = sides[static_cast<size_t>(lowerSide ? lower : lower + 1)];
        const double current = (lower == 2) ? s.Y : s.X;
        if (lowerSide ? coordinate > current : coordinate < current)
            s = {px, py, slot, perpendicular};
    };

    ClipperLib::Clipper clipper;
    ClipperLib::Paths subject, clipped, united;
    std::vector<TSpan> spans;
    std::vector<std::pair<ClipperLib::cInt, ClipperLib::cInt>> extents;
    std::array<TBox, 4> stripBoxes{};
    for (size_t k = 0; k < 4; ++k)
        stripBoxes[k] = BoxOf(result.Strips[k]);
    // Layers are taken from the last entry of LayersDisplayOrder to the first, which decides which
    // layer keeps a side on equal coordinates.
    for (int i = 0; i < LayerSlotCount; ++i) {
        const int slot = context.LayersDisplayOrder[static_cast<size_t>(LayerSlotCount - 1 - i)];
        if (!context.LayerShown(slot) || (layer >= 0 && slot != layer) || paths[static_cast<size_t>(slot)].empty())
            continue;
        const int16_t s16 = static_cast<int16_t>(slot);
        for (int line = 0; line < 4; ++line) {
            if (!have[static_cast<size_t>(line)])
                continue;
            const auto [end1, end2] = lines[static_cast<size_t>(line)];
            const ClipperLib::Paths& outlines = paths[static_cast<size_t>(slot)];
            spans.clear();
            for (size_t k = 0; k < outlines.size(); ++k) {
                if (outlines[k].empty())
                    continue;
                const TBox box = BoxOf(outlines[k]);
                // Two cheap box tests drop, before any clipping, the outlines that cannot touch
                // the strip.
                if (Meet(box, stripBoxes[static_cast<size_t>(line)]) && ReachesBand(box, end1, end2))
                    spans.push_back(line == 1 ? TSpan{box.MinY, box.MaxY, k} : TSpan{box.MinX, box.MaxX, k});
            }
            if (spans.empty())
                continue;
            // The runs outward from the click: the run covering it, then on each side the nearest
            // runs until one of them crosses the line on that side. Farther runs cannot hold a
            // nearer crossing.
            const std::vector<std::vector<size_t>> runs = SpanRuns(spans, extents);
            // This is the click's coordinate along the line, on the same axis the spans use.
            const ClipperLib::cInt t0 = line == 1 ? p.Y : p.X;
            bool lowSeen = false, highSeen = false;
            const auto seen = [&](bool lowerSide) { (lowerSide ? lowSeen : highSeen) = true; };
            // Clipping to the strip keeps only what lies near the line. The union merges the run's
            // clipped outlines where they overlap, and each edge of the result is then tested
            // against the line.
            const auto crossRun = [&](const std::vector<size_t>& members) {
                subject.clear();
                for (const size_t k : members)
                    subject.push_back(outlines[k]);
                clipper.Clear();
                clipper.AddPaths(subject, ClipperLib::ptSubject, true);
                clipper.AddPath(result.Strips[static_cast<size_t>(line)], ClipperLib::ptClip, true);
                clipper.Execute(ClipperLib::ctIntersection, clipped, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
                clipper.Clear();
                clipper.AddPaths(clipped, ClipperLib::ptSubject, true);
                clipper.Execute(ClipperLib::ctUnion, united, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
                for (const ClipperLib::Path& path : united) {
                    const size_t n = path.size();
                    for (size_t e = 0; e < n; ++e) {
                        const TPoint q1 = ToPoint(path[e]);
                        const TPoint q2 = ToPoint(path[(e + 1) % n]);
                        if (!SegmentsCross(end1, end2, q1, q2))
                            continue;
                        const double x1 = q1.X, y1 = q1.Y, x2 = q2.X, y2 = q2.Y;
                        if (line <= 1) {
                            // Along the axis line: u runs along it, v across it (X and Y for the
                            // horizontal line, Y and X for the vertical one). An edge across the
                            // line is perpendicular, one along it gives nothing.
                            const bool horizontal = line == 0;
                            const double u1 = horizontal ? x1 : y1, v1 = horizontal ? y1 : x1;
                            const double u2 = horizontal ? x2 : y2, v2 = horizontal ? y2 : x2;
                            const double v0 = horizontal ? A.Y : C.X;
                            // pivot is the click's position along the line, read from the other
                            // axis line: the vertical line's X, or the horizontal line's Y.
                            const double pivot = horizontal ? C.X : A.Y;
                            double ui;
                            bool perpendicular = false;
                            if (u1 == u2) {
                                ui = u1;
                                perpendicular = true;
                            } else if (v1 == v2) {
                                continue;
                            } else {
                                // A slanted edge is cut at the line's v by linear interpolation,
                                // rounded half to even. For example, an edge from (0,0) to (10,20)
                                // on the horizontal line with v0 = 5 gives 5 × 10 / 20 = 2.5,
                                // which rounds to 2.
                                ui = RoundHalfEven(((v0 - v1) / 10000) * (u2 - u1) / (v2 - v1) * 10000 + u1);
                            }
                            seen(ui < pivot);
                            offer(horizontal ? 0 : 2, ui < pivot, ui, horizontal ? ui : v0, horizontal ? v0 : ui, s16, perpendicular);
                        } else {
                            const TPoint first = line == 2 ? E : G;
                            const TPoint second = line == 2 ? F : H;
                            // These are the slope and intercept, y = a0·x + b0, of the diagonal
                            // through its two ends.
                            const double a0 = (static_cast<double>(second.Y) - first.Y) / (static_cast<double>(second.X) - first.X);
                            const double b0 = first.Y - first.X * a0;
                            double xi, yi;
                            bool perpendicular = false;
                            // A vertical edge is cut at its own X and never counts as
                            // perpendicular to a diagonal. An edge with the diagonal's slope is
                            // parallel and is skipped below.
                            if (x1 == x2) {
                                xi = x1;
                                yi = x1 * a0 + b0;
                            } else {
                                const double a1 = (y2 - y1) / (x2 - x1);
                                const double b1 = y1 - x1 * a1;
                                if (a1 == a0)
                                    continue;
                                xi = (b0 - b1) / (a1 - a0);
                                yi = (b0 - b1) * a0 / (a1 - a0) + b0;
                                // Perpendicular means slope +1 against the slope −1 line and −1
                                // against the +1 line, compared exactly.
                                perpendicular = line == 2 ? a1 == 1.0 : a1 == -1.0;
                            }
                            // The side is decided by comparing X with the X of the vertical line's
                            // end.
                            seen(xi < (line == 2 ? C.X : D.X));
                            offer(line == 2 ? 4 : 6, xi < (line == 2 ? C.X : D.X), xi, xi, yi, s16, perpendicular);
                        }
                    }
                }

            };
            // First run past the click (Low above t0); the one before it may cover the click.
            size_t right = 0;
            // For example, runs [0,9], [12,15] and [20,30] with t0 = 14 stop the scan at index 2.
            // Run [12,15] reaches 14, so it is crossed first and left becomes 1.
            while (right < runs.size() && extents[right].first <= t0)
                ++right;
            size_t left = right;  // runs [0, left) lie before the click
            if (right > 0 && extents[right - 1].second >= t0) {
                crossRun(runs[right - 1]);
                left = right - 1;
            }
            // The walk goes outward until any crossing, perpendicular or not, lies on that side.
            // seen is set for every crossing, even one that offer does not keep.
            for (size_t k = left; k > 0 && !lowSeen; --k)
                crossRun(runs[k - 1]);
            for (size_t k = right; k < runs.size() && !highSeen; ++k)
                crossRun(runs[k]);
        }
    }

    const double u = context.UnitSecond() * 1000000.0;
    const TLayerTable& layers = *context.Layers;
    // The label takes the form [A] when both ends lie on the same layer, and [A/B] otherwise.
    const auto comment = [&](int16_t begin, int16_t end) {
        QString text = QStringLiteral("[") + LayerLabel(layers, begin);
        if (begin != end)
            text += QStringLiteral("/") + LayerLabel(layers, end);
        return text + QStringLiteral("]");
    };
    const auto roundPoint = [](const TSide& s) { return TPoint{RoundToInt32(s.X), RoundToInt32(s.Y)}; };
    // For each line, these are the ruler's direction Theta and the angles ThetaA and ThetaB stored
    // with it.
    static constexpr double Thetas[4][3] = {{0, 3 * Pi / 2, Pi / 2}, {3 * Pi / 2, Pi, 0}, {Pi / 4, 7 * Pi / 4, 3 * Pi / 4}, {7 * Pi / 4, 5 * Pi / 4, Pi / 4}};
    for (int line = 0; line < 4; ++line) {
        const TSide& s1 = sides[static_cast<size_t>(2 * line)];
        const TSide& s2 = sides[static_cast<size_t>(2 * line + 1)];
        // A ruler needs both sides Found, which offer leaves true only for perpendicular edges. A
        // line with either side open gives no ruler.
        if (!have[static_cast<size_t>(line)] || !s1.Found || !s2.Found)
            continue;
        TRuler r;
        r.BeginPoint = roundPoint(s1);
        r.EndPoint = roundPoint(s2);
        // Axis lengths are the plain difference. Diagonal lengths are first rounded to whole
        // units: ends at (0,0) and (30,30) give 42.43, rounded to 42, then multiplied by u.
        if (line == 0)
            r.RulerLength = (s2.X - s1.X) * u;
        else if (line == 1)
            r.RulerLength = (s2.Y - s1.Y) * u;
        else
            r.RulerLength = RoundHalfEven(std::hypot(s2.X - s1.X, s2.Y - s1.Y)) * u;
        r.Theta = Thetas[line][0];
        r.ThetaA = Thetas[line][1];
        r.ThetaB = Thetas[line][2];
        r.BeginPointLayer = s1.Layer;
        r.EndPointLayer = s2.Layer;
        r.Comment = comment(s1.Layer, s2.Layer);
        r.Using = true;
        result.Rulers.push_back(r);
    }
    return result;
}
