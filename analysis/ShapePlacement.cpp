#include "analysis/ShapePlacement.h"

#include "common/Numbers.h"
#include "layoutdb/CADFunctions.h"

TPoint TShapePlacement::Apply(TPoint p) const
{
    if (Identity)
        return p;
    TPoint q = CalcMirrorAndRotate(p, Mirror, Angle);
    int64_t x = q.X;
    int64_t y = q.Y;
    if (Mag != 1.0) {
        x = RoundToInt64(static_cast<double>(q.X) * Mag);
        y = RoundToInt64(static_cast<double>(q.Y) * Mag);
    }
    return {ClampToInt32(SaturatingAdd(x, Origin.X)), ClampToInt32(SaturatingAdd(y, Origin.Y))};
}

TArrayPoint BoxOutline(TPoint min, TPoint max)
{
    return {{min.X, min.Y}, {max.X, min.Y}, {max.X, max.Y}, {min.X, max.Y}, {min.X, min.Y}};
}

void PlaceShapeOutline(const TSTRUCTURE& owner, const TELEMENTSHAPE& shape, const TShapePlacement& placement,
                       TPlacedOutline& out)
{
    const TPoint a = placement.Apply(shape.PointMin);
    const TPoint b = placement.Apply(shape.PointMax);
    out.PointMin = MinPoint(a, b);
    out.PointMax = MaxPoint(a, b);
    if (shape.IsRectangle) {
        out.XY = BoxOutline(out.PointMin, out.PointMax);
        return;
    }
    const std::span<const TPoint> xy = owner.XY(shape);
    out.XY.resize(xy.size());
    for (size_t i = 0; i < xy.size(); ++i)
        out.XY[i] = placement.Apply(xy[i]);
}
