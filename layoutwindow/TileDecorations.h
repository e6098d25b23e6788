#pragma once
// What the shape renderer adds to a tile besides shapes: the axis lines (under the layers), the
// grid points (over the fills, under the raster marks), and the dashed frames with the names of
// placed instances and the dashed outlines of arrays (on the finished tile).
#include "layoutwindow/RenderContext.h"
#include "layoutwindow/TileWalk.h"

#include <functional>
#include <optional>

// Axis lines through the structure origin or the picture centre, in tile pixels.
void DrawAxis(const TRenderContext& context, int tileX, int tileY, QImage& bitmap);
// Grid points of the minor and major grid, when a minor step is longer than PixelPerMinorGrid
// pixels.
void DrawGrid(const TRenderContext& context, int tileX, int tileY, QImage& bitmap);
// Frames and names of the walk's frame list, then the outlines of its array-frame list; returns
// the number of names written. A name that lies apart from the names already written on the tile
// is always written (the tile's area bounds them); a name that lies on others is written only
// while fewer than MaxOverlappingNamesPerTile such names are, so that a stack of instances at one
// place (by the hundred thousand in an array of overlapping elements) costs a bounded time.
constexpr int MaxOverlappingNamesPerTile = 128;
int DrawSrefFrames(const TRenderContext& context, TDevidedBitmap& tile, const TTileWalk& walk);

// The zoom ratio above which the grid is drawn; nullopt when the settings allow no grid.
std::optional<double> GridZoomThreshold(double unitSecond, double minorGrid, int pixelPerMinorGrid);

// Where and how large the name of a frame is set. Measure gives the extent of a text at a point
// size.
struct TNameLayout {
    int SizeIndex = -1;  // index into the font sizes; the name is drawn only when >= 1
    int Width = 0;       // w and h of the chosen size (unturned text block)
    int Height = 0;
    // The rectangle into which the unturned-and-turned text box is played; an exchanged pair of
    // edges mirrors the name across its text line.
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool Drawn = false;
};
using TMeasureText = std::function<TSize(const QString& text, int pointSize)>;
// Frame with pixel edges L..R, T..B; angle in tenths of a degree; mirrored = the instance's
// mirror xor the view's.
TNameLayout LayoutFrameName(int left, int right, int top, int bottom, int angle, bool mirrored, const QString& name,
                            const QString& magnification, float displayScale, const TMeasureText& measure);
