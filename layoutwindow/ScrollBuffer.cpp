/*
 * Moves the picture without a full redraw, from the tiles of each window's TLayoutImage.
 * DragPreviewOffset decides whether a mouse move changes the preview offset. DrawDraggingTiles
 * first renders, column by column in parallel, any undrawn tile that the offset brings onto the
 * picture, and only then copies every drawn tile moved by that offset and fills the uncovered
 * margin. ShiftImageStep handles held-key panning: it adds up the fractions of the view scrolled,
 * moves the view, and sets the view's PixelShift that placing the tiles reads. Once a whole view
 * has been scrolled it asks for a full redraw instead.
 */
#include "layoutwindow/ScrollBuffer.h"

#include "common/ParallelFor.h"
#include "layoutwindow/MessageOverlay.h"
#include "layoutwindow/ShapeRenderer.h"
#include "layoutwindow/TextRenderer.h"
#include "layoutwindow/TileLimits.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

std::optional<TPoint> DragPreviewOffset(TPoint d, TPoint shown)
{
    if (d == shown)
        return std::nullopt;
    // The difference is taken in 64 bits so that subtracting far-apart 32-bit offsets cannot
    // overflow. For example, d=(20,3) with shown=(10,0) differs by 10 and 3, so no new offset is
    // returned.
    if (std::abs(static_cast<int64_t>(d.X) - shown.X) < 16 && std::abs(static_cast<int64_t>(d.Y) - shown.Y) < 16)
        return std::nullopt;
    int64_t dx = d.X;
    int64_t dy = d.Y;
    // The axis lock applies to d itself, not to the difference from shown. For d=(100,5), 100 > 5
    // × 11.43 ≈ 57.2, so the offset becomes (100,0).
    LockToAxis(dx, dy);
    return TPoint{static_cast<int32_t>(dx), static_cast<int32_t>(dy)};
}

namespace {

// Where tile (i, j) lands on the picture for a preview offset d, held far inside the int range
// so that adding a tile size cannot overflow.
TPoint PlacedTile(const TLayoutImage& image, const TDevidedBitmap& tile, TPoint d)
{
    // 2^29 leaves room for any tile size to be added to the result without leaving the int32
    // range.
    constexpr int64_t limit = int64_t{1} << 29;
    return {static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(tile.X) + image.View.PixelShift.X + d.X, -limit, limit)),
            static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(tile.Y) + image.View.PixelShift.Y + d.Y, -limit, limit))};
}

bool TileUsable(const TLayoutImage& image, const TDevidedBitmap& tile)
{
    // A tile whose bitmap does not match the image's current tile size is never rendered or
    // copied, and neither is any tile while that size is zero.
    return tile.Bitmap.width() == image.DevidedBitmapWidth && tile.Bitmap.height() == image.DevidedBitmapHeight && image.DevidedBitmapWidth > 0
        && image.DevidedBitmapHeight > 0;
}

}  // namespace

int DrawDraggingImageRow(TLayoutImage& image, const TRenderContext& context, TPoint d, int i)
{
    // An empty structure or a column outside the grid renders nothing and returns 0.
    if (context.Structure() == nullptr || i < 0 || i >= TileColumns)
        return 0;
    int rendered = 0;
    for (int j = 0; j < TileRows; ++j) {
        TDevidedBitmap& tile = image.DevidedBitmaps[static_cast<size_t>(i)][static_cast<size_t>(j)];
        if (tile.Drawn || !TileUsable(image, tile))
            continue;
        const TPoint at = PlacedTile(image, tile, d);
        // Only tiles that would be visible at the offset are rendered, so a long drag does not
        // render the whole grid.
        if (!TileMeetsPicture(at.X, at.Y, image.DevidedBitmapWidth, image.DevidedBitmapHeight, image.CADImage.Width(), image.CADImage.Height()))
            continue;
        DrawDevidedBitmap(context, tile);
        if (context.TextEnable)
            DrawDevidedBitmapText(context, tile);
        ++rendered;
    }
    return rendered;
}

