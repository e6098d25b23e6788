#include "analysis/FlatternStructure.h"

#include "common/BackgroundWork.h"
#include "common/Numbers.h"
#include "common/ParallelFor.h"
#include "layoutdb/Placement.h"
#include "layoutdb/ReferenceGraph.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

__extension__ typedef __int128 TInt128;

// Instances walked between two looks at whether the work running the flattening was cancelled.
constexpr size_t CancelCheckStride = 4096;

struct TPoint64L {
    int64_t X = 0;
    int64_t Y = 0;
};

bool IsQuarterAngle(int angle) { return angle == 0 || angle == 90 || angle == 180 || angle == 270; }

// Mirror about the X axis, then a quarter turn; any other angle leaves the point as it is.
TPoint64L Orient(int64_t x, int64_t y, bool mirror, int angle)
{
    if (!IsQuarterAngle(angle))
        return {x, y};
    if (mirror)
        y = -y;
    switch (angle) {
    case 90:
        return {-y, x};
    case 180:
        return {-x, -y};
    case 270:
        return {y, -x};
    default:
        return {x, y};
    }
}

int64_t ScaleRounded(int64_t v, double mag) { return RoundToInt64(static_cast<double>(v) * mag); }

// A closed box in structure coordinates.
struct TBox64 {
    int64_t MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
};

// Whether a closed box and the closed segment B-E share a point.
bool BoxMeetsSegment(const TBox64& box, TPoint b, TPoint e)
{
    if (std::max<int64_t>(b.X, e.X) < box.MinX || std::min<int64_t>(b.X, e.X) > box.MaxX || std::max<int64_t>(b.Y, e.Y) < box.MinY ||
        std::min<int64_t>(b.Y, e.Y) > box.MaxY)
        return false;
    // The boxes overlap: the segment meets the box unless all four corners lie strictly on one
    // side of its line.
    const TInt128 dx = int64_t{e.X} - b.X, dy = int64_t{e.Y} - b.Y;
    bool positive = false, negative = false;
    for (const int64_t x : {box.MinX, box.MaxX}) {
        for (const int64_t y : {box.MinY, box.MaxY}) {
            const TInt128 side = dx * (TInt128{y} - b.Y) - dy * (TInt128{x} - b.X);
            positive = positive || side >= 0;
            negative = negative || side <= 0;
        }
    }
    return positive && negative;
}

// Box of a structure's whole subtree in its own axes, in doubles without rounding, and whether
// every reference in the subtree turns by quarter turns only (only then does the flattening
// place the subtree as the box's transform says).
struct TSubtreeBoxes {
    std::vector<double> MinX, MinY, MaxX, MaxY;
    std::vector<uint8_t> Exact;
};

void OrientBoxD(bool mirror, int angle, double& minX, double& minY, double& maxX, double& maxY)
{
    double xs[2] = {minX, maxX}, ys[2] = {minY, maxY};
    minX = minY = std::numeric_limits<double>::infinity();
    maxX = maxY = -std::numeric_limits<double>::infinity();
    for (const double x : xs) {
        for (double y : ys) {
            if (mirror)
                y = -y;
            double tx = x, ty = y;
            if (angle == 90)
                tx = -y, ty = x;
            else if (angle == 180)
                tx = -x, ty = -y;
            else if (angle == 270)
                tx = y, ty = -x;
            minX = std::min(minX, tx), maxX = std::max(maxX, tx);
            minY = std::min(minY, ty), maxY = std::max(maxY, ty);
        }
    }
}

