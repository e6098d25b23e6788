/*
 * Builds the outlines that mouse snapping searches, and picks the snapped point from them.
 * WalkPlacements expands the shown structure's instances level by level into placements in
 * shown-structure coordinates near a small rectangle. TPathCollector turns the shapes of the root
 * and of each placement into closed paths per layer slot, and MakeSnapSubjectPaths drives both
 * over the slots in display order. SnapPoint builds the rectangle around the mouse, calls
 * MakeSnapSubjectPaths, then scans every edge for the nearest vertical, horizontal, perpendicular
 * foot or corner within reach. Any axis no edge fixes, or the whole point when nothing is found,
 * comes from the snap grid.
 */
#include "layoutwindow/ShapeSnap.h"

#include "common/Numbers.h"
#include "layoutwindow/GridSnap.h"
#include "layoutwindow/TileWalk.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// One placed instance, in coordinates of the shown structure.
struct TSnapPlacement {
    // Index into Stream->Structures of the placed structure.
    int32_t StructureIndex = -1;
    // True for an array element on no border row or column; such elements are not expanded
    // further, and their shapes are not collected, unless DisplayFullArray is set.
    bool InsideOfArray = false;
    TPoint64 Origin;
    // Product of the magnifications down the path; it scales placed coordinates and divides the
    // size limit.
    double Mag = 1.0;
    int Angle = 0;
    bool Mirror = false;
    // Derived from Mirror and Angle; Place applies it before magnification and offset.
    TMirrorAndAngleCoefficient Coefficient;
};

// Magnification of exactly 1 returns v untouched; any other is rounded through RoundToCoordinate,
// e.g. 7 at mag 1.5 gives RoundToCoordinate(10.5).
inline int64_t Scale(int64_t v, double mag) { return mag == 1.0 ? v : RoundToCoordinate(static_cast<double>(v) * mag); }
// Maps a point of the placed structure into shown-structure coordinates: orient with the
// coefficient, scale by Mag, then add Origin.
inline TPoint64 Place(const TSnapPlacement& p, int64_t x, int64_t y)
{
    const TPoint64 t = ApplyCoefficient(p.Coefficient, x, y);
    return {Scale(t.X, p.Mag) + p.Origin.X, Scale(t.Y, p.Mag) + p.Origin.Y};
}

struct TBox {
    int64_t MinX, MinY, MaxX, MaxY;
};
// Once mirrored or rotated, corners come out of Place in any order, so the box is rebuilt from the
// extremes.
inline TBox Ordered(TPoint64 a, TPoint64 b) { return {std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)}; }
// Inclusive overlap test: a box that only touches the rectangle's edge still meets it.
inline bool Meets(const TBox& b, const TSnapRect& r)
{
    return !(b.MaxX < r.Left || b.MinX > r.Right || b.MaxY < r.Bottom || b.MinY > r.Top);
}

// Whether one of the four lines through p (horizontal, vertical, the two diagonals) crosses the box.
bool CrossedByLines(const TBox& b, TPoint p)
{
    // Horizontal and vertical lines through p use a strict range test, so a line running along the
    // box's edge does not count.
    if ((b.MinY < p.Y && p.Y < b.MaxY) || (b.MinX < p.X && p.X < b.MaxX))
        return true;
    const auto slope = [&](int64_t x, int64_t y) {
        const double dy = static_cast<double>(y - p.Y);
        return x == p.X ? dy : dy / static_cast<double>(x - p.X);
    };
    // The slope-1 line crosses the box when the corners (MinX,MaxY) and (MaxX,MinY) lie on
    // opposite sides of it; for p=(0,0), box (2,1)-(4,3) gives slopes 1.5 and 0.25 and is crossed,
    // while box (2,5)-(4,7) gives 3.5 and 1.25 and is not.
    const double s1 = slope(b.MinX, b.MaxY), s2 = slope(b.MaxX, b.MinY);
    if ((s1 > 1 && s2 < 1) || (s1 < 1 && s2 > 1))
        return true;
    // Same test for the slope -1 line, using the corners (MinX,MinY) and (MaxX,MaxY).
    const double s3 = slope(b.MinX, b.MinY), s4 = slope(b.MaxX, b.MaxY);
    return (s3 > -1 && s4 < -1) || (s3 < -1 && s4 > -1);
}

