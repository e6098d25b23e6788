#include "analysis/ShapePlacement.h"

#include "layoutdb/CADFunctions.h"

TArrayPoint BoxOutline(TPoint min, TPoint max)
{
    return {{min.X, min.Y}, {max.X, min.Y}, {max.X, max.Y}, {min.X, max.Y}, {min.X, min.Y}};
}

void PlaceShapeOutline(const TSTRUCTURE& owner, const TELEMENTSHAPE& shape, const TFlatternElementSRef* instance,
                       TPlacedOutline& out)
{
    auto place = [instance](TPoint p) { return instance ? FlatternPlacePoint(*instance, p) : p; };
    const TPoint a = place(shape.PointMin);
    const TPoint b = place(shape.PointMax);
    out.PointMin = MinPoint(a, b);
    out.PointMax = MaxPoint(a, b);
    if (shape.IsRectangle) {
        out.XY = BoxOutline(out.PointMin, out.PointMax);
        return;
    }
    const std::span<const TPoint> xy = owner.XY(shape);
    out.XY.resize(xy.size());
    for (size_t i = 0; i < xy.size(); ++i)
        out.XY[i] = place(xy[i]);
}