TSubtreeBoxes MakeSubtreeBoxes(const TGDS2Stream& stream, const TChildrenFirstOrder& order, int32_t root)
{
    const size_t n = stream.Structures.size();
    TSubtreeBoxes b{std::vector<double>(n), std::vector<double>(n), std::vector<double>(n), std::vector<double>(n),
                    std::vector<uint8_t>(n, 0)};
    const uint32_t last = order.Position[static_cast<size_t>(root)];
    for (uint32_t k = 0; k <= last; ++k) {
        const int32_t index = order.Order[k];
        const auto i = static_cast<size_t>(index);
        const TSTRUCTURE& s = stream.Structures[i];
        // The structure's box holds its own shapes (and more, which only costs culling).
        double minX = s.PointMin.X, minY = s.PointMin.Y, maxX = s.PointMax.X, maxY = s.PointMax.Y;
        bool exact = true;
        for (const TELEMENTSREF& ref : s.SRef) {
            const int32_t c = order.FollowedStructure(index, ref);
            if (c < 0)
                continue;
            const auto ci = static_cast<size_t>(c);
            const bool quarter = ref.ANGLE == 0.0 || ref.ANGLE == 90.0 || ref.ANGLE == 180.0 || ref.ANGLE == 270.0;
            if (!quarter || !b.Exact[ci]) {
                exact = false;
                break;
            }
            if (ref.COLROW.X <= 0 || ref.COLROW.Y <= 0)
                continue;
            const double spanX = static_cast<double>(ref.COLROW.X - 1) * ref.XYPitch.X;
            const double spanY = static_cast<double>(ref.COLROW.Y - 1) * ref.XYPitch.Y;
            double x1 = b.MinX[ci] + std::min(0.0, spanX), x2 = b.MaxX[ci] + std::max(0.0, spanX);
            double y1 = b.MinY[ci] + std::min(0.0, spanY), y2 = b.MaxY[ci] + std::max(0.0, spanY);
            OrientBoxD(ref.STRANS.refl, static_cast<int>(ref.ANGLE), x1, y1, x2, y2);
            const double mag = ref.MAG;
            const double px1 = x1 * mag + ref.XY.X, px2 = x2 * mag + ref.XY.X;
            const double py1 = y1 * mag + ref.XY.Y, py2 = y2 * mag + ref.XY.Y;
            minX = std::min({minX, px1, px2}), maxX = std::max({maxX, px1, px2});
            minY = std::min({minY, py1, py2}), maxY = std::max({maxY, py1, py2});
        }
        b.MinX[i] = minX, b.MinY[i] = minY, b.MaxX[i] = maxX, b.MaxY[i] = maxY;
        b.Exact[i] = exact && std::isfinite(minX) && std::isfinite(maxX) && std::isfinite(minY) && std::isfinite(maxY);
    }
    return b;
}

// The walk shared by counting and filling: the children of one placed instance.
class TPlacementExpander {
public:
    TPlacementExpander(const TGDS2Stream& stream, int32_t root, const TFlattenRegion* region)
        : Stream(stream), Order(ChildrenFirstOrder(stream)), Region(region)
    {
        if (Region != nullptr)
            Boxes = MakeSubtreeBoxes(stream, Order, root);
    }

    const TChildrenFirstOrder& ChildrenOrder() const { return Order; }

    // Calls add(child) for each instance placed directly in parent, in reference order and
    // column by column over arrays; with a region, instances that cannot reach its segment are
    // passed over. add returns false to stop.
    template <typename Add>
    bool ForEachChild(const TFlatternElementSRef& parent, Add add) const
    {
        for (const TELEMENTSREF& ref : Stream.Structures[static_cast<size_t>(parent.StructureIndex)].SRef) {
            const int32_t c = Order.FollowedStructure(parent.StructureIndex, ref);
            if (c < 0)
                continue;
            TFlatternElementSRef child = FlatternChildPlacement(parent, ref, 0, 0);
            child.StructureIndex = c;
            const TFlatternElementSRef firstElement = child;
            const TPoint first = child.Origin;
            TIndexRange columns{0, int64_t{ref.COLROW.X} - 1};
            const bool ranged = Region != nullptr && IsQuarterAngle(child.ANGLE) && Boxes.Exact[static_cast<size_t>(c)];
            if (ranged)
                columns = ColumnRange(firstElement, ref);
            for (int64_t col = std::max<int64_t>(columns.First, 0); col <= columns.Last && col < ref.COLROW.X; ++col) {
                const TIndexRange rows = ranged ? RowRange(firstElement, ref, col) : TIndexRange{0, int64_t{ref.COLROW.Y} - 1};
                for (int64_t row = std::max<int64_t>(rows.First, 0); row <= rows.Last && row < ref.COLROW.Y; ++row) {
                    const TPoint64L pitch = Orient(ref.XYPitch.X * col, ref.XYPitch.Y * row, child.Mirror, child.ANGLE);
                    child.Origin = {ClampToInt32(SaturatingAdd(first.X, ScaleRounded(pitch.X, child.MAG))),
                                    ClampToInt32(SaturatingAdd(first.Y, ScaleRounded(pitch.Y, child.MAG)))};
                    if (Region != nullptr && !MayReachRegion(child))
                        continue;
                    if (!add(child))
                        return false;
                }
            }
        }
        return true;
    }

