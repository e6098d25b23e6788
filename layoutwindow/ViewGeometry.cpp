/*
 * Converts between structure coordinates, view orientation (the structure mirrored and turned by
 * quarter turns through a TMirrorAndAngleCoefficient) and canvas pixels, and edits the view
 * rectangles of a TViewGeometry. The view keeps DisplayPointMin/Max in structure coordinates and
 * ScreenPointMin/Max in view orientation. CalcStructureRotate derives the screen pair from the
 * display pair and CalcStructureRotateRev the reverse; each function here that shifts or scrolls
 * the screen pair ends with the latter. CalcZoomRatioAndOrigin fits the zoom and origin, which
 * TCanvasMapper and CanvasToCADPoint read, to the screen pair.
 */
#include "layoutwindow/ViewGeometry.h"

#include <algorithm>
#include <cmath>

bool IsQuarterTurn(int angle) { return angle == 0 || angle == 90 || angle == 180 || angle == 270; }

// Each quarter turn, mirrored or not, becomes a swap flag and two signs. Mirroring at angle 0
// negates only the second sign. Any other angle yields the default-constructed coefficient.
TMirrorAndAngleCoefficient MirrorAndAngleCoefficientOf(bool mirror, int angle)
{
    switch (angle) {
    case 0: return mirror ? TMirrorAndAngleCoefficient{false, 1, -1} : TMirrorAndAngleCoefficient{false, 1, 1};
    case 90: return mirror ? TMirrorAndAngleCoefficient{true, 1, 1} : TMirrorAndAngleCoefficient{true, -1, 1};
    case 180: return mirror ? TMirrorAndAngleCoefficient{false, -1, 1} : TMirrorAndAngleCoefficient{false, -1, -1};
    case 270: return mirror ? TMirrorAndAngleCoefficient{true, -1, -1} : TMirrorAndAngleCoefficient{true, 1, -1};
    default: return {};
    }
}

// Without a swap the signs are their own inverse. With a swap they trade places: 90 unmirrored,
// {true, -1, 1}, inverts to {true, 1, -1}, the coefficient of 270.
TMirrorAndAngleCoefficient InverseCoefficient(const TMirrorAndAngleCoefficient& k)
{
    if (!k.ConvetXY)
        return k;
    return {true, k.YSign, k.XSign};
}

TMirrorAndAngleCoefficient ComposeCoefficients(const TMirrorAndAngleCoefficient& outer, const TMirrorAndAngleCoefficient& inner)
{
    // Where the unit vectors go under inner, then under outer.
    const TPoint64 ex = ApplyCoefficient(outer, ApplyCoefficient(inner, 1, 0).X, ApplyCoefficient(inner, 1, 0).Y);
    const TPoint64 ey = ApplyCoefficient(outer, ApplyCoefficient(inner, 0, 1).X, ApplyCoefficient(inner, 0, 1).Y);
    // The image of the x unit vector decides: a nonzero x component means x stays on x; otherwise
    // the axes swap, and the signs are read from the swapped components.
    if (ex.X != 0)  // no swap: x -> x
        return {false, static_cast<int8_t>(ex.X), static_cast<int8_t>(ey.Y)};
    return {true, static_cast<int8_t>(ey.X), static_cast<int8_t>(ex.Y)};
}

namespace {

double Zoom(const TViewGeometry& view)
{
    // A zero, negative or non-finite zoom is treated as 1, so the divisions by it stay finite.
    const double z = view.DisplayZoomRatio;
    return (z > 0.0 && std::isfinite(z)) ? z : 1.0;
}

void MinMaxCorners(TPoint64 a, TPoint64 b, TPoint& outMin, TPoint& outMax)
{
    // The corners are reordered after orientation and clamped into 32-bit coordinates.
    outMin = {ClampToInt32(std::min(a.X, b.X)), ClampToInt32(std::min(a.Y, b.Y))};
    outMax = {ClampToInt32(std::max(a.X, b.X)), ClampToInt32(std::max(a.Y, b.Y))};
}

}  // namespace

