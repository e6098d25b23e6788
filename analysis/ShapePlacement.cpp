#include "analysis/ShapePlacement.h"

#include "layoutdb/CADFunctions.h"

#include <algorithm>
#include <iterator>

TArrayPoint BoxOutline(TPoint min, TPoint max)
{
    return {{min.X, min.Y}, {max.X, min.Y}, {max.X, max.Y}, {min.X, max.Y}, {min.X, min.Y}};
}

size_t PlacedOutlinePoints(const TSTRUCTURE& owner, const TELEMENTSHAPE& shape)
{
    return shape.IsRectangle ? 5 : owner.XY(shape).size();
}

void PlaceShapeOutline(const TSTRUCTURE& owner, const TELEMENTSHAPE& shape, const TFlatternElementSRef* instance, TPoint& pointMin,
                       TPoint& pointMax, TPoint* xy)
{
    auto place = [instance](TPoint p) { return instance ? FlatternPlacePoint(*instance, p) : p; };
    const TPoint a = place(shape.PointMin);
    const TPoint b = place(shape.PointMax);
    pointMin = MinPoint(a, b);
    pointMax = MaxPoint(a, b);
    if (shape.IsRectangle) {
        const TPoint corners[5] = {pointMin, {pointMax.X, pointMin.Y}, pointMax, {pointMin.X, pointMax.Y}, pointMin};
        std::copy(std::begin(corners), std::end(corners), xy);
        return;
    }
    for (const TPoint p : owner.XY(shape))
        *xy++ = place(p);
}

void PlaceShapeOutline(const TSTRUCTURE& owner, const TELEMENTSHAPE& shape, const TFlatternElementSRef* instance,
                       TPlacedOutline& out)
{
    out.XY.resize(PlacedOutlinePoints(owner, shape));
    PlaceShapeOutline(owner, shape, instance, out.PointMin, out.PointMax, out.XY.data());
}
