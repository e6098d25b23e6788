/*
 * Draws the overlays of a layout picture and computes their geometry: layer and highlight pens, a
 * wire palette, the zoom box, the bird's-eye view rectangle with its hand mark, memo markers, the
 * information text, point mapping and the view box. Placement functions such as PlaceAnotherRect,
 * InformationLines and ViewBox return plain geometry, which the drawing functions or callers then
 * use, so they can be checked without drawing. The drawing functions set the canvas pen, brush or
 * font and leave them set; DrawGDSMemo puts back only the font colour.
 */
#include "layoutwindow/Overlays.h"

#include "common/NumberText.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <numbers>

void SetLayerPenAndBrush(TCanvas& canvas, const TLayerTable& layers, int layerNumber)
{
    // Layer numbers are one-based. Zero, a negative number or a number past the table gives colour
    // 0. Layer 0 or below also keeps the current pen width instead of 1.
    const bool known = layerNumber > 0 && layerNumber <= static_cast<int>(layers.size());
    const TColor color = known ? layers[static_cast<size_t>(layerNumber - 1)].Color : 0;
    const int width = layerNumber > 0 ? 1 : canvas.Pen.Width;
    canvas.Pen = {color, TPenStyle::Solid, width, TPenMode::Copy};
    // A clear brush means shapes are drawn as outlines only.
    canvas.Brush = {color, TBrushStyle::Clear, {}};
}

void SetPenAndBrush(TCanvas& canvas, TColor color, TBrushStyle brushStyle)
{
    canvas.Pen = {color, TPenStyle::Solid, 2, TPenMode::Copy};
    canvas.Brush = {color, brushStyle, {}};
}

namespace {

// Packs red in the low byte, green in the next and blue in the third.
constexpr TColor Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }

}  // namespace

TColor WireColorOfButton(int button)
{
    static constexpr std::array<std::array<uint8_t, 3>, 19> palette{{
        {0, 0, 0},       {255, 0, 0},     {255, 128, 0},   {255, 255, 0},   {128, 255, 0},   {0, 255, 0},     {0, 255, 128},
        {0, 255, 255},   {0, 128, 255},   {0, 0, 255},     {128, 0, 255},   {255, 0, 255},   {255, 0, 128},   {255, 128, 128},
        {255, 255, 128}, {128, 255, 128}, {128, 255, 255}, {128, 128, 255}, {255, 128, 255},
    }};
    // Buttons outside the 19-entry palette get white; button 0 gets black.
    if (button < 0 || button >= static_cast<int>(palette.size()))
        return Rgb(255, 255, 255);
    const auto& c = palette[static_cast<size_t>(button)];
    return Rgb(c[0], c[1], c[2]);
}

namespace {

void Line(TCanvas& canvas, int x1, int y1, int x2, int y2)
{
    canvas.MoveTo(x1, y1);
    canvas.LineTo(x2, y2);
}

}  // namespace

QString ZoomBoxLabel(TPoint begin, TPoint end)
{
    // The same rule as DecideZoomBox: only a drag up and to the left zooms out.
    return end.X < begin.X && end.Y < begin.Y ? QStringLiteral("Zoom out") : QStringLiteral("Zoom in");
}

void DrawZoomRect(TCanvas& canvas, TPoint begin, TPoint end, TColor dragLineColor, const QString& fontName, int fontSizeIndex)
{
    const int left = std::min(begin.X, end.X), right = std::max(begin.X, end.X);
    const int top = std::min(begin.Y, end.Y), bottom = std::max(begin.Y, end.Y);
    const int cx = (left + right) / 2, cy = (top + bottom) / 2;
    const QString label = ZoomBoxLabel(begin, end);
    canvas.Font = MakeDisplayFont(fontName, fontSizeIndex);
    canvas.Font.Color = dragLineColor;
    canvas.Pen = {dragLineColor, TPenStyle::Solid, 2, TPenMode::Copy};
    canvas.Brush = {dragLineColor, TBrushStyle::Clear, {}};
    canvas.Rectangle(left, top, right, bottom);
    // The marks are drawn only when the drag spans more than 90 px on both axes.
    if (std::abs(end.X - begin.X) > 90 && std::abs(end.Y - begin.Y) > 90) {
        constexpr int arm = 40, inset = 22, inner = 6, tick = 15;
        const int x0 = left + inset, y0 = top + inset, x1 = right - inset, y1 = bottom - inset;
        // Corner marks: each corner has an outer and an inner angle, pointing into the box.
        for (const auto& [x, y, sx, sy] : {std::array<int, 4>{x0, y0, 1, 1}, {x1, y0, -1, 1}, {x1, y1, -1, -1}, {x0, y1, 1, -1}}) {
            Line(canvas, x, y, x + sx * arm, y);
            Line(canvas, x, y, x, y + sy * arm);
            // The inner angle starts 6 px further in on both axes and reaches the same arm length.
            Line(canvas, x + sx * inner, y + sy * inner, x + sx * arm, y + sy * inner);
            Line(canvas, x + sx * inner, y + sy * inner, x + sx * inner, y + sy * arm);
        }
        // A cross at the centre, and 15-px ticks where the centre lines cross the inset frame on
        // all four sides.
        Line(canvas, cx - tick, cy, cx + tick, cy);
        Line(canvas, cx, cy - tick, cx, cy + tick);
        Line(canvas, cx, y0 - tick, cx, y0 + tick);
        Line(canvas, cx, y1 - tick, cx, y1 + tick);
        Line(canvas, x0 - tick, cy, x0 + tick, cy);
        Line(canvas, x1 - tick, cy, x1 + tick, cy);
    } else {
        canvas.Rectangle(left, top, right, bottom);
    }
    const TSize extent = canvas.TextExtent(label);
    // The label sits just above the box's top-left corner, 2 px clear of it.
    canvas.TextOut(left, top - extent.cy - 2, label);
}

