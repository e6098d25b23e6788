/*
 * Lays out and draws the cross-section picture. The legend layout fixes the top margin. The fit
 * then takes the margins and the box of the Y-scaled polygons and yields one ratio of pixels per
 * unit and an offset. The conversions map through that fit in both directions, with pixel Y
 * growing downwards. DrawCrossSectionPicture uses them in that order: it measures names, lays out
 * the legend, scales and boxes the points, and fits them. It then draws background, reference
 * lines, legend and polygons into a canvas whose image it copies.
 */
#include "analysis/CrossSectionView.h"

#include "common/Canvas.h"
#include "common/Numbers.h"


#include <algorithm>
#include <cmath>

namespace {

int Rnd(double v) { return RoundToInt32(v); }

const TLAYER& LayerOfField(const TLayerTable& layers, int field)
{
    return layers[static_cast<size_t>(std::clamp(field - 1, 0, LayerSlotCount - 1))];
}

// Pen and brush of a layer's shapes: the layer colour, filled clear, solid or with its pattern
// for the background in use.
void SetLayerStyle(TCanvas& canvas, const TLAYER& layer, TColor background)
{
    // Pattern index 0 leaves shapes unfilled and 1 fills them solid in the layer colour. Index 2
    // and up fills with the layer's pattern bitmap: a nonzero background takes the
    // white-background one, 0 the black-background one.
    canvas.Pen = {layer.Color, TPenStyle::Solid, 1, TPenMode::Copy};
    canvas.Brush = {layer.Color, TBrushStyle::Solid, QImage()};
    if (layer.PatternIndex == 0)
        canvas.Brush.Style = TBrushStyle::Clear;
    else if (layer.PatternIndex >= 2)
        canvas.Brush.Bitmap = background != 0 ? layer.PatternBitmapBkWhite : layer.PatternBitmapBkBlack;
}

} // namespace

QFont CrossSectionLegendFont()
{
    QFont font(QStringLiteral("Tahoma"));
    SetFontPointSize(font, 14);
    return font;
}

TCrossSectionLegend CrossSectionLegendLayout(int widestName, int tallestName, int layersInUse, int width, const TCrossSectionMargins& margins)
{
    TCrossSectionLegend legend;
    // Leaves room for the 18-pixel swatch, the gap to the name at x + 24, and spacing. Example:
    // names up to 100 wide in an 800-pixel picture with side margins of 40 give cells 136 wide and
    // 720 / 136 = 5 columns.
    legend.CellWidth = widestName + 36;
    legend.CellHeight = tallestName + 12;
    legend.Columns = std::max(1, (width - margins.Left - margins.Right) / legend.CellWidth);
    // The row count is layersInUse / Columns in integer division, plus 64 pixels; 7 layers in 5
    // columns give one cell height + 64.
    legend.TopMargin = (layersInUse / legend.Columns) * legend.CellHeight + 64;
    return legend;
}

QPoint CrossSectionLegendCell(const TCrossSectionLegend& legend, const TCrossSectionMargins& margins, int k)
{
    // Cells fill row by row, inset 10 pixels, the first column starting after the left margin.
    return {(k % legend.Columns) * legend.CellWidth + 10 + margins.Left, (k / legend.Columns) * legend.CellHeight + 10};
}

TCrossSectionFit CrossSectionFitBox(TPoint pointMin, TPoint pointMax, int width, int height, const TCrossSectionMargins& margins)
{
    TCrossSectionFit fit;
    const double usableX = static_cast<double>(width) - margins.Left - margins.Right;
    const double usableY = static_cast<double>(height) - margins.Top - margins.Bottom;
    const double extentX = static_cast<double>(pointMax.X) - pointMin.X, extentY = static_cast<double>(pointMax.Y) - pointMin.Y;
    double ratio = 0.0;
    bool any = false;
    // Only axes with usable pixels and a nonzero extent take part; the smaller ratio wins, so the
    // whole box fits at one scale.
    for (const auto& [usable, extent] : {std::pair{usableX, extentX}, std::pair{usableY, extentY}}) {
        if (usable <= 0.0 || extent == 0.0)
            continue;
        const double r = std::abs(usable / extent);
        ratio = any ? std::min(ratio, r) : r;
        any = true;
    }
    if (!any || !(ratio > 0.0) || !std::isfinite(ratio))
        return fit;
    fit.Valid = true;
    fit.Ratio = ratio;
    // The offset centres the box in the usable area, in model units. Example: usable 720 x 400 and
    // a box X 0..360, Y 20..120 give ratios 2 and 4, so 2; offset X = (360 - 360) / 2 - 0 = 0,
    // offset Y = (200 - 100) / 2 - 20 = 30.
    fit.Offset = {Rnd((usableX / ratio - extentX) / 2.0) - pointMin.X, Rnd((usableY / ratio - extentY) / 2.0) - pointMin.Y};
    return fit;
}

