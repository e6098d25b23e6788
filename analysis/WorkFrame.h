#pragma once
// The frame the Boolean stage of the layer compare computes in. Where every edge of a layer runs at
// 0, 90 or 45 degrees, coordinates are taken from an origin in the middle of the layer and
// doubled, wherever doubled coordinates stay 32-bit (a layer less than 2^31 - 2 units across:
// two metres at a nanometre). Doubled, such edges with their ends on the layout's grid cross each
// other, and the lines of the grid, at points of the frame's grid: the polygon engine and the
// cuts between tiles round nothing. A result is brought back by halving, a half rounded away from
// zero as the engine rounds, which moves only the points where two 45-degree edges cross between
// the layout's grid points. A layer with edges at other slopes is not doubled: their crossings
// are rounded once, to the layout's grid.
#include "analysis/RingGeometry.h"

#include <algorithm>
#include <cstdint>
#include <limits>

struct TWorkFrame {
    TPoint Origin;
    int32_t Scale = 1;

    // The frame for a layer whose shapes lie in `layer`, with edges at other slopes or not.
    static TWorkFrame Over(const TSearchBox& layer, bool otherSlopes)
    {
        constexpr int64_t MostExtent = (int64_t{1} << 31) - 3;
        TWorkFrame frame;
        if (!otherSlopes && layer.MaxX - layer.MinX <= MostExtent && layer.MaxY - layer.MinY <= MostExtent) {
            frame.Scale = 2;
            frame.Origin = {static_cast<int32_t>((layer.MinX + layer.MaxX) >> 1), static_cast<int32_t>((layer.MinY + layer.MaxY) >> 1)};
        }
        return frame;
    }
    TPoint ToWork(TPoint p) const { return {ToWorkX(p.X), ToWorkY(p.Y)}; }
    int32_t ToWorkX(int32_t x) const { return static_cast<int32_t>(Scale * (int64_t{x} - Origin.X)); }
    int32_t ToWorkY(int32_t y) const { return static_cast<int32_t>(Scale * (int64_t{y} - Origin.Y)); }
    TPoint FromWork(TPoint q) const { return {Back(q.X, Origin.X), Back(q.Y, Origin.Y)}; }
    // Whether a coordinate of the frame lies on a line of the layout's grid.
    bool OnLayoutGrid(int64_t work) const { return work % Scale == 0; }

private:
    int32_t Back(int32_t work, int32_t origin) const
    {
        int64_t v = int64_t{origin} * Scale + work;
        if (Scale == 2)
            v = v % 2 == 0 ? v / 2 : (v > 0 ? (v + 1) / 2 : (v - 1) / 2);
        return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    }
};

// Whether the edge from a to b runs at 0, 90 or 45 degrees.
inline bool AlongAxisOrDiagonal(TPoint a, TPoint b)
{
    const int64_t dx = int64_t{b.X} - a.X, dy = int64_t{b.Y} - a.Y;
    return dx == 0 || dy == 0 || dx == dy || dx == -dy;
}
