#pragma once
// A flattened shape carried into the flattened structure's coordinates: its box and outline.
#include "analysis/FlatternStructure.h"
#include "layoutdb/GDSConst.h"

#include <array>

// Box and outline of a shape in the flattened structure: a rectangle gets the five corners of its
// placed box, counter-clockwise from the lower left; any other shape its vertices placed.
struct TPlacedOutline {
    TPoint PointMin;
    TPoint PointMax;
    TArrayPoint XY;
};
// The number of points of the placed outline.
size_t PlacedOutlinePoints(const TSTRUCTURE& owner, const TELEMENTSHAPE& shape);
// The placed box and outline into room of PlacedOutlinePoints points; `instance` is nullptr for a
// shape of the flattened structure itself.
void PlaceShapeOutline(const TSTRUCTURE& owner, const TELEMENTSHAPE& shape, const TFlatternElementSRef* instance, TPoint& pointMin,
                       TPoint& pointMax, TPoint* xy);
// The placed box alone.
void PlaceShapeBox(const TELEMENTSHAPE& shape, const TFlatternElementSRef* instance, TPoint& pointMin, TPoint& pointMax);
// The vertices of a shape that is not a rectangle, placed one by one into room of as many points.
void PlaceShapeVertices(const TSTRUCTURE& owner, const TELEMENTSHAPE& shape, const TFlatternElementSRef* instance, TPoint* xy);

// The instance of a flattened shape, nullptr for the flattened structure's own shapes.
inline const TFlatternElementSRef* FlatternInstance(const TFlatternLists& lists, const TFlatternElement& element)
{
    return element.SRefIndex < 0 ? nullptr : &lists.FlatternElementSRef[static_cast<size_t>(element.SRefIndex)];
}

// The five-point outline of a box: (min X, min Y), (max X, min Y), (max X, max Y), (min X, max Y),
// (min X, min Y).
constexpr size_t BoxOutlinePoints = 5;
constexpr std::array<TPoint, BoxOutlinePoints> BoxCorners(TPoint min, TPoint max)
{
    return {{min, {max.X, min.Y}, max, {min.X, max.Y}, min}};
}
TArrayPoint BoxOutline(TPoint min, TPoint max);
