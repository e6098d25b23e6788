#pragma once
// Outline and size figures of shape records, computed while a file is read.
#include "layoutdb/GDSConst.h"

#include <cmath>
#include <cstdint>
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

// The partition scheme of SortShapesBySideMax over any store: sideMax(i) is the key of element i
// of n, swap(i, j) exchanges two elements, stableSort(lo, hi) orders [lo, hi] stably by key
// (only for ranges nested too deep, which only a hostile order of sizes produces).
template <typename SideMaxOf, typename Swap, typename StableSort>
void SortBySideMaxScheme(size_t n, SideMaxOf sideMax, Swap swap, StableSort stableSort)
{
    if (n < 2)
        return;
    // The partition scheme below decides the order of equal shapes, so it is kept as it is; the
    // ranges are processed left before right exactly as a recursive sort would (the two ranges
    // may share one element). A range nested too deep is finished by a stable sort so that
    // sorting never goes quadratic.
    struct Range {
        int64_t Lo, Hi;
        int Depth;
    };
    const int depthLimit = 2 * static_cast<int>(std::log2(static_cast<double>(n))) + 32;
    std::vector<Range> stack;
    stack.push_back({0, static_cast<int64_t>(n) - 1, 0});
    while (!stack.empty()) {
        Range r = stack.back();
        stack.pop_back();
        while (r.Hi > r.Lo) {
            if (r.Depth > depthLimit) {
                stableSort(static_cast<size_t>(r.Lo), static_cast<size_t>(r.Hi));
                break;
            }
            int64_t i = r.Lo;
            int64_t j = r.Hi;
            const int32_t pivot = sideMax(static_cast<size_t>((r.Lo + r.Hi) / 2));
            do {
                while (sideMax(static_cast<size_t>(i)) > pivot)
                    ++i;
                while (sideMax(static_cast<size_t>(j)) < pivot)
                    --j;
                if (j >= i) {
                    swap(static_cast<size_t>(i), static_cast<size_t>(j));
                    ++i;
                    --j;
                }
            } while (!(j <= i));
            // Left range first, then the right one.
            if (i < r.Hi)
                stack.push_back({i, r.Hi, r.Depth + 1});
            if (r.Lo < j) {
                r = {r.Lo, j, r.Depth + 1};
            } else {
                break;
            }
        }
    }
}
