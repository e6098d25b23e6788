#pragma once
// The snap grid: a coordinate in database units moved to the nearest multiple of the grid step
// (SnapGrid micrometres), halves to the even multiple. Every tool that puts the mouse on the grid
// uses this one function.
#include <cstdint>

// q = unitSecond / snapGrid x 1e6 grid steps per database unit; the result is
// Round(Round(v x q) / q), held within the 32-bit range. A snapGrid that is not positive (or a
// unit that makes q useless) leaves v unchanged.
int32_t GridSnap(int64_t v, double unitSecond, double snapGrid);