// Pixel y grows downward while view y grows upward, so the y offset starts from the image height
// less the margin; CanvasToCADPoint undoes the same mapping.
TCanvasMapper::TCanvasMapper(const TViewGeometry& view)
    : Coefficient_(view.ViewCoefficient()), Zoom_(Zoom(view)), OriginX_(view.DisplayOrigin.X), OriginY_(view.DisplayOrigin.Y),
      OffsetX_(int64_t{view.DisplayMargin} + view.PixelShift.X),
      OffsetY_(int64_t{view.ImageHeight} - view.DisplayMargin + view.PixelShift.Y)
{
}

// Builds a mapper on each call; for many points, one TCanvasMapper can be kept instead.
TPoint64 ViewToPixel64(const TViewGeometry& view, int64_t vx, int64_t vy) { return TCanvasMapper(view).ViewToPixel(vx, vy); }

TPoint CADToCanvasPoint(const TViewGeometry& view, TPoint p) { return TCanvasMapper(view).Map(p); }

TPoint ViewToStructure(const TViewGeometry& view, int64_t vx, int64_t vy)
{
    return ClampPoint(ApplyCoefficient(InverseCoefficient(view.ViewCoefficient()), vx, vy));
}

// Undoes the canvas mapping: the pixel shift and margin are removed, the result is divided by the
// zoom, rounded and the origin subtracted, with y measured up from the bottom margin. Example:
// zoom 0.5, margin 10, no shift and origin 0 take pixel x 110 to view x 200.
TPoint CanvasToCADPoint(const TViewGeometry& view, TPoint pixel)
{
    const double z = Zoom(view);
    const int64_t px = static_cast<int64_t>(pixel.X) - view.PixelShift.X;
    const int64_t py = static_cast<int64_t>(pixel.Y) - view.PixelShift.Y;
    const int64_t vx = RoundToCoordinate(static_cast<double>(px - view.DisplayMargin) / z) - view.DisplayOrigin.X;
    const int64_t vy = RoundToCoordinate(static_cast<double>(static_cast<int64_t>(view.ImageHeight) - view.DisplayMargin - py) / z)
        - view.DisplayOrigin.Y;
    return ViewToStructure(view, vx, vy);
}

// Orientation only, with no offset or scaling, as befits a vector.
TPoint RotateVector(const TViewGeometry& view, TPoint v) { return ClampPoint(ApplyCoefficient(view.ViewCoefficient(), v)); }

void RectangleToView(const TViewGeometry& view, TPoint min, TPoint max, TPoint& outMin, TPoint& outMax)
{
    const TMirrorAndAngleCoefficient k = view.ViewCoefficient();
    MinMaxCorners(ApplyCoefficient(k, min), ApplyCoefficient(k, max), outMin, outMax);
}

void CalcStructureRotate(TViewGeometry& view)
{
    RectangleToView(view, view.DisplayPointMin, view.DisplayPointMax, view.ScreenPointMin, view.ScreenPointMax);
}

void CalcStructureRotateRev(TViewGeometry& view)
{
    const TMirrorAndAngleCoefficient back = InverseCoefficient(view.ViewCoefficient());
    MinMaxCorners(ApplyCoefficient(back, view.ScreenPointMin), ApplyCoefficient(back, view.ScreenPointMax), view.DisplayPointMin,
                  view.DisplayPointMax);
}

