#pragma once
// The drawing state of one layout window without its widgets: the view, the 12 x 12 tiles, the
// limits of the last full redraw and the picture the tiles are composed on. A redraw prepares
// the tiles on the user-interface thread, renders them on worker threads through a read-only
// render context, and composes them.
#include "analysis/FlatternStructure.h"
#include "common/Canvas.h"
#include "layoutdb/LayerTable.h"
#include "layoutdb/MainFormData.h"
#include "layoutwindow/RenderContext.h"
#include "layoutwindow/TileGrid.h"

#include <functional>
#include <optional>
#include <utility>

// The flattened lists (TFlatternLists) belong to the window: an analysis flattens the shown
// structure into them and clears them when it is done.
class TLayoutImage : public TFlatternLists {
public:
    TLayoutImage() = default;
    TLayoutImage(const TLayoutImage&) = delete;
    TLayoutImage& operator=(const TLayoutImage&) = delete;

    int ImageIndex = 0;  // 0, 1; 2 = bird's-eye window
    int DataIndex = 0;
    int16_t DisplayHierarchy = 1023;
    TViewGeometry View;
    bool ImageScrollEnable = false;

    TCanvas CADImage;            // the picture
    int32_t StructureIndex = -1;  // the shown structure (the picture's Tag), -1 when empty

    TDevidedBitmaps DevidedBitmaps;
    int DevidedBitmapWidth = 0;
    int DevidedBitmapHeight = 0;
    TDrawLimits Limits;
    int MaxStringWidth = 0;  // widest text of the data set in pixels
    bool TextEnable = false;
    TRulerStep Ruler;
    int16_t CursorSolidLayer = -1;
    bool SnapshotMode = false;
    bool SnapshotShowOrigin = false;
    bool SnapshotShowGrid = false;

    // The shown structure of the data set, or nullptr.
    const TSTRUCTURE* ShownStructure(const TMainFormData& data) const;
    // Whether a structure is drawn at all: it has an extent and some layer is visible and used.
    static bool IsDrawable(const TSTRUCTURE* structure, const TLayerTable& layers);

    // Preparation of a full redraw. Returns false when it kept the previous view state (empty,
    // degenerate or too narrow a view, or no room inside the margins); a view too narrow to show
    // leaves the request last drawn in place of the refused one. synchronisePartner runs once the
    // view is known to be drawable, before the view state changes.
    bool DrawStructureBitmapInit(int32_t structureIndex, const TMainFormData& data, const TLayerTable& layers,
                                 const std::function<void()>& synchronisePartner = {});
    // The read-only context of one parallel loop.
    TRenderContext MakeRenderContext(int32_t structureIndex, const TMainFormData& data, const TLayerTable& layers) const;
    // Renders the centre tiles (and their texts on the calling thread) or the outer ring.
    void DrawStructureBitmapByLayer(const TRenderContext& context, bool around);
    // Copies every tile that meets the picture onto it; a tile never rendered shows the
    // background instead of a stale picture. When a copied tile was not finished, the picture
    // says so.
    void ComposeTiles(const TMainFormData& data);
    // A new picture of the given size filled with the background; the window shows nothing.
    void CanvasClear(int width, int height, TColor background);

private:
    // The view rectangle of the last prepared redraw (minimum and maximum corner).
    std::optional<std::pair<TPoint, TPoint>> DrawnRequest_;
};

// The layer styles of a redraw: visibility, raster colour, fill and pattern per slot.
void MakeLayerDrawStyles(const TLayerTable& layers, bool hatchEnable, TColor background, int16_t solidLayer, int16_t cursorSolidLayer,
                         std::array<TLayerDrawStyle, LayerSlotCount>& styles);