// The placements of the shown structure's instances whose boxes meet rect, level by level down
// to the display depth, under the renderer's placement cap. With Restrict an instance none of
// the four lines crosses holds no shape they cross: it is left out with what lies below it.
std::vector<TSnapPlacement> WalkPlacements(const TMeasureContext& context, const TSTRUCTURE& shown, const TSnapRect& rect,
                                           const TSnapPathsOptions& options)
{
    const TGDS2Stream& stream = *context.Stream;
    std::vector<TSnapPlacement> placements;
    // Level 0 expands the shown structure itself; depth is capped by both its own hierarchy and
    // the display depth.
    const int depth = std::min<int>(shown.hierarchy, context.DisplayHierarchy);
    // Root placement with no offset and magnification 1.
    std::vector<TSnapPlacement> parents{TSnapPlacement{context.StructureIndex, false, {}, 1.0, 0, false, {}}};
    std::vector<TSnapPlacement> next;
    const double limit = context.SizeLimitInCADSize;
    for (int lv = 0; lv < depth && !parents.empty(); ++lv) {
        next.clear();
        for (const TSnapPlacement& parent : parents) {
            // Interior array elements from the previous level are not expanded unless the full
            // array is displayed.
            if (lv > 0 && parent.InsideOfArray && !context.DisplayFullArray)
                continue;
            for (const TELEMENTSREF& ref : stream.Structures[static_cast<size_t>(parent.StructureIndex)].SRef) {
                // Reaching the cap ends the whole walk and returns what was gathered so far.
                if (placements.size() >= MaxPlacementsPerTile)
                    return placements;
                if (ref.StructureIndex < 0 || ref.StructureIndex >= static_cast<int32_t>(stream.Structures.size()))
                    continue;
                const TSTRUCTURE& child = stream.Structures[static_cast<size_t>(ref.StructureIndex)];
                // The product is rounded to float precision before use.
                const double mag = static_cast<float>(parent.Mag * ref.MAG);
                // Children whose whole extent at this magnification is not above the size limit
                // are dropped together with everything below them.
                if (!(static_cast<double>(child.MaxSize) * mag > limit))
                    continue;
                TSnapPlacement p;
                p.StructureIndex = ref.StructureIndex;
                p.Mag = mag;
                CombineOrientation(parent.Mirror, parent.Angle, ref, p.Mirror, p.Angle);
                p.Coefficient = MirrorAndAngleCoefficientOf(p.Mirror, p.Angle);
                // The reference point is oriented and scaled by the parent, then offset by the
                // parent's origin.
                const TPoint64 offset = ApplyCoefficient(parent.Coefficient, ref.XY.X, ref.XY.Y);
                const TPoint64 base{parent.Origin.X + Scale(offset.X, parent.Mag), parent.Origin.Y + Scale(offset.Y, parent.Mag)};
                p.Origin = base;
                const int64_t cols = ref.COLROW.X, rows = ref.COLROW.Y;
                // A zero or negative column or row count places nothing.
                if (cols < 1 || rows < 1)
                    continue;
                // The child's extent, oriented and magnified but not offset, so each array
                // element's box is its origin plus these two corners.
                const TPoint64 elementMin = Place({0, false, {}, mag, 0, false, p.Coefficient}, child.PointMin.X, child.PointMin.Y);
                const TPoint64 elementMax = Place({0, false, {}, mag, 0, false, p.Coefficient}, child.PointMax.X, child.PointMax.Y);
                const bool isArray = cols != 1 || rows != 1;
                int64_t firstCol = 0, lastCol = 0, firstRow = 0, lastRow = 0;
                if (isArray) {
                    // Span from the first to the last element in coordinate units; a negative
                    // pitch extends it toward smaller coordinates, hence the min/max below.
                    const int64_t spanX = int64_t{ref.XYPitch.X} * (cols - 1);
                    const int64_t spanY = int64_t{ref.XYPitch.Y} * (rows - 1);
                    const TBox whole = Ordered(Place(p, child.PointMin.X + std::min<int64_t>(spanX, 0), child.PointMin.Y + std::min<int64_t>(spanY, 0)),
                                               Place(p, child.PointMax.X + std::max<int64_t>(spanX, 0), child.PointMax.Y + std::max<int64_t>(spanY, 0)));
                    // The whole array's box is tested first, so an array far from rect costs no
                    // per-element work.
                    if (!Meets(whole, rect))
                        continue;
                    // Narrows the columns and rows to those whose elements can reach rect.
                    ArrayElementRange(p.Coefficient, ref.XYPitch, mag, cols, rows, base, elementMin, elementMax, {rect.Left, rect.Bottom},
                                      {rect.Right, rect.Top}, firstCol, lastCol, firstRow, lastRow);
                    // With zero pitch every element sits at the same place, so one column (or row)
                    // stands for all.
                    if (ref.XYPitch.X == 0)
                        lastCol = std::min(lastCol, firstCol);
                    if (ref.XYPitch.Y == 0)
                        lastRow = std::min(lastRow, firstRow);
                }
                for (int64_t c = firstCol; c <= lastCol; ++c) {
                    for (int64_t r = firstRow; r <= lastRow; ++r) {
                        if (placements.size() >= MaxPlacementsPerTile)
                            return placements;
                        TSnapPlacement e = p;
                        // Element (0,0) keeps the base origin; the others are offset by their
                        // pitch multiples, oriented and magnified.
                        if (c != 0 || r != 0) {
                            const TPoint64 o = ApplyCoefficient(p.Coefficient, int64_t{ref.XYPitch.X} * c, int64_t{ref.XYPitch.Y} * r);
                            e.Origin = {base.X + Scale(o.X, mag), base.Y + Scale(o.Y, mag)};
                        }
                        const TBox box = Ordered({e.Origin.X + elementMin.X, e.Origin.Y + elementMin.Y}, {e.Origin.X + elementMax.X, e.Origin.Y + elementMax.Y});
                        if (!Meets(box, rect))
                            continue;
                        // The box is widened by 2 units each way before the line test.
                        if (options.Restrict && !CrossedByLines({box.MinX - 2, box.MinY - 2, box.MaxX + 2, box.MaxY + 2}, options.Through))
                            continue;
                        // Interior means off every border: in a 3x3 array only element (1,1) is
                        // interior, and a single row or column has none.
                        e.InsideOfArray = isArray && c != 0 && c != cols - 1 && r != 0 && r != rows - 1;
                        placements.push_back(e);
                        // Only placements above the last level are expanded again.
                        if (lv + 1 < depth)
                            next.push_back(e);
                    }
                }
            }
        }
        // This level's children become the next level's parents; all of them were already appended
        // to placements.
        parents.swap(next);
    }
    return placements;
}

