#include "analysis/FlatternStructure.h"

#include "common/Numbers.h"
#include "common/ParallelFor.h"
#include "layoutdb/Placement.h"
#include "layoutdb/ReferenceGraph.h"

#include <QFile>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

__extension__ typedef __int128 TInt128;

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
        const int16_t depth = static_cast<int16_t>(parent.Hierarchy + 1);
        for (const TELEMENTSREF& ref : Stream.Structures[static_cast<size_t>(parent.StructureIndex)].SRef) {
            const int32_t c = Order.FollowedStructure(parent.StructureIndex, ref);
            if (c < 0)
                continue;
            TFlatternElementSRef child;
            child.StructureIndex = c;
            child.Hierarchy = depth;
            child.MAG = parent.MAG * ref.MAG;
            bool mirror = false;
            int angle = 0;
            CombineOrientation(parent.Mirror, parent.ANGLE, ref, mirror, angle);
            child.Mirror = mirror;
            child.ANGLE = static_cast<int16_t>(angle);
            const TPoint64L at = Orient(ref.XY.X, ref.XY.Y, parent.Mirror, parent.ANGLE);
            const int64_t baseX = SaturatingAdd(parent.Origin.X, ScaleRounded(at.X, parent.MAG));
            const int64_t baseY = SaturatingAdd(parent.Origin.Y, ScaleRounded(at.Y, parent.MAG));
            for (int64_t col = 0; col < ref.COLROW.X; ++col) {
                for (int64_t row = 0; row < ref.COLROW.Y; ++row) {
                    const TPoint64L pitch = Orient(ref.XYPitch.X * col, ref.XYPitch.Y * row, mirror, angle);
                    child.Origin = {ClampToInt32(SaturatingAdd(baseX, ScaleRounded(pitch.X, child.MAG))),
                                    ClampToInt32(SaturatingAdd(baseY, ScaleRounded(pitch.Y, child.MAG)))};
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

// Counts of a region flattening: the instances that can reach the segment, and at most the
// shapes they hold.
TFlattenCount CountRegion(const TGDS2Stream& stream, int32_t structureIndex, const TPlacementExpander& expander)
{
    TFlattenCount count;
    count.Shapes = stream.Structures[static_cast<size_t>(structureIndex)].ShapesCount;
    std::vector<TFlatternElementSRef> stack{RootPlacement(structureIndex)};
    while (!stack.empty()) {
        const TFlatternElementSRef parent = stack.back();
        stack.pop_back();
        if (parent.Hierarchy >= MaxPlacementDepth)
            continue;
        expander.ForEachChild(parent, [&](const TFlatternElementSRef& child) {
            ++count.Instances;
            count.Shapes = SaturatingAdd(count.Shapes, stream.Structures[static_cast<size_t>(child.StructureIndex)].ShapesCount);
            stack.push_back(child);
            return true;
        });
    }
    return count;
}

bool FitsBudget(const TFlattenCount& count, uint64_t budgetBytes) { return count.NeedBytes() <= budgetBytes; }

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

QString TFlattenOutcome::RefusalText() const
{
    constexpr double mb = 1024.0 * 1024.0;
    return QStringLiteral("The structure is too large to flatten: %1 shapes in %2 placed instances need %3 MB (limit %4 MB).")
        .arg(Count.Shapes)
        .arg(Count.Instances)
        .arg(static_cast<qulonglong>(std::ceil(static_cast<double>(Count.NeedBytes()) / mb)))
        .arg(static_cast<qulonglong>(static_cast<double>(BudgetBytes) / mb));
}

uint64_t FlattenMemoryBudget()
{
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (meminfo.open(QIODevice::ReadOnly)) {
        while (!meminfo.atEnd()) {
            const QByteArray line = meminfo.readLine();
            if (line.startsWith("MemAvailable:")) {
                bool ok = false;
                const qulonglong kb = line.mid(13).trimmed().split(' ').value(0).toULongLong(&ok);
                if (ok)
                    return static_cast<uint64_t>(kb) * 1024 / 2;
            }
        }
    }
    const long pages = sysconf(_SC_AVPHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
    return pages > 0 && pageSize > 0 ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize) / 2 : 0;
}

TFlattenCount CountFlattenedStructure(const TGDS2Stream& stream, int32_t structureIndex)
{
    TFlattenCount count;
    if (structureIndex < 0 || static_cast<size_t>(structureIndex) >= stream.Structures.size())
        return count;
    // Children first: each structure's counts from those of the structures it places.
    const TChildrenFirstOrder order = ChildrenFirstOrder(stream);
    std::vector<int64_t> instances(stream.Structures.size(), 0), shapes(stream.Structures.size(), 0);
    const uint32_t last = order.Position[static_cast<size_t>(structureIndex)];
    for (uint32_t k = 0; k <= last; ++k) {
        const int32_t index = order.Order[k];
        const TSTRUCTURE& s = stream.Structures[static_cast<size_t>(index)];
        int64_t n = 0, m = s.ShapesCount;
        for (const TELEMENTSREF& ref : s.SRef) {
            const int32_t c = order.FollowedStructure(index, ref);
            if (c < 0)
                continue;
            const int64_t times = SaturatingMul(std::max(ref.COLROW.X, 0), std::max(ref.COLROW.Y, 0));
            n = SaturatingAdd(n, SaturatingMul(times, SaturatingAdd(1, instances[static_cast<size_t>(c)])));
            m = SaturatingAdd(m, SaturatingMul(times, shapes[static_cast<size_t>(c)]));
        }
        instances[static_cast<size_t>(index)] = n;
        shapes[static_cast<size_t>(index)] = m;
    }
    count.Instances = instances[static_cast<size_t>(structureIndex)];
    count.Shapes = shapes[static_cast<size_t>(structureIndex)];
    return count;
}

TFlattenOutcome FlatternStructure(const TGDS2Stream& stream, int32_t structureIndex, uint64_t budgetBytes, TFlatternLists& lists,
                                  const TFlattenRegion* region)
{
    TFlattenOutcome outcome;
    outcome.BudgetBytes = budgetBytes;
    if (structureIndex < 0 || static_cast<size_t>(structureIndex) >= stream.Structures.size())
        return outcome;

    const TPlacementExpander expander(stream, structureIndex, region);
    outcome.Count = region == nullptr ? CountFlattenedStructure(stream, structureIndex) : CountRegion(stream, structureIndex, expander);
    if (!FitsBudget(outcome.Count, budgetBytes)) {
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
        if (!FitsBudget(outcome.Count, budgetBytes)) {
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
    ParallelFor(0, static_cast<int>(slots.size()) - 1, [&](int k) {
        const int slot = slots[static_cast<size_t>(k)];
        TFlatternElements& list = made.FlatternShapesByLayer[static_cast<size_t>(slot)];
        if (region == nullptr) {
            list.resize(static_cast<size_t>(perLayer[static_cast<size_t>(slot)]));
            TFlatternElement* out = list.data();
            const auto own = shown.ShapesByLayer(slot);
            for (size_t k = 0; k < own.size(); ++k)
                *out++ = {own.Pointer(k), -1};
            for (size_t j = 0; j < placed.size(); ++j) {
                const auto shapes = stream.Structures[static_cast<size_t>(placed[j].StructureIndex)].ShapesByLayer(slot);
                for (size_t k = 0; k < shapes.size(); ++k)
                    *out++ = {shapes.Pointer(k), static_cast<int32_t>(j)};
            }
        } else {
            const auto own = shown.ShapesByLayer(slot);
            for (size_t k = 0; k < own.size(); ++k) {
                if (expander.ShapeMayReachRegion(nullptr, own[k]))
                    list.push_back({own.Pointer(k), -1});
            }
            for (size_t j = 0; j < placed.size(); ++j) {
                const auto shapes = stream.Structures[static_cast<size_t>(placed[j].StructureIndex)].ShapesByLayer(slot);
                for (size_t k = 0; k < shapes.size(); ++k) {
                    if (expander.ShapeMayReachRegion(&placed[j], shapes[k]))
                        list.push_back({shapes.Pointer(k), static_cast<int32_t>(j)});
                }
            }
        }
        kept[static_cast<size_t>(slot)] = static_cast<int64_t>(list.size());
    });
    if (region != nullptr) {
        int64_t total = 0;
        for (const int64_t c : kept)
            total += c;
        outcome.Count = {static_cast<int64_t>(n), total};
    }
    lists = std::move(made);
    outcome.Made = true;
    return outcome;
}
