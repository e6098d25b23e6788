#pragma once
// The cut of a cross-section: a straight line over the flattened structure, and per layer the
// stretches of the line that lie inside its shapes, measured as distances from the line's left
// end. No widgets; the parallel part only reads the flattened lists and the database.
#include "analysis/FlatternStructure.h"
#include "layoutdb/GDSConst.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

// The cut line of a layout window, in the shown structure's coordinates.
struct TCrossSectionLine {
    TPoint BeginPoint;
    TPoint EndPoint;
    bool Using = false;  // the line exists and is drawn
};

// The cross-section keeps at most this many intervals.
constexpr int CrossSectionElementCapacity = 8192;

// One interval of one layer along the cut: Layer is the layer slot + 1; X0 and X1 are distances
// from the left end in database units (X0 may exceed X1).
struct TCrossSectionInterval {
    int16_t Layer = -1;
    int32_t X0 = 0;
    int32_t X1 = 0;
    friend bool operator==(const TCrossSectionInterval&, const TCrossSectionInterval&) = default;
};

// The end point of a cut line turned onto the nearest multiple of 45 degrees about the begin
// point, then each coordinate put on the snap grid (q = unitSecond x 1e6 / snapGrid grid steps
// per database unit). Unchanged when both ends are the same point; no grid when snapGrid <= 0
// or the units give no finite step.
TPoint SnapCrossSectionLine(TPoint begin, TPoint end, double unitSecond, double snapGrid);

// The left end L and right end R of a line: the end with the smaller X, or with the smaller Y
// when the X are equal.
void CrossSectionLineEnds(TPoint begin, TPoint end, TPoint& left, TPoint& right);

// Length from a to b, rnd(1000 x sqrt((dx / 1000)^2 + (dy / 1000)^2)).
int32_t CrossSectionDistance(TPoint a, TPoint b);

// The interval of a stretch with ends A and B: X0 the distance from B to L, X1 from A to L.
TCrossSectionInterval AddCrossSectionElement(int16_t layer, TPoint A, TPoint B, TPoint L);

// Where the line B-E crosses the edge P-Q, rounded; false when they do not cross, when both are
// vertical or both horizontal, or when they are parallel.
bool CrossSectionCrossing(TPoint B, TPoint E, TPoint P, TPoint Q, TPoint& crossing);

// The outline of a flattened shape placed by its instance (none: the flattened structure's own
// shape); a rectangle as its five corners.
void CrossSectionPlacedOutline(const TSTRUCTURE& owner, const TFlatternElementSRef* instance, const TELEMENTSHAPE& shape,
                               std::vector<TPoint>& outline);

// A stretch of the line inside an outline: F the end with the larger Y (the larger X on equal
// Y), S the other.
struct TCrossSectionStretch {
    TPoint F;
    TPoint S;
};

// The stretches of the line B-E (ends L, R) inside a closed outline of peaks vertices (the last
// joined to the first), in order along the line. points is working storage.
void CrossSectionStretches(TPoint B, TPoint E, TPoint L, TPoint R, std::span<const TPoint> outline, std::vector<TPoint>& points,
                           std::vector<TCrossSectionStretch>& stretches);

// The result of one cut.
struct TCrossSectionCut {
    // By layer slot, then in flattened order; empty when the cut is over the limit, since a part
    // of the stretches would show material missing where there is some.
    std::vector<TCrossSectionInterval> Intervals;
    int64_t Stretches = 0;                         // all stretches found
    int64_t ShapesListed = 0;                      // flattened shapes of the layers cut
    int32_t Xmin = 0;
    int32_t Xmax = 0;                              // the cut's length
    // Per layer slot, the length of the union of all its stretches (when asked for).
    std::array<int64_t, LayerSlotCount> Covered{};

    // More stretches than a cross-section holds.
    bool OverLimit() const { return Stretches > CrossSectionElementCapacity; }
};

// Why a cut over the limit shows no cross-section, with its numbers.
QString CrossSectionLimitText(int64_t stretches);

// Cuts the flattened lists of structureIndex along B-E for every slot whose layerUsing is set.
// Each layer's shapes are placed and cut in parallel; betweenLayers runs after each layer slot
// on the calling thread (used or not). A line of length 0 finds nothing.
TCrossSectionCut CrossSectionCutLists(const TGDS2Stream& stream, int32_t structureIndex, const TFlatternLists& lists, TPoint B, TPoint E,
                                      const std::array<bool, LayerSlotCount>& layerUsing, const std::function<void()>& betweenLayers = {},
                                      bool collectCovered = false);

// Flattens what of the structure can touch the line into lists, cuts it and clears lists again
// on every path, handing their memory back to the system. flatten receives the flattening's outcome with the cut's whole count in
// NeedBytes (a refusal cuts nothing): the region's lists, the stretches and intervals the cut
// keeps (at most one stretch more than a cross-section holds: beyond, they are only counted),
// and, counted once the lists are made, the working lists of its parallel loop. The stretches of
// collectCovered (kept, all of them, for the covered lengths) are not counted.
TCrossSectionCut MakeCrossSectionCut(const TGDS2Stream& stream, int32_t structureIndex, TPoint B, TPoint E,
                                     const std::array<bool, LayerSlotCount>& layerUsing, uint64_t budgetBytes, TFlatternLists& lists,
                                     TFlattenOutcome& flatten, const std::function<void()>& betweenLayers = {}, bool collectCovered = false);

// Length of the union of closed intervals (each given with either end first).
int64_t CoveredLength(std::vector<std::pair<int32_t, int32_t>> intervals);