    // Whether a shape of a placed structure can touch the region's segment.
    bool ShapeMayReachRegion(const TFlatternElementSRef* instance, const TELEMENTSHAPE& shape) const
    {
        TPoint a = shape.PointMin, b = shape.PointMax;
        if (instance != nullptr)
            a = FlatternPlacePoint(*instance, a), b = FlatternPlacePoint(*instance, b);
        const TBox64 box{std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)};
        return BoxMeetsSegment(box, Region->Begin, Region->End);
    }

private:
    struct TIndexRange {
        int64_t First;
        int64_t Last;  // empty when Last < First
    };

    // The placed subtree box of an array's first element, grown as MayReachRegion grows it and
    // by the rounding of the element offsets; and the offsets of one column and one row step.
    struct TArrayGeometry {
        double MinX, MinY, MaxX, MaxY;
        double ColumnX, ColumnY, RowX, RowY;
    };
    TArrayGeometry ArrayGeometry(const TFlatternElementSRef& first, const TELEMENTSREF& ref) const
    {
        const auto i = static_cast<size_t>(first.StructureIndex);
        double x1 = Boxes.MinX[i], y1 = Boxes.MinY[i], x2 = Boxes.MaxX[i], y2 = Boxes.MaxY[i];
        OrientBoxD(first.Mirror, first.ANGLE, x1, y1, x2, y2);
        const double grow = 2.0 * (Stream.Structures[i].hierarchy + 1) + 4.0;
        const TPoint64L column = Orient(ref.XYPitch.X, 0, first.Mirror, first.ANGLE);
        const TPoint64L row = Orient(0, ref.XYPitch.Y, first.Mirror, first.ANGLE);
        return {x1 * first.MAG + first.Origin.X - grow, y1 * first.MAG + first.Origin.Y - grow,
                x2 * first.MAG + first.Origin.X + grow, y2 * first.MAG + first.Origin.Y + grow,
                static_cast<double>(column.X) * first.MAG, static_cast<double>(column.Y) * first.MAG,
                static_cast<double>(row.X) * first.MAG, static_cast<double>(row.Y) * first.MAG};
    }

    // The indices i for which [lo + k i, hi + k i] meets [from, to].
    static TIndexRange StepRange(double lo, double hi, double k, double from, double to)
    {
        constexpr double all = 9.0e18;
        if (k == 0.0)
            return hi >= from && lo <= to ? TIndexRange{0, int64_t{1} << 62} : TIndexRange{0, -1};
        double a = (from - hi) / k, b = (to - lo) / k;
        if (a > b)
            std::swap(a, b);
        a = std::clamp(std::ceil(a), -all, all), b = std::clamp(std::floor(b), -all, all);
        return {static_cast<int64_t>(a), static_cast<int64_t>(b)};
    }

    // Columns of an array whose elements can meet the segment's box (a quarter turn puts the
    // column step on one axis only).
    TIndexRange ColumnRange(const TFlatternElementSRef& first, const TELEMENTSREF& ref) const
    {
        const TArrayGeometry g = ArrayGeometry(first, ref);
        const double sx0 = std::min(Region->Begin.X, Region->End.X), sx1 = std::max(Region->Begin.X, Region->End.X);
        const double sy0 = std::min(Region->Begin.Y, Region->End.Y), sy1 = std::max(Region->Begin.Y, Region->End.Y);
        if (g.ColumnX == 0.0 && g.ColumnY == 0.0)
            return {0, int64_t{1} << 62};  // every column in the same place: the rows decide
        return g.ColumnX != 0.0 ? StepRange(g.MinX, g.MaxX, g.ColumnX, sx0, sx1) : StepRange(g.MinY, g.MaxY, g.ColumnY, sy0, sy1);
    }

    // Rows of column col whose elements can meet the part of the segment inside the column's slab.
    TIndexRange RowRange(const TFlatternElementSRef& first, const TELEMENTSREF& ref, int64_t col) const
    {
        const TArrayGeometry g = ArrayGeometry(first, ref);
        const double bx = Region->Begin.X, by = Region->Begin.Y, ex = Region->End.X, ey = Region->End.Y;
        // The column's slab along the axis of the column step, and the segment clipped to it.
        // (Without a column step: the axis the rows do not move along.)
        const bool alongX = g.ColumnX != 0.0 || (g.ColumnY == 0.0 && g.RowX == 0.0);
        const double lo = (alongX ? g.MinX : g.MinY) + (alongX ? g.ColumnX : g.ColumnY) * static_cast<double>(col);
        const double hi = (alongX ? g.MaxX : g.MaxY) + (alongX ? g.ColumnX : g.ColumnY) * static_cast<double>(col);
        const double p0 = alongX ? bx : by, p1 = alongX ? ex : ey, q0 = alongX ? by : bx, q1 = alongX ? ey : ex;
        double t0 = 0.0, t1 = 1.0;
        if (p1 != p0) {
            double ta = (lo - p0) / (p1 - p0), tb = (hi - p0) / (p1 - p0);
            if (ta > tb)
                std::swap(ta, tb);
            t0 = std::max(t0, ta), t1 = std::min(t1, tb);
        } else if (p0 < lo || p0 > hi) {
            return {0, -1};
        }
        if (t0 > t1)
            return {0, -1};
        // A margin for the clipping's rounding.
        const double qa = std::min(q0 + (q1 - q0) * t0, q0 + (q1 - q0) * t1) - 1.0, qb = std::max(q0 + (q1 - q0) * t0, q0 + (q1 - q0) * t1) + 1.0;
        const double rowStep = alongX ? g.RowY : g.RowX;
        return StepRange(alongX ? g.MinY : g.MinX, alongX ? g.MaxY : g.MaxX, rowStep, qa, qb);
    }

    // An instance is passed over only when its whole subtree is placed by quarter turns: then
    // every point the flattening places below it lies within its subtree box, placed exactly,
    // grown by the rounding of each level (under one unit per level).
    bool MayReachRegion(const TFlatternElementSRef& instance) const
    {
        const auto i = static_cast<size_t>(instance.StructureIndex);
        if (!IsQuarterAngle(instance.ANGLE) || !Boxes.Exact[i])
            return true;
        double x1 = Boxes.MinX[i], y1 = Boxes.MinY[i], x2 = Boxes.MaxX[i], y2 = Boxes.MaxY[i];
        OrientBoxD(instance.Mirror, instance.ANGLE, x1, y1, x2, y2);
        const double grow = 2.0 * (Stream.Structures[i].hierarchy + 1) + 2.0;
        x1 = x1 * instance.MAG + instance.Origin.X - grow, x2 = x2 * instance.MAG + instance.Origin.X + grow;
        y1 = y1 * instance.MAG + instance.Origin.Y - grow, y2 = y2 * instance.MAG + instance.Origin.Y + grow;
        // Near the edge of the coordinate range the placement is held there; nothing is culled.
        constexpr double limit = 1073741824.0;
        if (!(std::abs(x1) < limit && std::abs(x2) < limit && std::abs(y1) < limit && std::abs(y2) < limit))
            return true;
        const TBox64 box{static_cast<int64_t>(std::floor(x1)), static_cast<int64_t>(std::floor(y1)), static_cast<int64_t>(std::ceil(x2)),
                         static_cast<int64_t>(std::ceil(y2))};
        return BoxMeetsSegment(box, Region->Begin, Region->End);
    }

    const TGDS2Stream& Stream;
    TChildrenFirstOrder Order;
    const TFlattenRegion* Region;
    TSubtreeBoxes Boxes;
};

