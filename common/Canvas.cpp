/*
 * Draws into a QImage through a QPainter that is made on first use, applying the canvas's own pen,
 * brush and font settings before each figure. Thin lines are set pixel by pixel with exact integer
 * rounding, and only the steps that land on the picture are walked. Wide lines, fills, images and
 * text go through the painter. Shapes reaching beyond SafeCoordinate are first clipped to the
 * picture widened by ClipMargin. SetSize, SetTransparentSize, TakeImage and the destructor end the
 * painter before the image is replaced or handed out.
 */
#include "common/Canvas.h"

#include <QFontMetrics>
#include <QPen>
#include <QPolygon>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// The raster engine works in fixed point and misdraws coordinates of a few million pixels; shapes
// reaching beyond this limit are cut to the picture widened by ClipMargin before drawing.
constexpr int64_t SafeCoordinate = 1 << 20;
// Clipped shapes end this far outside the picture, so their cut edges and the ends of wide strokes
// are never visible.
constexpr int ClipMargin = 64;

// Dashed thin lines: DashOn pixels set, then DashPeriod - DashOn left, continued along a figure.
constexpr int DashPeriod = 6;
// With a period of 6 and 4 on, steps 0 to 3 of each period are set and steps 4 and 5 are skipped.
constexpr int DashOn = 4;

// Used by MinorOffset when the products of a long line no longer fit 64 bits.
__extension__ using Int128 = __int128;

// minorStart's offset at step k of a line: round(k * minorDelta / steps), halves up, in TWide.
template <class TWide>
int64_t MinorOffset(int64_t k, int64_t minorDelta, int64_t steps)
{
    // The quotient is floor((2k * minorDelta + steps) / (2 * steps)). For k = 1, minorDelta = 1
    // and steps = 2 this is 4 / 4 = 1, so 0.5 rounds up. For k = 3, minorDelta = -1 and steps = 4
    // it is -2 / 8, which gives -1 after the floor, so -0.75 rounds to -1.
    const TWide numerator = static_cast<TWide>(2 * k) * minorDelta + steps;
    const TWide denominator = static_cast<TWide>(2) * steps;
    TWide quotient = numerator / denominator;
    // Integer division truncates toward zero, so a negative numerator with a remainder is stepped
    // down once to give the floor.
    if (numerator % denominator != 0 && numerator < 0)
        --quotient;
    return static_cast<int64_t>(quotient);
}

// True when both coordinates lie within plus or minus 2^20, where the painter can take them
// unclipped.
bool IsSafe(TPoint p)
{
    return std::abs(static_cast<int64_t>(p.X)) <= SafeCoordinate
        && std::abs(static_cast<int64_t>(p.Y)) <= SafeCoordinate;
}

struct TClipBox {
    double Left, Top, Right, Bottom;
};

// The picture in pixel coordinates, extended by ClipMargin on all four sides.
TClipBox WidenedPicture(const QImage& image)
{
    return {-static_cast<double>(ClipMargin), -static_cast<double>(ClipMargin),
            static_cast<double>(image.width() + ClipMargin),
            static_cast<double>(image.height() + ClipMargin)};
}

// The value is rounded and then clamped to plus or minus 2^21, so the cast to int cannot overflow.
int ClampToInt(double v)
{
    return static_cast<int>(std::clamp(std::nearbyint(v), -2.0 * SafeCoordinate, 2.0 * SafeCoordinate));
}