// Returns false and leaves the view unchanged when the drawing area or the screen rectangle is
// empty. The smaller of the two ratios is chosen so that the whole rectangle fits.
bool CalcZoomRatioAndOrigin(TViewGeometry& view)
{
    const int64_t areaW = static_cast<int64_t>(view.ImageWidth) - 2 * static_cast<int64_t>(view.DisplayMargin);
    const int64_t areaH = static_cast<int64_t>(view.ImageHeight) - 2 * static_cast<int64_t>(view.DisplayMargin);
    const int64_t w = static_cast<int64_t>(view.ScreenPointMax.X) - view.ScreenPointMin.X;
    const int64_t h = static_cast<int64_t>(view.ScreenPointMax.Y) - view.ScreenPointMin.Y;
    if (areaW <= 0 || areaH <= 0 || w <= 0 || h <= 0)
        return false;
    const float zx = static_cast<float>(std::fabs(static_cast<double>(areaW) / static_cast<double>(w)));
    const float zy = static_cast<float>(std::fabs(static_cast<double>(areaH) / static_cast<double>(h)));
    const float z = zx < zy ? zx : zy;
    if (!(z > 0.0f) || !std::isfinite(z))
        return false;
    view.DisplayZoomRatio = z;
    view.PixelShift = {};
    view.RedrawScreenPointMin = view.ScreenPointMin;
    // The origin centres the rectangle on the looser axis. Example: area 1000 x 600 and rectangle
    // 500 x 400 give zoom min(2, 1.5) = 1.5; X is round((666.7 - 500) / 2) = 83 less
    // ScreenPointMin.X, and Y is 0 less ScreenPointMin.Y.
    view.DisplayOrigin.X = ClampToInt32(RoundToInt64((static_cast<double>(areaW) / z - static_cast<double>(w)) / 2.0) - view.ScreenPointMin.X);
    view.DisplayOrigin.Y = ClampToInt32(RoundToInt64((static_cast<double>(areaH) / z - static_cast<double>(h)) / 2.0) - view.ScreenPointMin.Y);
    return true;
}

float MaximumZoomRatio(const TViewGeometry& view)
{
    const int64_t areaW = static_cast<int64_t>(view.ImageWidth) - 2 * static_cast<int64_t>(view.DisplayMargin);
    const int64_t areaH = static_cast<int64_t>(view.ImageHeight) - 2 * static_cast<int64_t>(view.DisplayMargin);
    // Returns 0 when the margins leave no drawing area.
    if (areaW <= 0 || areaH <= 0)
        return 0.0f;
    // The same rounding as a zoom ratio fitted to a view of exactly MinimumViewSize units.
    const auto fitted = [](int64_t area) { return static_cast<float>(static_cast<double>(area) / static_cast<double>(MinimumViewSize)); };
    return std::min(fitted(areaW), fitted(areaH));
}

void WidenToMinimumView(TPoint& min, TPoint& max)
{
    const auto widen = [](int32_t& low, int32_t& high) {
        // Each axis is handled on its own. An axis already at least MinimumViewSize wide is kept,
        // and a narrower one is recentred to exactly that width around its midpoint (integer
        // division).
        if (int64_t{high} - low >= MinimumViewSize)
            return;
        const int64_t centre = (int64_t{low} + high) / 2;
        low = ClampToInt32(centre - MinimumViewSize / 2);
        high = ClampToInt32(centre - MinimumViewSize / 2 + MinimumViewSize);
    };
    widen(min.X, max.X);
    widen(min.Y, max.Y);
}

void ZoomStepRectangle(TViewGeometry& view, TPoint cursorPixel, bool zoomIn)
{
    const int64_t w = static_cast<int64_t>(view.DisplayPointMax.X) - view.DisplayPointMin.X;
    const int64_t h = static_cast<int64_t>(view.DisplayPointMax.Y) - view.DisplayPointMin.Y;
    double fx = 1.0;
    double fy = 1.0;
    // The cursor position becomes a factor 0..2 across each extent, with 1 at the centre. A cursor
    // outside the image, or a zero extent, keeps both factors at 1, so the step is centred.
    if (cursorPixel.X > 0 && cursorPixel.X < view.ImageWidth && cursorPixel.Y > 0 && cursorPixel.Y < view.ImageHeight && w != 0 && h != 0) {
        const TPoint p = CanvasToCADPoint(view, cursorPixel);
        fx = 2.0 * static_cast<double>(static_cast<int64_t>(p.X) - view.DisplayPointMin.X) / static_cast<double>(w);
        // fy is measured from the top edge, which is why the minimum y side uses 2 - fy.
        fy = 2.0 * static_cast<double>(static_cast<int64_t>(view.DisplayPointMax.Y) - p.Y) / static_cast<double>(h);
    }
    constexpr double stepFraction = 0.2;
    const int64_t sign = zoomIn ? 1 : -1;
    // Each side moves 0.2 x extent x its factor. With the cursor at the left edge (fx 0) the left
    // side stays and the right side moves 0.4 x w, so the point under the cursor holds still.
    const auto step = [](int64_t extent, double factor) { return RoundToInt64(static_cast<double>(extent) * stepFraction * factor); };
    view.DisplayPointMin.X = ClampToInt32(view.DisplayPointMin.X + sign * step(w, fx));
    view.DisplayPointMin.Y = ClampToInt32(view.DisplayPointMin.Y + sign * step(h, 2.0 - fy));
    view.DisplayPointMax.X = ClampToInt32(view.DisplayPointMax.X - sign * step(w, 2.0 - fx));
    view.DisplayPointMax.Y = ClampToInt32(view.DisplayPointMax.Y - sign * step(h, fy));
}