TFlatternElementSRef RootPlacement(int32_t structureIndex)
{
    TFlatternElementSRef root;
    root.StructureIndex = structureIndex;
    return root;
}

// The lists of a flattening and what the analysis keeps per shape beside them.
uint64_t NeedBytesWith(const TFlattenCount& count, uint64_t workingBytesPerShape)
{
    return AddBytes(count.NeedBytes(), TimesBytes(count.Shapes, workingBytesPerShape));
}

// Counts of a region flattening: the instances that can reach the segment, and at most the
// shapes they hold. The count stops as soon as it passes the budget.
TFlattenCount CountRegion(const TGDS2Stream& stream, int32_t structureIndex, const TPlacementExpander& expander, uint64_t budgetBytes,
                          uint64_t workingBytesPerShape)
{
    TFlattenCount count;
    count.Shapes = stream.Structures[static_cast<size_t>(structureIndex)].ShapesCount;
    const auto fits = [&] { return NeedBytesWith(count, workingBytesPerShape) <= budgetBytes; };
    std::vector<TFlatternElementSRef> stack{RootPlacement(structureIndex)};
    while (!stack.empty() && fits()) {
        const TFlatternElementSRef parent = stack.back();
        stack.pop_back();
        if (parent.Hierarchy >= MaxPlacementDepth)
            continue;
        expander.ForEachChild(parent, [&](const TFlatternElementSRef& child) {
            ++count.Instances;
            count.Shapes = SaturatingAdd(count.Shapes, stream.Structures[static_cast<size_t>(child.StructureIndex)].ShapesCount);
            stack.push_back(child);
            return fits();
        });
    }
    return count;
}

