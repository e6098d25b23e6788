#pragma once
// The 12 x 12 grid of tile bitmaps of a layout window: the centre 4 x 4 tiles cover the visible
// picture, the outer ring about one picture on every side. This file holds the tile record and
// the pure arithmetic of a redraw's preparation: tile size, tile boxes, drawing limits, ruler step.
#include "layoutwindow/ViewGeometry.h"

#include <QImage>

#include <array>

constexpr int TileColumns = 12;
constexpr int TileRows = 12;
constexpr int CentreTileFirst = 4;
constexpr int CentreTileLast = 7;

inline bool IsCentreTile(int i, int j)
{
    return i >= CentreTileFirst && i <= CentreTileLast && j >= CentreTileFirst && j <= CentreTileLast;
}

struct TDevidedBitmap {
    QImage Bitmap;                          // Format_RGB32, tile width x tile height
    TPoint ScreenPointMin, ScreenPointMax;  // the tile's area in view orientation, widened
    int X = 0;                              // top-left pixel of the tile in the picture
    int Y = 0;
    TPoint PointMin, PointMax;  // the tile's area in structure coordinates
    bool Drawn = false;
    uint8_t Unfinished = 0;  // TTileLimit bits of the limits that stopped its drawing
    int64_t ShapeWork = 0;   // the shape work spent on it (for measuring)
};

// DevidedBitmaps[i][j]: i = tile column, j = tile row.
using TDevidedBitmaps = std::array<std::array<TDevidedBitmap, TileRows>, TileColumns>;

// A picture size divided by 4, raised to the next multiple of 8 (0 for an empty picture).
int DevidedBitmapSizeFor(int pictureSize);

// Drawing limits of a redraw in database units.
struct TDrawLimits {
    int32_t SizeLimitInCADSize = 0;
    int32_t PixellLimitInCADSize = 0;
    int32_t HatchSizeLimitInCADSize = 0;
    int32_t MaxStringCADSize = 0;
    int32_t Widening = 1;  // Ceil(1 / zoom): the widening of every tile's view box
};
TDrawLimits CalcDrawLimits(float zoomRatio, float xySizeLimit, int maxStringWidth);

// Tick step of the rulers (0.01 micrometre units) and the length of one step.
struct TRulerStep {
    int32_t RulerAxisStep = 1;
    double RulerStepLength = 0.0;
};
TRulerStep CalcRulerStep(float zoomRatio, double unitSecond);

// Texts are drawn unless switched off, skipped at small zoom (TextSkipMode 1) or in the
// bird's-eye window.
bool CalcTextEnable(bool textVisible, int textSkipMode, float zoomRatio, double textSkipLimitOfZoomRatio, int imageIndex);

// Position and boxes of tile (i, j) for the view: X, Y, PointMin/Max, ScreenPointMin/Max.
void SetTileGeometry(const TViewGeometry& view, int tileWidth, int tileHeight, int32_t widening, int i, int j, TDevidedBitmap& tile);

// Whether a tile placed at (x, y) meets a picture of the given size.
inline bool TileMeetsPicture(int x, int y, int tileWidth, int tileHeight, int pictureWidth, int pictureHeight)
{
    return x + tileWidth > 0 && x < pictureWidth && y + tileHeight > 0 && y < pictureHeight;
}
