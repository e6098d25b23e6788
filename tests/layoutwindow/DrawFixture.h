#pragma once
// A data set read from GDSII bytes (the real reader and post-load passes) and a layout image to
// draw it, with settings that keep pictures easy to read: no margin, no axis, no grid.
#include "layoutdb/LayerTable.h"
#include "layoutdb/MainFormData.h"
#include "layoutwindow/LayoutImage.h"
#include "tests/support/CountPixels.h"

#include <QByteArray>
#include <QImage>

#include <memory>

struct TDrawFixture {
    std::unique_ptr<TMainFormData> Data = std::make_unique<TMainFormData>();
    TLayerTable Layers;
    std::unique_ptr<TLayoutImage> Image = std::make_unique<TLayoutImage>();

    TDrawFixture();
    // Reads bytes into data set 0 and runs the passes; structures with more shapes than
    // indexLimit get a spatial index.
    void Load(const QByteArray& bytes, int32_t indexLimit = 100000);
    TGDS2Stream& Stream() { return Data->GDS2Stream[0]; }
    int32_t Index(const char* name) const;
    // Prepares a redraw of structure `s` showing min..max (structure coordinates) on a picture of
    // width x height; returns the preparation's result.
    bool Show(int32_t s, TPoint min, TPoint max, int width, int height);
    TRenderContext Context() const;
    // Renders the centre tiles (and the outer ring) and composes the picture.
    QImage Draw(bool outerRing = false);
    // Sets a layer slot's colour (and colour index) and fill pattern.
    void SetLayer(int slot, TColor color, int patternIndex = 0);
};

// A view showing min..max fitted into a picture of width x height (no margin unless given).
TViewGeometry FittedView(TPoint min, TPoint max, int width, int height, bool mirror = false, int angle = 0);