QPoint CrossSectionToPixel(const TCrossSectionFit& fit, const TCrossSectionMargins& margins, int height, TPoint p)
{
    // Model Y grows upwards and pixel Y downwards, hence the subtraction from height, above the
    // bottom margin.
    return {Rnd((static_cast<double>(p.X) + fit.Offset.X) * fit.Ratio) + margins.Left,
            height - Rnd((static_cast<double>(p.Y) + fit.Offset.Y) * fit.Ratio) - margins.Bottom};
}

TPoint CrossSectionFromPixel(const TCrossSectionFit& fit, const TCrossSectionMargins& margins, int height, QPoint pixel)
{
    // The inverse of CrossSectionToPixel, up to rounding.
    return {Rnd((pixel.x() - margins.Left) / fit.Ratio) - fit.Offset.X, Rnd((height - margins.Bottom - pixel.y()) / fit.Ratio) - fit.Offset.Y};
}

QPoint CrossSectionCursorPixel(const TCrossSectionFit& fit, const TCrossSectionMargins& margins, int height, QPoint pixel,
                               double unitSecond, double snapGrid, int yScale)
{
    TPoint p = CrossSectionFromPixel(fit, margins, height, pixel);
    // q is the number of grid steps per model unit; X is rounded by RoundHalfEven to multiples of
    // 1/q and Y to multiples of 1/(q x yScale). Example: q = 0.5 and yScale 2 snap X to multiples
    // of 2 and Y to multiples of 1. Without a positive finite q, or with yScale 0, the point is
    // only rounded through the model.
    const double q = snapGrid > 0.0 ? unitSecond * 1e6 / snapGrid : 0.0;
    if (q > 0.0 && std::isfinite(q) && yScale != 0) {
        p.X = Rnd(RoundHalfEven(p.X * q) / q);
        p.Y = Rnd(RoundHalfEven(p.Y * q * yScale) / q / yScale);
    }
    return CrossSectionToPixel(fit, margins, height, p);
}

bool CrossCursorVisible(QPoint p, int width, int height) { return p.x() > 10 && p.x() + 10 < width && p.y() > 10 && p.y() + 10 < height; }

