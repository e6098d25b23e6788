#include "layoutwindow/StructuresUnderCursor.h"

#include "layoutdb/CADFunctions.h"
#include "layoutwindow/HierarchyPoint.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

struct TVector {
    double X = 0.0;
    double Y = 0.0;
};

// The linear part of a reference's placement (mirror, quarter turn, magnification).
TVector Linear(const TDrawFactor& f, double x, double y)
{
    // As the plane-geometry turn: quarter turns after the mirror; other angles leave the
    // point unturned and unmirrored.
    const double my = f.Mirror ? -y : y;
    TVector r{x, y};
    if (f.ANGLE == 0.0)
        r = {x, my};
    else if (f.ANGLE == 90.0)
        r = {-my, x};
    else if (f.ANGLE == 180.0)
        r = {-x, -my};
    else if (f.ANGLE == 270.0)
        r = {my, -x};
    return {r.X * f.MAG, r.Y * f.MAG};
}

// Array element index (1-based, as the hierarchy points decode it) of column c and row r.
int64_t ElementIndex(int64_t c, int64_t r, int64_t cols, int64_t rows)
{
    // Decoding: row = e mod rows (0 -> rows), column = (e div rows) mod cols (0 -> cols).
    const int64_t k = r == rows ? (c == cols ? cols : c) : (c == cols ? 0 : c);
    return k * rows + (r == rows ? 0 : r);
}

// Range of integers n with lo < n * step + base < hi possible (widened by one), within 0..count-1.
bool StepRange(double lo, double hi, double step, int64_t count, int64_t& first, int64_t& last)
{
    if (step == 0.0) {
        if (!(lo < 0.0 && 0.0 < hi))
            return false;
        first = 0;
        last = count - 1;
        return true;
    }
    double a = lo / step, b = hi / step;
    if (a > b)
        std::swap(a, b);
    const double f = std::floor(a) - 1.0, l = std::ceil(b) + 1.0;
    if (l < 0.0 || f > static_cast<double>(count - 1))
        return false;
    first = std::max<int64_t>(0, static_cast<int64_t>(std::max(f, 0.0)));
    last = std::min<int64_t>(count - 1, static_cast<int64_t>(std::min(l, static_cast<double>(count - 1))));
    return first <= last;
}

}  // namespace