void FillDraggingMargin(TCanvas& canvas, TPoint topLeft, TPoint bottomRight, TColor background)
{
    const int w = canvas.Width();
    const int h = canvas.Height();
    canvas.Pen = {background, TPenStyle::Solid, 1, TPenMode::Copy};
    canvas.Brush = {background, TBrushStyle::Solid, {}};
    // Pen and brush are one colour in copy mode: filling the rectangles sets the same pixels as
    // outlining and filling them.
    if (topLeft.X > 0)
        canvas.FillRect(0, 0, std::min(topLeft.X, w), h);
    // The four strips may overlap at the corners. Each is clamped to the canvas, so corners beyond
    // it on either side still fill the right region.
    if (topLeft.Y > 0)
        canvas.FillRect(0, 0, w, std::min(topLeft.Y, h));
    if (bottomRight.X < w)
        canvas.FillRect(std::max(bottomRight.X, 0), 0, w, h);
    if (bottomRight.Y < h)
        canvas.FillRect(0, std::max(bottomRight.Y, 0), w, h);
}

namespace {

// Copies the drawn tiles moved by d and fills what they leave uncovered. With no tile copied the
// whole picture is background.
void ComposeDraggedTiles(TLayoutImage& image, TPoint d, const TMainFormData& data)
{
    const TColor background = data.BackGroundColor;
    // The minimums start past the grid and maxI at -1, so maxI stays negative only when no tile
    // was copied.
    int minI = TileColumns, maxI = -1, minJ = TileRows, maxJ = -1;
    uint8_t unfinished = 0;
    TCanvas& canvas = image.CADImage;
    for (int i = 0; i < TileColumns; ++i) {
        for (int j = 0; j < TileRows; ++j) {
            const TDevidedBitmap& tile = image.DevidedBitmaps[static_cast<size_t>(i)][static_cast<size_t>(j)];
            if (!tile.Drawn || !TileUsable(image, tile))
                continue;
            const TPoint at = PlacedTile(image, tile, d);
            if (!TileMeetsPicture(at.X, at.Y, image.DevidedBitmapWidth, image.DevidedBitmapHeight, canvas.Width(), canvas.Height()))
                continue;
            canvas.Draw(at.X, at.Y, tile.Bitmap);
            // The unfinished flags of all copied tiles are combined for the message.
            unfinished |= tile.Unfinished;
            minI = std::min(minI, i);
            maxI = std::max(maxI, i);
            minJ = std::min(minJ, j);
            maxJ = std::max(maxJ, j);
        }
    }
    if (maxI < 0) {
        // Both corners at the canvas size make the first strip cover the whole canvas.
        FillDraggingMargin(canvas, {canvas.Width(), canvas.Height()}, {canvas.Width(), canvas.Height()}, background);
        return;
    }
    // The covered area runs from where tile (minI, minJ) lands to the far corner of tile (maxI,
    // maxJ).
    const TPoint topLeft = PlacedTile(image, image.DevidedBitmaps[static_cast<size_t>(minI)][static_cast<size_t>(minJ)], d);
    const TPoint last = PlacedTile(image, image.DevidedBitmaps[static_cast<size_t>(maxI)][static_cast<size_t>(maxJ)], d);
    FillDraggingMargin(canvas, topLeft, {last.X + image.DevidedBitmapWidth, last.Y + image.DevidedBitmapHeight}, background);
    DrawUnfinishedTileMessage(canvas, unfinished, data.DisplayFontName, data.TextColor, background);
}

}  // namespace

