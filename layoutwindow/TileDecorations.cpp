/*
 * Draws what a tile gets besides shapes: axis lines, grid points, dashed instance frames with
 * their names, and dashed array outlines. Small helpers write ARGB pixels straight into scan lines
 * and drop whatever falls off the image, so callers may pass any coordinates. DrawGrid draws only
 * above the zoom from GridZoomThreshold and walks grid indices over the tile's CAD rectangle.
 * DrawSrefFrames draws outlines onto the tile bitmap. When its first name is drawn, it copies the
 * tile into a TCanvas, lays each name out with LayoutFrameName and records covered pixels in
 * TWrittenNames. At the end it copies the canvas back into the tile.
 */
#include "layoutwindow/TileDecorations.h"

#include "common/Canvas.h"
#include "common/Color.h"
#include "common/Fonts.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <unordered_set>
#include <vector>

namespace {

// Coordinates off the image are ignored, so a point beside the tile draws nothing.
void SetPixel(QImage& bitmap, int64_t x, int64_t y, QRgb color)
{
    if (x >= 0 && y >= 0 && x < bitmap.width() && y < bitmap.height())
        reinterpret_cast<QRgb*>(bitmap.scanLine(static_cast<int>(y)))[x] = color;
}

// Pixels x0..x1 of row y, or y0..y1 of column x (inclusive, clipped).
void HorizontalRun(QImage& bitmap, int64_t y, int64_t x0, int64_t x1, QRgb color)
{
    // A row off the image draws nothing; the x range is clipped to 0..width-1, so a run lying
    // wholly off the tile leaves the loop empty.
    if (y < 0 || y >= bitmap.height())
        return;
    QRgb* line = reinterpret_cast<QRgb*>(bitmap.scanLine(static_cast<int>(y)));
    for (int64_t x = std::max<int64_t>(x0, 0); x <= std::min<int64_t>(x1, bitmap.width() - 1); ++x)
        line[x] = color;
}

void VerticalRun(QImage& bitmap, int64_t x, int64_t y0, int64_t y1, QRgb color)
{
    // A column off the image draws nothing; the y range is clipped the same way as in
    // HorizontalRun.
    if (x < 0 || x >= bitmap.width())
        return;
    for (int64_t y = std::max<int64_t>(y0, 0); y <= std::min<int64_t>(y1, bitmap.height() - 1); ++y)
        reinterpret_cast<QRgb*>(bitmap.scanLine(static_cast<int>(y)))[x] = color;
}

// A cross with arms of `arm` pixels either side of (x, y).
void Cross(QImage& bitmap, int64_t x, int64_t y, int arm, QRgb color)
{
    // Each arm is clipped on its own, so a cross partly off the tile keeps its visible pixels; arm
    // 1 gives 5 pixels.
    HorizontalRun(bitmap, y, x - arm, x + arm, color);
    VerticalRun(bitmap, x, y - arm, y + arm, color);
}

}  // namespace

void DrawAxis(const TRenderContext& context, int tileX, int tileY, QImage& bitmap)
{
    // px, py are where the two lines cross, in tile pixels.
    int64_t px = 0;
    int64_t py = 0;
    // Mode 1 crosses at the structure origin and mode 2 at the picture centre; any other mode
    // draws no axis.
    if (context.AxisLineMode == 1) {
        const TPoint64 origin = ViewToPixel64(context.View, 0, 0);
        px = origin.X - tileX;
        py = origin.Y - tileY;
    } else if (context.AxisLineMode == 2) {
        // For example, ImageWidth 1000 and tileX 256 give px = 500 - 256 = 244.
        px = static_cast<int64_t>(context.View.ImageWidth / 2) - tileX;
        py = static_cast<int64_t>(context.View.ImageHeight / 2) - tileY;
    } else {
        return;
    }
    const QRgb color = TColorToQRgb(context.AxisColor);
    // Both lines span the whole tile; when the crossing is off the tile, the clipping in the runs
    // removes the line that misses it.
    VerticalRun(bitmap, px, 0, bitmap.height() - 1, color);
    HorizontalRun(bitmap, py, 0, bitmap.width() - 1, color);
}

