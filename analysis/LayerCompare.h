#pragma once
// Layer-by-layer compare of the structures shown in layout windows 0 and 1: identical shapes are
// paired; the rest is reported as it is (simple compare) or reduced with polygon Booleans to the
// areas one data set covers and the other does not. Each window receives what the OTHER data set
// has and its own lacks.
#include "analysis/CompareProgress.h"
#include "analysis/DevidedArea.h"
#include "analysis/FlatternStructure.h"
#include "analysis/OutlinePool.h"
#include "analysis/ShapePlacement.h"
#include "layoutdb/GDSConst.h"
#include "layoutdb/LayerTable.h"

#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <span>
#include <utility>
#include <vector>

// Working record of one placed shape, and after the Boolean stage of one result polygon. Its
// outline lies in the point pool of its list (TCompareLayerElementList); a rectangle keeps no
// points: its box is its outline.
struct TCompareLayerElement {
    TPoint PointMin;
    TPoint PointMax;
    const TPoint* XYData = nullptr;  // the pooled outline, nullptr for a rectangle
    int32_t Peaks = 0;               // outline points (five for a rectangle)
    uint8_t DevisionXMin = 0, DevisionXMax = 0, DevisionYMin = 0, DevisionYMax = 0;
    bool IsRectangle = false;
    bool SameElementFound = false;  // paired; for a result polygon: too small to report
    bool Reverced = false;          // a hole

    // The closed outline in the shown structure's coordinates.
    TPooledOutline XY() const { return IsRectangle ? TPooledOutline(PointMin, PointMax) : TPooledOutline(XYData, Peaks); }
};
static_assert(sizeof(TCompareLayerElement) == 40, "working records must stay compact");

// The working list of one window's layer, outlines in one pool. LayerCompareInit sizes it and
// constructs its elements in parallel.
using TCompareLayerElementList = TOutlinePoolList<TCompareLayerElement, TUnconstructedAllocator<TCompareLayerElement>>;

// Appends a working element: a rectangle with its box alone, any other shape with its outline.
void AddCompareElement(TCompareLayerElementList& list, TPoint pointMin, TPoint pointMax, std::span<const TPoint> xy, bool isRectangle);

// One reported difference polygon.
struct TCompareElement {
    bool Using = true;
    int32_t Peaks = 0;
    TArrayPoint XY;
    TPoint PointMin;
    TPoint PointMax;
    bool HighLight = false;
};

// The differences one layout window shows, per layer slot. Whatever replaces a list counts it in
// ListsGeneration, and highlights go through SetHighLight and ClearHighLights, which count in
// HighLightGeneration: what is drawn from the lists is kept until one of them moves.
struct TCompareResultLists {
    std::array<std::vector<TCompareElement>, LayerSlotCount> CompareElements;
    std::array<int32_t, LayerSlotCount> TotalLayerCompareCount{};
    uint64_t ListsGeneration = 0;
    uint64_t HighLightGeneration = 0;

    // Empties every list; a window lets go of what it drew from them too.
    virtual void ClearCompareElements();
    bool HasDifferences() const;
    // Highlights difference `index` of `slot` (nothing when there is none). ClearHighLights
    // switches off the highlights set so, visiting only them.
    void SetHighLight(size_t slot, size_t index);
    void ClearHighLights();

private:
    std::vector<std::pair<size_t, size_t>> HighLighted_;
};

// Empties both windows' differences and zeroes every layer's counts, so nothing can refer to a
// difference that is gone.
void ClearCompareResults(TCompareResultLists& window0, TCompareResultLists& window1, TLayerTable& layers);

// Figures of one compared layer, for quillane_bench and the tests. Areas are net areas in square
// database units before small polygons are dropped; Area0 is what window 0 shows.
struct TLayerCompareFigures {
    int Slot = 0;
    int64_t Unpaired0 = 0, Unpaired1 = 0;
    int32_t Diff0 = 0, Diff1 = 0;
    int64_t Area0 = 0, Area1 = 0;
    bool Boolean = false;
    uint64_t BooleanHeldBytes = 0;  // the most the Boolean stage counted to hold at once
};

// Fills the working list of window (0 or 1) for a layer slot with the placed shapes of its
// flattened structure, boxes and outlines set, in flattened-list order.
using TCompareLayerSource = std::function<void(int window, int slot, TCompareLayerElementList& elements)>;

struct TCompareRequest {
    std::array<TPoint, 2> StructureMin;  // boxes of the structures shown in windows 0 and 1
    std::array<TPoint, 2> StructureMax;
    int32_t Mode = 0;          // 0 simple, 1 Boolean unless 1000 or more unpaired, 2 Boolean always
    double AreaThreshold = 0;  // result polygons of smaller area are not reported
    TCompareLayerSource Source;
    // What the compare may take beyond the lists counted before it started: the differences
    // reported so far, and the Booleans and the differences of the layer being compared. More
    // ends the compare with a refusal (TAnalysisMemoryRefused) before it is allocated.
    uint64_t SpareBytes = std::numeric_limits<uint64_t>::max();
};

// What a compare holds at its peak beside the two flattenings, from their per-layer counts: the
// working lists of both windows, each with room for the most shapes and the most pooled points of
// any compared layer, with their grid-cell entries and pairing keys. The Booleans depend on what
// pairs; they are counted when they are about to start.
uint64_t CompareWorkingBytes(const std::array<TFlattenLayerCounts, 2>& counts, const std::array<bool, LayerSlotCount>& compared);

enum class TCompareOutcome { NotRun, Done, Interrupted };

// The whole compare over the 256 layer slots. NotRun (and nothing changed) when a structure box is
// under 10 units on an axis. Writes SimpleCompare, Compare0 and Compare1 of the layers compared.
// Each layer is filled, paired and reduced off the calling (interface) thread while that thread
// handles its events; the Source runs there too, and is done with before the Booleans start.
// The interrupt button is seen within 20 ms: the layer being compared then reports nothing and
// the compare ends without waiting for its Booleans, whose work runs on to its end on its own
// lists and is dropped.
TCompareOutcome CompareLayers(const TCompareRequest& request, TLayerTable& layers, TCompareProgress& progress,
                              TCompareResultLists& window0, TCompareResultLists& window1,
                              std::vector<TLayerCompareFigures>* figures = nullptr);

// Square database units under which a difference is not reported: the snap grid (micrometres) in
// database units, squared.
double CompareAreaThreshold(double snapGrid, double unitSecond);

bool CompareBoxesLargeEnough(TPoint min0, TPoint max0, TPoint min1, TPoint max1);

// The working list of one layer slot from a flattening of structure `structureIndex` of `stream`:
// each flattened shape placed, in list order.
void LayerCompareInit(const TGDS2Stream& stream, int32_t structureIndex, const TFlatternLists& lists, int slot,
                      TCompareLayerElementList& elements);

// --- The stages, each usable alone (the Boolean stage: analysis/CompareBooleans.h). ---

// Sets the grid cells of each element's box.
void FileCompareElements(TCompareLayerElementList& elements, const TDevidedAreaGrid& grid);

// Whether two outlines are the same vertex cycle, in either direction, once repeated and collinear
// points are dropped (a rectangle is its four corners).
bool SameOutline(std::span<const TPoint> a, std::span<const TPoint> b);

// Pairs identical shapes of the two windows (equal boxes and outlines). Each shape of window 1 in
// cell order pairs with the first unpaired identical shape of window 0. Sets SameElementFound.
void PairCompareElements(TCompareLayerElementList& window0, TCompareLayerElementList& window1);
