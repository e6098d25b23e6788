#pragma once
// Everything the tile renderers read, gathered on the user-interface thread before a parallel
// loop: the data set, the view and limits of the redraw, the settings and the prepared layer
// styles. Workers read it and write only their own tile.
#include "common/Color.h"
#include "layoutwindow/TileFill.h"
#include "layoutwindow/TileGrid.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

// How one layer slot is painted in this redraw.
struct TLayerDrawStyle {
    bool Shown = false;      // Visible and DataUsing
    uint8_t ColorIndex = 0;  // raster mark value, 0 = no mark
    bool Fill = false;       // the fill switch F (false without HatchEnable)
    TFillPattern FillPattern;
};

struct TRenderContext {
    const TGDS2Stream* Stream = nullptr;
    int32_t StructureIndex = -1;
    int ImageIndex = 0;

    TViewGeometry View;  // zoom, origin, orientation, picture size and margin
    int TileWidth = 0;
    int TileHeight = 0;
    TDrawLimits Limits;
    int16_t DisplayHierarchy = 1023;
    bool DisplayFullArray = true;
    bool HatchEnable = true;

    std::array<int16_t, LayerSlotCount> LayersDisplayOrder{};
    std::array<TLayerDrawStyle, LayerSlotCount> LayerStyles{};

    TColor BackGroundColor = 0;
    // Axis lines: 0 none, 1 through the structure origin, 2 through the picture centre; already
    // 0 when a snapshot hides the origin.
    int AxisLineMode = 0;
    TColor AxisColor = 0xFFFFFF;
    bool ShowGrid = false;  // IsDrawGrid, or the snapshot's grid switch
    TColor GridColor = 0xCCCCCC;
    double MinorGrid = 1.0;
    int MajorGrid = 10;
    int PixelPerMinorGrid = 5;
    double UnitSecond = 1e-9;

    TColor SrefLineColor = 0xFFFFFF;
    TColor SrefNameColor = 0xFFFFFF;
    TColor ArefLineColor = 0x0000FF;
    QString DisplayFontName;
    int DisplayFontSize = 4;
    float DisplayScale = 1.0f;

    bool TextEnable = false;
    TColor TextColor = 0xFFFFFF;
    int TextSkipMode = 2;
    std::array<QString, 100> DisplaySkipStrings;  // unset entries are empty
    int MaxStringWidth = 0;
    int MaxStringHeight = 0;  // the tallest text of the data set in pixels

    // The slots that hold shapes of each structure: slots of structure s are
    // OccupiedSlots[OccupiedSlotStart[s] .. OccupiedSlotStart[s + 1]).
    std::vector<uint32_t> OccupiedSlotStart;
    std::vector<uint8_t> OccupiedSlots;
    void FindOccupiedSlots();

    const TSTRUCTURE* Structure() const
    {
        if (Stream == nullptr || StructureIndex < 0 || StructureIndex >= static_cast<int32_t>(Stream->Structures.size()))
            return nullptr;
        return &Stream->Structures[static_cast<size_t>(StructureIndex)];
    }
};