// The negated comparisons also reject NaN, so zero, negative, NaN or infinite settings give no
// threshold.
std::optional<double> GridZoomThreshold(double unitSecond, double minorGrid, int pixelPerMinorGrid)
{
    // A step of at least one pixel keeps the number of points within the tile's pixels.
    if (!(minorGrid > 0.0) || !(unitSecond > 0.0) || !std::isfinite(minorGrid) || !std::isfinite(unitSecond))
        return std::nullopt;
    // A minor step is MinorGrid * 1e-6 / unitSecond CAD units and z times that in pixels. For
    // example, unitSecond 0.001, MinorGrid 1000 and PixelPerMinorGrid 4 give a 1-unit step and
    // threshold 4.
    return unitSecond * 1000000.0 * std::max(pixelPerMinorGrid, 1) / minorGrid;
}

void DrawGrid(const TRenderContext& context, int tileX, int tileY, QImage& bitmap)
{
    if (!context.ShowGrid)
        return;
    const std::optional<double> threshold = GridZoomThreshold(context.UnitSecond, context.MinorGrid, context.PixelPerMinorGrid);
    const double z = context.View.DisplayZoomRatio;
    // The grid is drawn only strictly above the threshold; a NaN zoom also fails the comparison.
    if (!threshold || !(z > *threshold))
        return;
    const double unit = context.UnitSecond;
    // Grid index gx stands for CAD coordinate gx / unit * g, so dividing a CAD coordinate by g /
    // unit gives the nearest index.
    const double g = context.MinorGrid * 0.000001;
    const int width = bitmap.width();
    const int height = bitmap.height();
    // q1 is the tile's bottom-left pixel corner and q2 its top-right one; the swaps below order
    // the indices however the view maps the corners.
    const TPoint q1 = CanvasToCADPoint(context.View, {tileX, tileY + height});
    const TPoint q2 = CanvasToCADPoint(context.View, {tileX + width, tileY});
    int64_t gx1 = RoundToCoordinate(q1.X * unit / g), gy1 = RoundToCoordinate(q1.Y * unit / g);
    int64_t gx2 = RoundToCoordinate(q2.X * unit / g), gy2 = RoundToCoordinate(q2.Y * unit / g);
    if (gx1 > gx2)
        std::swap(gx1, gx2);
    if (gy1 > gy2)
        std::swap(gy1, gy2);
    // Rounding at the threshold may let a step shrink below a pixel; the count stays bounded.
    const double count = (static_cast<double>(gx2 - gx1) + 1.0) * (static_cast<double>(gy2 - gy1) + 1.0);
    // This allows up to 4 points for each pixel of the tile widened by 8 both ways. For example, a
    // 256 x 256 tile allows 278784 points; beyond that the tile gets no grid at all.
    if (count > 4.0 * (width + 8.0) * (height + 8.0))
        return;
    const QRgb color = TColorToQRgb(context.GridColor);
    // On a black background, minor points are single pixels and major points 5-pixel crosses. On
    // any other background, minor points are 5-pixel crosses and major points also get arms of 3.
    const bool blackBackground = context.BackGroundColor == 0;
    const int major = context.MajorGrid;
    for (int64_t gx = gx1; gx <= gx2; ++gx) {
        for (int64_t gy = gy1; gy <= gy2; ++gy) {
            // The index is rounded back to an integer CAD point before projection, so a grid point
            // lands where a shape at that coordinate is drawn.
            const TPoint point{RoundToInt32(gx / unit * g), RoundToInt32(gy / unit * g)};
            const TPoint pixel = CADToCanvasPoint(context.View, point);
            const int64_t x = static_cast<int64_t>(pixel.X) - tileX;
            const int64_t y = static_cast<int64_t>(pixel.Y) - tileY;
            // A point is major when both indices are multiples of MajorGrid; a MajorGrid below 1
            // means no major points and keeps the modulo away from zero.
            const bool isMajor = major >= 1 && gx % major == 0 && gy % major == 0;
            if (blackBackground) {
                SetPixel(bitmap, x, y, color);
                if (isMajor)
                    Cross(bitmap, x, y, 1, color);
            } else {
                Cross(bitmap, x, y, 1, color);
                if (isMajor)
                    Cross(bitmap, x, y, 3, color);
            }
        }
    }
}