TAnotherRect PlaceAnotherRect(const TViewGeometry& birdseyeView, TPoint viewMin, TPoint viewMax, int pictureWidth, int pictureHeight)
{
    // The view corners are mapped into bird's-eye pixels; mirror and turn may swap them, so they
    // are reordered below.
    const TPoint a = CADToCanvasPoint(birdseyeView, viewMin);
    const TPoint b = CADToCanvasPoint(birdseyeView, viewMax);
    TAnotherRect r;
    r.PointMin = {std::min(a.X, b.X), std::min(a.Y, b.Y)};
    r.PointMax = {std::max(a.X, b.X), std::max(a.Y, b.Y)};
    // The halves are added separately so the sum of two large int32 values cannot overflow. The
    // result can be one below the exact midpoint. Example: 3/2 + 5/2 = 3, not 4.
    r.PointCenter = {r.PointMax.X / 2 + r.PointMin.X / 2, r.PointMax.Y / 2 + r.PointMin.Y / 2};
    // The rectangle is hidden only when it lies wholly beyond one edge of the picture; any overlap
    // keeps it visible.
    r.Visible = !((r.PointMin.X < 0 && r.PointMax.X < 0) || (r.PointMin.X > pictureWidth && r.PointMax.X > pictureWidth)
                  || (r.PointMin.Y < 0 && r.PointMax.Y < 0) || (r.PointMin.Y > pictureHeight && r.PointMax.Y > pictureHeight));
    // A rectangle under 4 px wide or high is grown by 2 px each way. Example: a width of 1 becomes
    // 5.
    if (static_cast<int64_t>(r.PointMax.X) - r.PointMin.X < 4) {
        r.PointMin.X = ClampToInt32(static_cast<int64_t>(r.PointMin.X) - 2);
        r.PointMax.X = ClampToInt32(static_cast<int64_t>(r.PointMax.X) + 2);
    }
    if (static_cast<int64_t>(r.PointMax.Y) - r.PointMin.Y < 4) {
        r.PointMin.Y = ClampToInt32(static_cast<int64_t>(r.PointMin.Y) - 2);
        r.PointMax.Y = ClampToInt32(static_cast<int64_t>(r.PointMax.Y) + 2);
    }
    return r;
}

void DrawAnotherRect(TCanvas& canvas, const TAnotherRect& rect, TColor color)
{
    if (!rect.Visible)
        return;
    canvas.Pen = {color, TPenStyle::Solid, 2, TPenMode::Copy};
    canvas.Brush = {color, TBrushStyle::Clear, {}};
    canvas.Rectangle(rect.PointMin.X, rect.PointMin.Y, rect.PointMax.X, rect.PointMax.Y);
    // The hand outline as pixel offsets from the centre; the first and last points coincide, so
    // the polyline closes.
    static constexpr std::array<TPoint, 21> hand{{{-3, 0}, {0, 6}, {5, 6},  {7, 1},  {7, -2},  {5, -2},  {5, -1},
                                                  {5, -3}, {3, -3}, {3, -1}, {3, -4}, {1, -4},  {1, -1},  {1, -5},
                                                  {0, -6}, {-1, -5}, {-1, 0}, {-1, -1}, {-2, -2}, {-3, -2}, {-3, 0}}};
    std::array<TPoint, hand.size()> points;
    for (size_t k = 0; k < hand.size(); ++k)
        points[k] = {rect.PointCenter.X + hand[k].X, rect.PointCenter.Y + hand[k].Y};
    // The hand is drawn with a 1-px pen, after the rectangle's 2-px pen.
    canvas.Pen.Width = 1;
    canvas.Polyline(points);
}

