/*
 * Turns the limit bits a tile records into readable text and writes that text on the picture. It
 * also gives a tile's shape-work budget.
 */
#include "layoutwindow/TileLimits.h"

#include "layoutwindow/MessageOverlay.h"

#include <QStringList>

#include <algorithm>

// Negative sizes count as 0, and any tile smaller than 64 x 64 pixels gets the budget of that
// area. A 32 x 32 tile gets 4096 x 4096 = 16777216 units; a 100 x 100 tile gets 40960000.
int64_t ShapeWorkLimit(int tileWidth, int tileHeight)
{
    const int64_t pixels = static_cast<int64_t>(std::max(tileWidth, 0)) * std::max(tileHeight, 0);
    return ShapeWorkPerPixel * std::max<int64_t>(pixels, 64 * 64);
}

QString UnfinishedTileMessage(uint8_t limits)
{
    // The reached limits are listed in bit order and joined with commas.
    QStringList reached;
    if (limits & TileLimitShapeWork)
        reached << QStringLiteral("%1 shape steps per pixel").arg(ShapeWorkPerPixel);
    if (limits & TileLimitPlacements)
        reached << QStringLiteral("%1 placements").arg(MaxPlacementsPerTile);
    if (limits & TileLimitFrames)
        reached << QStringLiteral("%1 frames").arg(MaxFramesPerTile);
    if (limits & TileLimitTexts)
        reached << QStringLiteral("%1 texts").arg(MaxTextsPerTile);
    if (limits & TileLimitTextPlacements)
        reached << QStringLiteral("%1 text placements").arg(MaxTextPlacementsPerTile);
    return QStringLiteral("Picture not finished. Tile limit: ") + reached.join(QStringLiteral(", "));
}

QRect DrawUnfinishedTileMessage(TCanvas& canvas, uint8_t limits, const QString& fontName, TColor textColor, TColor background)
{
    // With no bit set nothing is drawn, and an empty rectangle is returned.
    if (limits == 0)
        return {};
    return DrawPictureMessageLine(canvas, UnfinishedTileMessage(limits), 1, fontName, textColor, background);
}