TNameLayout LayoutFrameName(int left, int right, int top, int bottom, int angle, bool mirrored, const QString& name,
                            const QString& magnification, float displayScale, const TMeasureText& measure)
{
    TNameLayout layout;
    // Only the four axis-aligned angles get a name; any other angle returns the default layout
    // with Drawn false.
    const bool level = angle == 0 || angle == 1800;
    const bool upright = angle == 900 || angle == 2700;
    if (!level && !upright)
        return layout;
    // The name block must stay under 80% of each frame side.
    const double wLim = std::abs(static_cast<double>(right) - left) * 0.8;
    const double hLim = std::abs(static_cast<double>(bottom) - top) * 0.8;
    // Extents are taken at 20 points and divided by 20 to give a size per point, plus 1. For
    // example, a 200 x 30 extent gives rw 11 and rh 2.5; a magnification adds its height and a
    // 2-pixel gap.
    const TSize e1 = measure(name, 20);
    float rw, rh;
    if (!magnification.isEmpty()) {
        const TSize e2 = measure(magnification, 20);
        rw = static_cast<float>(std::max(e1.cx, e2.cx)) / 20.0f + 1.0f;
        rh = static_cast<float>(e1.cy + e2.cy + 2) / 20.0f + 1.0f;
    } else {
        rw = static_cast<float>(e1.cx) / 20.0f + 1.0f;
        rh = static_cast<float>(e1.cy) / 20.0f + 1.0f;
    }
    // A turned name is measured against the frame's other side.
    const double limitW = level ? wLim : hLim;
    const double limitH = level ? hLim : wLim;
    // When even 6 points do not fit, no name is tried. For example, rw 11 gives 66, which passes a
    // 100-pixel-wide frame's limit of 80.
    if (RoundHalfEven(6.0 * rw) >= limitW || RoundHalfEven(6.0 * rh) >= limitH)
        return layout;
    // Sizes are tried from index 15 down, and the first whose scaled block fits strictly inside
    // the limits is kept.
    for (int s = 15; s >= 0; --s) {
        const int w = RoundToInt32(FontPointSize(s) * static_cast<double>(rw));
        const int h = RoundToInt32(FontPointSize(s) * static_cast<double>(rh));
        if (w < limitW && h < limitH) {
            layout.SizeIndex = s;
            layout.Width = w;
            layout.Height = h;
            break;
        }
    }
    // Index 0, or no size fitting, draws no name.
    if (layout.SizeIndex < 1)
        return layout;
    // A non-positive display scale counts as 1; only the half sizes used for the edges are divided
    // by it.
    const double scale = displayScale > 0.0f ? displayScale : 1.0;
    const int hw = RoundToInt32(layout.Width / scale) / 2;
    const int hh = RoundToInt32(layout.Height / scale) / 2;
    // Turned by 900 or 2700, the block's width lies along the frame's height.
    const int boxW = level ? layout.Width : layout.Height;
    const int boxH = level ? layout.Height : layout.Width;
    if (!(boxW < right - left && boxH < bottom - top))
        return layout;
    // The centre is summed in 64 bits so left + right cannot overflow int.
    const int cx = static_cast<int>((static_cast<int64_t>(left) + right) / 2);
    const int cy = static_cast<int>((static_cast<int64_t>(top) + bottom) / 2);
    // The name is centred on the frame; mirroring exchanges the edges across its text line.
    const int halfAcross = level ? hw : hh;
    const int halfAlong = level ? hh : hw;
    layout.Left = cx - halfAcross;
    layout.Right = cx + halfAcross;
    layout.Top = cy - halfAlong;
    layout.Bottom = cy + halfAlong;
    // Swapping Top and Bottom, or Left and Right, makes the later StretchDraw flip the image
    // across the text line.
    if (mirrored) {
        if (level)
            std::swap(layout.Top, layout.Bottom);
        else
            std::swap(layout.Left, layout.Right);
    }
    layout.Drawn = true;
    return layout;
}

