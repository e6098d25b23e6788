#include "analysis/WireTrace.h"

#include "common/ParallelFor.h"
#include "layoutdb/CADFunctions.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <mutex>
#include <stdexcept>

namespace {

__extension__ typedef __int128 Int128;

enum class TWireKind { Poly, Metal };

bool RoleOn(int16_t roleIndex) { return roleIndex > 0; }

bool RoleVisible(const TWireTraceSettings& settings, int16_t roleIndex)
{
    return roleIndex > 0 && roleIndex <= LayerSlotCount && settings.Visible[static_cast<size_t>(roleIndex - 1)];
}

bool BoxHolds(const TWireElement& e, TPoint p)
{
    return e.PointMin.X <= p.X && p.X <= e.PointMax.X && e.PointMin.Y <= p.Y && p.Y <= e.PointMax.Y;
}

bool BoxesOverlap(const TWireElement& a, const TWireElement& b)
{
    return a.PointMin.X <= b.PointMax.X && b.PointMin.X <= a.PointMax.X && a.PointMin.Y <= b.PointMax.Y
        && b.PointMin.Y <= a.PointMax.Y;
}

// The cut point inside element e, borders counting; a rectangle holds its whole box.
bool HoldsCut(const TWireElement& e, TPoint p)
{
    return BoxHolds(e, p) && (e.IsRectangle || PointInOrOnOutline(p, e.XY()));
}

// The clicked point on element e: a rectangle holds its whole box, so a point on the side two
// abutting rectangles share picks the first of them instead of falling through to the layer
// below.
bool StartHolds(const TWireElement& e, TPoint p)
{
    return e.IsRectangle ? BoxHolds(e, p) : PointInPolygon(p, e.Peaks, e.XY(), false);
}

// Whether an edge of the front element crosses or touches an edge of the candidate; a rectangular
// front is taken by the four sides of its box.
bool EdgesMeet(const TWireElement& front, const TWireElement& candidate)
{
    const TPooledOutline other = candidate.XY();
    const size_t m = other.size();
    auto crossesCandidate = [&](TPoint a, TPoint b) {
        for (size_t k = 0; k < m; ++k)
            if (SegmentsCross(a, b, other[k], other[(k + 1) % m]))
                return true;
        return false;
    };
    if (front.IsRectangle) {
        const TPoint c[4] = {front.PointMin, {front.PointMax.X, front.PointMin.Y}, front.PointMax, {front.PointMin.X, front.PointMax.Y}};
        for (int s = 0; s < 4; ++s)
            if (crossesCandidate(c[s], c[(s + 1) % 4]))
                return true;
        return false;
    }
    const TPooledOutline own = front.XY();
    for (size_t k = 0; k < own.size(); ++k)
        if (crossesCandidate(own[k], own[(k + 1) % own.size()]))
            return true;
    return false;
}

// Calls visit(j) for each element j of the index whose box may hold p.
template <class Visit>
void ForEachAtPoint(const TWireSearchIndex& index, TPoint p, Visit&& visit)
{
    if (index.CellStart.empty())
        return;
    const size_t cell = static_cast<size_t>(index.CellX(p.X)) * static_cast<size_t>(index.Cells) + static_cast<size_t>(index.CellY(p.Y));
    for (uint32_t k = index.CellStart[cell]; k < index.CellStart[cell + 1]; ++k)
        visit(index.Entries[k]);
    for (int32_t j : index.Large)
        visit(j);
}

bool InHighResi(const TWireTraceLists& lists, TPoint p)
{
    bool inside = false;
    ForEachAtPoint(lists.HighResiSearch, p, [&](int32_t h) {
        const TWireElement& e = lists.HighResiElements[static_cast<size_t>(h)];
        if (!inside && BoxHolds(e, p)) {
            const TPooledOutline xy = e.XY();
            inside = PointInPolygon(p, e.Peaks, xy, false);
        }
    });
    return inside;
}

const TWireElementList& ElementsOf(const TWireTraceLists& lists, TWireKind kind, int role)
{
    return kind == TWireKind::Poly ? lists.PolyWireElements[static_cast<size_t>(role)] : lists.MetalWireElements[static_cast<size_t>(role)];
}

const TWireSearchIndex& SearchOf(const TWireTraceLists& lists, TWireKind kind, int role)
{
    return kind == TWireKind::Poly ? lists.PolySearch[static_cast<size_t>(role)] : lists.MetalSearch[static_cast<size_t>(role)];
}

// Elements covering more cells than this are tried by every search instead of being filed.
constexpr int64_t LargeElementCells = 1024;

struct TCellRange {
    int X0, Y0, X1, Y1;
};
TCellRange CellsOf(const TWireSearchIndex& index, TPoint min, TPoint max)
{
    return {index.CellX(min.X), index.CellY(min.Y), index.CellX(max.X), index.CellY(max.Y)};
}

// What a search index over element boxes (points for cuts: min = max) will hold, counted from the
// boxes before it is made.
struct TSearchIndexSize {
    int64_t Entries = 0;  // cell filings
    int64_t Large = 0;    // elements tried by every search
};

// Cells and grid of a search index over `count` elements; no table yet.
void PlanSearchIndex(TWireSearchIndex& index, const TDevidedAreaGrid& area, int64_t count)
{
    index = {};
    if (count == 0)
        return;
    index.Cells = static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(std::sqrt(static_cast<double>(count) / 2.0)), 16, 1024));
    const int64_t width = area.XStep * DevidedAreaCells, height = area.YStep * DevidedAreaCells;
    index.Grid.XOrigin = area.XOrigin;
    index.Grid.YOrigin = area.YOrigin;
    index.Grid.XStep = std::max<int64_t>(1, width / index.Cells + 1);
    index.Grid.YStep = std::max<int64_t>(1, height / index.Cells + 1);
}

// The cells of the index that element j's box covers.
template <class BoxOf>
TCellRange CellsOfElement(const TWireSearchIndex& index, BoxOf&& boxOf, int32_t j)
{
    TPoint min, max;
    boxOf(j, min, max);
    return CellsOf(index, min, max);
}

int64_t CellCount(const TCellRange& r) { return int64_t{r.X1 - r.X0 + 1} * (r.Y1 - r.Y0 + 1); }

// Calls f(cell) for each cell element j is filed in; false, and no call, for an element that
// covers too many cells to be filed.
template <class BoxOf, class F>
bool ForEachFiledCell(const TWireSearchIndex& index, BoxOf&& boxOf, int32_t j, F&& f)
{
    const TCellRange r = CellsOfElement(index, boxOf, j);
    if (CellCount(r) > LargeElementCells)
        return false;
    for (int x = r.X0; x <= r.X1; ++x)
        for (int y = r.Y0; y <= r.Y1; ++y)
            f(static_cast<size_t>(x) * static_cast<size_t>(index.Cells) + static_cast<size_t>(y));
    return true;
}

