#pragma once
// The limits of one tile's drawing. Each lies far beyond what a real layout needs of a tile; a
// layout that reaches one (reference cycles, stacks of millions of instances, hundreds of
// thousands of tile-sized polygons) has that tile drawn up to the limit, the tile records which
// limit stopped it, and the picture composed from such a tile says so.
#include "common/Canvas.h"

#include <QString>

#include <cstddef>
#include <cstdint>

// Bits of TDevidedBitmap::Unfinished.
enum TTileLimit : uint8_t {
    TileLimitShapeWork = 1,       // the shape work of a tile (ShapeWorkPerPixel)
    TileLimitPlacements = 2,      // MaxPlacementsPerTile
    TileLimitFrames = 4,          // MaxFramesPerTile
    TileLimitTexts = 8,           // MaxTextsPerTile
    TileLimitTextPlacements = 16  // MaxTextPlacementsPerTile
};

// A tile spends at most this many units of shape work per pixel (a vertex placed, an edge step
// walked, a pixel marked or filled, a shape read), and at least the share of a 64 x 64 tile.
constexpr int64_t ShapeWorkPerPixel = 4096;
int64_t ShapeWorkLimit(int tileWidth, int tileHeight);
// A tile collects no more placements than this, and frames only for this many of them.
constexpr size_t MaxPlacementsPerTile = size_t{1} << 20;
constexpr size_t MaxFramesPerTile = size_t{1} << 16;
// Nor more texts than this where every text is drawn (a flattened memory's tile can hold more;
// where texts that cover others are left out, only those drawn are held), from no more
// placements than this.
constexpr size_t MaxTextsPerTile = size_t{1} << 16;
constexpr size_t MaxTextPlacementsPerTile = size_t{1} << 17;

// "Picture not finished. Tile limit: " and the limits reached, e.g. "1048576 placements".
QString UnfinishedTileMessage(uint8_t limits);
// Writes the message for the limits (none when 0) across the picture, just below its centre,
// where the scroll-buffer message does not cover it. Returns the rectangle written.
QRect DrawUnfinishedTileMessage(TCanvas& canvas, uint8_t limits, const QString& fontName, TColor textColor, TColor background);
