#pragma once
// Differential checks of the layer compare's Boolean stage (analysis/CompareBooleans.h) against one
// Boolean of each whole layer, whose pieces are found by brute force: on hand-made layers and on
// layers made at random by several kinds of generator, for the tests and for
// `quillane_bench boolean-check`.
#include "analysis/LayerCompare.h"
#include "common/Geometry.h"

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// A shape as a layout holds it: its outline closed (the first point repeated last), or a rectangle.
struct TCheckShape {
    std::vector<TPoint> XY;
    bool Rectangle = false;
};
TCheckShape CheckRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
TCheckShape CheckPolygon(std::vector<TPoint> xy);  // closed here
// A frame of four rectangles around (x0, y0)-(x1, y1), w wide: a ring with one hole.
std::vector<TCheckShape> CheckFrame(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t w);
// n wires each way across a square from (x, y), pitch apart and width wide: one outline with
// (n - 1)^2 holes.
std::vector<TCheckShape> CheckMesh(int n, int32_t pitch, int32_t width, int32_t x = 0, int32_t y = 0);

// One layer of both windows: each window's own shapes, and shapes both have (paired).
struct TCheckLayer {
    std::vector<TCheckShape> Own[2];
    std::vector<TCheckShape> Shared;
};

// A kind of random layer. An exact kind has only edges at 0, 90 and 45 degrees, whose pieces the
// stage gives exactly as the whole layer's Boolean does; the others' crossings are rounded.
struct TCheckKind {
    const char* Name;
    bool AxisParallel;
    bool Exact;
    TCheckLayer (*Make)(uint64_t seed);
};
std::span<const TCheckKind> CheckKinds();
const TCheckKind* FindCheckKind(std::string_view name);

// Tile sizes every check runs the stage with: two boxes' points (every crossing of edges is cut
// out into tiles a unit or two across), a few shapes' points, and the program's.
std::span<const uint64_t> CheckTileWorks();

// Where the stage, its tiles holding at most tileWork, differs from the whole layer's Boolean;
// empty where it does not. Exact: against the whole layer cut into the triangles every edge at
// 0, 90 and 45 degrees runs along (no polygon engine), the same pieces (box and net area, once the
// doubled frame is halved), the same area figure, the same region where nothing was halved, and no
// two edges of a polygon crossing (where points were halved, no bridge crossing or running along
// an edge). Otherwise: against one polygon-engine Boolean of the whole layer, the region apart by
// less than a unit along its edges, and no bridge crossing or running along an edge.
std::string CheckLayer(const TCheckLayer& layer, uint64_t tileWork, bool exact);

// The working lists of both windows for the layer: each window's own shapes and the shared ones,
// paired.
std::array<TCompareLayerElementList, 2> CheckLists(const TCheckLayer& layer);

// What the stage makes of the layer: per window the polygons it covers alone (closed rings) and
// their net area; false when the polygon engine failed.
bool StagePolygons(const TCheckLayer& layer, uint64_t tileWork, std::array<std::vector<std::vector<TPoint>>, 2>& polygons,
                   std::array<int64_t, 2>& area);

// The layer with shapes left out, one at a time, as long as it still fails.
TCheckLayer ShrinkFailing(TCheckLayer layer, const std::function<bool(const TCheckLayer&)>& fails);

// The layer as text, shape by shape.
std::string DescribeLayer(const TCheckLayer& layer);
