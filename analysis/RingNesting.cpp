/*
 * Finds, for each ring of a polygon Boolean's result, the ring of the other kind that directly
 * holds it. Rings split by the sign of their area into outers and holes. Holes are then matched
 * against outers and outers against holes, using the grid's candidates whose boxes hold the ring's
 * box. Larger candidates are tried smallest first, and the first one RingInsideRing confirms
 * becomes the parent.
 */
#include "analysis/RingNesting.h"

#include "analysis/BoxGrids.h"

#include <algorithm>
#include <cmath>

namespace {

TGridBox BoxOf(const ClipperLib::Path& ring)
{
    TGridBox box;
    if (ring.empty())
        return box;
    box.MinX = box.MaxX = ring.front().X;
    box.MinY = box.MaxY = ring.front().Y;
    for (const ClipperLib::IntPoint& p : ring) {
        box.MinX = std::min<int64_t>(box.MinX, p.X);
        box.MaxX = std::max<int64_t>(box.MaxX, p.X);
        box.MinY = std::min<int64_t>(box.MinY, p.Y);
        box.MaxY = std::max<int64_t>(box.MaxY, p.Y);
    }
    return box;
}

} // namespace

bool RingInsideRing(const ClipperLib::Path& inner, const ClipperLib::Path& outer)
{
    for (const ClipperLib::IntPoint& p : inner) {
        const int where = ClipperLib::PointInPolygon(p, outer);  // 1 inside, 0 outside, -1 on the border
        // A point on the border settles nothing, so the loop goes on to the next point.
        if (where >= 0)
            return where > 0;
    }
    // Reached only when every point lies on the border.
    return true;
}

std::vector<int32_t> DirectlyHoldingRings(const ClipperLib::Paths& rings)
{
    const size_t n = rings.size();
    std::vector<int32_t> parent(n, -1);
    std::vector<TGridBox> boxes(n);
    std::vector<double> areas(n);
    std::vector<int32_t> outers, holes;
    for (size_t i = 0; i < n; ++i) {
        boxes[i] = BoxOf(rings[i]);
        const double area = ClipperLib::Area(rings[i]);
        areas[i] = std::fabs(area);
        (area >= 0 ? outers : holes).push_back(static_cast<int32_t>(i));
    }
    if (holes.empty())
        return parent;  // nothing lies inside anything
    // A ring lies directly in the smallest ring of the other kind around it.
    const auto findHolders = [&](const std::vector<int32_t>& inner, const std::vector<int32_t>& holders) {
        const TBoxGrids grids(boxes, holders);
        std::vector<int32_t> candidates;
        for (int32_t r : inner) {
            const auto ring = static_cast<size_t>(r);
            candidates.clear();
            grids.ForEachHolding(boxes[ring], [&](int32_t c) {
                // Only a ring of strictly larger area can hold this one.
                if (areas[static_cast<size_t>(c)] > areas[ring])
                    candidates.push_back(c);
            });
            std::sort(candidates.begin(), candidates.end(), [&](int32_t a, int32_t b) {
                const double areaA = areas[static_cast<size_t>(a)], areaB = areas[static_cast<size_t>(b)];
                // Equal areas fall back to the index, so the first holder found does not depend on
                // the grid's order.
                return areaA != areaB ? areaA < areaB : a < b;
            });
            for (int32_t c : candidates)
                if (RingInsideRing(rings[ring], rings[static_cast<size_t>(c)])) {
                    parent[ring] = c;
                    break;
                }
        }
    };
    findHolders(holes, outers);
    findHolders(outers, holes);
    return parent;
}