// Liang-Barsky: cuts the segment to box; false when nothing of it lies inside.
bool ClipSegment(TPoint& from, TPoint& to, const TClipBox& box)
{
    // Each of the four entries stands for one box edge: left, right, top and bottom. The part of
    // the segment inside the box is the parameter range t0..t1, where 0 is from and 1 is to.
    const double x0 = from.X, y0 = from.Y;
    const double dx = static_cast<double>(to.X) - x0, dy = static_cast<double>(to.Y) - y0;
    double t0 = 0.0, t1 = 1.0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - box.Left, box.Right - x0, y0 - box.Top, box.Bottom - y0};
    for (int k = 0; k < 4; ++k) {
        // A segment parallel to this edge lies wholly outside when it starts beyond the edge;
        // otherwise the edge does not limit it.
        if (p[k] == 0.0) {
            if (q[k] < 0.0)
                return false;
            continue;
        }
        const double t = q[k] / p[k];
        // A negative p means the segment enters through this edge and a positive one means it
        // leaves. For example, (-10, 0)-(10, 0) against Left -5 and Right 5 gives t0 = 0.25 and t1
        // = 0.75, which is (-5, 0)-(5, 0).
        if (p[k] < 0.0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    // Both ends are computed from the saved start before either reference is overwritten.
    const TPoint a{ClampToInt(x0 + t0 * dx), ClampToInt(y0 + t0 * dy)};
    const TPoint b{ClampToInt(x0 + t1 * dx), ClampToInt(y0 + t1 * dy)};
    from = a;
    to = b;
    return true;
}

// Sutherland-Hodgman against the four edges of box; the fill inside box is unchanged.
std::vector<QPointF> ClipPolygon(std::span<const TPoint> points, const TClipBox& box)
{
    // The work is done in doubles, because crossing points rarely fall on whole pixels.
    std::vector<QPointF> current;
    current.reserve(points.size());
    for (const TPoint& p : points)
        current.emplace_back(p.X, p.Y);
    // Each pass clips against one box edge; once every point has been cut away, the remaining
    // edges are skipped.
    for (int edge = 0; edge < 4 && !current.empty(); ++edge) {
        auto inside = [&](const QPointF& p) {
            switch (edge) {
            case 0: return p.x() >= box.Left;
            case 1: return p.x() <= box.Right;
            case 2: return p.y() >= box.Top;
            default: return p.y() <= box.Bottom;
            }
        };
        auto cross = [&](const QPointF& a, const QPointF& b) {
            const double t = edge == 0   ? (box.Left - a.x()) / (b.x() - a.x())
                           : edge == 1 ? (box.Right - a.x()) / (b.x() - a.x())
                           : edge == 2 ? (box.Top - a.y()) / (b.y() - a.y())
                                       : (box.Bottom - a.y()) / (b.y() - a.y());
            return a + (b - a) * t;
        };
        std::vector<QPointF> next;
        next.reserve(current.size() + 4);
        for (size_t k = 0; k < current.size(); ++k) {
            const QPointF& a = current[k];
            // The index wraps around, so the closing edge from the last point back to the first is
            // clipped as well.
            const QPointF& b = current[(k + 1) % current.size()];
            // Inside to inside keeps a, inside to outside keeps a plus the crossing, outside to
            // inside keeps only the crossing, and outside to outside keeps nothing. cross is only
            // called when a and b lie on different sides of the edge, so its divisor is never
            // zero.
            if (inside(a)) {
                next.push_back(a);
                if (!inside(b))
                    next.push_back(cross(a, b));
            } else if (inside(b)) {
                next.push_back(cross(a, b));
            }
        }
        current = std::move(next);
    }
    return current;
}

// Rectangle edges far outside the picture are pulled in; what is visible stays the same.
int ClampEdge(int v, int size)
{
    // Clamps a rectangle edge to the picture plus ClipMargin on each side.
    return std::clamp(v, -ClipMargin, size + ClipMargin);
}

// Rows of a hatch from the top, the leftmost pixel in the highest bit.
using THatchRows = std::array<uint8_t, 8>;

// Each byte is one row of eight pixels. Horizontal fills row 3, Vertical sets column 4 in every
// row, FDiagonal sets column y in row y, and BDiagonal sets column 7 - y.
THatchRows HatchRows(TBrushStyle style)
{
    THatchRows rows{};
    switch (style) {
    case TBrushStyle::Horizontal: rows[3] = 0xFF; break;
    case TBrushStyle::Vertical: rows.fill(0x08); break;
    case TBrushStyle::FDiagonal:  // "\": x = y
        for (int y = 0; y < 8; ++y)
            rows[static_cast<size_t>(y)] = static_cast<uint8_t>(0x80 >> y);
        break;
    case TBrushStyle::BDiagonal:  // "/": x + y = 7
        for (int y = 0; y < 8; ++y)
            rows[static_cast<size_t>(y)] = static_cast<uint8_t>(0x01 << y);
        break;
    case TBrushStyle::Cross:
    case TBrushStyle::DiagCross: {
        const bool upright = style == TBrushStyle::Cross;
        // The two crossed styles are the bitwise OR of their two single-direction hatches.
        const THatchRows a = HatchRows(upright ? TBrushStyle::Horizontal : TBrushStyle::FDiagonal);
        const THatchRows b = HatchRows(upright ? TBrushStyle::Vertical : TBrushStyle::BDiagonal);
        for (size_t y = 0; y < 8; ++y)
            rows[y] = static_cast<uint8_t>(a[y] | b[y]);
        break;
    }
    case TBrushStyle::Solid:
    case TBrushStyle::Clear: break;
    }
    return rows;
}

bool IsHatch(TBrushStyle style)
{
    return style != TBrushStyle::Solid && style != TBrushStyle::Clear;
}

// The hatch as a texture: the lines in color, the pixels between them of a value that leaves the
// picture as it is under the mode's composition (transparent for copy, which draws source over).
QImage HatchTexture(TBrushStyle style, TColor color, TPenMode mode)
{
    const THatchRows rows = HatchRows(style);
    // The line pixels are forced to full opacity.
    const QRgb line = TColorToQRgb(color) | 0xFF000000u;
    // Gaps are all ones under Mask, so the AND keeps the picture. They are zero otherwise: the OR
    // of Merge then keeps the picture, and Copy draws the hatch with SourceOver.
    const QRgb gap = mode == TPenMode::Mask ? 0xFFFFFFFFu : 0x00000000u;
    QImage texture(8, 8, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            texture.setPixel(x, y, (rows[static_cast<size_t>(y)] & (0x80 >> x)) ? line : gap);
    return texture;
}

// Copy uses Source, which replaces the picture's pixels outright.
QPainter::CompositionMode CompositionFor(TPenMode mode)
{
    switch (mode) {
    case TPenMode::Merge: return QPainter::RasterOp_SourceOrDestination;
    case TPenMode::Mask: return QPainter::RasterOp_SourceAndDestination;
    case TPenMode::Copy: break;
    }
    return QPainter::CompositionMode_Source;
}

}  // namespace

TCanvas::TCanvas(int width, int height)
{
    SetSize(width, height);
}

TCanvas::~TCanvas()
{
    EndPainting();
}

void TCanvas::SetSize(int width, int height)
{
    EndPainting();
    // A negative size becomes 0, which gives a null image; ApplyPen, ApplyBrush and the drawing
    // calls then draw nothing.
    Image_ = QImage(std::max(width, 0), std::max(height, 0), QImage::Format_RGB32);
}

// The same as SetSize, but the picture has alpha and starts fully transparent.
void TCanvas::SetTransparentSize(int width, int height)
{
    EndPainting();
    Image_ = QImage(std::max(width, 0), std::max(height, 0), QImage::Format_ARGB32_Premultiplied);
    Image_.fill(Qt::transparent);
}

// The painter is ended before the image is handed over; the canvas is left with a null image.
QImage TCanvas::TakeImage()
{
    EndPainting();
    return std::exchange(Image_, QImage());
}

// The painter is created lazily, on the first drawing call after the image was set or taken.
// Antialiasing is off so that fills cover whole pixels only.
QPainter& TCanvas::Painter()
{
    if (!Painter_) {
        Painter_ = std::make_unique<QPainter>(&Image_);
        Painter_->setRenderHint(QPainter::Antialiasing, false);
    }
    return *Painter_;
}

void TCanvas::EndPainting()
{
    if (Painter_)
        Painter_->end();
    Painter_.reset();
}

// Returns false when there is nothing to draw. A thin pen changes no painter state, because
// DrawSegment writes its pixels directly.
bool TCanvas::ApplyPen()
{
    if (Image_.isNull() || Pen.Style == TPenStyle::Clear)
        return false;
    if (Pen.Width <= 1)
        return true;  // thin lines are set by DrawSegment itself
    QPen pen(TColorToQColor(Pen.Color));
    pen.setWidth(Pen.Width);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setStyle(Pen.Style == TPenStyle::Dash ? Qt::DashLine : Qt::SolidLine);
    QPainter& painter = Painter();
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    ApplyPenMode();
    return true;
}

// The pen is set to NoPen so a fill draws no outline; callers draw the outline afterwards through
// ApplyPen. The brush origin at (0, 0) anchors hatches and bitmaps to the picture's corner, so
// separate fills line up.
bool TCanvas::ApplyBrush(TPenMode mode)
{
    if (Image_.isNull() || Brush.Style == TBrushStyle::Clear)
        return false;
    QPainter& painter = Painter();
    painter.setPen(Qt::NoPen);
    if (IsHatch(Brush.Style))
        painter.setBrush(QBrush(HatchTexture(Brush.Style, Brush.Color, mode)));
    else if (Brush.Bitmap.isNull())
        painter.setBrush(TColorToQColor(Brush.Color));
    else
        painter.setBrush(QBrush(Brush.Bitmap));
    painter.setBrushOrigin(0, 0);
    // Copy draws a hatch over the picture, so the transparent pixels between its lines stay.
    painter.setCompositionMode(IsHatch(Brush.Style) && mode == TPenMode::Copy ? QPainter::CompositionMode_SourceOver : CompositionFor(mode));
    return true;
}

void TCanvas::ApplyPenMode()
{
    Painter().setCompositionMode(CompositionFor(Pen.Mode));
}

// dashStep carries the dash phase from one segment to the next within a figure.
void TCanvas::DrawSegment(TPoint from, TPoint to, int& dashStep)
{
    if (from == to)
        return;
    if (Pen.Width > 1) {
        // Wide pens go through the painter's stroker; a cut end lies outside the picture.
        if ((!IsSafe(from) || !IsSafe(to)) && !ClipSegment(from, to, WidenedPicture(Image_)))
            return;
        // Clipping can shrink the segment to a single point, which is not drawn.
        if (!(from == to))
            Painter().drawLine(from.X, from.Y, to.X, to.Y);
        return;
    }
    // Thin lines are set pixel by pixel: one pixel per step along the longer axis, from the
    // first point on, the last point left out. Only the steps that land on the picture are
    // walked, so far-off ends cost nothing.
    const int64_t dx = static_cast<int64_t>(to.X) - from.X;
    const int64_t dy = static_cast<int64_t>(to.Y) - from.Y;
    const bool xMajor = std::abs(dx) >= std::abs(dy);
    const int64_t steps = xMajor ? std::abs(dx) : std::abs(dy);
    const int64_t majorStart = xMajor ? from.X : from.Y;
    const int64_t majorSign = (xMajor ? dx : dy) > 0 ? 1 : -1;
    const int64_t minorStart = xMajor ? from.Y : from.X;
    const int64_t minorDelta = xMajor ? dy : dx;
    const int64_t majorSize = xMajor ? Width() : Height();
    const int64_t minorSize = xMajor ? Height() : Width();

    // Steps k whose major coordinate majorStart + majorSign * k lies in 0..majorSize - 1.
    int64_t first = majorSign > 0 ? -majorStart : majorStart - (majorSize - 1);
    int64_t last = majorSign > 0 ? majorSize - 1 - majorStart : majorStart;
    first = std::max<int64_t>(first, 0);
    last = std::min<int64_t>(last, steps - 1);
    const TPenMode mode = Pen.Mode;
    const QRgb color = TColorToQRgb(Pen.Color);
    const bool dashed = Pen.Style == TPenStyle::Dash;
    // Products of lines within 2^30 pixels fit 64 bits; longer ones are stepped in 128.
    constexpr int64_t Narrow = int64_t{1} << 30;
    // In the narrow case 2k times minorDelta stays below 2^61, so 64 bits suffice.
    const bool narrow = steps < Narrow && std::abs(minorDelta) < Narrow;
    uchar* const bits = Image_.bits();
    const qsizetype stride = Image_.bytesPerLine();
    for (int64_t k = first; k <= last; ++k) {
        const int64_t minor = minorStart + (narrow ? MinorOffset<int64_t>(k, minorDelta, steps) : MinorOffset<Int128>(k, minorDelta, steps));
        // The dash phase counts every step, including steps off the picture, so the pattern stays
        // fixed along the line.
        if (dashed && (dashStep + k) % DashPeriod >= DashOn)
            continue;
        if (minor < 0 || minor >= minorSize)
            continue;
        const int64_t major = majorStart + majorSign * k;
        const int x = static_cast<int>(xMajor ? major : minor);
        const int y = static_cast<int>(xMajor ? minor : major);
        // Both image formats the canvas makes use 32 bits per pixel, so each pixel is one QRgb.
        // Merge and Mask combine the color bitwise with the pixel already there.
        QRgb& pixel = reinterpret_cast<QRgb*>(bits + y * stride)[x];
        switch (mode) {
        case TPenMode::Copy: pixel = color; break;
        case TPenMode::Merge: pixel |= color; break;
        case TPenMode::Mask: pixel &= color; break;
        }
    }
    // The phase advances by the segment's full length, wherever it was clipped, so the next
    // segment continues the pattern.
    dashStep = static_cast<int>((dashStep + steps) % DashPeriod);
}

void TCanvas::MoveTo(int x, int y)
{
    PenPos_ = {x, y};
}

// The pen position moves even when the pen is clear. Each call starts the dash pattern afresh.
void TCanvas::LineTo(int x, int y)
{
    const TPoint from = PenPos_;
    PenPos_ = {x, y};
    int dashStep = 0;
    if (ApplyPen())
        DrawSegment(from, PenPos_, dashStep);
}

void TCanvas::Polyline(std::span<const TPoint> points)
{
    if (points.empty())
        return;
    int dashStep = 0;
    if (ApplyPen())
        for (size_t k = 1; k < points.size(); ++k)
            DrawSegment(points[k - 1], points[k], dashStep);
}

// The figure is filled with the even-odd rule first, then outlined, including the closing segment.
// When the points already repeat the first point at the end, that closing segment has length 0 and
// is skipped.
void TCanvas::Polygon(std::span<const TPoint> points)
{
    if (points.size() < 2)
        return;
    if (ApplyBrush(Pen.Mode)) {
        const bool safe = std::all_of(points.begin(), points.end(), IsSafe);
        if (safe) {
            QPolygon polygon(static_cast<int>(points.size()));
            for (size_t k = 0; k < points.size(); ++k)
                polygon.setPoint(static_cast<int>(k), points[k].X, points[k].Y);
            Painter().drawPolygon(polygon, Qt::OddEvenFill);
        } else {
            const std::vector<QPointF> clipped = ClipPolygon(points, WidenedPicture(Image_));
            // Fewer than three points after clipping means nothing of the fill is visible.
            if (clipped.size() >= 3)
                Painter().drawPolygon(clipped.data(), static_cast<int>(clipped.size()), Qt::OddEvenFill);
        }
    }
    int dashStep = 0;
    if (ApplyPen()) {
        for (size_t k = 1; k < points.size(); ++k)
            DrawSegment(points[k - 1], points[k], dashStep);
        DrawSegment(points.back(), points.front(), dashStep);
    }
}

// right and bottom are exclusive, so the outline runs along the last pixels inside, right - 1 and
// bottom - 1. The clamping comes after the empty check, so it cannot hide an inverted rectangle.
void TCanvas::Rectangle(int left, int top, int right, int bottom)
{
    if (right <= left || bottom <= top)
        return;
    left = ClampEdge(left, Width());
    right = ClampEdge(right, Width());
    top = ClampEdge(top, Height());
    bottom = ClampEdge(bottom, Height());
    if (ApplyBrush(Pen.Mode))
        Painter().drawRect(QRect(left, top, right - left, bottom - top));
    if (ApplyPen()) {
        const TPoint corners[5] = {{left, top}, {right - 1, top}, {right - 1, bottom - 1}, {left, bottom - 1}, {left, top}};
        int dashStep = 0;
        for (int k = 1; k < 5; ++k)
            DrawSegment(corners[k - 1], corners[k], dashStep);
        // A 1 x 1 rectangle has only segments of length 0.
        if (right - left == 1 && bottom - top == 1)
            DrawSegment({left, top}, {left + 1, top}, dashStep);
    }
}

// Always fills in Copy mode, whatever the pen's mode, and draws no outline.
void TCanvas::FillRect(int left, int top, int right, int bottom)
{
    if (right <= left || bottom <= top)
        return;
    if (!ApplyBrush(TPenMode::Copy))
        return;
    Painter().drawRect(QRect(ClampEdge(left, Width()), ClampEdge(top, Height()),
                             ClampEdge(right, Width()) - ClampEdge(left, Width()),
                             ClampEdge(bottom, Height()) - ClampEdge(top, Height())));
}

TSize TCanvas::TextExtent(const QString& text) const
{
    return MeasureText(Font.Font, text);
}

void TCanvas::TextOut(int x, int y, const QString& text)
{
    // Only the starting point is checked against the safe range.
    if (Image_.isNull() || text.isEmpty() || !IsSafe({x, y}))
        return;
    QPainter& painter = Painter();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setFont(Font.Font);
    painter.translate(x, y);
    // Orientation is in tenths of a degree, counterclockwise. The sign is negated because a
    // positive Qt rotation turns clockwise when y points down.
    painter.rotate(-Font.Orientation / 10.0);
    const QFontMetrics metrics(Font.Font);
    if (Brush.Style == TBrushStyle::Solid) {
        const TSize extent = MeasureText(Font.Font, text);
        painter.fillRect(QRect(0, 0, extent.cx, extent.cy), TColorToQColor(Brush.Color));
    }
    painter.setPen(TColorToQColor(Font.Color));
    // (x, y) is the text's top-left corner, so the baseline is drawn at the font's ascent below
    // it.
    painter.drawText(QPoint(0, metrics.ascent()), text);
    // The transform is reset so that later figures are not rotated or moved.
    painter.resetTransform();
}

void TCanvas::Draw(int x, int y, const QImage& image)
{
    DrawPart(x, y, image, image.rect());
}

void TCanvas::DrawPart(int x, int y, const QImage& source, const QRect& sourceRect)
{
    // Only the part of sourceRect that lies inside the source is drawn, kept at its place. For
    // example, a sourceRect starting at x = -3 draws source column 0 at x + 3.
    const QRect part = sourceRect.intersected(source.rect());
    if (Image_.isNull() || part.isEmpty())
        return;
    // Only what lands on the picture, in 64 bits, so far-off positions cost nothing.
    const int64_t partX = static_cast<int64_t>(x) + (part.x() - sourceRect.x());
    const int64_t partY = static_cast<int64_t>(y) + (part.y() - sourceRect.y());
    const int64_t left = std::max<int64_t>(partX, 0);
    const int64_t top = std::max<int64_t>(partY, 0);
    const int64_t right = std::min<int64_t>(partX + part.width(), Width());
    const int64_t bottom = std::min<int64_t>(partY + part.height(), Height());
    if (right <= left || bottom <= top)
        return;
    QPainter& painter = Painter();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPoint(static_cast<int>(left), static_cast<int>(top)), source,
                      QRect(part.x() + static_cast<int>(left - partX), part.y() + static_cast<int>(top - partY),
                            static_cast<int>(right - left), static_cast<int>(bottom - top)));
}

