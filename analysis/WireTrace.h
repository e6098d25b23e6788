#pragma once
// The wire trace: per role layer the conducting shapes of the shown structure and the contact and
// via cuts between them, each list with a 16 x 16 grid index; a click on metal then marks, wave by
// wave, every element joined to it on its layer and through cuts to the layers below and above.
#include "analysis/AnalysisMemory.h"
#include "analysis/DevidedArea.h"
#include "analysis/OutlinePool.h"
#include "analysis/ShapePlacement.h"
#include "common/Color.h"
#include "layoutdb/GDSConst.h"
#include "layoutdb/ViaCells.h"

#include <array>
#include <atomic>
#include <functional>
#include <span>
#include <vector>

// One conducting shape. Its outline lies in the point pool of its list (TWireElementList), which
// it points into; a rectangle keeps no points: its outline is made from its box when read. The
// mark fields are written by parallel wave iterations, each field whole.
struct TWireElement {
    TPoint PointMin;
    TPoint PointMax;
    alignas(8) TPoint CrossingPoint;  // the cut through which it was reached
    const TPoint* XYData = nullptr;   // Peaks outline points, nullptr for a rectangle
    int32_t Peaks = 0;
    int32_t CenterWireIndex = -1;
    int32_t PositionFromCenter = -1;  // the wave that reached it, 0 for the start element
    TColor Color = 0;
    int16_t Layer = 0;  // layer slot + 1
    int8_t CenterWireKind = -1;
    int8_t CenterWireLayerIndex = -1;
    uint8_t DevisionXMin = 0, DevisionXMax = 0, DevisionYMin = 0, DevisionYMax = 0;
    bool Traced = false;
    bool IsRectangle = false;
    bool LayerSwitched = false;
    bool Reverced = false;
    bool RectangleReversed = false;  // a rectangle whose outline runs the other way round (a mirrored instance)

    // The closed outline in the shown structure's coordinates.
    TPooledOutline XY() const
    {
        return IsRectangle ? TPooledOutline(PointMin, PointMax, RectangleReversed) : TPooledOutline(XYData, Peaks);
    }
};
static_assert(sizeof(TWireElement) == 64, "wire elements must stay compact");

// The wire elements of one role layer, their outlines kept in one pool. The set-up sizes it and
// constructs its elements in parallel.
using TWireElementList = TOutlinePoolList<TWireElement, TUnconstructedAllocator<TWireElement>>;

// One contact or via cut, as one point.
struct TContactElement {
    TPoint XY;
    int32_t CenterWireIndex = -1;
    int16_t Layer = 0;  // layer slot + 1
    int8_t CenterWireKind = -1;
    int8_t CenterWireLayerIndex = -1;
    uint8_t DevisionX = 0;
    uint8_t DevisionY = 0;
    bool Traced = false;
    bool WireTraceEnable = true;
};
static_assert(sizeof(TContactElement) == 20, "cut records must stay compact");

// A finer search grid over one list, sized to the list, used to find touching candidates and
// the cuts inside an element: per cell the elements whose box covers it; elements that would
// cover very many cells are kept apart and tried by every search.
struct TWireSearchIndex {
    TDevidedAreaGrid Grid;
    int32_t Cells = 1;                // per axis
    std::vector<uint32_t> CellStart;  // Cells * Cells + 1 offsets into Entries; cell (x, y) is x * Cells + y
    std::vector<int32_t, TUninitialisedAllocator<int32_t>> Entries;  // sized from the count, then filled
    std::vector<int32_t> Large;

    int CellX(int32_t x) const;
    int CellY(int32_t y) const;
};

// A counter that parallel iterations raise together without losing a step; a copy takes its value.
struct TAtomicCounter {
    std::atomic<int32_t> Value{0};
    TAtomicCounter() = default;
    TAtomicCounter(const TAtomicCounter& other) : Value(other.Value.load()) {}
    TAtomicCounter& operator=(const TAtomicCounter& other)
    {
        Value.store(other.Value.load());
        return *this;
    }
};

// Role numbering of the lists: poly 1..2, metal 1..5, cut 0..4 (CON, VIA1..VIA4).
struct TWireTraceLists {
    TWireElementList HighResiElements;
    std::array<TWireElementList, 3> PolyWireElements;   // [1..2]
    std::array<TWireElementList, 6> MetalWireElements;  // [1..5]
    std::array<std::vector<TContactElement>, 5> ViaElements;     // [0..4]

