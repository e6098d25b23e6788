#pragma once
// How the closed rings of a polygon Boolean's result lie in one another. The rings of such a
// result never cross (they may touch at points): outer rings run counter-clockwise, holes
// clockwise, and each ring but the outermost lies directly inside one ring of the other kind.
#include <clipper.hpp>

#include <cstdint>
#include <vector>

// Per ring, the ring that directly holds it (the smallest one around it), -1 for none.
std::vector<int32_t> DirectlyHoldingRings(const ClipperLib::Paths& rings);

// Whether ring `inner` lies inside ring `outer`: decided by the first point of `inner` that is not
// on the border of `outer`; a ring all on the other's border counts as inside.
bool RingInsideRing(const ClipperLib::Path& inner, const ClipperLib::Path& outer);