void TCanvas::CopyRect(const QRect& destRect, const QImage& source, const QRect& sourceRect)
{
    if (Image_.isNull() || source.isNull() || destRect.isEmpty() || sourceRect.isEmpty())
        return;
    // Equal sizes go through DrawPart and its 64-bit clipping; scaled copies go straight to the
    // painter.
    if (destRect.size() == sourceRect.size()) {
        DrawPart(destRect.x(), destRect.y(), source, sourceRect);
        return;
    }
    QPainter& painter = Painter();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(destRect, source, sourceRect);
}

void TCanvas::StretchDraw(int left, int top, int right, int bottom, const QImage& image)
{
    if (Image_.isNull() || image.isNull() || left == right || top == bottom
        || !IsSafe({left, top}) || !IsSafe({right, bottom}))
        return;
    QPainter& painter = Painter();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Maps the image's rectangle onto (left, top)-(right, bottom); inverted edges mirror.
    painter.setTransform(QTransform(static_cast<double>(right - left) / image.width(), 0, 0,
                                    static_cast<double>(bottom - top) / image.height(), left, top));
    painter.drawImage(0, 0, image);
    painter.resetTransform();
}

TColor TCanvas::Pixel(int x, int y) const
{
    // A point outside the picture, or on a null image, gives InvalidPixelColor.
    if (!Image_.valid(x, y))
        return InvalidPixelColor;
    return QRgbToTColor(Image_.pixel(x, y));
}

void TCanvas::SetPixel(int x, int y, TColor color)
{
    // The pixel is written directly, bypassing the painter and the pen mode; a point outside the
    // picture is ignored.
    if (Image_.valid(x, y))
        reinterpret_cast<QRgb*>(Image_.scanLine(y))[x] = TColorToQRgb(color);
}
