#pragma once
// The tile text renderer: the TEXT elements of the shown structure and of the structures placed
// in it down to the display depth, centred on their anchors, turned with the view and, under
// TextSkipMode 2 and 3, left out where they would cover other texts.
#include "layoutwindow/RenderContext.h"
#include "layoutwindow/TileLimits.h"

#include <vector>

// One collected text: its place in the tile and whether it is drawn.
struct TCollectedText {
    int32_t StructureIndex = -1;
    int32_t TextIndex = -1;
    int16_t Level = 0;
    int64_t X = 0, Y = 0;  // anchor pixel in the tile
    int Angle = 0;         // tenths of a degree: 0, 900, 1800 or 2700
    int64_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    bool Visible = true;
};

// The texts of the tile that meet the collection rectangle, in collection order (their levels
// never fall): no more than MaxTextsPerTile, from no more than MaxTextPlacementsPerTile
// placements.
std::vector<TCollectedText> CollectTileTexts(const TRenderContext& context, const TDevidedBitmap& tile);
// The same into texts; returns the limits that left texts out (TileLimitTexts,
// TileLimitTextPlacements), 0 when none did.
uint8_t CollectTileTexts(const TRenderContext& context, const TDevidedBitmap& tile, std::vector<TCollectedText>& texts);
// Which collected texts are drawn under textSkipMode, for a tile of the given size.
void ResolveTextVisibility(std::vector<TCollectedText>& texts, int textSkipMode, int tileWidth, int tileHeight);
// Whether two texts' boxes meet (closed on both axes: touching counts).
bool TextBoxesMeet(const TCollectedText& a, const TCollectedText& b);
// The texts drawn on the tile, in collection order: those CollectTileTexts and then
// ResolveTextVisibility leave visible. Under TextSkipMode 2 and 3 no more texts than these are
// held at once, so MaxTextsPerTile does not apply there. Returns the limits that left texts out.
uint8_t TileTextsDrawn(const TRenderContext& context, const TDevidedBitmap& tile, std::vector<TCollectedText>& drawn);
// Draws the texts of TileTextsDrawn, adds the limits its texts reached to the tile's Unfinished
// and sets its Drawn flag.
void DrawDevidedBitmapText(const TRenderContext& context, TDevidedBitmap& tile);