    TDevidedAreaIndexElement HighResiXYIndex;
    TDevidedAreaElementCount TotalHighResiCountXY{};
    std::array<TDevidedAreaIndexElement, 3> PolyWireXYIndex;
    std::array<TDevidedAreaElementCount, 3> TotalPolyCountXY{};
    std::array<TDevidedAreaIndexElement, 6> MetalWireXYIndex;
    std::array<TDevidedAreaElementCount, 6> TotalMetalCountXY{};
    std::array<TDevidedAreaIndexElement, 5> ViaXYIndex;
    std::array<TDevidedAreaElementCount, 5> TotalViaCountXY{};

    // The lengths of the element lists, kept with them.
    int32_t TotalHighResiCount = 0;
    std::array<int32_t, 3> TotalPolyCount{};
    std::array<int32_t, 6> TotalMetalCount{};
    std::array<int32_t, 5> TotalViaCount{};
    // Shape lists of a merged view of the traced wires: nothing fills them, their counts stay 0.
    std::array<std::vector<TWireElement>, 3> PolyWireShapes;
    std::array<std::vector<TWireElement>, 6> MetalWireShapes;
    std::array<int32_t, 3> TotalPolyShapeCount{};
    std::array<int32_t, 6> TotalMetalShapeCount{};

    // 1 when a trace starts, raised by every new mark; a wave that leaves it unchanged ends it.
    TAtomicCounter TraceWireCount;

    TDevidedAreaGrid Grid;
    TWireSearchIndex HighResiSearch;
    std::array<TWireSearchIndex, 3> PolySearch;
    std::array<TWireSearchIndex, 6> MetalSearch;
    std::array<TWireSearchIndex, 5> ViaSearch;  // enabled cuts only
    int32_t TracePolyLayerCount = 0;
    int32_t TraceMetalLayerCount = 0;

    // Empties every list and index and gives their memory back.
    void ClearWireTraceLists();
    bool WireTraceListsEmpty() const;
    // Whether some element of metal role m (1 to 5) has been reached by a trace.
    bool MetalTraced(int m) const;
    // The elements a trace can reach: first poly and metal 1 to 5.
    int64_t TraceableElements() const;
};

// A shape of a role layer placed in the shown structure.
struct TWireShape {
    TPlacedOutline Outline;
    bool IsRectangle = false;
    bool Mirrored = false;  // from a mirrored instance
    bool WireTraceEnable = true;
};
// The placed shapes of one layer slot as the set-up receives them, in flattened-list order: per
// shape its box and flags, the outlines in one pool (which becomes the element list's); a
// rectangle has no points there.
struct TWireShapes {
    struct TShape {
        TPoint PointMin;
        TPoint PointMax;
        uint64_t First = 0;  // first outline point in Points
        uint32_t Count = 0;  // 0 for a rectangle
        bool IsRectangle = false;
        bool Mirrored = false;
        bool WireTraceEnable = true;
    };
    std::vector<TShape, TUnconstructedAllocator<TShape>> Shapes;  // a source sizes it and constructs each shape
    TOutlinePoints Points;

    // Appends a shape; a rectangle's outline is left out (its box is its outline).
    void Add(const TWireShape& shape);
};
// Fills the placed shapes of a layer slot, in flattened-list order.
using TWireShapeSource = std::function<void(int slot, TWireShapes& shapes)>;

// The placed shapes of a flattening of structure `structureIndex` of `stream`.
TWireShapeSource WireShapesFromFlattern(const TGDS2Stream& stream, int32_t structureIndex, const TFlatternLists& lists);

// What the set-up of these roles holds at its peak beside the flattening, from the flattening's
// per-layer counts: the element and cut lists and the outlines exactly, the room every layer's
// placed shapes take on their way in (freed, the allocator may keep it), the indexes estimated
// (how many cells a shape covers is known only from its placed box; the set-up counts them from
// the boxes before it makes them), and WireTraceSetUpMarginBytes.
uint64_t WireTraceSetUpBytes(const TWireRoles& roles, const TFlattenLayerCounts& counts);
// The margin both counts of the set-up add for what lies beside the blocks they count: what the
// allocator adds to each block, the pages of stack and arena each thread of the parallel loops
// reaches, the lists' record and the code run the first time.
uint64_t WireTraceSetUpMarginBytes(const TWireRoles& roles);

