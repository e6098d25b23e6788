#pragma once
// A shape of a placed instance carried into the shown structure's coordinates: mirrored about
// the X axis, turned, magnified (each coordinate rounded half to even) and moved.
#include "layoutdb/GDSConst.h"

struct TShapePlacement {
    bool Mirror = false;
    int32_t Angle = 0;  // degrees counter-clockwise
    double Mag = 1.0;
    TPoint Origin;
    bool Identity = true;  // a shape of the shown structure itself

    TPoint Apply(TPoint p) const;
};

// Box and outline of a shape in the shown structure: a rectangle gets the five corners of its
// placed box, counter-clockwise from the lower left; any other shape its vertices mapped.
struct TPlacedOutline {
    TPoint PointMin;
    TPoint PointMax;
    TArrayPoint XY;
};
void PlaceShapeOutline(const TSTRUCTURE& owner, const TELEMENTSHAPE& shape, const TShapePlacement& placement,
                       TPlacedOutline& out);

// The five-point outline of a box.
TArrayPoint BoxOutline(TPoint min, TPoint max);