namespace {

// Clamping to plus or minus 2^30 keeps sums and differences such as r - l and l + (r - l) / 2
// inside int.
int FramePixel(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, -(int64_t{1} << 30), int64_t{1} << 30)); }

// The name block (name, and the magnification under it) turned by angle in an image of the
// turned box's size, transparent around the glyphs.
QImage NameImage(const TCanvasFont& font, const QString& name, const QString& magnification, int angle, int boxW, int boxH, TColor color)
{
    // The image is at least 1 x 1 so a zero-sized box still gives a valid image.
    QImage image(std::max(boxW, 1), std::max(boxH, 1), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setFont(font.Font);
    painter.setPen(TColorToQColor(color));
    const TSize e1 = MeasureText(font.Font, name);
    const TSize e2 = magnification.isEmpty() ? TSize{} : MeasureText(font.Font, magnification);
    const int blockW = std::max(e1.cx, e2.cx);
    const int blockH = magnification.isEmpty() ? e1.cy : e1.cy + 2 + e2.cy;
    // The block is turned about the image centre; Qt's positive rotation is clockwise on screen,
    // so the negated angle turns it counter-clockwise.
    painter.translate(image.width() / 2.0, image.height() / 2.0);
    painter.rotate(-angle / 10.0);
    painter.translate(-blockW / 2.0, -blockH / 2.0);
    const QFontMetrics metrics(font.Font);
    // The baseline at the ascent puts the text's top at the block's top; the magnification sits
    // below after the name's height and a 2-pixel gap, as rh in LayoutFrameName allows.
    painter.drawText(QPointF(0, metrics.ascent()), name);
    if (!magnification.isEmpty())
        painter.drawText(QPointF(0, e1.cy + 2 + metrics.ascent()), magnification);
    return image;
}

}  // namespace

namespace {

// A dashed outline as the canvas draws Rectangle(l, t + 1, r + 1, b): columns l..r, rows t + 1 to
// b - 1. Only the pixels on the tile are walked; the dashes run from each edge's start.
void DashedOutline(QImage& image, int64_t l, int64_t t, int64_t r, int64_t b, QRgb color)
{
    const int64_t top = t + 1;
    const int64_t bottom = b - 1;
    // A frame less than 2 rows tall, or with r < l, draws nothing.
    if (r < l || bottom < top)
        return;
    // Dashes are 4 pixels on and 2 off: steps 0 to 3 are drawn, 4 and 5 skipped, then 6 is drawn
    // again.
    const auto dash = [](int64_t step) { return step % 6 < 4; };
    const auto row = [&](int64_t y) {
        if (y < 0 || y >= image.height())
            return;
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(y)));
        // The step is measured from l and not from the tile edge, so a frame crossing several
        // tiles keeps its dashes continuous.
        for (int64_t x = std::max<int64_t>(l, 0); x <= std::min<int64_t>(r, image.width() - 1); ++x)
            if (dash(x - l))
                line[x] = color;
    };
    const auto column = [&](int64_t x) {
        if (x < 0 || x >= image.width())
            return;
        for (int64_t y = std::max<int64_t>(top, 0); y <= std::min<int64_t>(bottom, image.height() - 1); ++y)
            if (dash(y - top))
                reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(y)))[x] = color;
    };
    row(top);
    row(bottom);
    column(l);
    column(r);
}