void DrawAnotherRectMoving(TCanvas& canvas, TPoint min, TPoint max, TBirdseyeElement element, TPoint d, TColor color)
{
    // This is the pixel-space preview of a drag. Here min and max are picture pixels, so each
    // element moves the matching picture side directly, without the mirror and turn mapping that
    // MoveViewBounds needs.
    int l = min.X, t = min.Y, r = max.X, b = max.Y;
    switch (element) {
    case TBirdseyeElement::None: return;
    case TBirdseyeElement::Rectangle: l += d.X, t += d.Y, r += d.X, b += d.Y; break;
    case TBirdseyeElement::Left: l += d.X; break;
    case TBirdseyeElement::Right: r += d.X; break;
    case TBirdseyeElement::Top: t += d.Y; break;
    case TBirdseyeElement::Bottom: b += d.Y; break;
    case TBirdseyeElement::LeftBottom: l += d.X, b += d.Y; break;
    case TBirdseyeElement::BottomRight: r += d.X, b += d.Y; break;
    case TBirdseyeElement::RightTop: r += d.X, t += d.Y; break;
    case TBirdseyeElement::TopLeft: l += d.X, t += d.Y; break;
    }
    canvas.Pen = {color, TPenStyle::Solid, 2, TPenMode::Copy};
    canvas.Brush = {color, TBrushStyle::Clear, {}};
    // Reordering draws an edge dragged past its opposite one as a proper rectangle.
    canvas.Rectangle(std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b));
}

TMemoMarkerBox DrawGDSMemo(TCanvas& canvas, TPoint p, int memoIndex, TColor color, TColor background, const QString& fontName, int fontSizeIndex)
{
    canvas.Pen = {color, TPenStyle::Solid, 2, TPenMode::Copy};
    canvas.Brush = {color, TBrushStyle::Solid, {}};
    const TColor previousFontColor = canvas.Font.Color;
    canvas.Font = MakeDisplayFont(fontName, fontSizeIndex);
    // The one-based number is written in the background colour on the filled marker.
    canvas.Font.Color = background;
    const QString label = QString::number(memoIndex + 1);
    const TSize extent = canvas.TextExtent(label);
    const int hw = extent.cx / 2, hh = extent.cy / 2;
    // The label's extent plus 10 px on each side, centred on p; the box is returned so the caller
    // knows where the marker lies.
    const TMemoMarkerBox box{{p.X - hw - 10, p.Y - hh - 10}, {p.X + hw + 10, p.Y + hh + 10}};
    // The ellipse inscribed in the box, as a polygon.
    const double cx = (box.PointMin.X + box.PointMax.X) / 2.0, cy = (box.PointMin.Y + box.PointMax.Y) / 2.0;
    const double rx = (box.PointMax.X - box.PointMin.X) / 2.0, ry = (box.PointMax.Y - box.PointMin.Y) / 2.0;
    std::array<TPoint, 72> ellipse;
    for (size_t k = 0; k < ellipse.size(); ++k) {
        // 72 points, one every 5 degrees around the ellipse.
        const double a = 2.0 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(ellipse.size());
        ellipse[k] = {RoundToInt32(cx + rx * std::cos(a)), RoundToInt32(cy + ry * std::sin(a))};
    }
    canvas.Polygon(ellipse);
    canvas.TextOut(p.X - hw, p.Y - hh, label);
    // Only the colour is put back; the face and size stay as set here.
    canvas.Font.Color = previousFontColor;
    return box;
}

