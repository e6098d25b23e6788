#pragma once
// What the measuring tools (snapping, automatic ruler, polygon data) read from a layout window
// and the main window: the data set, the shown structure, the view and its size limit, the
// hierarchy settings and the layer table. Built by the window for each call; tests fill it.
#include "layoutdb/LayerTable.h"
#include "layoutwindow/ViewGeometry.h"
#include "layoutdb/MainFormData.h"

#include <array>

struct TMeasureContext {
    const TGDS2Stream* Stream = nullptr;
    const TLayerTable* Layers = nullptr;
    int32_t StructureIndex = -1;
    TViewGeometry View;
    int32_t SizeLimitInCADSize = 0;
    int16_t DisplayHierarchy = 1023;
    bool DisplayFullArray = true;
    std::array<int16_t, LayerSlotCount> LayersDisplayOrder{};
    double SnapGrid = 0.25;

    const TSTRUCTURE* Structure() const
    {
        if (Stream == nullptr || StructureIndex < 0 || StructureIndex >= static_cast<int32_t>(Stream->Structures.size()))
            return nullptr;
        return &Stream->Structures[static_cast<size_t>(StructureIndex)];
    }
    double UnitSecond() const { return Stream != nullptr ? Stream->GDSHeader.UnitSecond : 0.0; }
    bool LayerShown(int slot) const
    {
        return Layers != nullptr && slot >= 0 && slot < LayerSlotCount && (*Layers)[static_cast<size_t>(slot)].Visible
            && (*Layers)[static_cast<size_t>(slot)].DataUsing;
    }
};

class TLayoutImage;
// The context of a layout image showing a structure of data set image.DataIndex.
TMeasureContext MakeMeasureContext(const TLayoutImage& image, const TMainFormData& data, const TLayerTable& layers);