// The tile pixels under the names written so far, one byte a pixel.
class TWrittenNames {
public:
    // One byte for each tile pixel, row-major; the size is computed in size_t.
    TWrittenNames(int width, int height) : Width_(width), Covered_(static_cast<size_t>(width) * static_cast<size_t>(height), 0) {}
    // r lies on the tile.
    bool Covers(const QRect& r) const
    {
        // No clipping is done here, so r must lie on the tile (the caller's precondition).
        for (int y = r.top(); y <= r.bottom(); ++y) {
            const auto row = Covered_.begin() + static_cast<ptrdiff_t>(y) * Width_;
            if (std::any_of(row + r.left(), row + r.right() + 1, [](uint8_t covered) { return covered != 0; }))
                return true;
        }
        return false;
    }
    // Marks every pixel of r as covered; r must lie on the tile as for Covers.
    void Add(const QRect& r)
    {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            const auto row = Covered_.begin() + static_cast<ptrdiff_t>(y) * Width_;
            std::fill(row + r.left(), row + r.right() + 1, uint8_t{1});
        }
    }

private:
    int Width_;
    std::vector<uint8_t> Covered_;
};

}  // namespace

int DrawSrefFrames(const TRenderContext& context, TDevidedBitmap& tile, const TTileWalk& walk)
{
    // With nothing to draw, the tile is left untouched and 0 is returned.
    if (walk.Frames.empty() && walk.ArrayFrames.empty())
        return 0;
    // Edges are ordered with min and max, so the corner order of PointMin and PointMax does not
    // matter; they are made tile-relative and then clamped.
    const auto frameEdges = [&](const TDrawElementSRef& e, int& l, int& r, int& t, int& b) {
        const TPoint64 p1 = ViewToPixel64(context.View, e.PointMin.X, e.PointMin.Y);
        const TPoint64 p2 = ViewToPixel64(context.View, e.PointMax.X, e.PointMax.Y);
        l = FramePixel(std::min(p1.X, p2.X) - tile.X);
        r = FramePixel(std::max(p1.X, p2.X) - tile.X);
        t = FramePixel(std::min(p1.Y, p2.Y) - tile.Y);
        b = FramePixel(std::max(p1.Y, p2.Y) - tile.Y);
    };
    // Outlines go straight onto the tile; a canvas is made when the first name is drawn.
    std::unique_ptr<TCanvas> canvas;
    // Outlines go through target, which points at the canvas image once a canvas exists, so they
    // are not lost when the canvas is copied back.
    QImage* target = &tile.Bitmap;
    const int width = tile.Bitmap.width();
    const int height = tile.Bitmap.height();
    // Frames whose visible outline is the same are drawn once.
    std::unordered_set<uint64_t> outlines;
    int names = 0;
    const auto outlineOnce = [&](int l, int t, int r, int b, QRgb color) {
        // Edges are clamped to -2..width+1 and -2..height+1: an off-tile edge stays off the tile,
        // and frames that differ only beyond the tile get the same key.
        l = std::clamp(l, -2, width + 1);
        t = std::clamp(t, -2, height + 1);
        r = std::clamp(r, -2, width + 1);
        b = std::clamp(b, -2, height + 1);
        // Each edge is shifted by 2 and packed into 16 bits of the key. For example, l = -500
        // clamps to -2 and packs as 0.
        const auto field = [](int v) { return static_cast<uint64_t>(static_cast<uint16_t>(v + 2)); };
        if (outlines.insert(field(l) << 48 | field(t) << 32 | field(r) << 16 | field(b)).second)
            DashedOutline(*target, l, t, r, b, color);
    };
    if (!walk.Frames.empty()) {
        const QRgb lineColor = TColorToQRgb(context.SrefLineColor);
        const TCanvasFont measureFont = MakeDisplayFont(context.DisplayFontName, 10);
        // The point-size argument is ignored; every text is measured with this one font.
        const TMeasureText measure = [&](const QString& text, int) { return MeasureText(measureFont.Font, text); };
        TWrittenNames written(width, height);
        // overlapping counts the names written over pixels already covered.
        int overlapping = 0;
        for (const TDrawElementSRef& frame : walk.Frames) {
            const TFlatternElementSRefForDraw& p = walk.Placements[static_cast<size_t>(frame.FlatternSRefIndex)];
            int l, r, t, b;
            frameEdges(frame, l, r, t, b);
            outlineOnce(l, t, r, b, lineColor);
            // Even the smallest name needs a frame of 8 pixels both ways; a name whose frame
            // misses the tile cannot reach into it.
            if (r - l < 8 || b - t < 8 || r < 0 || l > width || b < 0 || t > height)
                continue;
            // A name is centred on its frame: once no more names may lie on others, a frame whose
            // centre is under a written name is passed without laying its name out.
            const QRect centre(l + (r - l) / 2, t + (b - t) / 2, 1, 1);
            // Only after the overlap cap is reached, a frame whose centre pixel is on the tile and
            // already covered is skipped cheaply; the on-tile test keeps Covers' precondition.
            if (overlapping >= MaxOverlappingNamesPerTile && QRect(0, 0, width, height).contains(centre) && written.Covers(centre))
                continue;
            // The angle combines the instance's angle and the view rotation in tenths of a degree.
            // For example, ANGLE 90 and rotation 0 give 900; ANGLE 45 gives 450, which
            // LayoutFrameName does not lay out.
            const int angle = static_cast<int>(RoundToInt64(p.ANGLE * 10.0 + context.View.RotationAngle * 10.0) % 3600);
            // A name is mirrored when exactly one of the instance and the view mirrors.
            const bool mirrored = p.Mirror != context.View.MirrorMode;
            // FillFrameTexts fills SNAME and MAG in a copy, leaving the walk's frame list as it
            // is.
            TDrawElementSRef e = frame;
            FillFrameTexts(*context.Stream, walk, e);
            const TNameLayout layout = LayoutFrameName(l, r, t, b, angle, mirrored, e.SNAME, e.MAG, context.DisplayScale, measure);
            if (!layout.Drawn)
                continue;
            // The layout's edges may be swapped for mirroring, so they are ordered before clipping
            // to the tile.
            const QRect onTile = QRect(QPoint(std::min(layout.Left, layout.Right), std::min(layout.Top, layout.Bottom)),
                                       QPoint(std::max(layout.Left, layout.Right), std::max(layout.Top, layout.Bottom)))
                                     .intersected(QRect(0, 0, width, height));
            if (onTile.isEmpty())
                continue;
            // A name on uncovered pixels is always written; a covered one uses up the cap and is
            // skipped once the cap is reached.
            if (written.Covers(onTile)) {
                if (overlapping >= MaxOverlappingNamesPerTile)
                    continue;
                ++overlapping;
            }
            written.Add(onTile);
            // The canvas starts as a copy of the tile with the outlines drawn so far; later
            // outlines and names go onto it.
            if (!canvas) {
                canvas = std::make_unique<TCanvas>(width, height);
                canvas->Draw(0, 0, tile.Bitmap);
                target = &canvas->Image();
            }
            ++names;
            const bool level = angle == 0 || angle == 1800;
            const TCanvasFont font = MakeDisplayFont(context.DisplayFontName, layout.SizeIndex);
            // The image has the turned box's size and is stretched into the layout rectangle,
            // flipped where its edges are swapped.
            const QImage image = NameImage(font, e.SNAME, e.MAG, angle, level ? layout.Width : layout.Height,
                                           level ? layout.Height : layout.Width, context.SrefNameColor);
            canvas->StretchDraw(layout.Left, layout.Top, layout.Right, layout.Bottom, image);
        }
    }
    if (!walk.ArrayFrames.empty()) {
        const QRgb lineColor = TColorToQRgb(context.ArefLineColor);
        // The set is cleared, so an array outline matching a frame outline is still drawn in the
        // array colour.
        outlines.clear();
        for (const TDrawElementSRef& e : walk.ArrayFrames) {
            int l, r, t, b;
            frameEdges(e, l, r, t, b);
            outlineOnce(l, t, r, b, lineColor);
        }
    }
    // Without a canvas, every outline already lies on tile.Bitmap.
    if (canvas)
        tile.Bitmap = canvas->Image();
    return names;
}