template <class BoxOf, class Filed>
TSearchIndexSize CountSearchIndex(const TWireSearchIndex& index, int64_t count, BoxOf&& boxOf, Filed&& filed)
{
    TSearchIndexSize size;
    for (int32_t j = 0; j < count; ++j) {
        if (!filed(j))
            continue;
        const int64_t cells = CellCount(CellsOfElement(index, boxOf, j));
        if (cells > LargeElementCells)
            ++size.Large;
        else
            size.Entries += cells;
    }
    return size;
}

// Bytes of a search index of that size over `count` elements (none without elements).
uint64_t SearchIndexBytes(const TWireSearchIndex& index, int64_t count, const TSearchIndexSize& size)
{
    if (count == 0)
        return 0;
    const uint64_t cells = static_cast<uint64_t>(index.Cells) * static_cast<uint64_t>(index.Cells);
    return AddBytes(TimesBytes(static_cast<int64_t>(cells + 1), sizeof(uint32_t)),
                    AddBytes(TimesBytes(size.Entries, sizeof(int32_t)), TimesBytes(size.Large, sizeof(int32_t))));
}

// Makes a planned search index, each table sized from its count: per cell the number of its
// filings, then the filings in one pass that moves each cell's start along as its cursor.
template <class BoxOf, class Filed>
void FillSearchIndex(TWireSearchIndex& index, int64_t count, BoxOf&& boxOf, Filed&& filed, const TSearchIndexSize& size)
{
    if (count == 0)
        return;  // nothing to find: no cell table
    if (size.Entries > std::numeric_limits<uint32_t>::max())
        throw std::length_error("wire search index");
    const size_t cells = static_cast<size_t>(index.Cells) * static_cast<size_t>(index.Cells);
    index.CellStart.assign(cells + 1, 0);
    index.Entries.resize(static_cast<size_t>(size.Entries));
    index.Large.reserve(static_cast<size_t>(size.Large));
    std::vector<uint32_t>& start = index.CellStart;
    for (int32_t j = 0; j < count; ++j)
        if (filed(j) && !ForEachFiledCell(index, boxOf, j, [&](size_t cell) { ++start[cell + 1]; }))
            index.Large.push_back(j);
    for (size_t k = 0; k < cells; ++k)
        start[k + 1] += start[k];
    // start[cell] runs from the cell's first entry to the next cell's first; then each moves up one.
    for (int32_t j = 0; j < count; ++j)
        if (filed(j))
            ForEachFiledCell(index, boxOf, j, [&](size_t cell) { index.Entries[start[cell]++] = j; });
    for (size_t k = cells; k > 0; --k)
        start[k] = start[k - 1];
    start[0] = 0;
}

// The touch rules of the trace, shared by the waves and the flood fill. For front element i of
// (kind, role): same-layer candidates that touch it, then through each passable cut inside it the
// elements of the layer below or above that hold the cut. `skip` says an element is already
// reached (no test is spent on it); `onCut` and `onElement` receive what is reached.
template <class Skip, class OnCut, class OnElement>
void ForEachNeighbour(const TWireTraceLists& lists, const TWireTraceSettings& settings, TWireKind kind, int role,
                      int32_t i, bool layerSwitchEnable, Skip&& skip, OnCut&& onCut, OnElement&& onElement)
{
    const TWireElementList& own = ElementsOf(lists, kind, role);
    const TWireElement& front = own[static_cast<size_t>(i)];
    const TWireSearchIndex& search = SearchOf(lists, kind, role);
    auto tryCandidate = [&](int32_t j) {
        if (j == i)
            return;
        const TWireElement& candidate = own[static_cast<size_t>(j)];
        if (skip(kind, role, j) || !BoxesOverlap(front, candidate) || !EdgesMeet(front, candidate))
            return;
        onElement(kind, role, j, static_cast<const TContactElement*>(nullptr));
    };
    if (!search.CellStart.empty()) {
        const TCellRange r = CellsOf(search, front.PointMin, front.PointMax);
        for (int x = r.X0; x <= r.X1; ++x) {
            for (int y = r.Y0; y <= r.Y1; ++y) {
                const size_t cell = static_cast<size_t>(x) * static_cast<size_t>(search.Cells) + static_cast<size_t>(y);
                for (uint32_t k = search.CellStart[cell]; k < search.CellStart[cell + 1]; ++k) {
                    const int32_t j = search.Entries[k];
                    const TWireElement& candidate = own[static_cast<size_t>(j)];
                    // Each pair in one cell only: the first cell both boxes cover.
                    if (std::max(r.X0, search.CellX(candidate.PointMin.X)) != x || std::max(r.Y0, search.CellY(candidate.PointMin.Y)) != y)
                        continue;
                    tryCandidate(j);
                }
            }
        }
        for (int32_t j : search.Large)
            tryCandidate(j);
    }
    if (!layerSwitchEnable)
        return;
    const TWireRoles& roles = settings.Roles;
    auto pass = [&](int cutRole, TWireKind targetKind, int targetRole) {
        if (!RoleVisible(settings, roles.ViaLayerIndex[static_cast<size_t>(cutRole)]))
            return;
        const std::vector<TContactElement>& cuts = lists.ViaElements[static_cast<size_t>(cutRole)];
        const TWireElementList& targets = ElementsOf(lists, targetKind, targetRole);
        const TWireSearchIndex& cutSearch = lists.ViaSearch[static_cast<size_t>(cutRole)];
        const TWireSearchIndex& targetSearch = SearchOf(lists, targetKind, targetRole);
        auto passCut = [&](int32_t c) {
            const TContactElement& cut = cuts[static_cast<size_t>(c)];
            if (!HoldsCut(front, cut.XY))
                return;
            onCut(cutRole, c);
            ForEachAtPoint(targetSearch, cut.XY, [&](int32_t t) {
                if (skip(targetKind, targetRole, t) || !HoldsCut(targets[static_cast<size_t>(t)], cut.XY))
                    return;
                if (targetKind == TWireKind::Poly && InHighResi(lists, cut.XY))
                    return;
                onElement(targetKind, targetRole, t, &cut);
            });
        };
        if (cutSearch.CellStart.empty())
            return;
        const TCellRange r = CellsOf(cutSearch, front.PointMin, front.PointMax);
        for (int x = r.X0; x <= r.X1; ++x)
            for (int y = r.Y0; y <= r.Y1; ++y) {
                const size_t cell = static_cast<size_t>(x) * static_cast<size_t>(cutSearch.Cells) + static_cast<size_t>(y);
                for (uint32_t k = cutSearch.CellStart[cell]; k < cutSearch.CellStart[cell + 1]; ++k)
                    passCut(cutSearch.Entries[k]);
            }
    };
    if (kind == TWireKind::Poly) {
        if (RoleOn(roles.MetalLayerIndex[0]))
            pass(0, TWireKind::Metal, 1);
        return;
    }
    if (role == 1 && RoleOn(roles.PolyLayerIndex[0]))
        pass(0, TWireKind::Poly, 1);
    if (role >= 2 && RoleOn(roles.MetalLayerIndex[static_cast<size_t>(role - 2)]))
        pass(role - 1, TWireKind::Metal, role - 1);
    if (role <= 4 && RoleOn(roles.MetalLayerIndex[static_cast<size_t>(role)]))
        pass(role, TWireKind::Metal, role + 1);
}