// What a set-up may hold. Once the element boxes are known the set-up counts its indexes from
// them, before it makes any: Memory.NeedBytes becomes HeldBeside and what the set-up holds at
// its peak (with the room every layer's placed shapes passed through, which the allocator may
// keep, and WireTraceSetUpMarginBytes), where that is more than it was, and beyond
// Memory.AvailableBytes the set-up is refused (TAnalysisMemoryRefused with those figures) and the
// lists are left half made.
struct TWireTraceBudget {
    TAnalysisMemory& Memory;  // the analysis's figures; AvailableBytes for the set-up and HeldBeside together
    uint64_t HeldBeside = 0;  // what the set-up is made from (the flattening), held throughout
};

// Builds the lists and indexes over the structure box, each list and index sized exactly before
// it is filled. False, and the lists untouched, when the box has no width or no height.
bool BuildWireTraceLists(TWireTraceLists& lists, const TWireRoles& roles, TPoint structureMin, TPoint structureMax,
                         TColor textColor, const TWireShapeSource& source, TWireTraceBudget* budget = nullptr);

// The settings a trace reads.
struct TWireTraceSettings {
    TWireRoles Roles;
    std::array<bool, LayerSlotCount> Visible{};  // per layer slot
    int32_t TraceLimitDistance = 2000;
    TColor TextColor = 0;
};

struct TWireTraceOutcome {
    bool Hit = false;         // a visible metal element contains the point
    bool Erased = false;
    int32_t StartRole = 0;    // metal role of the trace run
    int32_t StartIndex = -1;  // its start element
    int32_t Waves = 0;        // waves run
    bool LimitReached = false;
    bool BlinkOn = false;     // the blink timer is to be switched on
};

// A click at structure point `point`: erases the trace of the metal element there, or starts or
// continues its trace in `color`. A trace that ends by an exception (memory that runs out) is
// erased before the exception goes on: no mark of its net is left.
TWireTraceOutcome WireTraceStart(TWireTraceLists& lists, const TWireTraceSettings& settings, TPoint point, bool erase,
                                 TColor color);

// Removes the marks of the trace started at element centerWireIndex of metal role
// centerWireLayerIndex; its elements take the text colour again.
void EraseTrace(TWireTraceLists& lists, int32_t centerWireLayerIndex, int32_t centerWireIndex, TColor textColor);

// What the waves of one trace hold at most over these lists.
uint64_t WireTraceWaveBytes(const TWireTraceLists& lists);

// One wave w of the trace (1, role, index): marks what touches the elements reached in wave w - 1,
// raising TraceWireCount for each. Returns the number of new marks. Fronts are passed in and out as element lists per role.
struct TWireTraceFronts {
    std::vector<int32_t> Poly;                   // poly role 1
    std::array<std::vector<int32_t>, 6> Metal;   // [1..5]
};
int32_t SearchContactPolygon(TWireTraceLists& lists, const TWireTraceSettings& settings, int32_t centerWireLayerIndex,
                             int32_t centerWireIndex, TColor penColor, bool layerSwitchEnable, int32_t positionFromCenter,
                             const TWireTraceFronts& front, TWireTraceFronts& next);

// Makes metal element `index` of role `role` the start of its own trace, reached at `point`.
void MarkTraceStart(TWireTraceLists& lists, int32_t role, int32_t index, TColor color, TPoint point);

// Runs the waves of the trace (1, role, index) until one marks nothing or the limit is reached;
// returns the number of waves run.
int32_t RunWireTraceWaves(TWireTraceLists& lists, const TWireTraceSettings& settings, int32_t role, int32_t index, TColor color,
                          bool& limitReached);

// Figures of one trace: marked wire elements, cuts and their summed area, per role.
struct TWireTraceFigures {
    int64_t Traced = 0;
    int64_t Cuts = 0;
    double Area = 0;  // square database units
    std::array<int64_t, 3> Poly{};
    std::array<int64_t, 6> Metal{};
    std::array<int64_t, 5> Via{};
    int32_t Depth = 0;  // the last wave that marked something
};
TWireTraceFigures CountTrace(const TWireTraceLists& lists, int32_t centerWireLayerIndex, int32_t centerWireIndex);

// A plain serial breadth-first flood fill from metal element (role, index) with the trace's touch
// rules and no wave limit; reads the lists without marking them.
TWireTraceFigures FloodFillTrace(const TWireTraceLists& lists, const TWireTraceSettings& settings, int32_t role,
                                 int32_t index);

// Whether P lies inside the outline or on its border.
bool PointInOrOnOutline(TPoint p, std::span<const TPoint> xy);
