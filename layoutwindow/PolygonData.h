#pragma once
// The polygon-data tool: every shape of one layer whose drawn outline holds the clicked pixel, in
// the shown structure and the structures placed in it, as text lines (layer, centre, vertices in
// micrometres) and as polygons kept for highlighting.
#include "layoutwindow/MeasureContext.h"

#include <QStringList>

#include <array>
#include <vector>

struct TTraceElement {
    int32_t Peaks = 0;
    TArrayPoint XY;      // shown-structure coordinates
    int16_t Layer = -1;  // layer number as listed (slot + 1); -1 never used
    bool Using = false;
    TPoint PointMin, PointMax;
};

constexpr int PolygonDataElementCount = 200;
using TPolygonDataElements = std::array<TTraceElement, PolygonDataElementCount>;

// Stores the polygon in the lowest free entry and returns its index; -1 (storing nothing) when an
// entry in use holds the same polygon (same layer, same vertices in the same order) or all are in use.
int AddPolygonDataElement(TPolygonDataElements& elements, int16_t layer, int32_t peaks, std::span<const TPoint> points);
// Every entry free, no vertices, layer -1.
void ResetPolygonDataElements(TPolygonDataElements& elements);

enum class TPolygonDataMode { Peaks, PeaksAndCenter, Center };

struct TPolygonHit {
    int16_t Layer = 0;  // slot + 1
    TArrayPoint Vertices;
};

struct TPolygonDataResult {
    QStringList Lines;  // each group ends with an empty line
    std::vector<TPolygonHit> Polygons;
};

// The shapes of layer slot `slot` under `pixel`, in the order of the placement walk (each
// structure's own shapes before those placed in it, array elements in order). The pruned walk
// skips what cannot hold the pixel and uses the spatial index; `literal` tries every shape of
// every placement and element (the reference the pruned walk must equal).
TPolygonDataResult GetPolygonData(const TMeasureContext& context, int slot, TPoint pixel, TPolygonDataMode mode, bool literal = false);
// The group of lines of one polygon.
void AppendPolygonDataLines(QStringList& lines, int16_t layerNumber, TPoint boxMin, TPoint boxMax, std::span<const TPoint> vertices,
                            double unitSecond, TPolygonDataMode mode);
// The clipboard text: every line followed by CR LF.
QString PolygonDataClipboardText(const QStringList& lines);