// What the element, outline and cut lists hold.
uint64_t WireListsBytes(const TWireTraceLists& lists)
{
    uint64_t bytes = 0;
    const auto wires = [&](const TWireElementList& list) {
        bytes = AddBytes(bytes, AddBytes(TimesBytes(static_cast<int64_t>(list.Elements.capacity()), sizeof(TWireElement)),
                                         TimesBytes(static_cast<int64_t>(list.Points.capacity()), sizeof(TPoint))));
    };
    wires(lists.HighResiElements);
    for (const TWireElementList& list : lists.PolyWireElements)
        wires(list);
    for (const TWireElementList& list : lists.MetalWireElements)
        wires(list);
    for (const std::vector<TContactElement>& cuts : lists.ViaElements)
        bytes = AddBytes(bytes, TimesBytes(static_cast<int64_t>(cuts.capacity()), sizeof(TContactElement)));
    return bytes;
}

// Parallel loops a layer's placed shapes pass through, each with a list of its iterations'
// indices: the two that place them (WireShapesFromFlattern) and, for a wire layer, the one that
// makes its elements.
constexpr int64_t PlacingLoops = 2;

// The room a layer's placed shapes take on their way in and leave when they are freed: the
// shapes, their outlines where the list does not keep them (a cut list), the loops' index lists.
// Freed, the room stays with the allocator until the set-up ends (an arena keeps its free end up
// to 32 MB), and a later layer's shapes reuse it only where they fit into it: a layer larger than
// the one before takes room of its own, so every layer's room is counted.
uint64_t PassingBytes(int64_t shapes, uint64_t shapeRoom, uint64_t pointRoom, bool cuts)
{
    const int64_t loops = PlacingLoops + (cuts ? 0 : 1);
    return AddBytes(AddBytes(shapeRoom, cuts ? pointRoom : 0), TimesBytes(shapes, static_cast<uint64_t>(loops) * sizeof(int)));
}

// The lists the roles ask for: the resistor, poly, metal and cut layers that have a role.
int RoleLists(const TWireRoles& roles)
{
    const auto on = [](const auto& layers) { return static_cast<int>(std::count_if(layers.begin(), layers.end(), RoleOn)); };
    return (RoleOn(roles.HighResiLayerIndex) ? 1 : 0) + on(roles.PolyLayerIndex) + on(roles.MetalLayerIndex) + on(roles.ViaLayerIndex);
}

// The elements of a role layer from its placed shapes; the shapes' outline pool becomes the list's.
void BuildElements(int16_t roleIndex, bool reverseMirrored, TColor textColor, const TDevidedAreaGrid& grid,
                   const TWireShapeSource& source, TWireElementList& out)
{
    out.Release();
    if (!RoleOn(roleIndex))
        return;
    TWireShapes shapes;
    source(roleIndex - 1, shapes);
    out.Points = std::move(shapes.Points);
    out.Elements.resize(shapes.Shapes.size());
    ParallelFor(0, static_cast<int>(shapes.Shapes.size()) - 1, [&](int i) {
        const TWireShapes::TShape& shape = shapes.Shapes[static_cast<size_t>(i)];
        TPoint* xy = out.Points.data() + shape.First;
        const bool reversed = reverseMirrored && shape.Mirrored;
        if (reversed)
            std::reverse(xy, xy + shape.Count);
        TWireElement& e = *::new (&out.Elements[static_cast<size_t>(i)]) TWireElement;
        e.Layer = roleIndex;
        e.PointMin = shape.PointMin;
        e.PointMax = shape.PointMax;
        e.XYData = shape.Count == 0 ? nullptr : xy;
        e.Peaks = static_cast<int32_t>(shape.IsRectangle ? BoxOutlinePoints : shape.Count);
        e.IsRectangle = shape.IsRectangle;
        e.RectangleReversed = shape.IsRectangle && reversed;
        e.Color = textColor;
        e.DevisionXMin = static_cast<uint8_t>(grid.CellX(e.PointMin.X));
        e.DevisionXMax = static_cast<uint8_t>(grid.CellX(e.PointMax.X));
        e.DevisionYMin = static_cast<uint8_t>(grid.CellY(e.PointMin.Y));
        e.DevisionYMax = static_cast<uint8_t>(grid.CellY(e.PointMax.Y));
    });
}

// The coarse grid cells each element's box covers, counted per cell.
void CountElementCells(const TWireElementList& elements, TDevidedAreaElementCount& counts)
{
    for (auto& column : counts)
        column.fill(0);
    for (const TWireElement& e : elements)
        for (int x = e.DevisionXMin; x <= e.DevisionXMax; ++x)
            for (int y = e.DevisionYMin; y <= e.DevisionYMax; ++y)
                ++counts[static_cast<size_t>(x)][static_cast<size_t>(y)];
}

int64_t CountedCells(const TDevidedAreaElementCount& counts)
{
    int64_t n = 0;
    for (const auto& column : counts)
        for (const int32_t c : column)
            n += c;
    return n;
}

// Files each element in every coarse grid cell its box covers, each cell's list sized from its count.
void FileElementCells(const TWireElementList& elements, const TDevidedAreaElementCount& counts, TDevidedAreaIndexElement& index)
{
    for (size_t x = 0; x < DevidedAreaCells; ++x)
        for (size_t y = 0; y < DevidedAreaCells; ++y)
            index[x][y].reserve(static_cast<size_t>(counts[x][y]));
    for (size_t i = 0; i < elements.size(); ++i) {
        const TWireElement& e = elements[i];
        for (int x = e.DevisionXMin; x <= e.DevisionXMax; ++x)
            for (int y = e.DevisionYMin; y <= e.DevisionYMax; ++y)
                index[static_cast<size_t>(x)][static_cast<size_t>(y)].push_back(static_cast<int32_t>(i));
    }
}

double OutlineArea(const TWireElement& e)
{
    const TPooledOutline xy = e.XY();
    Int128 sum = 0;
    for (size_t k = 0; k < xy.size(); ++k) {
        const TPoint a = xy[k];
        const TPoint b = xy[(k + 1) % xy.size()];
        sum += Int128{a.X} * b.Y - Int128{b.X} * a.Y;
    }
    return std::fabs(static_cast<double>(sum)) / 2.0;
}

bool SameTrace(int32_t kind, int32_t layerIndex, int32_t index, int32_t centerWireLayerIndex, int32_t centerWireIndex)
{
    return kind == 1 && layerIndex == centerWireLayerIndex && index == centerWireIndex;
}