std::vector<int32_t> StructuresUnderCursor(const TViewGeometry& view, const TGDS2Stream& stream, const TSTRUCTURE& shown, TPoint c, int limit)
{
    std::vector<int32_t> found;
    if (limit <= 0)
        return found;
    const double z = view.DisplayZoomRatio > 0.0f ? view.DisplayZoomRatio : 1.0;
    const TPoint q = CanvasToCADPoint(view, c);
    const double margin = 3.0 / z + 2.0;  // pixel rounding, in structure units
    TDisplayDrawFactor chain{};
    for (const TELEMENTSREF& ref : shown.SRef) {
        if (ref.StructureIndex < 0 || ref.StructureIndex >= static_cast<int32_t>(stream.Structures.size()))
            continue;
        const TSTRUCTURE& child = stream.Structures[static_cast<size_t>(ref.StructureIndex)];
        chain[0] = TDrawFactor::Of(ref);
        const TDrawFactor& f = chain[0];
        const int64_t cols = f.IsArray() ? std::max<int64_t>(f.COLROW.X, 1) : 1;
        const int64_t rows = f.IsArray() ? std::max<int64_t>(f.COLROW.Y, 1) : 1;
        // Element (1, 1)'s box in the parent, and the lattice steps of a column and a row.
        const TPoint a = CalcHierarchyPoint(chain, child.PointMin, 1, static_cast<int32_t>(std::min<int64_t>(ElementIndex(1, 1, cols, rows), INT32_MAX)));
        const TPoint b = CalcHierarchyPoint(chain, child.PointMax, 1, static_cast<int32_t>(std::min<int64_t>(ElementIndex(1, 1, cols, rows), INT32_MAX)));
        const TVector u = f.IsArray() ? Linear(f, f.XYPitch.X, 0.0) : TVector{};
        const TVector v = f.IsArray() ? Linear(f, 0.0, f.XYPitch.Y) : TVector{};
        const double loX = std::min(a.X, b.X) - margin, hiX = std::max(a.X, b.X) + margin;
        const double loY = std::min(a.Y, b.Y) - margin, hiY = std::max(a.Y, b.Y) + margin;
        // The steps lie along the axes (quarter turns only), so columns move along one axis and
        // rows along one axis: the candidate columns and rows follow from one interval each.
        auto along = [&](const TVector& step, int64_t count, int64_t& first, int64_t& last) {
            if (step.X != 0.0)
                return StepRange(q.X - hiX, q.X - loX, step.X, count, first, last);
            return StepRange(q.Y - hiY, q.Y - loY, step.Y, count, first, last);
        };
        // The whole lattice's box first: most references lie away from the cursor.
        const double spanX = (cols - 1) * u.X + (rows - 1) * v.X, spanY = (cols - 1) * u.Y + (rows - 1) * v.Y;
        if (q.X <= loX + std::min(spanX, 0.0) || q.X >= hiX + std::max(spanX, 0.0) || q.Y <= loY + std::min(spanY, 0.0)
            || q.Y >= hiY + std::max(spanY, 0.0))
            continue;
        // With a zero step on both axes every element shares the first one's box.
        if (u.X == 0.0 && u.Y == 0.0 && v.X == 0.0 && v.Y == 0.0 && !(loX < q.X && q.X < hiX && loY < q.Y && q.Y < hiY))
            continue;
        int64_t c0 = 0, c1 = cols - 1, r0 = 0, r1 = rows - 1;
        if (!along(u, cols, c0, c1) || !along(v, rows, r0, r1))
            continue;
        // The other axis of a step that moves only one axis must hold the cursor too.
        if ((u.X != 0.0 || v.X != 0.0) == false && !(loX < q.X && q.X < hiX))
            continue;
        if ((u.Y != 0.0 || v.Y != 0.0) == false && !(loY < q.Y && q.Y < hiY))
            continue;
        // Candidates in element order: column `cols` (as k = 0) first for rows 1..rows-1, then
        // each k with its row `rows` first, and column `cols` with row `rows` last.
        std::vector<std::pair<int64_t, int64_t>> order;  // (column, row), 1-based
        auto addColumn = [&](int64_t col, bool lastRowFirst, bool otherRows) {
            if (lastRowFirst && r1 == rows - 1)
                order.emplace_back(col, rows);
            if (otherRows)
                for (int64_t r = r0 + 1; r <= std::min(r1 + 1, rows - 1) && order.size() < 4096; ++r)
                    order.emplace_back(col, r);
        };
        int tests = 0;
        auto flush = [&]() {
            for (const auto& [col, row] : order) {
                if (static_cast<int>(found.size()) >= limit || ++tests > 100000)
                    return false;
                const int32_t e = static_cast<int32_t>(std::min<int64_t>(ElementIndex(col, row, cols, rows), INT32_MAX));
                const TPoint p1 = HierarchyPointToCanvas(view, chain, child.PointMin, 1, e);
                const TPoint p2 = HierarchyPointToCanvas(view, chain, child.PointMax, 1, e);
                if (std::min(p1.X, p2.X) < c.X && c.X < std::max(p1.X, p2.X) && std::min(p1.Y, p2.Y) < c.Y && c.Y < std::max(p1.Y, p2.Y))
                    found.push_back(ref.StructureIndex);
            }
            order.clear();
            return static_cast<int>(found.size()) < limit && tests <= 100000;
        };
        const bool lastColumn = c1 == cols - 1;
        bool more = true;
        if (lastColumn) {
            addColumn(cols, false, true);
            more = flush();
        }
        for (int64_t col = c0 + 1; more && col <= std::min(c1 + 1, cols - 1); ++col) {
            addColumn(col, true, true);
            more = flush();
        }
        if (more && lastColumn) {
            addColumn(cols, true, false);
            flush();
        }
        if (static_cast<int>(found.size()) >= limit)
            break;
    }
    return found;
}
