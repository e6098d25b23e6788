/*
 * Copies what the measuring tools read from a layout image and the main window into one context;
 * the stream and layer table are pointed at, not copied.
 */
#include "layoutwindow/MeasureContext.h"

#include "layoutwindow/LayoutImage.h"

TMeasureContext MakeMeasureContext(const TLayoutImage& image, const TMainFormData& data, const TLayerTable& layers)
{
    TMeasureContext c;
    // Data index 1 picks the second stream; any other index picks the first.
    c.Stream = &data.GDS2Stream[static_cast<size_t>(image.DataIndex == 1 ? 1 : 0)];
    c.Layers = &layers;
    c.StructureIndex = image.StructureIndex;
    c.View = image.View;
    c.SizeLimitInCADSize = image.Limits.SizeLimitInCADSize;
    c.DisplayHierarchy = image.DisplayHierarchy;
    c.DisplayFullArray = data.DisplayFullArray;
    c.LayersDisplayOrder = data.LayersDisplayOrder;
    c.SnapGrid = data.SnapGrid;
    return c;
}