// Marks of one wave, written from parallel iterations: an element is claimed once through its
// Traced flag, and only the claiming iteration writes its other fields and adds it to the next front.
struct TWaveMarker {
    TWireTraceLists& Lists;
    int32_t LayerIndex;
    int32_t Index;
    TColor PenColor;
    int32_t Position;
    std::atomic<int32_t>& Count;
    TWireTraceFronts& Next;
    std::mutex& NextLock;

    void Element(TWireKind kind, int role, int32_t j, const TContactElement* through)
    {
        TWireElementList& list = kind == TWireKind::Poly ? Lists.PolyWireElements[static_cast<size_t>(role)]
                                                         : Lists.MetalWireElements[static_cast<size_t>(role)];
        TWireElement& e = list[static_cast<size_t>(j)];
        if (std::atomic_ref<bool>(e.Traced).exchange(true))
            return;
        e.CenterWireKind = 1;
        e.CenterWireLayerIndex = static_cast<int8_t>(LayerIndex);
        e.CenterWireIndex = Index;
        e.PositionFromCenter = Position;
        e.Color = PenColor;
        if (through) {
            e.LayerSwitched = true;
            std::atomic_ref<TPoint>(e.CrossingPoint).store(through->XY);
        }
        Count.fetch_add(1);
        const std::lock_guard<std::mutex> lock(NextLock);
        (kind == TWireKind::Poly ? Next.Poly : Next.Metal[static_cast<size_t>(role)]).push_back(j);
    }
    void Cut(int cutRole, int32_t c)
    {
        TContactElement& cut = Lists.ViaElements[static_cast<size_t>(cutRole)][static_cast<size_t>(c)];
        if (std::atomic_ref<bool>(cut.Traced).exchange(true))
            return;
        cut.CenterWireKind = 1;
        cut.CenterWireLayerIndex = static_cast<int8_t>(LayerIndex);
        cut.CenterWireIndex = Index;
    }
    bool Marked(TWireKind kind, int role, int32_t j) const
    {
        const TWireElementList& list = kind == TWireKind::Poly ? Lists.PolyWireElements[static_cast<size_t>(role)]
                                                               : Lists.MetalWireElements[static_cast<size_t>(role)];
        return std::atomic_ref<bool>(const_cast<bool&>(list[static_cast<size_t>(j)].Traced)).load();
    }
};

} // namespace

bool PointInOrOnOutline(TPoint p, std::span<const TPoint> xy)
{
    const size_t n = xy.size();
    for (size_t k = 0; k < n; ++k) {
        const TPoint a = xy[k];
        const TPoint b = xy[(k + 1) % n];
        const Int128 cross = Int128{int64_t{b.X} - a.X} * (int64_t{p.Y} - a.Y) - Int128{int64_t{b.Y} - a.Y} * (int64_t{p.X} - a.X);
        if (cross == 0 && std::min(a.X, b.X) <= p.X && p.X <= std::max(a.X, b.X) && std::min(a.Y, b.Y) <= p.Y
            && p.Y <= std::max(a.Y, b.Y))
            return true;
    }
    return PointInPolygon(p, static_cast<int>(n), xy, false);
}

int TWireSearchIndex::CellX(int32_t x) const
{
    return static_cast<int>(std::clamp<int64_t>((x - Grid.XOrigin) / Grid.XStep, 0, Cells - 1));
}

int TWireSearchIndex::CellY(int32_t y) const
{
    return static_cast<int>(std::clamp<int64_t>((y - Grid.YOrigin) / Grid.YStep, 0, Cells - 1));
}

void TWireShapes::Add(const TWireShape& shape)
{
    const size_t count = shape.IsRectangle ? 0 : shape.Outline.XY.size();
    Shapes.push_back({shape.Outline.PointMin, shape.Outline.PointMax, Points.size(), static_cast<uint32_t>(count), shape.IsRectangle,
                      shape.Mirrored, shape.WireTraceEnable});
    Points.insert(Points.end(), shape.Outline.XY.begin(), shape.Outline.XY.begin() + static_cast<ptrdiff_t>(count));
}

void TWireTraceLists::ClearWireTraceLists()
{
    HighResiSearch = {};
    PolySearch = {};
    MetalSearch = {};
    ViaSearch = {};
    HighResiElements.Release();
    for (auto& list : PolyWireElements)
        list.Release();
    for (auto& list : MetalWireElements)
        list.Release();
    for (auto& list : ViaElements)
        std::vector<TContactElement>().swap(list);
    // Each cell's list is replaced, so that its room goes too.
    HighResiXYIndex = {};
    PolyWireXYIndex = {};
    MetalWireXYIndex = {};
    ViaXYIndex = {};
    ClearDevidedArea(HighResiXYIndex, TotalHighResiCountXY);
    for (size_t k = 0; k < PolyWireXYIndex.size(); ++k)
        ClearDevidedArea(PolyWireXYIndex[k], TotalPolyCountXY[k]);
    for (size_t k = 0; k < MetalWireXYIndex.size(); ++k)
        ClearDevidedArea(MetalWireXYIndex[k], TotalMetalCountXY[k]);
    for (size_t k = 0; k < ViaXYIndex.size(); ++k)
        ClearDevidedArea(ViaXYIndex[k], TotalViaCountXY[k]);
    TracePolyLayerCount = 0;
    TraceMetalLayerCount = 0;
    TotalHighResiCount = 0;
    TotalPolyCount = {};
    TotalMetalCount = {};
    TotalViaCount = {};
    for (auto& list : PolyWireShapes)
        std::vector<TWireElement>().swap(list);
    for (auto& list : MetalWireShapes)
        std::vector<TWireElement>().swap(list);
    TotalPolyShapeCount = {};
    TotalMetalShapeCount = {};
}

bool TWireTraceLists::WireTraceListsEmpty() const
{
    return std::all_of(MetalWireElements.begin(), MetalWireElements.end(), [](const auto& l) { return l.empty(); });
}

int64_t TWireTraceLists::TraceableElements() const
{
    int64_t elements = static_cast<int64_t>(PolyWireElements[1].size());
    for (int k = 1; k <= 5; ++k)
        elements += static_cast<int64_t>(MetalWireElements[static_cast<size_t>(k)].size());
    return elements;
}

bool TWireTraceLists::MetalTraced(int m) const
{
    const TWireElementList& metal = MetalWireElements[static_cast<size_t>(std::clamp(m, 1, 5))];
    return std::any_of(metal.begin(), metal.end(), [](const TWireElement& w) { return w.CenterWireIndex >= 0; });
}

