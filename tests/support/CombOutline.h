#pragma once
// The outline of a comb: a concave polygon that a line along it crosses once per tooth.
#include "tests/support/GdsBuilder.h"

#include <cstdint>
#include <vector>

// A comb of `teeth` teeth 10 wide at a pitch of 20, standing 100 high on a base 10 high, its
// lower-left corner at (0, 0); every length times `scale`. It has 4 teeth + 3 points, the closing
// one included.
std::vector<GdsBuilder::Point> CombOutline(int teeth, int32_t scale = 1);