class TPathCollector {
public:
    TPathCollector(const TMeasureContext& context, const TSnapRect& rect, const TSnapPathsOptions& options, TSnapPaths& paths)
        : Context_(context), Rect_(rect), Options_(options), Paths_(paths)
    {
    }

    // The shapes of one source on one slot: every shape, or those the index lists in the cells
    // that the rectangle covers.
    void Collect(const TSnapPlacement& source, int slot, double limit)
    {
        const TSTRUCTURE& s = Context_.Stream->Structures[static_cast<size_t>(source.StructureIndex)];
        const TShapeList::Range shapes = s.ShapesByLayer(slot);
        if (shapes.empty())
            return;
        // If xmin is still below 0 afterwards, whether left at -1 or set so by IndexCellsOf, the
        // full scan below is used.
        int xmin = -1, xmax = -1, ymin = -1, ymax = -1;
        if (Options_.UseIndex) {
            // One unit more each way covers the rounding of magnified coordinates.
            const TPoint64 relMin{Rect_.Left - source.Origin.X - 1, Rect_.Bottom - source.Origin.Y - 1};
            const TPoint64 relMax{Rect_.Right - source.Origin.X + 1, Rect_.Top - source.Origin.Y + 1};
            IndexCellsOf(*Context_.Stream, s, source.Coefficient, source.Mag, relMin, relMax, xmin, xmax, ymin, ymax, 0);
        }
        if (xmin < 0) {
            // Full scan: the slot's shapes in list order, stopping at the first one the size limit
            // rejects.
            for (const TELEMENTSHAPE& shape : shapes)
                if (!Take(source, s, shape, limit))
                    break;
            return;
        }
        const TDEVIDEDSTRUCTUREBYLAYER& index = Context_.Stream->DevidedStructuresByLayer[static_cast<size_t>(s.DevidedStructureByLayerIndex)];
        for (int cx = xmin; cx <= xmax; ++cx) {
            for (int cy = ymin; cy <= ymax; ++cy) {
                const auto [begin, end] = index.CellRange(slot, cx, cy);
                // Entries are bounded both by the cell range and by the entry table, and each
                // position by the shape list.
                for (uint32_t k = begin; k < end && k < index.Entries.size(); ++k) {
                    const uint32_t position = index.Entries[k];
                    if (position >= s.Shapes.size())
                        continue;
                    if (!(s.Shapes.SideMaxAt(position) > limit))
                        break;  // a cell lists its shapes largest first
                    const uint8_t first = k < index.FirstCell.size() ? index.FirstCell[k] : 0;
                    // A shape covering several cells is listed in each; it is taken only in the
                    // first cell of the scanned range that it covers. FirstCell packs the column
                    // in the high four bits and the row in the low four, so 0x12 is cell (1,2);
                    // with xmin 2 and ymin 0 that shape is taken at (2,2) only.
                    if (cx != std::max<int>(first >> 4, xmin) || cy != std::max<int>(first & 15, ymin))
                        continue;
                    Take(source, s, s.Shapes.At(position, slot), limit);
                }
            }
        }
    }

private:
    // False once the size limit ends the slot's list.
    bool Take(const TSnapPlacement& source, const TSTRUCTURE& s, const TELEMENTSHAPE& shape, double limit)
    {
        // Sizes are in the placed structure's units; the caller divides the limit by the
        // magnification.
        if (!(shape.SideMax > limit))
            return false;
        // The placed box decides whether the shape is kept, and rectangles are drawn straight from
        // it.
        const TBox box = Ordered(Place(source, shape.PointMin.X, shape.PointMin.Y), Place(source, shape.PointMax.X, shape.PointMax.Y));
        if (!Meets(box, Rect_))
            return true;
        if (Options_.Restrict && !CrossedByLines(box, Options_.Through))
            return true;
        ClipperLib::Path path;
        if (shape.IsRectangle) {
            // Closed rectangle path, with the first corner repeated at the end.
            path = {{box.MinX, box.MinY}, {box.MaxX, box.MinY}, {box.MaxX, box.MaxY}, {box.MinX, box.MaxY}, {box.MinX, box.MinY}};
        } else {
            const std::span<const TPoint> xy = s.XY(shape);
            path.reserve(xy.size());
            for (const TPoint& v : xy) {
                const TPoint64 p = Place(source, v.X, v.Y);
                path.emplace_back(p.X, p.Y);
            }
            // Under Restrict every polygon is turned to Clipper's positive orientation.
            if (Options_.Restrict && !ClipperLib::Orientation(path))
                ClipperLib::ReversePath(path);
        }
        // Filed under the shape's own layer, not under the slot being collected.
        Paths_[shape.LAYER].push_back(std::move(path));
        return true;
    }

