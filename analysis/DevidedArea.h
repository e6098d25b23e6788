#pragma once
// The 16 x 16 grid that the compare and the wire trace lay over a rectangle of the shown
// structure: per cell a list of element indices and its count.
#include "common/Geometry.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

constexpr int DevidedAreaCells = 16;

using TDevidedAreaIndexElement = std::array<std::array<std::vector<int32_t>, DevidedAreaCells>, DevidedAreaCells>;
using TDevidedAreaElementCount = std::array<std::array<int32_t, DevidedAreaCells>, DevidedAreaCells>;

// Origin and cell size of a grid. Cell sizes are at least one unit, so a rectangle narrower than
// 16 units still has cells, and are 64-bit, so that no difference of coordinates overflows.
struct TDevidedAreaGrid {
    int64_t XOrigin = 0;
    int64_t YOrigin = 0;
    int64_t XStep = 1;
    int64_t YStep = 1;
    static constexpr int XMaxCount = DevidedAreaCells - 1;
    static constexpr int YMaxCount = DevidedAreaCells - 1;

    // The grid over the rectangle spanned by two corners in either order.
    static TDevidedAreaGrid Over(TPoint a, TPoint b)
    {
        TDevidedAreaGrid grid;
        grid.XOrigin = std::min(a.X, b.X);
        grid.YOrigin = std::min(a.Y, b.Y);
        grid.XStep = std::max<int64_t>(1, (int64_t{std::max(a.X, b.X)} - grid.XOrigin) / DevidedAreaCells);
        grid.YStep = std::max<int64_t>(1, (int64_t{std::max(a.Y, b.Y)} - grid.YOrigin) / DevidedAreaCells);
        return grid;
    }
    int CellX(int32_t x) const { return Limit((x - XOrigin) / XStep, XMaxCount); }
    int CellY(int32_t y) const { return Limit((y - YOrigin) / YStep, YMaxCount); }

private:
    static int Limit(int64_t cell, int maxCount) { return static_cast<int>(std::clamp<int64_t>(cell, 0, maxCount)); }
};

inline void ClearDevidedArea(TDevidedAreaIndexElement& index, TDevidedAreaElementCount& counts)
{
    for (auto& column : index)
        for (auto& cell : column)
            cell.clear();
    for (auto& column : counts)
        column.fill(0);
}