TCrossSectionPicture DrawCrossSectionPicture(const TCrossSectionModel& model, const TCrossSectionStyle& style, QSize size)
{
    TCrossSectionPicture picture;
    // With nothing to draw, a default picture is returned: Drawn false and a null image.
    if (model.ElementCount == 0 || model.Xmin == model.Xmax || style.Layers == nullptr || style.ProcessOrder == nullptr)
        return picture;
    const TLayerTable& layers = *style.Layers;
    const int w = std::max(size.width(), 0), h = std::max(size.height(), 0);

    // Legend cells from the names of the process-order layers in use.
    const QFont font = CrossSectionLegendFont();
    int widest = 0, tallest = 0, inUse = 0;
    // Only process-order layers with DataUsing count and get a cell, matching the cells drawn
    // below; an unnamed layer still takes a cell but adds no size.
    for (const int16_t field : *style.ProcessOrder) {
        if (field <= 0 || !LayerOfField(layers, field).DataUsing)
            continue;
        ++inUse;
        const QString& name = LayerOfField(layers, field).Name;
        if (!name.isEmpty()) {
            const TSize extent = MeasureText(font, name);
            widest = std::max(widest, extent.cx);
            tallest = std::max(tallest, extent.cy);
        }
    }
    picture.Legend = CrossSectionLegendLayout(widest, tallest, inUse, w, picture.Margins);
    // The legend height becomes the top margin before the fit, which depends on it.
    picture.Margins.Top = picture.Legend.TopMargin;

    // The display copy: Y scaled, and the box it spans with the cut.
    std::vector<std::vector<TPoint>> display(static_cast<size_t>(std::max(model.ElementCount, 0)));
    // The box starts from the cut's span at height 0, so the whole cut and the baseline are always
    // inside the fit. Y is multiplied in 64 bits and clamped to int32 before boxing.
    TPoint pointMin{model.Xmin, 0}, pointMax{model.Xmax, 0};
    for (int i = 0; i < model.ElementCount; ++i) {
        const TCrossSectionElement& e = model.CrossSectionElement[static_cast<size_t>(i)];
        if (!e.Using || e.XY.empty())
            continue;
        for (const TPoint p : e.XY) {
            const TPoint s{p.X, ClampToInt32(int64_t{p.Y} * style.YScale)};
            display[static_cast<size_t>(i)].push_back(s);
            pointMin = {std::min(pointMin.X, s.X), std::min(pointMin.Y, s.Y)};
            pointMax = {std::max(pointMax.X, s.X), std::max(pointMax.Y, s.Y)};
        }
    }

    TCanvas canvas(w, h);
    canvas.Brush = {style.Colors.BackGround, TBrushStyle::Solid, QImage()};
    canvas.FillRect(0, 0, w, h);
    picture.Fit = CrossSectionFitBox(pointMin, pointMax, w, h, picture.Margins);
    // The baseline at 0 and lines at each diffusion layer's OriginY, scaled like the polygons;
    // they need the mapping, so they are drawn only with a valid fit.
    if (picture.Fit.Valid) {
        const auto pixel = [&](TPoint p) { return CrossSectionToPixel(picture.Fit, picture.Margins, h, p); };
        canvas.Pen = {style.Colors.Text, TPenStyle::Solid, 1, TPenMode::Copy};
        canvas.Brush = {style.Colors.Text, TBrushStyle::Solid, QImage()};
        const auto level = [&](int64_t y) {
            const int py = pixel({0, ClampToInt32(y)}).y();
            canvas.MoveTo(0, py);
            canvas.LineTo(w, py);
        };
        level(0);
        for (const int16_t field : *style.ProcessOrder) {
            const TLAYER& l = LayerOfField(layers, field);
            if (field > 0 && l.LayerKind == LayerKindDiffution && l.OriginY != 0)
                level(int64_t{l.OriginY} * style.YScale);
        }
    }
    // k counts only drawn cells, so they stay contiguous; the legend is drawn even when the fit is
    // invalid.
    int k = 0;
    for (const int16_t field : *style.ProcessOrder) {
        const TLAYER& l = LayerOfField(layers, field);
        if (field <= 0 || !l.DataUsing)
            continue;
        const QPoint cell = CrossSectionLegendCell(picture.Legend, picture.Margins, k++);
        const int x = cell.x(), y = cell.y();
        SetLayerStyle(canvas, l, style.Colors.BackGround);
        const TPoint swatch[] = {{x, y}, {x, y + 18}, {x + 18, y + 18}, {x + 18, y}};
        canvas.Polygon(swatch);
        if (!l.Name.isEmpty()) {
            canvas.Brush.Style = TBrushStyle::Clear;
            canvas.Font.Font = font;
            canvas.Font.Color = style.Colors.Text;
            canvas.TextOut(x + 24, y, l.Name);
        }
    }
    if (picture.Fit.Valid) {
        std::vector<TPoint> pixels;
        // Polygons are drawn in element order, so later entries cover earlier ones; each takes its
        // layer's pen and brush.
        for (int i = 0; i < model.ElementCount; ++i) {
            const TCrossSectionElement& e = model.CrossSectionElement[static_cast<size_t>(i)];
            if (!e.Using || display[static_cast<size_t>(i)].empty())
                continue;
            pixels.clear();
            for (const TPoint p : display[static_cast<size_t>(i)]) {
                const QPoint q = CrossSectionToPixel(picture.Fit, picture.Margins, h, p);
                pixels.push_back({q.x(), q.y()});
            }
            SetLayerStyle(canvas, LayerOfField(layers, e.Layer), style.Colors.BackGround);
            canvas.Polygon(pixels);
        }
    }
    // copy() gives the picture its own image, apart from the canvas that ends with this function.
    picture.Image = canvas.Image().copy();
    picture.Drawn = true;
    return picture;
}
