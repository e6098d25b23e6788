/*
 * Carries a flattened shape's box and vertices into the flattened structure's coordinates, through
 * its instance when it has one, and counts its outline points. A rectangle's outline is its five
 * box corners, so it keeps no pooled points. A caller sizes a pool with PooledOutlinePoints,
 * places boxes with PlaceShapeBox, then fills each shape's room with PlaceShapeVertices.
 */
#include "analysis/ShapePlacement.h"

#include "layoutdb/CADFunctions.h"

#include <algorithm>

TArrayPoint BoxOutline(TPoint min, TPoint max)
{
    const std::array<TPoint, BoxOutlinePoints> corners = BoxCorners(min, max);
    return {corners.begin(), corners.end()};
}

size_t PlacedOutlinePoints(const TSTRUCTURE& owner, const TELEMENTSHAPE& shape)
{
    return shape.IsRectangle ? BoxOutlinePoints : owner.XY(shape).size();
}

size_t PooledOutlinePoints(const TSTRUCTURE& owner, const TELEMENTSHAPE& shape)
{
    return shape.IsRectangle ? 0 : owner.XY(shape).size();
}

namespace {

TPoint Place(const TFlatternElementSRef* instance, TPoint p) { return instance ? FlatternPlacePoint(*instance, p) : p; }

} // namespace

void PlaceShapeBox(const TELEMENTSHAPE& shape, const TFlatternElementSRef* instance, TPoint& pointMin, TPoint& pointMax)
{
    const TPoint a = Place(instance, shape.PointMin);
    const TPoint b = Place(instance, shape.PointMax);
    // Placed corners need not stay ordered, so min and max are taken again.
    pointMin = MinPoint(a, b);
    pointMax = MaxPoint(a, b);
}

void PlaceShapeVertices(const TSTRUCTURE& owner, const TELEMENTSHAPE& shape, const TFlatternElementSRef* instance, TPoint* xy)
{
    for (const TPoint p : owner.XY(shape))
        *xy++ = Place(instance, p);
}