TWireShapeSource WireShapesFromFlattern(const TGDS2Stream& stream, int32_t structureIndex, const TFlatternLists& lists)
{
    return [&stream, structureIndex, &lists](int slot, TWireShapes& out) {
        const TFlatternElements& flat = lists.FlatternShapesByLayer[static_cast<size_t>(slot)];
        const int last = static_cast<int>(flat.size()) - 1;
        out.Shapes.clear();
        out.Shapes.resize(flat.size());
        // Boxes first, and the points each shape keeps: a rectangle none, any other shape its vertices.
        ParallelFor(0, last, [&](int i) {
            const TFlatternElement& f = flat[static_cast<size_t>(i)];
            const TELEMENTSHAPE& shape = *f.ShapesByLayerPointer;
            const TFlatternElementSRef* instance = FlatternInstance(lists, f);
            TWireShapes::TShape& s = *::new (&out.Shapes[static_cast<size_t>(i)]) TWireShapes::TShape;
            PlaceShapeBox(shape, instance, s.PointMin, s.PointMax);
            s.Count = static_cast<uint32_t>(PooledOutlinePoints(FlatternShapeStructure(stream, lists, structureIndex, f), shape));
            s.IsRectangle = shape.IsRectangle;
            s.Mirrored = instance && instance->Mirror;
            s.WireTraceEnable = shape.WireTraceEnable;
        });
        uint64_t points = 0;
        for (TWireShapes::TShape& s : out.Shapes) {
            s.First = points;
            points += s.Count;
        }
        out.Points.clear();
        out.Points.resize(points);
        // Then the vertices, placed straight into the pool.
        ParallelFor(0, last, [&](int i) {
            const TWireShapes::TShape& s = out.Shapes[static_cast<size_t>(i)];
            if (s.Count == 0)
                return;
            const TFlatternElement& f = flat[static_cast<size_t>(i)];
            PlaceShapeVertices(FlatternShapeStructure(stream, lists, structureIndex, f), *f.ShapesByLayerPointer, FlatternInstance(lists, f),
                               out.Points.data() + s.First);
        });
    };
}

uint64_t WireTraceSetUpBytes(const TWireRoles& roles, const TFlattenLayerCounts& counts)
{
    // Per element beside its record, its index entries estimated: a shape small beside the cells
    // is filed in one to four cells of both indexes together. Per list: its search index's cell table.
    constexpr uint64_t IndexBytesPerElement = 16;
    const auto cellTable = [](int64_t n) {
        const auto cells = static_cast<uint64_t>(std::clamp<int64_t>(static_cast<int64_t>(std::sqrt(static_cast<double>(n) / 2.0)), 16, 1024));
        return (cells * cells + 1) * sizeof(uint32_t);
    };
    uint64_t kept = 0, passing = 0;
    const auto wires = [&](int16_t role) {
        if (!RoleOn(role))
            return;
        const auto slot = static_cast<size_t>(role - 1);
        const int64_t n = counts.Shapes[slot];
        kept = AddBytes(kept, AddBytes(TimesBytes(n, sizeof(TWireElement) + IndexBytesPerElement), TimesBytes(counts.PooledPoints[slot], sizeof(TPoint))));
        kept = AddBytes(kept, cellTable(n));
        passing = AddBytes(passing, PassingBytes(n, TimesBytes(n, sizeof(TWireShapes::TShape)), 0, false));
    };
    wires(roles.HighResiLayerIndex);
    for (const int16_t role : roles.PolyLayerIndex)
        wires(role);
    for (const int16_t role : roles.MetalLayerIndex)
        wires(role);
    for (const int16_t role : roles.ViaLayerIndex) {
        if (!RoleOn(role))
            continue;
        const auto slot = static_cast<size_t>(role - 1);
        const int64_t n = counts.Shapes[slot];
        kept = AddBytes(kept, AddBytes(TimesBytes(n, sizeof(TContactElement) + IndexBytesPerElement), cellTable(n)));
        // A cut keeps one point of its outline: its pooled outline passes through too.
        passing = AddBytes(passing, PassingBytes(n, TimesBytes(n, sizeof(TWireShapes::TShape)), TimesBytes(counts.PooledPoints[slot], sizeof(TPoint)), true));
    }
    return AddBytes(AddBytes(kept, passing), WireTraceSetUpMarginBytes(roles));
}

uint64_t WireTraceSetUpMarginBytes(const TWireRoles& roles)
{
    // Per list: each block's header and rounding (the 256 cell lists of its coarse index and its
    // eight large blocks: records, outlines, the three search tables, the placed shapes, their
    // outlines and the loops' indices), and the rest of the last page of each large block, which
    // the allocator may map on its own. Per thread of the parallel loops: the pages of its stack
    // and of its arena's head that the loops reach (below 32 kB where measured). Once: the lists'
    // record, which the set-up fills on the caller's stack, and the pages of code it runs the
    // first time.
    constexpr uint64_t blockHeader = 32, page = 4096, cellLists = DevidedAreaCells * DevidedAreaCells, largeBlocks = 8;
    constexpr uint64_t perList = (cellLists + largeBlocks) * blockHeader + largeBlocks * page;
    constexpr uint64_t perThread = 128 * 1024, code = 1024 * 1024;
    return AddBytes(AddBytes(TimesBytes(RoleLists(roles), perList), TimesBytes(std::max(ParallelForThreads(), 1), perThread)),
                    sizeof(TWireTraceLists) + code);
}