int DrawDraggingTiles(std::span<const TDragPreviewWindow> windows, TPoint d, bool renderMissing, const TMainFormData& data)
{
    // Atomic, because the parallel column iterations all add to it.
    std::atomic<int> rendered{0};
    // Most moves find every tile they need already drawn: the loop starts only when one is not.
    auto missing = [&](const TDragPreviewWindow& w) {
        for (const auto& column : w.Image->DevidedBitmaps)
            for (const TDevidedBitmap& tile : column) {
                const TPoint at = PlacedTile(*w.Image, tile, d);
                if (!tile.Drawn && TileUsable(*w.Image, tile)
                    && TileMeetsPicture(at.X, at.Y, w.Image->DevidedBitmapWidth, w.Image->DevidedBitmapHeight, w.Image->CADImage.Width(),
                                        w.Image->CADImage.Height()))
                    return true;
            }
        return false;
    };
    if (renderMissing && std::any_of(windows.begin(), windows.end(), [&](const TDragPreviewWindow& w) { return w.Image != nullptr && w.Context != nullptr && missing(w); })) {
        // One iteration per column renders that column in every window: each writes only its
        // own tiles.
        ParallelFor(0, TileColumns - 1, [&](int i) {
            for (const TDragPreviewWindow& w : windows)
                if (w.Image != nullptr && w.Context != nullptr)
                    rendered += DrawDraggingImageRow(*w.Image, *w.Context, d, i);
        });
    }
    // Composing needs only the image, so a window without a render context is still recomposed
    // from the tiles it already has.
    for (const TDragPreviewWindow& w : windows)
        if (w.Image != nullptr)
            ComposeDraggedTiles(*w.Image, d, data);
    return rendered.load();
}

TShiftImageOutcome ShiftImageStep(TViewGeometry& view, TScrollShift& shift, TPoint structureMin, TPoint structureMax, double shiftX,
                                  double shiftY)
{
    // The totals keep growing past ±1.0 here and are clamped below; the move itself comes from
    // FractionShiftDelta.
    shift.TotalShiftX += shiftX;
    shift.TotalShiftY += shiftY;
    const TPoint64 wanted = FractionShiftDelta(view, structureMin, structureMax, shiftX, shiftY);
    int64_t dx = wanted.X;
    int64_t dy = wanted.Y;
    // A total that leaves −1..1 stops that axis from moving in this step.
    if (shift.TotalShiftX > 1.0 || shift.TotalShiftX < -1.0) {
        shift.TotalShiftX = std::clamp(shift.TotalShiftX, -1.0, 1.0);
        dx = 0;
    }
    if (shift.TotalShiftY > 1.0 || shift.TotalShiftY < -1.0) {
        shift.TotalShiftY = std::clamp(shift.TotalShiftY, -1.0, 1.0);
        dy = 0;
    }
    ShiftScreenRectangle(view, dx, dy);
    // The draw-shift sums saturate at the int32 limits instead of wrapping.
    shift.TotalDrawShiftX = ClampToInt32(static_cast<int64_t>(shift.TotalDrawShiftX) + dx);
    shift.TotalDrawShiftY = ClampToInt32(static_cast<int64_t>(shift.TotalDrawShiftY) + dy);
    // A total clamped to exactly ±1.0 fails this test. For example, 0.9 + 0.2 clamps to 1.0, so
    // the state is reset and a full redraw is asked for.
    if (shift.TotalShiftX > -1.0 && shift.TotalShiftX < 1.0 && shift.TotalShiftY > -1.0 && shift.TotalShiftY < 1.0) {
        // The tiles move by the whole shift since they were rendered, whatever reset the totals
        // in between (a key release does).
        const double z = view.DisplayZoomRatio;
        const double movedX = static_cast<double>(static_cast<int64_t>(view.ScreenPointMin.X) - view.RedrawScreenPointMin.X);
        const double movedY = static_cast<double>(static_cast<int64_t>(view.ScreenPointMin.Y) - view.RedrawScreenPointMin.Y);
        // The pixel shift is the view move since the last redraw times the zoom, with x negated
        // and y kept. For example, a move of 100 units in x at zoom 0.5 gives PixelShift.X = −50.
        view.PixelShift = {RoundToInt32(-movedX * z), RoundToInt32(movedY * z)};
        // From 0.8 of a view onward, the picture also carries the scroll-buffer message.
        if (std::abs(shift.TotalShiftX) >= 0.8 || std::abs(shift.TotalShiftY) >= 0.8)
            return TShiftImageOutcome::ComposedAtLimit;
        return TShiftImageOutcome::Composed;
    }
    shift = {};
    return TShiftImageOutcome::Redraw;
}

QString ScrollBufferLimitMessage() { return QStringLiteral("Scroll buffer limit. Image redrawing..."); }

void DrawScrollBufferLimitMessage(TCanvas& canvas, const QString& fontName, TColor textColor, TColor background)
{
    DrawPictureMessageLine(canvas, ScrollBufferLimitMessage(), 0, fontName, textColor, background);
}