    const TMeasureContext& Context_;
    const TSnapRect& Rect_;
    const TSnapPathsOptions& Options_;
    TSnapPaths& Paths_;
};

}  // namespace

void MakeSnapSubjectPaths(const TMeasureContext& context, const TSnapRect& rect, const TSnapPathsOptions& options, TSnapPaths& paths)
{
    // Every slot is emptied first, so without a shown structure all of them stay empty.
    for (ClipperLib::Paths& p : paths)
        p.clear();
    const TSTRUCTURE* shown = context.Structure();
    if (shown == nullptr)
        return;
    const double limit = context.SizeLimitInCADSize;
    // Walked once and reused for every slot.
    const std::vector<TSnapPlacement> placements = WalkPlacements(context, *shown, rect, options);
    const TSnapPlacement root{context.StructureIndex, false, {}, 1.0, 0, false, {}};
    TPathCollector collector(context, rect, options, paths);
    for (int i = 0; i < LayerSlotCount; ++i) {
        const int slot = context.LayersDisplayOrder[static_cast<size_t>(i)];
        if (!context.LayerShown(slot))
            continue;
        if (options.Restrict && options.LayerChosen && slot != options.LayerFilter)
            continue;
        // The shown structure's own shapes are taken at the full limit, with no offset or
        // magnification.
        collector.Collect(root, slot, limit);
        if (context.DisplayHierarchy <= 0)
            continue;
        for (const TSnapPlacement& p : placements) {
            if (p.InsideOfArray && !context.DisplayFullArray)
                continue;
            // The limit is in shown-structure units, so it is divided by the magnification: with
            // limit 10 and Mag 2, only child shapes larger than 5 of its units are kept.
            collector.Collect(p, slot, limit / p.Mag);
        }
    }
}

