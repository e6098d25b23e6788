#pragma once
// One polygon Boolean of the polygon engine: what subject rings cover and clip rings do not, both
// with the non-zero rule. The result is read from the engine's tree of outlines and holes, which
// groups holes with outlines; each ring keeps the turn the engine gives it, which follows its own
// count of what the result covers, not its depth in the tree: where rings touch, the tree can
// place a hole as an island.
#include "analysis/PieceList.h"

#include <clipper.hpp>

// Appends the pieces of subject less clip to `out`: each outline with the holes it directly holds,
// islands in holes as pieces of their own. Rings without area (all points on one line) are as if
// not given. False when the engine fails.
bool AppendDifference(const ClipperLib::Paths& subject, const ClipperLib::Paths& clip, TPieceList& out);

// The rings' union, outlines counter-clockwise and holes clockwise, each ring cut where it
// touches itself into rings that do not: what the engine takes reliably as one side of a
// difference (given a ring that touches itself, or rings that run along each other, it can leave
// out or add parts). False when it fails.
bool UniteRings(const ClipperLib::Paths& rings, ClipperLib::Paths& united);

// The ring for the engine, 64-bit coordinates.
ClipperLib::Path EnginePath(std::span<const TPoint> ring);
