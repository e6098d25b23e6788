/*
 * Prepares one layout window's picture and composes it from tiles. DrawStructureBitmapInit checks
 * the structure and request, fits the view, and resets every tile's image and geometry.
 * MakeRenderContext then copies the view, limits, layer styles and display settings into a render
 * context. From that context, DrawStructureBitmapByLayer renders either the centre tiles or the
 * surrounding ones in parallel. ComposeTiles copies drawn tiles onto the picture and fills the
 * rest with the background. Init must come first so that the tiles have their size and geometry
 * before rendering.
 */
#include "layoutwindow/LayoutImage.h"

#include "common/ParallelFor.h"
#include "layoutwindow/ShapeRenderer.h"
#include "layoutwindow/TextRenderer.h"
#include "layoutwindow/TileLimits.h"

#include <algorithm>

const TSTRUCTURE* TLayoutImage::ShownStructure(const TMainFormData& data) const
{
    // DataIndex picks one of two streams. Any other value, a negative StructureIndex, or one past
    // the stream's structures gives null.
    if (StructureIndex < 0 || DataIndex < 0 || DataIndex > 1)
        return nullptr;
    const TGDS2Stream& stream = data.GDS2Stream[static_cast<size_t>(DataIndex)];
    if (StructureIndex >= static_cast<int32_t>(stream.Structures.size()))
        return nullptr;
    return &stream.Structures[static_cast<size_t>(StructureIndex)];
}

bool TLayoutImage::IsDrawable(const TSTRUCTURE* structure, const TLayerTable& layers)
{
    // A structure with zero width or height is not drawn, nor is anything when no layer is both
    // visible and in use.
    if (structure == nullptr || structure->PointMax.X == structure->PointMin.X || structure->PointMax.Y == structure->PointMin.Y)
        return false;
    return std::any_of(layers.begin(), layers.end(), [](const TLAYER& layer) { return layer.Visible && layer.DataUsing; });
}

bool TLayoutImage::DrawStructureBitmapInit(int32_t structureIndex, const TMainFormData& data, const TLayerTable& layers,
                                           const std::function<void()>& synchronisePartner)
{
    if (structureIndex < 0 || DataIndex < 0 || DataIndex > 1)
        return false;
    const TGDS2Stream& stream = data.GDS2Stream[static_cast<size_t>(DataIndex)];
    if (structureIndex >= static_cast<int32_t>(stream.Structures.size()))
        return false;
    if (!IsDrawable(&stream.Structures[static_cast<size_t>(structureIndex)], layers))
        return false;
    CalcStructureRotate(View);
    TViewGeometry next = View;
    next.ImageWidth = CADImage.Width();
    next.ImageHeight = CADImage.Height();
    next.DisplayMargin = data.DisplayMargin;
    // False for an empty request or a picture without room inside its margins.
    const bool fitted = CalcZoomRatioAndOrigin(next);
    // The minimum is judged on what the picture would show, not on the request, whose shape may
    // differ from the picture's. A refused request gives way to the one the picture still shows,
    // so that the next step starts from what the user sees.
    const int64_t width = static_cast<int64_t>(View.ScreenPointMax.X) - View.ScreenPointMin.X;
    const int64_t height = static_cast<int64_t>(View.ScreenPointMax.Y) - View.ScreenPointMin.Y;
    if (width <= 0 || height <= 0 || (fitted && next.DisplayZoomRatio > MaximumZoomRatio(next))) {
        // With no earlier drawn request, View keeps the refused request as it is.
        if (DrawnRequest_) {
            View.DisplayPointMin = DrawnRequest_->first;
            View.DisplayPointMax = DrawnRequest_->second;
            CalcStructureRotate(View);
        }
        return false;
    }
    // The partner is synchronised before the fit check below, so it still follows a request that
    // this picture lacks the room to show.
    if (synchronisePartner)
        synchronisePartner();
    // A picture too small for its margins keeps the previous view state: nothing divides by a
    // zoom ratio of 0.
    if (!fitted)
        return false;
    View = next;
    // Recorded only after a successful fit; this is what a later refused request falls back to.
    DrawnRequest_ = {View.DisplayPointMin, View.DisplayPointMax};
    const float z = View.DisplayZoomRatio;
    // Everything from here derives from the new zoom ratio, so it is computed only after View is
    // replaced.
    Limits = CalcDrawLimits(z, data.XYSizeLimit, MaxStringWidth);
    View.MirrorAndAngleCoefficient = View.ViewCoefficient();
    TextEnable = CalcTextEnable(data.TextVisible, data.TextSkipMode, z, data.TextSkipLimitOfZoomRatio, ImageIndex);
    DisplayHierarchy = data.DisplayHierarchy;
    Ruler = CalcRulerStep(z, stream.GDSHeader.UnitSecond);
    DevidedBitmapWidth = DevidedBitmapSizeFor(View.ImageWidth);
    DevidedBitmapHeight = DevidedBitmapSizeFor(View.ImageHeight);
    for (int i = 0; i < TileColumns; ++i) {
        for (int j = 0; j < TileRows; ++j) {
            TDevidedBitmap& tile = DevidedBitmaps[static_cast<size_t>(i)][static_cast<size_t>(j)];
            tile.Drawn = false;
            tile.Unfinished = 0;
            // Tile images are reallocated only when the tile size changes; otherwise Drawn false
            // marks their old pixels as stale.
            if (tile.Bitmap.width() != DevidedBitmapWidth || tile.Bitmap.height() != DevidedBitmapHeight)
                tile.Bitmap = QImage(DevidedBitmapWidth, DevidedBitmapHeight, QImage::Format_RGB32);
            SetTileGeometry(View, DevidedBitmapWidth, DevidedBitmapHeight, Limits.Widening, i, j, tile);
        }
    }
    return true;
}

