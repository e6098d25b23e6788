#pragma once
// The flattened view of a structure that the cut, the compare and the wire trace work on: every
// placed instance below it (each array element separately) with its accumulated placement, and
// per layer slot a reference to every shape of the structure and of those instances. No vertex
// is copied; a consumer places the points it needs with FlatternPlacePoint.
#include "analysis/AnalysisMemory.h"
#include "common/UninitialisedAllocator.h"
#include "layoutdb/GDSConst.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

// One placed instance. A point p of the placed structure lies in the flattened structure at
// Origin + MAG x R(p), R mirroring about the X axis when Mirror is set and then turning
// counter-clockwise by ANGLE (quarter turns only; any other angle leaves p unturned).
struct TFlatternElementSRef {
    TPoint Origin;
    double MAG = 1.0;
    int32_t StructureIndex = -1;
    int16_t Hierarchy = 0;  // depth below the flattened structure; its own references have 1
    int16_t ANGLE = 0;      // degrees, 0..359
    bool Mirror = false;
};
static_assert(sizeof(TFlatternElementSRef) == 32, "instance records must stay compact");

// One flattened shape: the database record and the instance it belongs to (-1: the flattened
// structure's own shape). The record lives in the structure given by the instance.
struct TFlatternElement {
    TShapePointer ShapesByLayerPointer = nullptr;
    int32_t SRefIndex = -1;
};
static_assert(sizeof(TFlatternElement) == 16, "flattened shape records must stay compact");

using TFlatternElementSRefs = std::vector<TFlatternElementSRef, TUninitialisedAllocator<TFlatternElementSRef>>;
using TFlatternElements = std::vector<TFlatternElement, TUninitialisedAllocator<TFlatternElement>>;

// The result of one flattening, held by a layout window until its analysis is done.
struct TFlatternLists {
    TFlatternElementSRefs FlatternElementSRef;
    std::array<TFlatternElements, LayerSlotCount> FlatternShapesByLayer;

    // Empties every list and gives its memory back.
    void ClearFlatternLists();
    bool FlatternListsEmpty() const;
};

// The structure of a flattened shape: the instance's, or the flattened structure's own.
inline const TSTRUCTURE& FlatternShapeStructure(const TGDS2Stream& stream, const TFlatternLists& lists, int32_t flattenedStructure,
                                                const TFlatternElement& element)
{
    const int32_t s = element.SRefIndex < 0 ? flattenedStructure
                                            : lists.FlatternElementSRef[static_cast<size_t>(element.SRefIndex)].StructureIndex;
    return stream.Structures[static_cast<size_t>(s)];
}

// A point of a placed structure in the flattened structure's coordinates: turned, magnified and
// rounded (half to even) when MAG is not exactly 1, moved to Origin; computed in 64 bits and
// held within the 32-bit range.
TPoint FlatternPlacePoint(const TFlatternElementSRef& instance, TPoint p);

// The placement of array element (col, row) of reference ref placed in parent (the placed
// structure is the reference's). Rounding as the flattening rounds: the reference point scaled
// by the parent's MAG, the pitch by the combined MAG, each rounded on its own.
TFlatternElementSRef FlatternChildPlacement(const TFlatternElementSRef& parent, const TELEMENTSREF& ref, int64_t col, int64_t row);

// Sizes a flattening would have, counted in 64 bits without making it.
struct TFlattenCount {
    int64_t Instances = 0;
    int64_t Shapes = 0;
    uint64_t NeedBytes() const;
};

// A cut line: a flattening for it leaves out the instances and shapes that cannot touch the
// segment Begin-End (structure coordinates). Consumers that test shapes against the segment get
// the same answers as from the whole flattening.
struct TFlattenRegion {
    TPoint Begin;
    TPoint End;
};

struct TFlattenOutcome {
    bool Made = false;      // the lists were replaced by the flattening
    bool Refused = false;   // too large for the budget; the lists were left as they were
    // What was made, or what the refused flattening would have made (for a region: what it had
    // counted when it passed the budget).
    TFlattenCount Count;
    // The lists and the working bytes per shape asked for, as counted before they were made (for
    // a region: every shape of the instances that may reach the segment, the room its lists get).
    uint64_t NeedBytes = 0;
    uint64_t BudgetBytes = 0;
    // The refusal's figures, for the analysis that asked.
    TAnalysisMemory Memory(const QString& analysis, const QString& structure) const;
};

// The counts of the whole flattening of a structure (the passes' totals, in 64 bits).
TFlattenCount CountFlattenedStructure(const TGDS2Stream& stream, int32_t structureIndex);

// Per layer slot, the shapes of the whole flattening of a structure and the outline points they
// keep in an outline pool once placed (a rectangle none: it is read from its box), with the
// instances: what the analyses size their working lists from, counted without flattening.
struct TFlattenLayerCounts {
    TFlattenCount Total;
    std::array<int64_t, LayerSlotCount> Shapes{};
    std::array<int64_t, LayerSlotCount> PooledPoints{};
};
TFlattenLayerCounts CountFlattenedLayers(const TGDS2Stream& stream, int32_t structureIndex);

// Flattens structure structureIndex of stream into lists. The instances are listed breadth
// first (depth 1, then depth 2 ...; within a depth by parent, then by reference, arrays column
// by column, rows inner); each layer list holds the structure's own shapes in ShapesOrder and
// then those of the instances in instance order. References are followed as the post-load
// passes follow them, down to MaxPlacementDepth. When the lists would need more than
// budgetBytes, nothing is allocated and lists keep what they held. An index out of range makes
// nothing. With a region, only what can touch the region's segment is listed. The budget holds
// the lists, workingBytesPerShape for each shape listed (what the analysis keeps per shape beside
// them) and workingBytes (what it keeps whatever the shapes). Run in a work off the interface
// thread (common/BackgroundWork.h), it stops soon after that work is cancelled, leaving lists as
// they were.
TFlattenOutcome FlatternStructure(const TGDS2Stream& stream, int32_t structureIndex, uint64_t budgetBytes, TFlatternLists& lists,
                                  const TFlattenRegion* region = nullptr, uint64_t workingBytesPerShape = 0, uint64_t workingBytes = 0);
