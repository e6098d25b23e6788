#pragma once
// What the drawing verbs share: a layout read with the post-load passes, the structure chosen on
// the command line (or the largest), and a full redraw fitted to it as a layout window does.
#include "layoutdb/LayerTable.h"
#include "layoutdb/MainFormData.h"
#include "layoutwindow/LayoutImage.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <memory>

double Milliseconds(const QElapsedTimer& timer);

// FILE [STRUCTURE] [WIDTH HEIGHT]: the picture size (default 1200 x 900). Returns 0, or the exit
// code after printing the usage line or an error.
int ParsePictureArguments(const QStringList& args, const char* usage, int& width, int& height);

struct TBenchLayout {
    std::unique_ptr<TMainFormData> Data = std::make_unique<TMainFormData>();
    TLayerTable Layers;
    int32_t MaxStringWidth = 0;
    int32_t Structure = -1;
    double LoadMs = 0.0;
    const TSTRUCTURE& Shown() const { return Data->GDS2Stream[0].Structures[static_cast<size_t>(Structure)]; }
};

// Reads file and picks structureName (the largest structure when empty). Prints "error: ..."
// and returns false on failure.
bool LoadBenchLayout(const QString& file, const QString& structureName, TBenchLayout& layout);

// A full redraw of the layout's structure showing min..max on a picture of width x height:
// the visible picture (centre tiles, composed) and then the outer ring, each timed.
struct TBenchRedraw {
    double DrawMs = 0.0;
    double OuterMs = 0.0;
    bool Drawable = false;
};
TBenchRedraw BenchRedraw(const TBenchLayout& layout, TLayoutImage& image, TPoint min, TPoint max, int width, int height,
                         TRenderContext& context);