void MakeLayerDrawStyles(const TLayerTable& layers, bool hatchEnable, TColor background, int16_t solidLayer, int16_t cursorSolidLayer,
                         std::array<TLayerDrawStyle, LayerSlotCount>& styles)
{
    for (int slot = 0; slot < LayerSlotCount; ++slot) {
        const TLAYER& layer = layers[static_cast<size_t>(slot)];
        TLayerDrawStyle& style = styles[static_cast<size_t>(slot)];
        // Each style is reset first, so a hidden layer, or any layer while hatching is off, keeps
        // Fill false.
        style = {};
        style.Shown = layer.Visible && layer.DataUsing;
        style.ColorIndex = layer.ColorIndex;
        if (!style.Shown || !hatchEnable)
            continue;
        // A solid fill is used for the cursor's solid layer, the chosen solid layer, or pattern 1.
        // Patterns 2 and above use PatternBitmapBkBlack when the background colour is 0, and
        // PatternBitmapBkWhite otherwise.
        if (slot == cursorSolidLayer || slot == solidLayer || layer.PatternIndex == 1) {
            style.Fill = true;
            style.FillPattern = TFillPattern::Solid(TColorToQRgb(layer.Color));
        } else if (layer.PatternIndex >= 2) {
            style.Fill = true;
            style.FillPattern = TFillPattern::FromImage(background == 0 ? layer.PatternBitmapBkBlack : layer.PatternBitmapBkWhite);
        }
    }
}

TRenderContext TLayoutImage::MakeRenderContext(int32_t structureIndex, const TMainFormData& data, const TLayerTable& layers) const
{
    TRenderContext context;
    // DataIndex is clamped here, so the context always points at one of the two streams.
    context.Stream = &data.GDS2Stream[static_cast<size_t>(std::clamp(DataIndex, 0, 1))];
    context.StructureIndex = structureIndex;
    context.ImageIndex = ImageIndex;
    context.View = View;
    context.TileWidth = DevidedBitmapWidth;
    context.TileHeight = DevidedBitmapHeight;
    context.Limits = Limits;
    context.DisplayHierarchy = DisplayHierarchy;
    context.DisplayFullArray = data.DisplayFullArray;
    context.HatchEnable = data.HatchEnable;
    context.LayersDisplayOrder = data.LayersDisplayOrder;
    MakeLayerDrawStyles(layers, data.HatchEnable, data.BackGroundColor, data.SolidLayer, CursorSolidLayer, context.LayerStyles);
    context.BackGroundColor = data.BackGroundColor;
    // Snapshots hide the axes unless they ask for the origin, and they follow their own grid
    // switch.
    context.AxisLineMode = (SnapshotMode && !SnapshotShowOrigin) ? 0 : data.AxisLineMode;
    context.AxisColor = data.AxisColor;
    context.ShowGrid = SnapshotMode ? SnapshotShowGrid : data.IsDrawGrid;
    context.GridColor = data.GridColor;
    context.MinorGrid = data.MinorGrid;
    context.MajorGrid = data.MajorGrid;
    context.PixelPerMinorGrid = data.PixelPerMinorGrid;
    context.UnitSecond = context.Stream->GDSHeader.UnitSecond;
    context.SrefLineColor = data.SrefLineColor;
    context.SrefNameColor = data.SrefNameColor;
    context.ArefLineColor = data.ArefLineColor;
    context.DisplayFontName = data.DisplayFontName;
    context.DisplayFontSize = data.DisplayFontSize;
    context.DisplayScale = data.DisplayScale;
    context.TextEnable = TextEnable;
    context.TextColor = data.TextColor;
    context.TextSkipMode = data.TextSkipMode;
    context.DisplaySkipStrings = data.DisplaySkipStrings;
    context.MaxStringWidth = MaxStringWidth;
    // MaxStringHeight is the tallest string over every structure of the stream, and it is searched
    // only when text is enabled.
    if (context.TextEnable)
        for (const TSTRUCTURE& structure : context.Stream->Structures)
            for (const TTextStringRecord& string : structure.Text.Strings)
                context.MaxStringHeight = std::max(context.MaxStringHeight, string.StringSize.cy);
    context.FindOccupiedSlots();
    return context;
}

