#pragma once
// A ring clipped to the half-plane on one side of a line along X or Y. Every point strictly inside
// the half-plane keeps its winding number, so a polygon Boolean of clipped rings gives, inside the
// half-plane, what it gives for the whole rings. The ring may leave runs along the line where it
// goes around outside; they cover nothing. An edge along X, along Y or at 45 degrees whose ends lie
// on the grid meets a grid line at a grid point. An edge at any other slope meets it at the grid
// point nearest the exact crossing (a half rounded away from zero), the same whichever way the
// edge runs and from whichever side it is clipped, so that rings clipped to the two sides of one
// line meet at the same points.
#include "common/Geometry.h"

#include <cstdint>
#include <span>
#include <vector>

enum class TClipAxis : uint8_t { X, Y };

// Appends to `out` the ring (closed implicitly) clipped to coordinate <= at (keepLow) or >= at.
void ClipRingToHalfPlane(std::span<const TPoint> ring, TClipAxis axis, int32_t at, bool keepLow, std::vector<TPoint>& out);

// Where the edge from a to b, strictly across the line, meets it.
TPoint CrossingWithLine(TPoint a, TPoint b, TClipAxis axis, int32_t at);
