#pragma once
// The schematic process cross-section: the intervals a cut found per layer, rewritten step by
// step from the layers' process parameters (complements, self-aligned splits, growth at wire
// ends, diffusion kept to active areas and cut under gates) until every interval has a polygon
// in a plane of distance along the cut (X) and height (Y). No widgets.
#include "analysis/CrossSectionCut.h"
#include "layoutdb/LayerTable.h"

#include <QStringList>

#include <array>
#include <vector>

struct TCrossSectionElement {
    bool Using = false;
    int16_t Layer = -1;  // layer slot + 1
    int32_t X0 = 0;
    int32_t X1 = 0;
    int32_t Peaks = 0;   // polygon points, 0: none
    std::vector<TPoint> XY;
    TPoint PointMin, PointMax;
};

// Process kinds of a layer (TLAYER::LayerKind).
enum TLayerKind : uint8_t { LayerKindAnother = 0, LayerKindDiffution = 1, LayerKindActive = 2, LayerKindContact = 3, LayerKindWire = 4 };

struct TCrossSectionModel {
    std::vector<TCrossSectionElement> CrossSectionElement = std::vector<TCrossSectionElement>(CrossSectionElementCapacity);
    int32_t ElementCount = 0;
    int32_t Xmin = 0;
    int32_t Xmax = 0;
    QStringList CrossElementList;  // the raw intervals, "layer, X0, X1, "

    // Empties every entry (Using off, Layer -1, no polygon) and the counts.
    void Clear();
    // The intervals of a cut, from index 0, and the cut's span.
    void SetIntervals(const std::vector<TCrossSectionInterval>& intervals, int32_t xmin, int32_t xmax);
};

// The 13 phases on the model's intervals. processOrder entry p is the layer slot + 1 of process
// step p + 1, or 0.
void MakeCrossSection(TCrossSectionModel& model, const TLayerTable& layers, const std::array<int16_t, LayerSlotCount>& processOrder);

// The raw intervals as clipboard text: each line followed by CR LF.
QString CrossElementText(const QStringList& lines);
