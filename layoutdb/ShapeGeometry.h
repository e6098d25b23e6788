#pragma once
// Outline and size figures of shape records, computed while a file is read.
#include "layoutdb/GDSConst.h"

#include <span>
#include <vector>

// Closed outline (2n + 1 vertices, the last equal to the first) of a path of n >= 2 centre-line
// points: along the right side from the start to the end, then back along the left side.
void ConvertPathToPolygon(std::span<const TPoint> centreLine, int32_t width, int32_t pathType,
                          int32_t bgnExtn, int32_t endExtn, std::vector<TPoint>& outline);

// SideMax, SideMin and AreaPerPeaks of a shape from its box, vertex count and vertices
// (xy is empty for a rectangle).
void CalcShapeSideAndArea(TELEMENTSHAPE& shape, std::span<const TPoint> xy);

// Orders shapes by SideMax, largest first. Shapes of equal SideMax end up in the order this
// particular partition scheme produces; drawing, snapping and listing rely on that order.
void SortShapesBySideMax(std::span<TELEMENTSHAPE> shapes);
