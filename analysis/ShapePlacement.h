#pragma once
// A flattened shape carried into the flattened structure's coordinates: its box and outline.
#include "analysis/FlatternStructure.h"
#include "layoutdb/GDSConst.h"

// Box and outline of a shape in the flattened structure: a rectangle gets the five corners of its
// placed box, counter-clockwise from the lower left; any other shape its vertices placed.
struct TPlacedOutline {
    TPoint PointMin;
    TPoint PointMax;
    TArrayPoint XY;
};
// `instance` is nullptr for a shape of the flattened structure itself.
void PlaceShapeOutline(const TSTRUCTURE& owner, const TELEMENTSHAPE& shape, const TFlatternElementSRef* instance,
                       TPlacedOutline& out);
// The number of points of the placed outline.
size_t PlacedOutlinePoints(const TSTRUCTURE& owner, const TELEMENTSHAPE& shape);
// The same into room of PlacedOutlinePoints points.
void PlaceShapeOutline(const TSTRUCTURE& owner, const TELEMENTSHAPE& shape, const TFlatternElementSRef* instance, TPoint& pointMin,
                       TPoint& pointMax, TPoint* xy);

// The instance of a flattened shape, nullptr for the flattened structure's own shapes.
inline const TFlatternElementSRef* FlatternInstance(const TFlatternLists& lists, const TFlatternElement& element)
{
    return element.SRefIndex < 0 ? nullptr : &lists.FlatternElementSRef[static_cast<size_t>(element.SRefIndex)];
}

// The five-point outline of a box.
TArrayPoint BoxOutline(TPoint min, TPoint max);