bool BuildWireTraceLists(TWireTraceLists& lists, const TWireRoles& roles, TPoint structureMin, TPoint structureMax,
                         TColor textColor, const TWireShapeSource& source, TWireTraceBudget* budget)
{
    if (structureMax.X == structureMin.X || structureMax.Y == structureMin.Y)
        return false;
    lists.ClearWireTraceLists();
    lists.Grid = TDevidedAreaGrid::Over(structureMin, structureMax);
    const TDevidedAreaGrid& grid = lists.Grid;
    // The most the lists held while they were made (the lists made before, the room the layers
    // before passed through, a layer's placed shapes on their way in and `becomes` bytes per
    // shape for what they are made into), and the room every layer passed through (PassingBytes).
    uint64_t peak = 0, passed = 0;
    const auto noting = [&](uint64_t becomes, bool cuts) -> TWireShapeSource {
        return [&, becomes, cuts](int slot, TWireShapes& shapes) {
            source(slot, shapes);
            const auto n = static_cast<int64_t>(shapes.Shapes.size());
            const uint64_t shapeBytes = TimesBytes(static_cast<int64_t>(shapes.Shapes.capacity()), sizeof(TWireShapes::TShape));
            const uint64_t pointBytes = TimesBytes(static_cast<int64_t>(shapes.Points.capacity()), sizeof(TPoint));
            peak = std::max(peak, AddBytes(AddBytes(AddBytes(WireListsBytes(lists), passed), AddBytes(shapeBytes, pointBytes)), TimesBytes(n, becomes)));
            passed = AddBytes(passed, PassingBytes(n, shapeBytes, pointBytes, cuts));
        };
    };
    // An element and the index of its iteration of the parallel loop; a cut.
    const TWireShapeSource wireSource = noting(sizeof(TWireElement) + sizeof(int), false), cutSource = noting(sizeof(TContactElement), true);
    for (int k = 1; k <= 5; ++k) {
        BuildElements(roles.MetalLayerIndex[static_cast<size_t>(k - 1)], true, textColor, grid, wireSource, lists.MetalWireElements[static_cast<size_t>(k)]);
        lists.TraceMetalLayerCount += RoleOn(roles.MetalLayerIndex[static_cast<size_t>(k - 1)]) ? 1 : 0;
    }
    for (int k = 1; k <= 2; ++k) {
        BuildElements(roles.PolyLayerIndex[static_cast<size_t>(k - 1)], true, textColor, grid, wireSource, lists.PolyWireElements[static_cast<size_t>(k)]);
        lists.TracePolyLayerCount += RoleOn(roles.PolyLayerIndex[static_cast<size_t>(k - 1)]) ? 1 : 0;
    }
    for (int k = 0; k <= 4; ++k) {
        const int16_t role = roles.ViaLayerIndex[static_cast<size_t>(k)];
        if (!RoleOn(role))
            continue;
        TWireShapes shapes;
        cutSource(role - 1, shapes);
        std::vector<TContactElement>& cuts = lists.ViaElements[static_cast<size_t>(k)];
        cuts.resize(shapes.Shapes.size());
        for (size_t i = 0; i < shapes.Shapes.size(); ++i) {
            const TWireShapes::TShape& shape = shapes.Shapes[i];
            TContactElement& cut = cuts[i];
            cut.Layer = role;
            // A rectangular cut is its placed box's lower-left corner, any other its first vertex.
            cut.XY = shape.IsRectangle || shape.Count == 0 ? shape.PointMin : shapes.Points[shape.First];
            cut.DevisionX = static_cast<uint8_t>(grid.CellX(cut.XY.X));
            cut.DevisionY = static_cast<uint8_t>(grid.CellY(cut.XY.Y));
            cut.WireTraceEnable = shape.WireTraceEnable;
        }
    }
    BuildElements(roles.HighResiLayerIndex, false, textColor, grid, wireSource, lists.HighResiElements);
    lists.TotalHighResiCount = static_cast<int32_t>(lists.HighResiElements.size());
    for (int k = 1; k <= 2; ++k)
        lists.TotalPolyCount[static_cast<size_t>(k)] = static_cast<int32_t>(lists.PolyWireElements[static_cast<size_t>(k)].size());
    for (int k = 1; k <= 5; ++k)
        lists.TotalMetalCount[static_cast<size_t>(k)] = static_cast<int32_t>(lists.MetalWireElements[static_cast<size_t>(k)].size());
    for (int k = 0; k <= 4; ++k)
        lists.TotalViaCount[static_cast<size_t>(k)] = static_cast<int32_t>(lists.ViaElements[static_cast<size_t>(k)].size());

    // The boxes are known: each index is counted from them before any is made.
    struct TWireIndex {
        const TWireElementList& Elements;
        TDevidedAreaElementCount& Counts;
        TDevidedAreaIndexElement& Cells;
        TWireSearchIndex& Search;
        TSearchIndexSize Size{};
    };
    std::array<TWireIndex, 8> wires{{{lists.MetalWireElements[1], lists.TotalMetalCountXY[1], lists.MetalWireXYIndex[1], lists.MetalSearch[1]},
                                     {lists.MetalWireElements[2], lists.TotalMetalCountXY[2], lists.MetalWireXYIndex[2], lists.MetalSearch[2]},
                                     {lists.MetalWireElements[3], lists.TotalMetalCountXY[3], lists.MetalWireXYIndex[3], lists.MetalSearch[3]},
                                     {lists.MetalWireElements[4], lists.TotalMetalCountXY[4], lists.MetalWireXYIndex[4], lists.MetalSearch[4]},
                                     {lists.MetalWireElements[5], lists.TotalMetalCountXY[5], lists.MetalWireXYIndex[5], lists.MetalSearch[5]},
                                     {lists.PolyWireElements[1], lists.TotalPolyCountXY[1], lists.PolyWireXYIndex[1], lists.PolySearch[1]},
                                     {lists.PolyWireElements[2], lists.TotalPolyCountXY[2], lists.PolyWireXYIndex[2], lists.PolySearch[2]},
                                     {lists.HighResiElements, lists.TotalHighResiCountXY, lists.HighResiXYIndex, lists.HighResiSearch}}};
    const auto wireBox = [](const TWireElementList& elements) {
        return [&elements](int32_t j, TPoint& min, TPoint& max) {
            min = elements[static_cast<size_t>(j)].PointMin;
            max = elements[static_cast<size_t>(j)].PointMax;
        };
    };
    const auto everyWire = [](int32_t) { return true; };
    const auto cutBox = [](const std::vector<TContactElement>& cuts) {
        return [&cuts](int32_t j, TPoint& min, TPoint& max) { min = max = cuts[static_cast<size_t>(j)].XY; };
    };
    const auto enabledCut = [](const std::vector<TContactElement>& cuts) {
        return [&cuts](int32_t j) { return cuts[static_cast<size_t>(j)].WireTraceEnable; };
    };
    // One iteration per list, first counting its indexes and then making them.
    constexpr int CutLists = 5;
    const int indexLists = static_cast<int>(wires.size()) + CutLists;
    std::array<TSearchIndexSize, CutLists> cutSizes{};
    std::array<uint64_t, wires.size() + CutLists> listIndexBytes{};
    ParallelFor(0, indexLists - 1, [&](int k) {
        if (k < static_cast<int>(wires.size())) {
            TWireIndex& w = wires[static_cast<size_t>(k)];
            const auto n = static_cast<int64_t>(w.Elements.size());
            CountElementCells(w.Elements, w.Counts);
            PlanSearchIndex(w.Search, grid, n);
            w.Size = CountSearchIndex(w.Search, n, wireBox(w.Elements), everyWire);
            listIndexBytes[static_cast<size_t>(k)] = AddBytes(TimesBytes(CountedCells(w.Counts), sizeof(int32_t)), SearchIndexBytes(w.Search, n, w.Size));
            return;
        }
        const auto c = static_cast<size_t>(k) - wires.size();
        const std::vector<TContactElement>& cuts = lists.ViaElements[c];
        const auto n = static_cast<int64_t>(cuts.size());
        for (const TContactElement& cut : cuts)
            lists.TotalViaCountXY[c][cut.DevisionX][cut.DevisionY] += cut.WireTraceEnable ? 1 : 0;
        PlanSearchIndex(lists.ViaSearch[c], grid, n);
        cutSizes[c] = CountSearchIndex(lists.ViaSearch[c], n, cutBox(cuts), enabledCut(cuts));
        listIndexBytes[static_cast<size_t>(k)] = AddBytes(TimesBytes(CountedCells(lists.TotalViaCountXY[c]), sizeof(int32_t)),
                                                          SearchIndexBytes(lists.ViaSearch[c], n, cutSizes[c]));
    });
    uint64_t indexBytes = 0;
    for (const uint64_t bytes : listIndexBytes)
        indexBytes = AddBytes(indexBytes, bytes);
    if (budget != nullptr) {
        // The count before the set-up stays where it covers more.
        const uint64_t setUp = AddBytes(std::max(peak, AddBytes(AddBytes(WireListsBytes(lists), indexBytes), passed)),
                                        WireTraceSetUpMarginBytes(roles));
        budget->Memory.NeedBytes = std::max(budget->Memory.NeedBytes, AddBytes(budget->HeldBeside, setUp));
        if (!budget->Memory.Fits())
            throw TAnalysisMemoryRefused(budget->Memory);
    }

    // Each index made as counted.
    ParallelFor(0, indexLists - 1, [&](int k) {
        if (k < static_cast<int>(wires.size())) {
            TWireIndex& w = wires[static_cast<size_t>(k)];
            FileElementCells(w.Elements, w.Counts, w.Cells);
            FillSearchIndex(w.Search, static_cast<int64_t>(w.Elements.size()), wireBox(w.Elements), everyWire, w.Size);
            return;
        }
        const auto c = static_cast<size_t>(k) - wires.size();
        const std::vector<TContactElement>& cuts = lists.ViaElements[c];
        FillSearchIndex(lists.ViaSearch[c], static_cast<int64_t>(cuts.size()), cutBox(cuts), enabledCut(cuts), cutSizes[c]);
        for (size_t x = 0; x < DevidedAreaCells; ++x)
            for (size_t y = 0; y < DevidedAreaCells; ++y)
                lists.ViaXYIndex[c][x][y].reserve(static_cast<size_t>(lists.TotalViaCountXY[c][x][y]));
        for (size_t i = 0; i < cuts.size(); ++i)
            if (cuts[i].WireTraceEnable)
                lists.ViaXYIndex[c][cuts[i].DevisionX][cuts[i].DevisionY].push_back(static_cast<int32_t>(i));
    });
    return true;
}