// How many times each structure is placed in the flattening of root (root itself once), held at
// the largest value.
std::vector<int64_t> PlacementTimes(const TGDS2Stream& stream, const TChildrenFirstOrder& order, int32_t root)
{
    std::vector<int64_t> times(stream.Structures.size(), 0);
    times[static_cast<size_t>(root)] = 1;
    // Parents before children: the reverse of the children-first order.
    for (uint32_t k = order.Position[static_cast<size_t>(root)] + 1; k-- > 0;) {
        const int32_t index = order.Order[k];
        const int64_t placed = times[static_cast<size_t>(index)];
        if (placed == 0)
            continue;
        for (const TELEMENTSREF& ref : stream.Structures[static_cast<size_t>(index)].SRef) {
            const int32_t c = order.FollowedStructure(index, ref);
            if (c < 0)
                continue;
            const int64_t n = SaturatingMul(std::max(ref.COLROW.X, 0), std::max(ref.COLROW.Y, 0));
            times[static_cast<size_t>(c)] = SaturatingAdd(times[static_cast<size_t>(c)], SaturatingMul(placed, n));
        }
    }
    return times;
}

// The instances and shapes of a flattening from how many times each structure is placed in it.
TFlattenCount TotalOf(const TGDS2Stream& stream, const std::vector<int64_t>& times, int32_t root)
{
    TFlattenCount count;
    for (size_t s = 0; s < times.size(); ++s) {
        if (times[s] == 0)
            continue;
        if (static_cast<int32_t>(s) != root)
            count.Instances = SaturatingAdd(count.Instances, times[s]);
        count.Shapes = SaturatingAdd(count.Shapes, SaturatingMul(times[s], int64_t{stream.Structures[s].ShapesCount}));
    }
    return count;
}

} // namespace

