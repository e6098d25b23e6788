#pragma once
// One polygon Boolean of the polygon engine: what subject rings cover and clip rings do not, both
// with the non-zero rule. Each ring of the result is turned so that the result lies on its left
// (outlines counter-clockwise, holes clockwise) as the subject and clip edges it runs along tell,
// not as the engine's own count of what it covers says.
#include "analysis/PieceList.h"

#include <clipper.hpp>

// Appends the rings of subject less clip to `out`, without grouping them into pieces. Subject and
// clip each cover what they cover once, on the left of their rings: rings that neither touch nor
// run along each other, as UniteRings gives them. Rings without area (all points on one line) are
// as if not given. False when the engine fails.
bool AppendDifference(const ClipperLib::Paths& subject, const ClipperLib::Paths& clip, TPieceList& out);

// The rings' union, outlines counter-clockwise and holes clockwise, each ring cut where it
// touches itself into rings that do not: what the engine takes reliably as one side of a
// difference (given a ring that touches itself, or rings that run along each other, it can leave
// out or add parts). False when it fails.
bool UniteRings(const ClipperLib::Paths& rings, ClipperLib::Paths& united);

// The ring for the engine, 64-bit coordinates.
ClipperLib::Path EnginePath(std::span<const TPoint> ring);
