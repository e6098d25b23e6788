/*
 * Turns the pixel and structure coordinates of mouse events into decisions without touching a
 * window: whether a release is a click, how far a pan moves, what a right-drag zoom box means, how
 * a bird's-eye drag moves the view bounds, and what lies under the cursor. Coordinate sums and
 * differences are widened to 64 bits and clamped back to 32, so drags near the coordinate limits
 * saturate instead of overflowing. The zoom box maps its pixel corners back through the view
 * geometry, and the bound moves take the window's mirror and turn into account.
 */
#include "layoutwindow/MouseDecisions.h"

#include "layoutwindow/GridSnap.h"
#include "layoutwindow/ScrollBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

TPoint SnapPointToGrid(TPoint p, double unitSecond, double snapGrid)
{
    return {GridSnap(p.X, unitSecond, snapGrid), GridSnap(p.Y, unitSecond, snapGrid)};
}

// Widening before abs keeps a difference of INT32_MIN from overflowing.
bool IsClickRelease(TPoint d) { return std::abs(static_cast<int64_t>(d.X)) < 5 && std::abs(static_cast<int64_t>(d.Y)) < 5; }

std::optional<TPoint> PanDisplacement(TPoint pressPoint, TPoint releasePoint)
{
    // The difference of two int32 coordinates can exceed the int32 range, so it is taken in 64
    // bits and clamped only at the end.
    int64_t dx = static_cast<int64_t>(pressPoint.X) - releasePoint.X;
    int64_t dy = static_cast<int64_t>(pressPoint.Y) - releasePoint.Y;
    if (std::abs(dx) <= 10 && std::abs(dy) <= 10)
        return std::nullopt;
    LockToAxis(dx, dy);
    return TPoint{ClampToInt32(dx), ClampToInt32(dy)};
}

TZoomBoxDecision DecideZoomBox(const TViewGeometry& view, TPoint begin, TPoint end, int imageIndex)
{
    // The answer for a box too small to zoom: a popup in the main windows, nothing in the
    // bird's-eye window.
    const TZoomBoxDecision popup{imageIndex == 2 ? TZoomBoxKind::Ignore : TZoomBoxKind::Popup, {}, {}};
    const double areaW = static_cast<double>(view.ImageWidth) - 2.0 * view.DisplayMargin;
    const double areaH = static_cast<double>(view.ImageHeight) - 2.0 * view.DisplayMargin;
    const double spanX = static_cast<double>(begin.X) - end.X;
    const double spanY = static_cast<double>(begin.Y) - end.Y;
    if (spanX == 0.0 && spanY == 0.0)
        return popup;
    // A picture with no room inside its margins cannot be zoomed into.
    if (!(areaW > 0.0) || !(areaH > 0.0) || view.ImageWidth <= 0 || view.ImageHeight <= 0)
        return {};
    double f;
    if (end.X < begin.X && end.Y < begin.Y) {
        // Zoom out: the factor is the drag's size as a fraction of the whole picture, below 1, so
        // the same area shows more. Example: a 200 x 100 drag on an 800 x 600 picture gives f =
        // min(0.25, 0.167) = 0.167.
        f = std::min(spanX / view.ImageWidth, spanY / view.ImageHeight);
    } else if (spanX == 0.0) {
        f = std::abs(areaH / spanY);  // a level drag takes its factor from the other axis
    } else if (spanY == 0.0) {
        f = std::abs(areaW / spanX);
    } else {
        // Zoom in: the factor that enlarges the drag to fill the area inside the margins. The
        // smaller of the two axis factors keeps the whole drag in view; abs is needed because both
        // spans are negative or of mixed sign here.
        f = std::min(std::abs(areaW / spanX), std::abs(areaH / spanY));
    }
    // The new box keeps the drag's centre and has the margin area's shape, scaled by 1/f. Example:
    // an area of 760 x 560 with f = 4 gives half-sizes of 95 and 70 pixels around the centre.
    const int64_t cx = (static_cast<int64_t>(std::min(begin.X, end.X)) + std::max(begin.X, end.X)) / 2;
    const int64_t cy = (static_cast<int64_t>(std::min(begin.Y, end.Y)) + std::max(begin.Y, end.Y)) / 2;
    const int64_t hw = RoundToInt64(areaW / f / 2.0);
    const int64_t hh = RoundToInt64(areaH / f / 2.0);
    const int64_t x1 = cx - hw, x2 = cx + hw, y1 = cy - hh, y2 = cy + hh;
    // A box whose pixel span is 10 or less on either axis counts as too small.
    if (!(x2 - x1 > 10 && y2 - y1 > 10))
        return popup;
    // The pixel corner that maps to the smaller structure X and Y, by the view's orientation.
    const TPoint c1{ClampToInt32(x1), ClampToInt32(y1)};
    const TPoint c2{ClampToInt32(x2), ClampToInt32(y2)};
    // Both corners are mapped to structure coordinates and reordered, because mirror and turn can
    // change which pixel corner is the minimum.
    const TPoint a0 = CanvasToCADPoint2(view, c1);
    const TPoint b0 = CanvasToCADPoint2(view, c2);
    const TPoint a{std::min(a0.X, b0.X), std::min(a0.Y, b0.Y)};
    const TPoint b{std::max(a0.X, b0.X), std::max(a0.Y, b0.Y)};
    // The zoom is applied only when the new box strictly overlaps
    // DisplayPointMin..DisplayPointMax; otherwise nothing happens.
    if (b.X > view.DisplayPointMin.X && b.Y > view.DisplayPointMin.Y && a.X < view.DisplayPointMax.X && a.Y < view.DisplayPointMax.Y)
        return {TZoomBoxKind::Zoom, a, b};
    return {};
}

