#pragma once
// A flattened shape carried into the flattened structure's coordinates: its box and outline.
#include "analysis/FlatternStructure.h"
#include "analysis/OutlinePool.h"
#include "layoutdb/GDSConst.h"

// Box and outline of a shape in the flattened structure: a rectangle gets the five corners of its
// placed box, counter-clockwise from the lower left; any other shape its vertices placed.
struct TPlacedOutline {
    TPoint PointMin;
    TPoint PointMax;
    TArrayPoint XY;
};
// The number of points of the placed outline (five for a rectangle).
size_t PlacedOutlinePoints(const TSTRUCTURE& owner, const TELEMENTSHAPE& shape);
// The number of points a shape keeps in an outline pool: none for a rectangle (read from its box).
size_t PooledOutlinePoints(const TSTRUCTURE& owner, const TELEMENTSHAPE& shape);
// The placed box; `instance` is nullptr for a shape of the flattened structure itself.
void PlaceShapeBox(const TELEMENTSHAPE& shape, const TFlatternElementSRef* instance, TPoint& pointMin, TPoint& pointMax);
// The vertices of a shape that is not a rectangle, placed one by one into room of as many points.
void PlaceShapeVertices(const TSTRUCTURE& owner, const TELEMENTSHAPE& shape, const TFlatternElementSRef* instance, TPoint* xy);

// The instance of a flattened shape, nullptr for the flattened structure's own shapes.
inline const TFlatternElementSRef* FlatternInstance(const TFlatternLists& lists, const TFlatternElement& element)
{
    return element.SRefIndex < 0 ? nullptr : &lists.FlatternElementSRef[static_cast<size_t>(element.SRefIndex)];
}

// The five-point outline of a box (BoxCorners) as an array.
TArrayPoint BoxOutline(TPoint min, TPoint max);