void TFlatternLists::ClearFlatternLists()
{
    TFlatternElementSRefs().swap(FlatternElementSRef);
    for (TFlatternElements& list : FlatternShapesByLayer)
        TFlatternElements().swap(list);
}

bool TFlatternLists::FlatternListsEmpty() const
{
    return FlatternElementSRef.empty() &&
           std::all_of(FlatternShapesByLayer.begin(), FlatternShapesByLayer.end(), [](const TFlatternElements& l) { return l.empty(); });
}

TFlatternElementSRef FlatternChildPlacement(const TFlatternElementSRef& parent, const TELEMENTSREF& ref, int64_t col, int64_t row)
{
    TFlatternElementSRef child;
    child.StructureIndex = ref.StructureIndex;
    child.Hierarchy = static_cast<int16_t>(parent.Hierarchy + 1);
    child.MAG = parent.MAG * ref.MAG;
    bool mirror = false;
    int angle = 0;
    CombineOrientation(parent.Mirror, parent.ANGLE, ref, mirror, angle);
    child.Mirror = mirror;
    child.ANGLE = static_cast<int16_t>(angle);
    const TPoint64L at = Orient(ref.XY.X, ref.XY.Y, parent.Mirror, parent.ANGLE);
    const TPoint64L pitch = Orient(ref.XYPitch.X * col, ref.XYPitch.Y * row, mirror, angle);
    child.Origin = {ClampToInt32(SaturatingAdd(SaturatingAdd(parent.Origin.X, ScaleRounded(at.X, parent.MAG)), ScaleRounded(pitch.X, child.MAG))),
                    ClampToInt32(SaturatingAdd(SaturatingAdd(parent.Origin.Y, ScaleRounded(at.Y, parent.MAG)), ScaleRounded(pitch.Y, child.MAG)))};
    return child;
}

TPoint FlatternPlacePoint(const TFlatternElementSRef& instance, TPoint p)
{
    TPoint64L q = Orient(p.X, p.Y, instance.Mirror, instance.ANGLE);
    if (instance.MAG != 1.0)
        q = {ScaleRounded(q.X, instance.MAG), ScaleRounded(q.Y, instance.MAG)};
    return {ClampToInt32(SaturatingAdd(q.X, instance.Origin.X)), ClampToInt32(SaturatingAdd(q.Y, instance.Origin.Y))};
}

uint64_t TFlattenCount::NeedBytes() const
{
    constexpr auto limit = std::numeric_limits<uint64_t>::max();
    const auto part = [](int64_t n, uint64_t size) {
        const auto u = static_cast<uint64_t>(std::max<int64_t>(n, 0));
        return u > limit / size ? limit : u * size;
    };
    const uint64_t a = part(Instances, sizeof(TFlatternElementSRef)), b = part(Shapes, sizeof(TFlatternElement));
    return a > limit - b ? limit : a + b;
}

TAnalysisMemory TFlattenOutcome::Memory(const QString& analysis, const QString& structure) const
{
    return {analysis, structure, Count.Shapes, Count.Instances, NeedBytes, BudgetBytes};
}

TFlattenLayerCounts CountFlattenedLayers(const TGDS2Stream& stream, int32_t structureIndex)
{
    TFlattenLayerCounts counts;
    if (structureIndex < 0 || static_cast<size_t>(structureIndex) >= stream.Structures.size())
        return counts;
    const std::vector<int64_t> times = PlacementTimes(stream, ChildrenFirstOrder(stream), structureIndex);
    counts.Total = TotalOf(stream, times, structureIndex);
    for (size_t s = 0; s < times.size(); ++s) {
        if (times[s] == 0)
            continue;
        const TSTRUCTURE& structure = stream.Structures[s];
        for (int slot = 0; slot < LayerSlotCount; ++slot) {
            const int32_t n = structure.ShapesCountByLayer(slot);
            if (n == 0)
                continue;
            int64_t points = 0;
            for (const TELEMENTSHAPE& shape : structure.ShapesByLayer(slot))
                points += shape.IsRectangle ? 0 : shape.Peaks;
            const auto k = static_cast<size_t>(slot);
            counts.Shapes[k] = SaturatingAdd(counts.Shapes[k], SaturatingMul(times[s], int64_t{n}));
            counts.PooledPoints[k] = SaturatingAdd(counts.PooledPoints[k], SaturatingMul(times[s], points));
        }
    }
    return counts;
}