namespace {

// The coordinate of min/max that lies at the left (top) side of the picture.
int32_t* LeftBound(TPoint& min, TPoint& max, const TMirrorAndAngleCoefficient& k, bool& isX)
{
    // ConvetXY swaps the axes, so the left side may be a Y bound; XSign picks whether the minimum
    // or the maximum lies there. isX tells the caller which drag component applies.
    isX = !k.ConvetXY;
    TPoint& p = k.XSign > 0 ? min : max;
    return isX ? &p.X : &p.Y;
}
int32_t* RightBound(TPoint& min, TPoint& max, const TMirrorAndAngleCoefficient& k, bool& isX)
{
    isX = !k.ConvetXY;
    TPoint& p = k.XSign > 0 ? max : min;
    return isX ? &p.X : &p.Y;
}
int32_t* TopBound(TPoint& min, TPoint& max, const TMirrorAndAngleCoefficient& k, bool& isX)
{
    // The top side holds the maximum when YSign is positive, the reverse of the left side's rule.
    isX = k.ConvetXY;
    TPoint& p = k.YSign > 0 ? max : min;
    return isX ? &p.X : &p.Y;
}
int32_t* BottomBound(TPoint& min, TPoint& max, const TMirrorAndAngleCoefficient& k, bool& isX)
{
    isX = k.ConvetXY;
    TPoint& p = k.YSign > 0 ? min : max;
    return isX ? &p.X : &p.Y;
}

}  // namespace

void MoveViewBounds(TPoint& min, TPoint& max, TBirdseyeElement element, TPoint d, bool mirror, int angle)
{
    // The sign and swap coefficients of the window's mirror and turn decide which stored bound
    // lies at each side of the picture.
    const TMirrorAndAngleCoefficient k = MirrorAndAngleCoefficientOf(mirror, angle);
    using F = int32_t* (*)(TPoint&, TPoint&, const TMirrorAndAngleCoefficient&, bool&);
    F sides[2] = {nullptr, nullptr};
    switch (element) {
    case TBirdseyeElement::None: return;
    case TBirdseyeElement::Rectangle:
        // Moving the whole rectangle shifts both corners by d, saturating at the int32 limits.
        min = {ClampToInt32(static_cast<int64_t>(min.X) + d.X), ClampToInt32(static_cast<int64_t>(min.Y) + d.Y)};
        max = {ClampToInt32(static_cast<int64_t>(max.X) + d.X), ClampToInt32(static_cast<int64_t>(max.Y) + d.Y)};
        return;
    case TBirdseyeElement::Left: sides[0] = LeftBound; break;
    case TBirdseyeElement::Right: sides[0] = RightBound; break;
    case TBirdseyeElement::Top: sides[0] = TopBound; break;
    case TBirdseyeElement::Bottom: sides[0] = BottomBound; break;
    case TBirdseyeElement::LeftBottom: sides[0] = LeftBound, sides[1] = BottomBound; break;
    case TBirdseyeElement::BottomRight: sides[0] = BottomBound, sides[1] = RightBound; break;
    case TBirdseyeElement::RightTop: sides[0] = RightBound, sides[1] = TopBound; break;
    case TBirdseyeElement::TopLeft: sides[0] = TopBound, sides[1] = LeftBound; break;
    }
    // A corner moves two bounds, one per side; an edge fills only the first slot.
    for (F side : sides) {
        if (side == nullptr)
            continue;
        bool isX = false;
        // bound points into min or max, so the write below changes the caller's rectangle
        // directly.
        int32_t* bound = side(min, max, k, isX);
        *bound = ClampToInt32(static_cast<int64_t>(*bound) + (isX ? d.X : d.Y));
    }
    // An edge dragged past the opposite one leaves the rectangle ordered.
    const TPoint a = min, b = max;
    // Example: min.X 0 and max.X 100, with the right edge dragged by -150, give max.X -50;
    // reordering gives -50..0.
    min = {std::min(a.X, b.X), std::min(a.Y, b.Y)};
    max = {std::max(a.X, b.X), std::max(a.Y, b.Y)};
}

