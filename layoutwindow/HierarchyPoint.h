#pragma once
// Points of a structure placed through a chain of references, taken into the coordinates of the
// shown structure (and onto the picture). The chain is filled by the tools that pick a nested
// structure; its links copy the placement fields of the references they stand for.
#include "layoutwindow/ViewGeometry.h"

#include <array>

// One link of a placement chain: the placement fields of one reference.
struct TDrawFactor {
    TPoint Origin;     // XY
    bool Mirror = false;  // STRANS.refl
    double ANGLE = 0.0;
    double MAG = 1.0;
    TPoint XYPitch;
    TPoint COLROW{1, 1};  // columns, rows

    static TDrawFactor Of(const TELEMENTSREF& ref) { return {ref.XY, ref.STRANS.refl, ref.ANGLE, ref.MAG, ref.XYPitch, ref.COLROW}; }
    bool IsArray() const { return !(COLROW.X == 1 && COLROW.Y == 1); }
};

// Entry 0 is a reference placed in the shown structure, entry d - 1 the innermost of depth d.
using TDisplayDrawFactor = std::array<TDrawFactor, 1023>;

// The number of element combinations of the array links among entries 0..depth-1 (1 without
// arrays), held at the 32-bit maximum.
int32_t CalcArrayElementCount(const TDisplayDrawFactor& chain, int depth);
// Point p of the innermost structure of chain[0..depth-1], at array element index
// arrayElementIndex (1..CalcArrayElementCount), in coordinates of the shown structure. A link
// with a column or row count below 1 counts as one column or row.
TPoint CalcHierarchyPoint(const TDisplayDrawFactor& chain, TPoint p, int depth, int32_t arrayElementIndex);
// The same point on the picture.
TPoint HierarchyPointToCanvas(const TViewGeometry& view, const TDisplayDrawFactor& chain, TPoint p, int depth, int32_t arrayElementIndex);