bool ZoomOutAllowed(const TViewGeometry& view, TPoint structureMin, TPoint structureMax)
{
    // Zooming out is refused only when the structure lies strictly inside the display rectangle on
    // all four sides.
    const bool strictlyInside = structureMin.X > view.DisplayPointMin.X && structureMin.Y > view.DisplayPointMin.Y
        && structureMax.X < view.DisplayPointMax.X && structureMax.Y < view.DisplayPointMax.Y;
    return !strictlyInside;
}

namespace {

int ClampToScrollRange(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, ScrollBarMin, ScrollBarMax)); }

// Page size and position of one bar from the view interval and the structure interval, both in
// view orientation. `reversed` for the vertical bar, which grows downwards.
void BarFromInterval(int64_t s1, int64_t s2, int64_t x1, int64_t x2, bool reversed, TScrollBarSetting& bar)
{
    // A structure with zero extent on this axis leaves the bar unchanged.
    const double extent = static_cast<double>(x2 - x1);
    if (extent == 0.0)
        return;
    // Values are in thousandths of the structure's extent. Example: structure 0..10000 and view
    // 2000..4000 give page 200, offset 6000 - 10000 = -4000, and position -400 - 100 = -500.
    const int64_t page = RoundToInt64(static_cast<double>(s2 - s1) / extent * 1000.0);
    const int64_t offset = reversed ? (x1 + x2) - (s1 + s2) : (s1 + s2) - (x1 + x2);
    const int64_t position = RoundToInt64(static_cast<double>(offset) / extent * 1000.0) - page / 2;
    // A page larger than the bar's maximum keeps the old page size; the position is still updated.
    if (page <= ScrollBarMax)
        bar.PageSize = static_cast<int>(std::max<int64_t>(page, 0));
    bar.Position = ClampToScrollRange(position);
}

// New view interval (min, max) for a bar's thumb.
void IntervalFromBar(int64_t s1, int64_t s2, int64_t x1, int64_t x2, bool reversed, const TScrollBarSetting& bar, int32_t& outMin,
                     int32_t& outMax)
{
    // The inverse of BarFromInterval, keeping the view's width. With the example above, position
    // -500 and page 200 give t -400 and d -4000, so centre (10000 - 4000) / 2 = 3000 and the view
    // 2000..4000.
    const int64_t t = static_cast<int64_t>(bar.Position) + bar.PageSize / 2;
    const int64_t d = RoundToInt64(static_cast<double>(t) / 1000.0 * static_cast<double>(x2 - x1));
    const int64_t centre = RoundToInt64(static_cast<double>(reversed ? x1 + x2 - d : x1 + x2 + d) / 2.0);
    const int64_t half = RoundToInt64(static_cast<double>(s2 - s1) / 2.0);
    outMin = ClampToInt32(centre - half);
    // The maximum is derived from the width, so max - min equals s2 - s1 even when the width is
    // odd.
    outMax = ClampToInt32((s2 - s1) - half + centre);
}

}  // namespace

void ScrollBarsFromView(const TViewGeometry& view, TPoint structureMin, TPoint structureMax, TScrollBarSetting& horizontal,
                        TScrollBarSetting& vertical)
{
    TPoint boxMin, boxMax;
    // The structure box is taken into view orientation, the orientation of the screen rectangle
    // the bars describe.
    RectangleToView(view, structureMin, structureMax, boxMin, boxMax);
    BarFromInterval(view.ScreenPointMin.X, view.ScreenPointMax.X, boxMin.X, boxMax.X, false, horizontal);
    BarFromInterval(view.ScreenPointMin.Y, view.ScreenPointMax.Y, boxMin.Y, boxMax.Y, true, vertical);
}