std::vector<TTextLine> InformationLines(const TInformationInput& in, int h, int pictureHeight)
{
    const QString structureLine = QStringLiteral("STRUCTURE: ") + in.StructureName;
    // The short form has only the structure line, at the top.
    if (!in.Full)
        return {{0, structureLine}};
    // A display depth of 1023 means all levels; any other depth is shown capped at the structure's
    // depth. Example: depth 5 on a 3-level structure shows 3 / 3.
    const QString hierarchy = in.DisplayHierarchy == 1023
        ? QStringLiteral("HIERARCHY: All / %1").arg(in.Hierarchy)
        : QStringLiteral("HIERARCHY: %1 / %2").arg(std::min<int>(in.DisplayHierarchy, in.Hierarchy)).arg(in.Hierarchy);
    // Database units times UnitSecond give metres, and times 1e6 micrometres. Example: 1000 units
    // at 1e-9 give 1 um.
    auto um = [&](int32_t v) { return GeneralNumberText(static_cast<double>(v) * in.UnitSecond * 1000000.0); };
    const QString size = QStringLiteral("Size: [") + um(in.PointMin.X) + QStringLiteral("um, ") + um(in.PointMin.Y) + QStringLiteral("um] to [")
        + um(in.PointMax.X) + QStringLiteral("um, ") + um(in.PointMax.Y) + QStringLiteral("um]");
    // Lines sit h + 2 pixels apart from the top, and the size line is pinned near the bottom.
    // Example: h = 14 puts lines at 0, 16, 32 and so on, and the size line at the height minus 16.
    const int pitch = h + 2;
    return {
        {0, QStringLiteral("FILENAME: ") + QFileInfo(in.FileName).fileName()},
        {pitch, QStringLiteral("LAST MODIFY: ") + in.LastModify},
        {2 * pitch, structureLine},
        {3 * pitch, hierarchy},
        {4 * pitch, QStringLiteral("ROTATE: %1").arg(in.RotationAngle)},
        {5 * pitch, in.MirrorMode ? QStringLiteral("YMIRROR: TRUE") : QStringLiteral("YMIRROR: FALSE")},
        {pictureHeight - h - 2, size},
    };
}

void DrawProperties(TCanvas& canvas, const TInformationInput& input, const TInformationStyle& style)
{
    canvas.Pen = {style.InformationColor, TPenStyle::Solid, 1, TPenMode::Copy};
    canvas.Brush = {style.BackGroundColor, TBrushStyle::Solid, {}};
    TCanvasFont font;
    font.Font = QFont(style.FontName);
    // A non-positive display scale counts as 1. The point size is divided by the scale, rounded,
    // and kept at 1 or more. Example: 12 points at scale 1.5 give 8.
    const float scale = style.DisplayScale > 0.0f ? style.DisplayScale : 1.0f;
    SetFontPointSize(font.Font, std::max(1, RoundToInt32(FontPointSize(style.FontSizeIndex) / static_cast<double>(scale))));
    font.Font.setBold(style.Bold);
    font.Font.setItalic(style.Italic);
    font.Color = style.InformationColor;
    canvas.Font = font;
    // The line height is measured once, from a sample label, and used for every line.
    const int h = canvas.TextExtent(QStringLiteral("FILENAME: ")).cy;
    for (const TTextLine& line : InformationLines(input, h, canvas.Height()))
        canvas.TextOut(2, line.Y, line.Text);
}

std::vector<TPoint> MapPoints(const TViewGeometry& view, std::span<const TPoint> points)
{
    // One mapper is built for the view and used for every point.
    const TCanvasMapper mapper(view);
    std::vector<TPoint> pixels;
    pixels.reserve(points.size());
    for (const TPoint& p : points)
        pixels.push_back(mapper.Map(p));
    return pixels;
}

void ViewBox(const TViewGeometry& view, TPoint& boxMin, TPoint& boxMax)
{
    // The picture's bottom-left and top-right pixels are mapped back and reordered, since mirror
    // and turn may swap them.
    const TPoint a = CanvasToCADPoint2(view, {0, view.ImageHeight});
    const TPoint b = CanvasToCADPoint2(view, {view.ImageWidth, 0});
    boxMin = {std::min(a.X, b.X), std::min(a.Y, b.Y)};
    boxMax = {std::max(a.X, b.X), std::max(a.Y, b.Y)};
}

void SetCompareElementPen(TCanvas& canvas, const TLayerTable& layers, int layerIndex, bool highlighted, TColor highlightColor,
                          TBrushStyle highlightBrush)
{
    // Highlighted elements get the highlight colour with a 2-px pen; others get their layer's
    // colour, and layerIndex is zero-based.
    if (highlighted)
        SetPenAndBrush(canvas, highlightColor, highlightBrush);
    else
        SetLayerPenAndBrush(canvas, layers, layerIndex + 1);
}

TViewGeometry CompareAreaView(const TViewGeometry& view)
{
    // The view with mirror and turn removed, so compare boxes are mapped with position and scale
    // alone.
    TViewGeometry level = view;
    level.MirrorMode = false;
    level.RotationAngle = 0;
    return level;
}

bool CompareBoxHasArea(const TViewGeometry& view, TPoint min, TPoint max)
{
    return CompareBoxHasAreaIn(TCanvasMapper(CompareAreaView(view)), min, max);
}