TPoint GridSnappedPoint(const TMeasureContext& context, TPoint pixel)
{
    // Each axis is snapped on its own, with the same unit and grid.
    const TPoint p = CanvasToCADPoint(context.View, pixel);
    return {GridSnap(p.X, context.UnitSecond(), context.SnapGrid), GridSnap(p.Y, context.UnitSecond(), context.SnapGrid)};
}

TSnapPoint SnapPoint(const TMeasureContext& context, const TSnapRequest& request, TSnapPaths& paths, TPoint& cursorCADPointForSnap)
{
    TSnapPoint r;
    const TSTRUCTURE* shown = context.Structure();
    // Without a search, paths and cursorCADPointForSnap are left as they were and Layer stays -1.
    if (!request.SearchAllowed || shown == nullptr) {
        r.Point = GridSnappedPoint(context, request.Pixel);
        return r;
    }
    const TViewGeometry& view = context.View;
    const TPoint cursor = CanvasToCADPoint(view, request.Pixel);
    cursorCADPointForSnap = cursor;
    const double cx = cursor.X, cy = cursor.Y;
    // Search radius: Coefficient times the size limit, in structure units.
    const double reach = static_cast<double>(request.Coefficient) * context.SizeLimitInCADSize;
    // Structure units per pixel, rounded up; used as a margin around the rectangle.
    const int64_t one = ClampToInt64(std::ceil(1.0 / view.DisplayZoomRatio));
    const int k = request.Coefficient;
    // Pixel corners are clamped into the image before conversion, so near the border the rectangle
    // is cut at the picture edge.
    const auto clipped = [&](int64_t x, int64_t y) {
        return CanvasToCADPoint(view, {ClampToInt32(std::clamp<int64_t>(x, 0, view.ImageWidth)), ClampToInt32(std::clamp<int64_t>(y, 0, view.ImageHeight))});
    };
    // Corners of the square of 2k pixels around the mouse: for pixel (100,50) and k 8 they are
    // (92,58) and (108,42), and min/max sorts them into Left, Top, Right and Bottom.
    const TPoint c1 = clipped(int64_t{request.Pixel.X} - k, int64_t{request.Pixel.Y} + k);
    const TPoint c2 = clipped(int64_t{request.Pixel.X} + k, int64_t{request.Pixel.Y} - k);
    const TSnapRect rect{ClampToInt32(std::min<int64_t>(c1.X, c2.X) - one), ClampToInt32(std::max<int64_t>(c1.Y, c2.Y) + one),
                         ClampToInt32(std::max<int64_t>(c1.X, c2.X) + one), ClampToInt32(std::min<int64_t>(c1.Y, c2.Y) - one)};
    TSnapPathsOptions options;
    options.UseIndex = request.UseIndex;
    MakeSnapSubjectPaths(context, rect, options, paths);

    const bool rulerLine = request.Ruler && request.RulerMode;
    const double bx = request.RulerBegin.X, by = request.RulerBegin.Y;
    double best = reach;
    bool foundX = false, foundY = false, foundPoint = false;
    enum class TLast { None, X, Y, Point } last = TLast::None;
    // Slots are visited from the last in display order back to the first; a candidate must beat
    // best strictly, so a tie keeps the one found first.
    for (int i = 0; i < LayerSlotCount; ++i) {
        const int slot = context.LayersDisplayOrder[static_cast<size_t>(LayerSlotCount - 1 - i)];
        if (!context.LayerShown(slot))
            continue;
        for (const ClipperLib::Path& path : paths[static_cast<size_t>(slot)]) {
            const size_t n = path.size();
            for (size_t e = 0; e < n; ++e) {
                const double x1 = static_cast<double>(path[e].X), y1 = static_cast<double>(path[e].Y);
                // The modulo closes each path with an edge from its last point back to the first;
                // a repeated closing point makes a zero-length edge, which the vertical test
                // skips.
                const double x2 = static_cast<double>(path[(e + 1) % n].X), y2 = static_cast<double>(path[(e + 1) % n].Y);
                const auto between = [](double v, double a, double b) { return (a < v && v < b) || (b < v && v < a); };
                // A vertical edge fixes only X, and only when the cursor's Y lies strictly between
                // its ends.
                if (x1 == x2) {
                    if (!between(cy, y1, y2))
                        continue;
                    const double d = std::fabs(x1 - cx);
                    if (d < best) {
                        best = d;
                        r.Point.X = ClampToInt32(static_cast<int64_t>(path[e].X));
                        r.Layer = static_cast<int16_t>(slot);
                        foundX = true;
                        last = TLast::X;
                    }
                    continue;
                }
                // A horizontal edge likewise fixes only Y.
                if (y1 == y2) {
                    if (!between(cx, x1, x2))
                        continue;
                    const double d = std::fabs(y1 - cy);
                    if (d < best) {
                        best = d;
                        r.Point.Y = ClampToInt32(static_cast<int64_t>(path[e].Y));
                        r.Layer = static_cast<int16_t>(slot);
                        foundY = true;
                        last = TLast::Y;
                    }
                    continue;
                }
                // Slanted edge: the line y = a x + b meets the perpendicular of slope m = -1/a
                // through the cursor, or through the ruler's start while a ruler is drawn; their
                // crossing (xi, yi) is the foot.
                const double a = (y2 - y1) / (x2 - x1);
                const double b = y1 - a * x1;
                const double m = (x1 - x2) / (y2 - y1);
                const double c = rulerLine ? by - m * bx : cy - m * cx;
                if (a == m)
                    continue;
                const double xi = (c - b) / (a - m);
                const double yi = m * xi + c;
                // The ruler accepts a foot on an end of the edge; the cursor needs it strictly
                // between the ends in X.
                const bool footOnEdge = request.Ruler
                    ? (std::min(x1, x2) <= xi && xi <= std::max(x1, x2) && std::min(y1, y2) <= yi && yi <= std::max(y1, y2))
                    : between(xi, x1, x2);
                if (footOnEdge) {
                    const double dx = std::fabs(cx - xi), dy = std::fabs(cy - yi);
                    // Both offsets must be under best, and best then drops to the smaller one:
                    // with best 80 and a foot 10 across and 30 down, best becomes 10, and later
                    // candidates need both offsets under 10.
                    if (dx < best && dy < best) {
                        best = std::min(dx, dy);
                        r.Point = {RoundToInt32(xi), RoundToInt32(yi)};
                        r.Layer = static_cast<int16_t>(slot);
                        foundPoint = true;
                        last = TLast::Point;
                    }
                    continue;
                }
                // When the foot misses the edge, its two ends are tried as corners.
                for (const ClipperLib::IntPoint& end : {path[e], path[(e + 1) % n]}) {
                    const double dx = std::fabs(cx - static_cast<double>(end.X)), dy = std::fabs(cy - static_cast<double>(end.Y));
                    if (!(dx < best && dy < best))
                        continue;
                    // best is lowered before the ruler test, so a corner the ruler rejects still
                    // narrows later candidates.
                    best = std::min(dx, dy);
                    // While a ruler is drawn, a corner counts only if it shares X or Y with the
                    // ruler's start.
                    if (rulerLine && !(static_cast<double>(end.X) == bx || static_cast<double>(end.Y) == by))
                        continue;
                    r.Point = {ClampToInt32(static_cast<int64_t>(end.X)), ClampToInt32(static_cast<int64_t>(end.Y))};
                    r.Layer = static_cast<int16_t>(slot);
                    foundPoint = true;
                    last = TLast::Point;
                }
            }
        }
    }
    const double unit = context.UnitSecond();
    const auto g = [&](int32_t v) { return GridSnap(v, unit, context.SnapGrid); };
    // Nothing within reach: the grid-snapped cursor, with no layer.
    if (!foundX && !foundY && !foundPoint) {
        r.Point = {g(cursor.X), g(cursor.Y)};
        r.Layer = -1;
    } else if (last == TLast::Point) {
        // A foot or a corner is a point of an edge as it stands.
    } else if (foundX) {
        // Taken whenever an X was found and the last hit was not a point, so here Y always comes
        // from the grid.
        r.Point.Y = g(cursor.Y);
    } else if (foundY) {
        // Only Y came from an edge; X comes from the grid.
        r.Point.X = g(cursor.X);
    }
    return r;
}