void ViewFromHorizontalBar(TViewGeometry& view, TPoint structureMin, TPoint structureMax, const TScrollBarSetting& bar)
{
    TPoint boxMin, boxMax;
    RectangleToView(view, structureMin, structureMax, boxMin, boxMax);
    // Only the horizontal interval of the screen rectangle changes; the display rectangle is then
    // derived from it again.
    IntervalFromBar(view.ScreenPointMin.X, view.ScreenPointMax.X, boxMin.X, boxMax.X, false, bar, view.ScreenPointMin.X,
                    view.ScreenPointMax.X);
    CalcStructureRotateRev(view);
}

void ViewFromVerticalBar(TViewGeometry& view, TPoint structureMin, TPoint structureMax, const TScrollBarSetting& bar)
{
    TPoint boxMin, boxMax;
    RectangleToView(view, structureMin, structureMax, boxMin, boxMax);
    // Only the vertical interval changes; the y axis is handled reversed, as in
    // ScrollBarsFromView.
    IntervalFromBar(view.ScreenPointMin.Y, view.ScreenPointMax.Y, boxMin.Y, boxMax.Y, true, bar, view.ScreenPointMin.Y,
                    view.ScreenPointMax.Y);
    CalcStructureRotateRev(view);
}

void ShiftScreenRectangle(TViewGeometry& view, int64_t dx, int64_t dy)
{
    // Each coordinate is clamped into 32 bits, so a shift near the limits can shrink the
    // rectangle.
    view.ScreenPointMin = {ClampToInt32(view.ScreenPointMin.X + dx), ClampToInt32(view.ScreenPointMin.Y + dy)};
    view.ScreenPointMax = {ClampToInt32(view.ScreenPointMax.X + dx), ClampToInt32(view.ScreenPointMax.Y + dy)};
    CalcStructureRotateRev(view);
}

void MoveViewTo(TViewGeometry& view, int32_t x, int32_t y)
{
    // The shift brings the rectangle's centre, taken with integer division, to (x, y) in view
    // orientation.
    const int64_t dx = static_cast<int64_t>(x) - (static_cast<int64_t>(view.ScreenPointMin.X) + view.ScreenPointMax.X) / 2;
    const int64_t dy = static_cast<int64_t>(y) - (static_cast<int64_t>(view.ScreenPointMin.Y) + view.ScreenPointMax.Y) / 2;
    ShiftScreenRectangle(view, dx, dy);
}

TPoint64 FractionShiftDelta(const TViewGeometry& view, TPoint structureMin, TPoint structureMax, double shiftX, double shiftY)
{
    // The shift is a fraction of the screen rectangle's extent: 0.5 moves it by half its width.
    int64_t dx = RoundToInt64(static_cast<double>(static_cast<int64_t>(view.ScreenPointMax.X) - view.ScreenPointMin.X) * shiftX);
    int64_t dy = RoundToInt64(static_cast<double>(static_cast<int64_t>(view.ScreenPointMax.Y) - view.ScreenPointMin.Y) * shiftY);
    // The structure box is taken into view orientation, the orientation of the shift.
    TPoint boxMin, boxMax;
    RectangleToView(view, structureMin, structureMax, boxMin, boxMax);
    // A shift is dropped when the structure already lies wholly off that side of the view and the
    // shift would carry the view further from it.
    if (boxMax.X < view.ScreenPointMin.X && dx >= 1)
        dx = 0;
    if (boxMax.Y < view.ScreenPointMin.Y && dy >= 1)
        dy = 0;
    if (boxMin.X > view.ScreenPointMax.X && dx < 0)
        dx = 0;
    if (boxMin.Y > view.ScreenPointMax.Y && dy < 0)
        dy = 0;
    return {dx, dy};
}

void ShiftViewByFraction(TViewGeometry& view, TPoint structureMin, TPoint structureMax, double shiftX, double shiftY)
{
    const TPoint64 d = FractionShiftDelta(view, structureMin, structureMax, shiftX, shiftY);
    ShiftScreenRectangle(view, d.X, d.Y);
}
