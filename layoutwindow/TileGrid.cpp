/*
 * Works out the per-zoom values of tile drawing: the tile size, CAD-size limits, ruler step and
 * whether text is drawn. It also gives each tile its pixel origin and its rectangles in structure
 * and view space. All conversions clamp to the integer range rather than overflow.
 */
#include "layoutwindow/TileGrid.h"

#include <algorithm>
#include <cmath>

int DevidedBitmapSizeFor(int pictureSize)
{
    // The tile size is a quarter of the picture rounded up to a multiple of 8, and 0 for a
    // negative size. For example, 1000 gives 250, then 256.
    const int quarter = std::max(pictureSize, 0) / 4;
    return (quarter + 7) / 8 * 8;
}

namespace {

int32_t TruncToInt32(double v) { return ClampToInt32(std::trunc(v)); }
int32_t CeilToInt32(double v) { return ClampToInt32(std::ceil(v)); }

}  // namespace

TDrawLimits CalcDrawLimits(float zoomRatio, float xySizeLimit, int maxStringWidth)
{
    // A non-positive zoom counts as 1.
    const double z = zoomRatio > 0.0f ? zoomRatio : 1.0;
    TDrawLimits limits;
    limits.SizeLimitInCADSize = TruncToInt32(static_cast<double>(xySizeLimit) / z);
    // The CAD length of one pixel, truncated. For example, zoom 0.25 gives 4, and any zoom above 1
    // gives 0.
    limits.PixellLimitInCADSize = TruncToInt32(1.0 / z);
    limits.HatchSizeLimitInCADSize = ClampToInt32(2 * static_cast<int64_t>(limits.PixellLimitInCADSize));
    limits.MaxStringCADSize = CeilToInt32(static_cast<double>(maxStringWidth) / z);
    // This rounds up instead, so zoom 0.3 gives ceil(3.33) = 4 and any positive zoom gives at
    // least 1.
    limits.Widening = CeilToInt32(1.0 / z);
    return limits;
}

TRulerStep CalcRulerStep(float zoomRatio, double unitSecond)
{
    const double z = zoomRatio;
    TRulerStep step;
    // The step grows by ten for each decade the zoom falls; for example, zoom 0.003 gives 1000.
    if (z < 5e-7)
        step.RulerAxisStep = 10000000;
    else if (z < 5e-6)
        step.RulerAxisStep = 1000000;
    else if (z < 5e-5)
        step.RulerAxisStep = 100000;
    else if (z < 5e-4)
        step.RulerAxisStep = 10000;
    else if (z < 0.005)
        step.RulerAxisStep = 1000;
    else if (z < 0.05)
        step.RulerAxisStep = 100;
    else if (z < 0.5)
        step.RulerAxisStep = 10;
    else
        step.RulerAxisStep = 1;
    // A zero unit gives a ruler step length of 0 instead of dividing by zero.
    step.RulerStepLength = unitSecond != 0.0 ? z / unitSecond / 1e8 * step.RulerAxisStep : 0.0;
    return step;
}

bool CalcTextEnable(bool textVisible, int textSkipMode, float zoomRatio, double textSkipLimitOfZoomRatio, int imageIndex)
{
    bool enable = textVisible;
    // Mode 1 hides texts at or below the zoom limit; image index 2 never shows texts.
    if (textSkipMode == 1 && zoomRatio <= textSkipLimitOfZoomRatio)
        enable = false;
    if (imageIndex == 2)
        enable = false;
    return enable;
}

void SetTileGeometry(const TViewGeometry& view, int tileWidth, int tileHeight, int32_t widening, int i, int j, TDevidedBitmap& tile)
{
    // Tile indices are offset by 4, so i = 4 starts at pixel 0 and i = 0 at -4 tile widths, for
    // example -1024 for 256-pixel tiles.
    tile.X = (i - 4) * tileWidth;
    tile.Y = (j - 4) * tileHeight;
    const double z = view.DisplayZoomRatio > 0.0f ? view.DisplayZoomRatio : 1.0;
    const int64_t m = view.DisplayMargin;
    const int64_t h = view.ImageHeight;
    const int64_t left = tile.X;
    const int64_t right = static_cast<int64_t>(tile.X) + tileWidth;
    const int64_t top = tile.Y;
    const int64_t bottom = static_cast<int64_t>(tile.Y) + tileHeight;
    // Pixels become view coordinates: the margin is removed, the result divided by the zoom, and y
    // flipped against the image height. The lower corner is truncated and the upper rounded up, so
    // the rectangle covers the whole tile.
    const int64_t ax = ClampToInt64(std::trunc(static_cast<double>(left - m) / z)) - view.DisplayOrigin.X;
    const int64_t ay = ClampToInt64(std::trunc(static_cast<double>(h - m - bottom) / z)) - view.DisplayOrigin.Y;
    const int64_t bx = ClampToInt64(std::ceil(static_cast<double>(right - m) / z)) - view.DisplayOrigin.X;
    const int64_t by = ClampToInt64(std::ceil(static_cast<double>(h - m - top) / z)) - view.DisplayOrigin.Y;
    const TPoint a = ViewToStructure(view, ax, ay);
    const TPoint b = ViewToStructure(view, bx, by);
    tile.PointMin = {std::min(a.X, b.X), std::min(a.Y, b.Y)};
    tile.PointMax = {std::max(a.X, b.X), std::max(a.Y, b.Y)};
    TPoint viewMin, viewMax;
    RectangleToView(view, tile.PointMin, tile.PointMax, viewMin, viewMax);
    // The view rectangle is widened by the widening on every side.
    tile.ScreenPointMin = {ClampToInt32(static_cast<int64_t>(viewMin.X) - widening), ClampToInt32(static_cast<int64_t>(viewMin.Y) - widening)};
    tile.ScreenPointMax = {ClampToInt32(static_cast<int64_t>(viewMax.X) + widening), ClampToInt32(static_cast<int64_t>(viewMax.Y) + widening)};
}