int32_t SearchContactPolygon(TWireTraceLists& lists, const TWireTraceSettings& settings, int32_t centerWireLayerIndex,
                             int32_t centerWireIndex, TColor penColor, bool layerSwitchEnable, int32_t positionFromCenter,
                             const TWireTraceFronts& front, TWireTraceFronts& next)
{
    std::atomic<int32_t>& count = lists.TraceWireCount.Value;
    const int32_t before = count.load();
    std::mutex nextLock;
    TWaveMarker marker{lists, centerWireLayerIndex, centerWireIndex, penColor, positionFromCenter, count, next, nextLock};
    auto run = [&](TWireKind kind, int role, const std::vector<int32_t>& elements) {
        ParallelFor(0, static_cast<int>(elements.size()) - 1, [&](int k) {
            ForEachNeighbour(
                lists, settings, kind, role, elements[static_cast<size_t>(k)], layerSwitchEnable,
                [&](TWireKind targetKind, int targetRole, int32_t j) { return marker.Marked(targetKind, targetRole, j); },
                [&](int cutRole, int32_t c) { marker.Cut(cutRole, c); },
                [&](TWireKind targetKind, int targetRole, int32_t j, const TContactElement* through) {
                    marker.Element(targetKind, targetRole, j, through);
                });
        });
    };
    if (RoleVisible(settings, settings.Roles.PolyLayerIndex[0]))
        run(TWireKind::Poly, 1, front.Poly);
    for (int m = 1; m <= 5; ++m)
        if (RoleVisible(settings, settings.Roles.MetalLayerIndex[static_cast<size_t>(m - 1)]))
            run(TWireKind::Metal, m, front.Metal[static_cast<size_t>(m)]);
    return count.load() - before;
}

TWireTraceOutcome WireTraceStart(TWireTraceLists& lists, const TWireTraceSettings& settings, TPoint point, bool erase,
                                 TColor color)
{
    TWireTraceOutcome outcome;
    const int cx = lists.Grid.CellX(point.X);
    const int cy = lists.Grid.CellY(point.Y);
    int32_t traceRole = 0, traceIndex = -1;
    for (int m = 1; m <= 5 && traceIndex < 0; ++m) {
        if (!RoleVisible(settings, settings.Roles.MetalLayerIndex[static_cast<size_t>(m - 1)]))
            continue;
        TWireElementList& metal = lists.MetalWireElements[static_cast<size_t>(m)];
        for (int32_t i : lists.MetalWireXYIndex[static_cast<size_t>(m)][static_cast<size_t>(cx)][static_cast<size_t>(cy)]) {
            TWireElement& e = metal[static_cast<size_t>(i)];
            if (!StartHolds(e, point))
                continue;
            outcome.Hit = true;
            if (erase) {
                if (e.CenterWireIndex < 0)
                    break;
                EraseTrace(lists, e.CenterWireLayerIndex, e.CenterWireIndex, settings.TextColor);
                outcome.Erased = true;
            } else if (!e.Traced) {
                MarkTraceStart(lists, m, i, color, point);
                traceRole = m;
                traceIndex = i;
            } else {
                traceRole = e.CenterWireLayerIndex;
                traceIndex = e.CenterWireIndex;
            }
            break;
        }
        if (lists.MetalTraced(m))
            outcome.BlinkOn = true;
        // An erase runs no trace, so every metal layer under the point is examined.
        if (traceIndex >= 0)
            break;
    }
    if (traceIndex < 0 || traceRole < 1 || traceRole > 5)
        return outcome;
    outcome.StartRole = traceRole;
    outcome.StartIndex = traceIndex;
    try {
        outcome.Waves = RunWireTraceWaves(lists, settings, traceRole, traceIndex, color, outcome.LimitReached);
    } catch (...) {
        // A trace that did not run to its end leaves no mark: a net drawn in part would seem to end where it does not.
        EraseTrace(lists, traceRole, traceIndex, settings.TextColor);
        throw;
    }
    outcome.BlinkOn = true;
    return outcome;
}

void EraseTrace(TWireTraceLists& lists, int32_t centerWireLayerIndex, int32_t centerWireIndex, TColor textColor)
{
    const auto clear = [&](TWireElementList& list) {
        for (TWireElement& w : list)
            if (SameTrace(w.CenterWireKind, w.CenterWireLayerIndex, w.CenterWireIndex, centerWireLayerIndex, centerWireIndex)) {
                w.CenterWireKind = w.CenterWireLayerIndex = w.CenterWireIndex = -1;
                w.PositionFromCenter = -1;
                w.Color = textColor;
                w.Traced = false;
            }
    };
    for (int k = 1; k <= 2; ++k)
        clear(lists.PolyWireElements[static_cast<size_t>(k)]);
    for (int k = 1; k <= 5; ++k)
        clear(lists.MetalWireElements[static_cast<size_t>(k)]);
    for (auto& cuts : lists.ViaElements)
        for (TContactElement& c : cuts)
            if (SameTrace(c.CenterWireKind, c.CenterWireLayerIndex, c.CenterWireIndex, centerWireLayerIndex, centerWireIndex)) {
                c.CenterWireKind = c.CenterWireLayerIndex = c.CenterWireIndex = -1;
                c.Traced = false;
            }
}