TFlattenCount CountFlattenedStructure(const TGDS2Stream& stream, int32_t structureIndex)
{
    if (structureIndex < 0 || static_cast<size_t>(structureIndex) >= stream.Structures.size())
        return {};
    return TotalOf(stream, PlacementTimes(stream, ChildrenFirstOrder(stream), structureIndex), structureIndex);
}

TFlattenOutcome FlatternStructure(const TGDS2Stream& stream, int32_t structureIndex, uint64_t budgetBytes, TFlatternLists& lists,
                                  const TFlattenRegion* region, uint64_t workingBytesPerShape, uint64_t workingBytes)
{
    TFlattenOutcome outcome;
    outcome.BudgetBytes = budgetBytes;
    if (structureIndex < 0 || static_cast<size_t>(structureIndex) >= stream.Structures.size())
        return outcome;

    const TPlacementExpander expander(stream, structureIndex, region);
    const auto fits = [&] {
        outcome.NeedBytes = AddBytes(NeedBytesWith(outcome.Count, workingBytesPerShape), workingBytes);
        return outcome.NeedBytes <= budgetBytes;
    };
    outcome.Count = region == nullptr ? CountFlattenedStructure(stream, structureIndex)
                                      : CountRegion(stream, structureIndex, expander, budgetBytes, workingBytesPerShape);
    if (!fits()) {
        outcome.Refused = true;
        return outcome;
    }

    // Instances breadth first: the array is its own queue. A parent is copied before its
    // children are appended.
    TFlatternLists made;
    TFlatternElementSRefs& placed = made.FlatternElementSRef;
    placed.resize(static_cast<size_t>(outcome.Count.Instances));
    size_t n = 0;
    const auto append = [&](const TFlatternElementSRef& child) {
        if (n == placed.size())
            return false;
        placed[n++] = child;
        return true;
    };
    if (expander.ForEachChild(RootPlacement(structureIndex), append)) {
        for (size_t j = 0; j < n; ++j) {
            if (j % CancelCheckStride == 0)
                ThrowIfWorkCancelled();
            const TFlatternElementSRef parent = placed[j];
            if (parent.Hierarchy >= MaxPlacementDepth)
                continue;
            if (!expander.ForEachChild(parent, append))
                break;
        }
    }
    placed.resize(n);

    // Shapes per layer: the structure's own, then each instance's in instance order. Each layer
    // list is filled by one iteration.
    const TSTRUCTURE& shown = stream.Structures[static_cast<size_t>(structureIndex)];
    std::array<int64_t, LayerSlotCount> perLayer{};  // exact for the whole walk, at most that for a region
    {
        std::vector<int64_t> times(stream.Structures.size(), 0);
        for (const TFlatternElementSRef& instance : placed)
            ++times[static_cast<size_t>(instance.StructureIndex)];
        ++times[static_cast<size_t>(structureIndex)];
        for (size_t s = 0; s < times.size(); ++s) {
            if (times[s] == 0 || stream.Structures[s].ShapesCount == 0)
                continue;
            for (int slot = 0; slot < LayerSlotCount; ++slot)
                perLayer[static_cast<size_t>(slot)] += times[s] * stream.Structures[s].ShapesCountByLayer(slot);
        }
    }
    if (region == nullptr) {
        int64_t total = 0;
        for (const int64_t c : perLayer)
            total += c;
        outcome.Count = {static_cast<int64_t>(n), total};
        if (!fits()) {
            outcome.Refused = true;
            return outcome;
        }
    }
    std::vector<int> slots;
    for (int slot = 0; slot < LayerSlotCount; ++slot) {
        if (perLayer[static_cast<size_t>(slot)] > 0)
            slots.push_back(slot);
    }
    std::array<int64_t, LayerSlotCount> kept{};
    if (region == nullptr) {
        // Sized first, then filled by pieces: the structure's own shapes of a layer in blocks,
        // the instances' shapes of a layer as one piece after them.
        struct TPiece {
            int Slot;
            size_t Begin, End;  // own shapes [Begin, End), or the instances when Begin == End
        };
        constexpr size_t block = size_t{1} << 16;
        std::vector<TPiece> pieces;
        for (const int slot : slots) {
            made.FlatternShapesByLayer[static_cast<size_t>(slot)].resize(static_cast<size_t>(perLayer[static_cast<size_t>(slot)]));
            const size_t own = shown.ShapesByLayer(slot).size();
            for (size_t b = 0; b < own; b += block)
                pieces.push_back({slot, b, std::min(own, b + block)});
            if (!placed.empty())
                pieces.push_back({slot, own, own});
        }
        ParallelFor(0, static_cast<int>(pieces.size()) - 1, [&](int k) {
            const TPiece& piece = pieces[static_cast<size_t>(k)];
            const auto own = shown.ShapesByLayer(piece.Slot);
            TFlatternElement* out = made.FlatternShapesByLayer[static_cast<size_t>(piece.Slot)].data() + piece.Begin;
            if (piece.Begin != piece.End) {
                for (size_t i = piece.Begin; i < piece.End; ++i)
                    *out++ = {own.Pointer(i), -1};
                return;
            }
            for (size_t j = 0; j < placed.size(); ++j) {
                if (j % CancelCheckStride == 0)
                    ThrowIfWorkCancelled();
                const auto shapes = stream.Structures[static_cast<size_t>(placed[j].StructureIndex)].ShapesByLayer(piece.Slot);
                for (size_t i = 0; i < shapes.size(); ++i)
                    *out++ = {shapes.Pointer(i), static_cast<int32_t>(j)};
            }
        });
    } else {
        ParallelFor(0, static_cast<int>(slots.size()) - 1, [&](int k) {
            const int slot = slots[static_cast<size_t>(k)];
            // Room for every shape of the instances listed, which the count covers: no growth.
            TFlatternElements& list = made.FlatternShapesByLayer[static_cast<size_t>(slot)];
            list.reserve(static_cast<size_t>(perLayer[static_cast<size_t>(slot)]));
            const auto own = shown.ShapesByLayer(slot);
            for (size_t i = 0; i < own.size(); ++i) {
                if (expander.ShapeMayReachRegion(nullptr, own[i]))
                    list.push_back({own.Pointer(i), -1});
            }
            for (size_t j = 0; j < placed.size(); ++j) {
                if (j % CancelCheckStride == 0)
                    ThrowIfWorkCancelled();
                const auto shapes = stream.Structures[static_cast<size_t>(placed[j].StructureIndex)].ShapesByLayer(slot);
                for (size_t i = 0; i < shapes.size(); ++i) {
                    if (expander.ShapeMayReachRegion(&placed[j], shapes[i]))
                        list.push_back({shapes.Pointer(i), static_cast<int32_t>(j)});
                }
            }
            kept[static_cast<size_t>(slot)] = static_cast<int64_t>(list.size());
        });
    }
    if (region != nullptr) {
        // What was listed; NeedBytes stays the count the lists' room was made from.
        int64_t total = 0;
        for (const int64_t c : kept)
            total += c;
        outcome.Count = {static_cast<int64_t>(n), total};
    }
    lists = std::move(made);
    outcome.Made = true;
    return outcome;
}
