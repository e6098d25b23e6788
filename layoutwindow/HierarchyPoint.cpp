/*
 * Maps points through a placement chain. CalcHierarchyPoint walks the links from the innermost
 * outwards, applying for each the array offset, mirror and rotation, magnification and origin.
 * CalcArrayElementCount gives the range of element indices that the walk decodes.
 * HierarchyPointToCanvas only adds the view's mapping onto the picture.
 */
#include "layoutwindow/HierarchyPoint.h"

#include "layoutdb/CADFunctions.h"

#include <algorithm>

namespace {

// Counts below 1 count as 1, so a zero or negative column or row count never divides by zero in
// the decoding.
int64_t Count(int32_t v) { return std::max<int64_t>(v, 1); }

}  // namespace

int32_t CalcArrayElementCount(const TDisplayDrawFactor& chain, int depth)
{
    int64_t count = 1;
    for (int k = 0; k < std::min<int>(depth, static_cast<int>(chain.size())); ++k)
        if (chain[static_cast<size_t>(k)].IsArray())
            count = std::min<int64_t>(SaturatingMul(count, Count(chain[static_cast<size_t>(k)].COLROW.X) * Count(chain[static_cast<size_t>(k)].COLROW.Y)),
                                      INT32_MAX);
    return static_cast<int32_t>(count);
}

TPoint CalcHierarchyPoint(const TDisplayDrawFactor& chain, TPoint p, int depth, int32_t arrayElementIndex)
{
    int64_t e = arrayElementIndex;
    for (int k = std::min<int>(depth, static_cast<int>(chain.size())); k >= 1; --k) {
        const TDrawFactor& f = chain[static_cast<size_t>(k - 1)];
        if (f.IsArray()) {
            // Decoded from the innermost link outwards: row first, then column, both 1-based.
            const int64_t rows = Count(f.COLROW.Y);
            const int64_t cols = Count(f.COLROW.X);
            // Example: rows 3, columns 2, index 5 gives r = 5 % 3 = 2 and e = 1, then c = 1 and e
            // = 0, so column 1, row 2.
            int64_t r = e % rows;
            if (r == 0)
                r = rows;
            e /= rows;
            int64_t c = e % cols;
            if (c == 0)
                c = cols;
            e /= cols;
            p = {ClampToInt32(p.X + (c - 1) * f.XYPitch.X), ClampToInt32(p.Y + (r - 1) * f.XYPitch.Y)};
        }
        // Each link is applied in this order: offset within the referenced structure, then mirror
        // and rotation, then scale, then the shift by its origin.
        if (f.Mirror || f.ANGLE != 0.0)
            p = CalcMirrorAndRotate(p, f.Mirror, f.ANGLE);
        if (f.MAG != 1.0)
            p = {RoundToInt32(p.X * f.MAG), RoundToInt32(p.Y * f.MAG)};
        p = {ClampToInt32(static_cast<int64_t>(p.X) + f.Origin.X), ClampToInt32(static_cast<int64_t>(p.Y) + f.Origin.Y)};
    }
    return p;
}

TPoint HierarchyPointToCanvas(const TViewGeometry& view, const TDisplayDrawFactor& chain, TPoint p, int depth, int32_t arrayElementIndex)
{
    return CADToCanvasPoint(view, CalcHierarchyPoint(chain, p, depth, arrayElementIndex));
}