void TRenderContext::FindOccupiedSlots()
{
    // OccupiedSlotStart is a prefix array: structure k's slots are
    // OccupiedSlots[Start[k]..Start[k+1]-1]. For example, slots 2 and 5 in structure 0 and none in
    // structure 1 give Start {0, 2, 2}.
    OccupiedSlotStart.assign(1, 0);
    OccupiedSlots.clear();
    if (Stream == nullptr)
        return;
    for (const TSTRUCTURE& structure : Stream->Structures) {
        for (int slot = 0; slot < LayerSlotCount; ++slot)
            if (structure.ShapesCountByLayer(slot) > 0)
                OccupiedSlots.push_back(static_cast<uint8_t>(slot));
        OccupiedSlotStart.push_back(static_cast<uint32_t>(OccupiedSlots.size()));
    }
}

void TLayoutImage::DrawStructureBitmapByLayer(const TRenderContext& context, bool around)
{
    if (context.Structure() == nullptr)
        return;
    // Tiles are rendered one per iteration: each writes only its own tile.
    std::vector<TDevidedBitmap*> tiles;
    // around false selects the centre tiles and true the tiles around them, so two calls together
    // cover every tile once.
    for (int i = 0; i < TileColumns; ++i)
        for (int j = 0; j < TileRows; ++j)
            if (IsCentreTile(i, j) != around)
                tiles.push_back(&DevidedBitmaps[static_cast<size_t>(i)][static_cast<size_t>(j)]);
    ParallelFor(0, static_cast<int>(tiles.size()) - 1, [&](int k) { DrawDevidedBitmap(context, *tiles[static_cast<size_t>(k)]); });
    // Texts after all shapes, each tile's on its own: they reach into neighbouring tiles only
    // through their own tile's collection.
    if (context.TextEnable)
        ParallelFor(0, static_cast<int>(tiles.size()) - 1, [&](int k) { DrawDevidedBitmapText(context, *tiles[static_cast<size_t>(k)]); });
}

void TLayoutImage::ComposeTiles(const TMainFormData& data)
{
    // The picture's brush is saved and restored, so the background fill here leaves the caller's
    // brush as it was.
    const TCanvasBrush brush = CADImage.Brush;
    CADImage.Brush = {data.BackGroundColor, TBrushStyle::Solid, {}};
    uint8_t unfinished = 0;
    for (int i = 0; i < TileColumns; ++i) {
        for (int j = 0; j < TileRows; ++j) {
            const TDevidedBitmap& tile = DevidedBitmaps[static_cast<size_t>(i)][static_cast<size_t>(j)];
            // Held-key panning moves the tiles by the view's pixel shift until the next redraw.
            const int x = tile.X + View.PixelShift.X;
            const int y = tile.Y + View.PixelShift.Y;
            // Tiles shifted wholly off the picture are skipped.
            if (!TileMeetsPicture(x, y, DevidedBitmapWidth, DevidedBitmapHeight, CADImage.Width(), CADImage.Height()))
                continue;
            // A tile not yet drawn, or one whose image no longer has the tile size, is shown as
            // background instead of stale pixels.
            if (tile.Drawn && tile.Bitmap.width() == DevidedBitmapWidth && tile.Bitmap.height() == DevidedBitmapHeight) {
                CADImage.Draw(x, y, tile.Bitmap);
                // The unfinished flags of all drawn tiles are OR-ed, so one message covers them
                // all.
                unfinished |= tile.Unfinished;
            } else {
                CADImage.FillRect(x, y, x + DevidedBitmapWidth, y + DevidedBitmapHeight);
            }
        }
    }
    if (unfinished != 0) {
        // The message changes the picture's font, so the font is saved here and restored
        // afterwards.
        const TCanvasFont font = CADImage.Font;
        DrawUnfinishedTileMessage(CADImage, unfinished, data.DisplayFontName, data.TextColor, data.BackGroundColor);
        CADImage.Font = font;
    }
    CADImage.Brush = brush;
}

void TLayoutImage::CanvasClear(int width, int height, TColor background)
{
    CADImage.SetSize(width, height);
    CADImage.Pen = {background, TPenStyle::Solid, 1, TPenMode::Copy};
    CADImage.Brush = {background, TBrushStyle::Solid, {}};
    CADImage.Rectangle(0, 0, CADImage.Width(), CADImage.Height());
    // StructureIndex -1 marks that no structure is shown, so ShownStructure gives null until one
    // is set.
    StructureIndex = -1;
}