namespace {

bool Between(int64_t low, int64_t v, int64_t high) { return low < v && v < high; }

}  // namespace

TBirdseyeElement HitBirdseyeRectangle(TPoint c, TPoint centre, TPoint min, TPoint max)
{
    const int64_t x = c.X, y = c.Y;
    // The centre handle is tested first, so it wins even in a small rectangle where it overlaps
    // the edges.
    if (Between(centre.X - 10LL, x, centre.X + 10LL) && Between(centre.Y - 10LL, y, centre.Y + 10LL))
        return TBirdseyeElement::Rectangle;
    const bool nearLeft = Between(min.X - 5LL, x, min.X + 5LL);
    const bool nearRight = Between(max.X - 5LL, x, max.X + 5LL);
    const bool nearTop = Between(min.Y - 5LL, y, min.Y + 5LL);
    const bool nearBottom = Between(max.Y - 5LL, y, max.Y + 5LL);
    // The inside tests leave out the 5-pixel zones at the corners, so an edge is hit only away
    // from the corners, and a corner only where two near tests hold.
    const bool insideX = Between(min.X + 5LL, x, max.X - 5LL);
    const bool insideY = Between(min.Y + 5LL, y, max.Y - 5LL);
    if (nearLeft && insideY)
        return TBirdseyeElement::Left;
    if (nearRight && insideY)
        return TBirdseyeElement::Right;
    if (insideX && nearTop)
        return TBirdseyeElement::Top;
    if (insideX && nearBottom)
        return TBirdseyeElement::Bottom;
    if (nearLeft && nearTop)
        return TBirdseyeElement::TopLeft;
    if (nearLeft && nearBottom)
        return TBirdseyeElement::LeftBottom;
    if (nearRight && nearBottom)
        return TBirdseyeElement::BottomRight;
    if (nearRight && nearTop)
        return TBirdseyeElement::RightTop;
    return TBirdseyeElement::None;
}

THoverCursor BirdseyeCursor(TBirdseyeElement element)
{
    switch (element) {
    case TBirdseyeElement::None: return THoverCursor::Default;
    case TBirdseyeElement::Rectangle: return THoverCursor::Hand;
    case TBirdseyeElement::Left:
    case TBirdseyeElement::Right: return THoverCursor::SizeWE;
    case TBirdseyeElement::Top:
    case TBirdseyeElement::Bottom: return THoverCursor::SizeNS;
    // Every corner element gets the all-directions cursor.
    default: return THoverCursor::SizeAll;
    }
}

bool HitRulerLine(TPoint c, TPoint p1, TPoint p2)
{
    const int64_t x = c.X, y = c.Y;
    const int64_t minX = std::min(p1.X, p2.X), maxX = std::max(p1.X, p2.X);
    const int64_t minY = std::min(p1.Y, p2.Y), maxY = std::max(p1.Y, p2.Y);
    // An upright ruler has no finite slope, so upright and level rulers are tested as bands 10 px
    // to either side, reaching 10 px past each end.
    if (p1.X == p2.X)
        return Between(p1.X - 10LL, x, p1.X + 10LL) && Between(minY - 10, y, maxY + 10);
    if (p1.Y == p2.Y)
        return Between(p1.Y - 10LL, y, p1.Y + 10LL) && Between(minX - 10, x, maxX + 10);
    // A slanted ruler is first bounded by its box grown by 10 px, then tested against the line
    // through both points.
    if (!Between(minX - 10, x, maxX + 10) || !Between(minY - 10, y, maxY + 10))
        return false;
    const double m = (static_cast<double>(p2.Y) - p1.Y) / (static_cast<double>(p2.X) - p1.X);
    const double b = p2.Y - p2.X * m;
    const double onLine = static_cast<double>(x) * m + b;
    // The tolerance is the vertical distance to the line, so the band measured across the line is
    // narrower on steep rulers than on shallow ones.
    return onLine - 10.0 < static_cast<double>(y) && static_cast<double>(y) < onLine + 10.0;
}

bool HitCutLine(TPoint c, TPoint p1, TPoint p2)
{
    const int64_t x = c.X, y = c.Y;
    if (p1.X == p2.X)
        return Between(p1.X - 10LL, x, p1.X + 10LL) && Between(std::min(p1.Y, p2.Y) + 10LL, y, std::max(p1.Y, p2.Y) - 10LL);
    if (p1.Y == p2.Y)
        return Between(p1.Y - 10LL, y, p1.Y + 10LL) && Between(std::min(p1.X, p2.X) + 10LL, x, std::max(p1.X, p2.X) - 10LL);
    return false;
}