uint64_t WireTraceWaveBytes(const TWireTraceLists& lists)
{
    // Each element is reached once in a trace, so a wave's front and the next hold each element at
    // most once between them. The front has room for up to twice its elements and its indices in
    // the parallel loop; the next, growing, holds its room before beside the room twice as large.
    return TimesBytes(lists.TraceableElements(), 3 * sizeof(int32_t));
}

void MarkTraceStart(TWireTraceLists& lists, int32_t role, int32_t index, TColor color, TPoint point)
{
    TWireElement& e = lists.MetalWireElements[static_cast<size_t>(role)][static_cast<size_t>(index)];
    e.LayerSwitched = true;
    e.CenterWireKind = 1;
    e.CenterWireLayerIndex = role;
    e.CenterWireIndex = index;
    e.PositionFromCenter = 0;
    e.Traced = true;
    e.Color = color;
    e.CrossingPoint = point;
}

int32_t RunWireTraceWaves(TWireTraceLists& lists, const TWireTraceSettings& settings, int32_t role, int32_t index, TColor color,
                          bool& limitReached)
{
    limitReached = false;
    lists.TraceWireCount.Value.store(1);
    int32_t waves = 0;
    TWireTraceFronts front;
    front.Metal[static_cast<size_t>(role)].push_back(index);
    for (int32_t w = 1; w <= settings.TraceLimitDistance; ++w) {
        TWireTraceFronts next;
        const int32_t added = SearchContactPolygon(lists, settings, role, index, color, true, w, front, next);
        waves = w;
        if (added == 0)
            break;
        limitReached = w == settings.TraceLimitDistance;
        front = std::move(next);
    }
    return waves;
}

TWireTraceFigures CountTrace(const TWireTraceLists& lists, int32_t centerWireLayerIndex, int32_t centerWireIndex)
{
    TWireTraceFigures figures;
    auto countList = [&](const TWireElementList& list, int64_t& perRole) {
        for (const TWireElement& e : list)
            if (SameTrace(e.CenterWireKind, e.CenterWireLayerIndex, e.CenterWireIndex, centerWireLayerIndex, centerWireIndex)) {
                ++perRole;
                ++figures.Traced;
                figures.Area += OutlineArea(e);
                figures.Depth = std::max(figures.Depth, e.PositionFromCenter);
            }
    };
    for (int k = 1; k <= 2; ++k)
        countList(lists.PolyWireElements[static_cast<size_t>(k)], figures.Poly[static_cast<size_t>(k)]);
    for (int k = 1; k <= 5; ++k)
        countList(lists.MetalWireElements[static_cast<size_t>(k)], figures.Metal[static_cast<size_t>(k)]);
    for (int k = 0; k <= 4; ++k)
        for (const TContactElement& c : lists.ViaElements[static_cast<size_t>(k)])
            if (SameTrace(c.CenterWireKind, c.CenterWireLayerIndex, c.CenterWireIndex, centerWireLayerIndex, centerWireIndex)) {
                ++figures.Via[static_cast<size_t>(k)];
                ++figures.Cuts;
            }
    return figures;
}

TWireTraceFigures FloodFillTrace(const TWireTraceLists& lists, const TWireTraceSettings& settings, int32_t role, int32_t index)
{
    TWireTraceFigures figures;
    std::array<std::vector<int32_t>, 3> polyDistance;
    std::array<std::vector<int32_t>, 6> metalDistance;
    std::array<std::vector<uint8_t>, 5> cutReached;
    for (int k = 0; k < 3; ++k)
        polyDistance[static_cast<size_t>(k)].assign(lists.PolyWireElements[static_cast<size_t>(k)].size(), -1);
    for (int k = 0; k < 6; ++k)
        metalDistance[static_cast<size_t>(k)].assign(lists.MetalWireElements[static_cast<size_t>(k)].size(), -1);
    for (int k = 0; k < 5; ++k)
        cutReached[static_cast<size_t>(k)].assign(lists.ViaElements[static_cast<size_t>(k)].size(), 0);
    auto distance = [&](TWireKind kind, int r) -> std::vector<int32_t>& {
        return kind == TWireKind::Poly ? polyDistance[static_cast<size_t>(r)] : metalDistance[static_cast<size_t>(r)];
    };
    struct Item {
        TWireKind Kind;
        int Role;
        int32_t Index;
    };
    std::deque<Item> queue;
    auto reach = [&](TWireKind kind, int r, int32_t j, int32_t d) {
        distance(kind, r)[static_cast<size_t>(j)] = d;
        queue.push_back({kind, r, j});
        const TWireElement& e = ElementsOf(lists, kind, r)[static_cast<size_t>(j)];
        ++figures.Traced;
        ++(kind == TWireKind::Poly ? figures.Poly[static_cast<size_t>(r)] : figures.Metal[static_cast<size_t>(r)]);
        figures.Area += OutlineArea(e);
        figures.Depth = std::max(figures.Depth, d);
    };
    reach(TWireKind::Metal, role, index, 0);
    while (!queue.empty()) {
        const Item item = queue.front();
        queue.pop_front();
        const int16_t roleIndex = item.Kind == TWireKind::Poly ? settings.Roles.PolyLayerIndex[static_cast<size_t>(item.Role - 1)]
                                                               : settings.Roles.MetalLayerIndex[static_cast<size_t>(item.Role - 1)];
        // Only PLY1 and visible layers spread.
        if ((item.Kind == TWireKind::Poly && item.Role != 1) || !RoleVisible(settings, roleIndex))
            continue;
        const int32_t d = distance(item.Kind, item.Role)[static_cast<size_t>(item.Index)];
        ForEachNeighbour(
            lists, settings, item.Kind, item.Role, item.Index, true,
            [&](TWireKind kind, int r, int32_t j) { return distance(kind, r)[static_cast<size_t>(j)] >= 0; },
            [&](int cutRole, int32_t c) {
                uint8_t& seen = cutReached[static_cast<size_t>(cutRole)][static_cast<size_t>(c)];
                if (!seen) {
                    seen = 1;
                    ++figures.Cuts;
                    ++figures.Via[static_cast<size_t>(cutRole)];
                }
            },
            [&](TWireKind kind, int r, int32_t j, const TContactElement*) { reach(kind, r, j, d + 1); });
    }
    return figures;
}
