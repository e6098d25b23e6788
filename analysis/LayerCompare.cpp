#include "analysis/LayerCompare.h"

#include "analysis/CompareBooleans.h"
#include "analysis/ShapePlacement.h"

#include "common/BackgroundWork.h"
#include "common/Numbers.h"
#include "common/ParallelFor.h"
#include "common/SystemMemory.h"
#include "layoutdb/CADFunctions.h"

#include <clipper.hpp>

#include <algorithm>
#include <cmath>
#include <new>
#include <span>

namespace {

__extension__ typedef __int128 Int128;

// --- Outlines ---

bool Collinear(TPoint a, TPoint b, TPoint c)
{
    const Int128 cross = Int128{int64_t{b.X} - a.X} * (int64_t{c.Y} - a.Y) - Int128{int64_t{b.Y} - a.Y} * (int64_t{c.X} - a.X);
    return cross == 0;
}

bool PointLess(TPoint a, TPoint b) { return a.X != b.X ? a.X < b.X : a.Y < b.Y; }

// The outline as a cycle without its closing point, repeated points and collinear points, started
// at its smallest point and run in the direction that makes the sequence smallest.
TArrayPoint CanonicalOutline(std::span<const TPoint> xy)
{
    TArrayPoint ring;
    ring.reserve(xy.size());
    for (TPoint p : xy)
        if (ring.empty() || ring.back() != p)
            ring.push_back(p);
    while (ring.size() > 1 && ring.front() == ring.back())
        ring.pop_back();
    for (bool changed = true; changed && ring.size() >= 3;) {
        changed = false;
        TArrayPoint kept;
        kept.reserve(ring.size());
        const size_t n = ring.size();
        for (size_t i = 0; i < n; ++i) {
            const TPoint prev = ring[(i + n - 1) % n];
            const TPoint next = ring[(i + 1) % n];
            if (ring[i] == next || Collinear(prev, ring[i], next))
                changed = true;
            else
                kept.push_back(ring[i]);
        }
        ring.swap(kept);
    }
    if (ring.size() < 3)
        return ring;
    const size_t n = ring.size();
    const TPoint smallest = *std::min_element(ring.begin(), ring.end(), PointLess);
    TArrayPoint best;
    TArrayPoint candidate(n);
    for (size_t start = 0; start < n; ++start) {
        if (ring[start] != smallest)
            continue;
        for (const bool forward : {true, false}) {
            for (size_t k = 0; k < n; ++k)
                candidate[k] = ring[forward ? (start + k) % n : (start + n - k) % n];
            if (best.empty()
                || std::lexicographical_compare(candidate.begin(), candidate.end(), best.begin(), best.end(), PointLess))
                best = candidate;
        }
    }
    return best;
}

uint64_t MixHash(uint64_t h, uint64_t v)
{
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h * 0xFF51AFD7ED558CCDull;
}

uint64_t PointsHash(std::span<const TPoint> points)
{
    uint64_t h = 0xCBF29CE484222325ull;
    for (TPoint p : points)
        h = MixHash(h, (static_cast<uint64_t>(static_cast<uint32_t>(p.X)) << 32) | static_cast<uint32_t>(p.Y));
    return h;
}

// Hash of the box and the canonical outline: identical shapes hash alike. A rectangle with area
// hashes its four corners directly (they are its canonical outline).
uint64_t ShapeHash(const TCompareLayerElement& e)
{
    const TPoint box[2] = {e.PointMin, e.PointMax};
    uint64_t outline = 0;
    if (e.IsRectangle && e.PointMin.X < e.PointMax.X && e.PointMin.Y < e.PointMax.Y) {
        const TPoint corners[4] = {e.PointMin, {e.PointMin.X, e.PointMax.Y}, e.PointMax, {e.PointMax.X, e.PointMin.Y}};
        outline = PointsHash(corners);
    } else {
        const TPooledOutline xy = e.XY();
        outline = PointsHash(CanonicalOutline(xy));
    }
    return MixHash(PointsHash(box), outline);
}

bool SameShape(const TCompareLayerElement& a, const TCompareLayerElement& b)
{
    if (a.Peaks <= 0 || b.Peaks <= 0 || a.PointMin != b.PointMin || a.PointMax != b.PointMax)
        return false;
    if (a.IsRectangle && b.IsRectangle)
        return true;
    const TPooledOutline xa = a.XY(), xb = b.XY();
    return SameOutline(xa, xb);
}

// --- Pairing ---

// A shape's place in the pairing order of its cell: identical shapes have equal hashes.
struct TPairKey {
    uint64_t Hash = 0;
    int32_t Index = 0;
    friend bool operator<(const TPairKey& a, const TPairKey& b) { return a.Hash != b.Hash ? a.Hash < b.Hash : a.Index < b.Index; }
};

// The element indices of each grid cell in increasing order, the cells one after another
// (counted first, so that each index takes four bytes).
struct TCellIndex {
    std::vector<uint32_t> Start;  // cell c (column x 16 + row) holds Entries[Start[c] .. Start[c + 1])
    std::vector<int32_t> Entries;

    std::span<const int32_t> Cell(size_t c) const { return {Entries.data() + Start[c], Start[c + 1] - Start[c]}; }
};

TCellIndex IndicesByCell(const TCompareLayerElementList& elements)
{
    constexpr size_t Cells = DevidedAreaCells * DevidedAreaCells;
    const auto cellOf = [](const TCompareLayerElement& e) { return static_cast<size_t>(e.DevisionXMin) * DevidedAreaCells + e.DevisionYMin; };
    TCellIndex index;
    index.Start.assign(Cells + 1, 0);
    for (const TCompareLayerElement& e : elements)
        ++index.Start[cellOf(e) + 1];
    for (size_t c = 0; c < Cells; ++c)
        index.Start[c + 1] += index.Start[c];
    index.Entries.resize(elements.size());
    std::vector<uint32_t> fill(index.Start.begin(), index.Start.end() - 1);
    for (size_t i = 0; i < elements.size(); ++i)
        index.Entries[fill[cellOf(elements[i])]++] = static_cast<int32_t>(i);
    return index;
}

std::vector<TPairKey> SortedKeys(const TCompareLayerElementList& elements, std::span<const int32_t> indices)
{
    std::vector<TPairKey> keys;
    keys.reserve(indices.size());
    for (int32_t i : indices) {
        const TCompareLayerElement& e = elements[static_cast<size_t>(i)];
        if (e.Peaks > 0)
            keys.push_back({ShapeHash(e), i});
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

void PairCell(TCompareLayerElementList& window0, TCompareLayerElementList& window1, std::span<const int32_t> cell0,
              std::span<const int32_t> cell1)
{
    if (cell0.empty() || cell1.empty())
        return;
    const std::vector<TPairKey> keys0 = SortedKeys(window0, cell0);
    const std::vector<TPairKey> keys1 = SortedKeys(window1, cell1);
    size_t i0 = 0, i1 = 0;
    while (i0 < keys0.size() && i1 < keys1.size()) {
        if (keys0[i0].Hash < keys1[i1].Hash) {
            ++i0;
            continue;
        }
        if (keys1[i1].Hash < keys0[i0].Hash) {
            ++i1;
            continue;
        }
        size_t end0 = i0, end1 = i1;
        while (end0 < keys0.size() && keys0[end0].Hash == keys0[i0].Hash)
            ++end0;
        while (end1 < keys1.size() && keys1[end1].Hash == keys1[i1].Hash)
            ++end1;
        // Within a run of equal hashes, each shape of window 1 in index order takes the first
        // unpaired identical shape of window 0 in index order.
        size_t first = i0;
        for (size_t a = i1; a < end1; ++a) {
            TCompareLayerElement& ea = window1[static_cast<size_t>(keys1[a].Index)];
            while (first < end0 && window0[static_cast<size_t>(keys0[first].Index)].SameElementFound)
                ++first;
            for (size_t b = first; b < end0; ++b) {
                TCompareLayerElement& eb = window0[static_cast<size_t>(keys0[b].Index)];
                if (!eb.SameElementFound && SameShape(ea, eb)) {
                    ea.SameElementFound = true;
                    eb.SameElementFound = true;
                    break;
                }
            }
        }
        i0 = end0;
        i1 = end1;
    }
}

bool Reported(const TCompareLayerElement& e) { return !e.SameElementFound && !e.Reverced; }

// What the differences of a working list will hold once reported: each its record and its own
// outline block (points, header and rounding).
uint64_t ReportedBytes(const TCompareLayerElementList& from, int64_t& count)
{
    uint64_t bytes = 0;
    for (const TCompareLayerElement& e : from) {
        if (!Reported(e))
            continue;
        ++count;
        bytes = AddBytes(bytes, sizeof(TCompareElement) + 16 + TimesBytes(e.Peaks, sizeof(TPoint)));
    }
    return bytes;
}

// Each window's differences, sized once to what was counted.
void Report(const TCompareLayerElementList& from, int64_t count, std::vector<TCompareElement>& to)
{
    to.clear();
    to.reserve(static_cast<size_t>(count));
    for (const TCompareLayerElement& e : from) {
        if (!Reported(e))
            continue;
        TCompareElement r;
        const TPooledOutline xy = e.XY();
        r.Peaks = e.Peaks;
        r.XY.assign(xy.begin(), xy.end());
        r.PointMin = e.PointMin;
        r.PointMax = e.PointMax;
        to.push_back(std::move(r));
    }
}

int64_t CountUnpaired(const TCompareLayerElementList& elements)
{
    return std::count_if(elements.begin(), elements.end(), [](const TCompareLayerElement& e) { return !e.SameElementFound; });
}

} // namespace

void TCompareResultLists::ClearCompareElements()
{
    for (auto& list : CompareElements)
        std::vector<TCompareElement>().swap(list);
    TotalLayerCompareCount.fill(0);
    HighLighted_.clear();
    ++ListsGeneration;
}

void TCompareResultLists::SetHighLight(size_t slot, size_t index)
{
    if (slot >= CompareElements.size() || index >= CompareElements[slot].size())
        return;
    CompareElements[slot][index].HighLight = true;
    HighLighted_.emplace_back(slot, index);
    ++HighLightGeneration;
}

void TCompareResultLists::ClearHighLights()
{
    if (HighLighted_.empty())
        return;
    // A list replaced since may be shorter.
    for (const auto& [slot, index] : HighLighted_)
        if (index < CompareElements[slot].size())
            CompareElements[slot][index].HighLight = false;
    HighLighted_.clear();
    ++HighLightGeneration;
}

uint64_t CompareWorkingBytes(const std::array<TFlattenLayerCounts, 2>& counts, const std::array<bool, LayerSlotCount>& compared)
{
    // Per shape beside its record: its grid-cell entry and its pairing key (the Boolean stage's
    // flag per shape comes after them). A window's list keeps its room from layer to layer, so
    // it holds the most shapes of any compared layer and the most pooled points of any, which
    // may be two layers.
    constexpr uint64_t PerShape = sizeof(TCompareLayerElement) + sizeof(int32_t) + sizeof(TPairKey);
    uint64_t bytes = 0;
    for (const TFlattenLayerCounts& c : counts) {
        int64_t shapes = 0, points = 0;
        for (int slot = 0; slot < LayerSlotCount; ++slot) {
            const auto k = static_cast<size_t>(slot);
            if (!compared[k])
                continue;
            shapes = std::max(shapes, c.Shapes[k]);
            points = std::max(points, c.PooledPoints[k]);
        }
        bytes = AddBytes(bytes, AddBytes(TimesBytes(shapes, PerShape), TimesBytes(points, sizeof(TPoint))));
    }
    return bytes;
}

bool TCompareResultLists::HasDifferences() const
{
    return std::any_of(TotalLayerCompareCount.begin(), TotalLayerCompareCount.end(), [](int32_t n) { return n > 0; });
}

void ClearCompareResults(TCompareResultLists& window0, TCompareResultLists& window1, TLayerTable& layers)
{
    auto clear = [&] {
        window0.ClearCompareElements();
        window1.ClearCompareElements();
    };
    if (window0.HasDifferences() || window1.HasDifferences())
        ReturnReleasedMemory(clear);
    else
        clear();
    for (TLAYER& layer : layers) {
        layer.Compare0 = 0;
        layer.Compare1 = 0;
    }
}

double CompareAreaThreshold(double snapGrid, double unitSecond)
{
    const double micrometresPerUnit = unitSecond * 1e6;
    if (!(micrometresPerUnit > 0.0) || !std::isfinite(micrometresPerUnit))
        return 0.0;
    const double side = snapGrid / micrometresPerUnit;
    return side * side;
}

bool CompareBoxesLargeEnough(TPoint min0, TPoint max0, TPoint min1, TPoint max1)
{
    auto large = [](TPoint min, TPoint max) {
        return int64_t{max.X} - min.X >= 10 && int64_t{max.Y} - min.Y >= 10;
    };
    return large(min0, max0) && large(min1, max1);
}

void AddCompareElement(TCompareLayerElementList& list, TPoint pointMin, TPoint pointMax, std::span<const TPoint> xy, bool isRectangle)
{
    TCompareLayerElement e;
    e.PointMin = pointMin;
    e.PointMax = pointMax;
    e.IsRectangle = isRectangle;
    e.Peaks = static_cast<int32_t>(isRectangle ? BoxOutlinePoints : xy.size());
    list.Add(e, isRectangle ? std::span<const TPoint>() : xy);
}

void LayerCompareInit(const TGDS2Stream& stream, int32_t structureIndex, const TFlatternLists& lists, int slot,
                      TCompareLayerElementList& elements)
{
    const TFlatternElements& shapes = lists.FlatternShapesByLayer[static_cast<size_t>(slot)];
    const int last = static_cast<int>(shapes.size()) - 1;
    // The list keeps its room from the last layer; room that has to grow is given back first,
    // so that the old and the new are never held at once.
    elements.clear();
    if (shapes.size() > elements.Elements.capacity())
        decltype(elements.Elements)().swap(elements.Elements);
    elements.Elements.resize(shapes.size());
    // Boxes first, and the points each shape keeps: a rectangle none, any other shape its vertices.
    ParallelFor(0, last, [&](int i) {
        const TFlatternElement& flat = shapes[static_cast<size_t>(i)];
        const TELEMENTSHAPE& shape = *flat.ShapesByLayerPointer;
        TCompareLayerElement& e = *::new (&elements[static_cast<size_t>(i)]) TCompareLayerElement;
        e.IsRectangle = shape.IsRectangle;
        e.Peaks = static_cast<int32_t>(PlacedOutlinePoints(FlatternShapeStructure(stream, lists, structureIndex, flat), shape));
        PlaceShapeBox(shape, FlatternInstance(lists, flat), e.PointMin, e.PointMax);
    });
    size_t points = 0;
    for (const TCompareLayerElement& e : elements)
        points += e.IsRectangle ? 0 : static_cast<size_t>(e.Peaks);
    if (points > elements.Points.capacity())
        TOutlinePoints().swap(elements.Points);
    elements.Points.resize(points);
    points = 0;
    for (TCompareLayerElement& e : elements) {
        if (e.IsRectangle || e.Peaks == 0)
            continue;
        e.XYData = elements.Points.data() + points;
        points += static_cast<size_t>(e.Peaks);
    }
    // Then the vertices, placed straight into the pool.
    ParallelFor(0, last, [&](int i) {
        const TCompareLayerElement& e = elements[static_cast<size_t>(i)];
        if (e.XYData == nullptr)
            return;
        const TFlatternElement& flat = shapes[static_cast<size_t>(i)];
        PlaceShapeVertices(FlatternShapeStructure(stream, lists, structureIndex, flat), *flat.ShapesByLayerPointer,
                           FlatternInstance(lists, flat), const_cast<TPoint*>(e.XYData));  // the list's own pool
    });
}

void FileCompareElements(TCompareLayerElementList& elements, const TDevidedAreaGrid& grid)
{
    ParallelFor(0, static_cast<int>(elements.size()) - 1, [&](int i) {
        TCompareLayerElement& e = elements[static_cast<size_t>(i)];
        e.DevisionXMin = static_cast<uint8_t>(grid.CellX(e.PointMin.X));
        e.DevisionXMax = static_cast<uint8_t>(grid.CellX(e.PointMax.X));
        e.DevisionYMin = static_cast<uint8_t>(grid.CellY(e.PointMin.Y));
        e.DevisionYMax = static_cast<uint8_t>(grid.CellY(e.PointMax.Y));
    });
}

bool SameOutline(std::span<const TPoint> a, std::span<const TPoint> b)
{
    const TArrayPoint ca = CanonicalOutline(a);
    return ca.size() >= 3 && ca == CanonicalOutline(b);
}

void PairCompareElements(TCompareLayerElementList& window0, TCompareLayerElementList& window1)
{
    const TCellIndex cells0 = IndicesByCell(window0);
    const TCellIndex cells1 = IndicesByCell(window1);
    // Identical shapes share the cell of their lower-left corner, so cells pair independently.
    ParallelFor(0, DevidedAreaCells * DevidedAreaCells - 1, [&](int cell) {
        PairCell(window0, window1, cells0.Cell(static_cast<size_t>(cell)), cells1.Cell(static_cast<size_t>(cell)));
    });
}

namespace {

// One layer's compare, made off the interface thread. The work owns it, so that the work of an
// interrupted layer can run on to its end after the compare has gone on; only the loop over the
// layers, on the interface thread, reports it.
struct TLayerCompareWork {
    std::array<TCompareLayerElementList, 2> Working;
    std::array<std::vector<TCompareElement>, 2> Shown;  // what windows 0 and 1 are to show
    uint64_t SpareBytes = 0;  // what the layer's Booleans and differences may take
    uint64_t ShownBytes = 0;  // what Shown holds
    TLayerCompareFigures Figure;
    std::atomic<int> Stage{0};  // 0..90, the stage bar
};

// Fills, pairs and, unless the mode skips it, reduces one layer. Reads the request's source
// first; after that only its own lists (a stopped compare does not wait for the Booleans).
void CompareLayer(const TCompareRequest& request, const TDevidedAreaGrid& grid, TLayerCompareWork& work)
{
    const int32_t mode = request.Mode;
    const double areaThreshold = request.AreaThreshold;
    for (int window : {1, 0}) {
        TCompareLayerElementList& list = work.Working[static_cast<size_t>(window)];
        list.clear();
        request.Source(window, work.Figure.Slot, list);
        ThrowIfWorkCancelled();
    }
    DetachWork();
    for (TCompareLayerElementList& list : work.Working)
        FileCompareElements(list, grid);
    work.Stage = 10;
    PairCompareElements(work.Working[0], work.Working[1]);
    work.Stage = 20;

    TLayerCompareFigures& figure = work.Figure;
    figure.Unpaired0 = CountUnpaired(work.Working[0]);
    figure.Unpaired1 = CountUnpaired(work.Working[1]);
    const bool skip = (figure.Unpaired0 == 0 && figure.Unpaired1 == 0) || mode == 0
        || (mode == 1 && (figure.Unpaired0 >= 1000 || figure.Unpaired1 >= 1000));
    if (!skip) {
        std::array<int64_t, 2> area{};
        // A layer the polygon engine refuses keeps its unpaired shapes as they are.
        TAnalysisMemory budget;
        budget.Analysis = QStringLiteral("Boolean compare of layer %1").arg(figure.Slot + 1);
        budget.AvailableBytes = work.SpareBytes;
        if (CompareWithBooleans(work.Working[0], work.Working[1], areaThreshold, area, [&](int stage) { work.Stage = stage; }, budget,
                                &figure.BooleanHeldBytes)
            == TBooleanOutcome::Done) {
            figure.Boolean = true;
            figure.Area0 = area[1];
            figure.Area1 = area[0];
        }
    }
    if (!figure.Boolean)
        work.Stage = 80;
    // Each window shows what the other data set has, counted before it is made. The working
    // lists are emptied here, not on the interface thread.
    TAnalysisMemory shown;
    shown.Analysis = QStringLiteral("differences of layer %1").arg(figure.Slot + 1);
    std::array<int64_t, 2> reported{};  // what windows 0 and 1 are to show
    shown.NeedBytes = AddBytes(ReportedBytes(work.Working[1], reported[0]), ReportedBytes(work.Working[0], reported[1]));
    shown.Shapes = reported[0] + reported[1];
    shown.AvailableBytes = work.SpareBytes;
    if (!shown.Fits())
        throw TAnalysisMemoryRefused(shown);
    work.ShownBytes = shown.NeedBytes;
    Report(work.Working[1], reported[0], work.Shown[0]);
    Report(work.Working[0], reported[1], work.Shown[1]);
    for (TCompareLayerElementList& list : work.Working)
        list.clear();
}

} // namespace

TCompareOutcome CompareLayers(const TCompareRequest& request, TLayerTable& layers, TCompareProgress& progress,
                              TCompareResultLists& window0, TCompareResultLists& window1,
                              std::vector<TLayerCompareFigures>* figures)
{
    if (!CompareBoxesLargeEnough(request.StructureMin[0], request.StructureMax[0], request.StructureMin[1],
                                 request.StructureMax[1]))
        return TCompareOutcome::NotRun;
    const TDevidedAreaGrid grid = TDevidedAreaGrid::Over(MinPoint(request.StructureMin[0], request.StructureMin[1]),
                                                         MaxPoint(request.StructureMax[0], request.StructureMax[1]));
    // The working lists keep their room from layer to layer (the work of an interrupted layer
    // keeps them).
    std::array<TCompareLayerElementList, 2> room;
    uint64_t spare = request.SpareBytes;
    bool interrupted = false;
    for (int slot = 0; slot < LayerSlotCount && !interrupted; ++slot) {
        TLAYER& layer = layers[static_cast<size_t>(slot)];
        progress.SetLayerLabel(QStringLiteral("Layer No. ") + QString::number(slot + 1));
        progress.ProcessMessages();
        if (!layer.CompareEnable || !layer.DataUsing) {
            layer.Compare0 = 0;
            layer.Compare1 = 0;
            continue;
        }
        // The layer is compared off the interface thread, which meanwhile repaints and sees the
        // interrupt button; an interrupted layer reports nothing.
        auto work = std::make_shared<TLayerCompareWork>();
        work->Figure.Slot = slot;
        work->SpareBytes = spare;
        work->Working = std::move(room);
        TWorkOptions options;
        options.Stop = [&progress] { return progress.Interrupted(); };
        options.Tick = [&progress, work] { progress.SetStageBar(work->Stage.load()); };
        options.UserInput = true;
        const TWorkEnd end = RunWhileHandlingEvents([work, &request, grid] { CompareLayer(request, grid, *work); }, options);
        interrupted = end == TWorkEnd::Stopped || progress.Interrupted();
        if (end == TWorkEnd::Finished)
            room = std::move(work->Working);
        layer.SimpleCompare = interrupted || !work->Figure.Boolean;
        if (interrupted) {
            layer.Compare0 = 0;
            layer.Compare1 = 0;
            break;
        }
        spare -= std::min(spare, work->ShownBytes);
        window0.CompareElements[static_cast<size_t>(slot)] = std::move(work->Shown[0]);
        window1.CompareElements[static_cast<size_t>(slot)] = std::move(work->Shown[1]);
        window0.TotalLayerCompareCount[static_cast<size_t>(slot)] = static_cast<int32_t>(window0.CompareElements[static_cast<size_t>(slot)].size());
        window1.TotalLayerCompareCount[static_cast<size_t>(slot)] = static_cast<int32_t>(window1.CompareElements[static_cast<size_t>(slot)].size());
        ++window0.ListsGeneration;
        ++window1.ListsGeneration;
        layer.Compare0 = window0.TotalLayerCompareCount[static_cast<size_t>(slot)];
        layer.Compare1 = window1.TotalLayerCompareCount[static_cast<size_t>(slot)];
        TLayerCompareFigures figure = work->Figure;
        figure.Diff0 = layer.Compare0;
        figure.Diff1 = layer.Compare1;
        if (figures)
            figures->push_back(figure);
        progress.SetLayerBar(slot);
        progress.ProcessMessages();
        interrupted = progress.Interrupted();
    }
    return interrupted ? TCompareOutcome::Interrupted : TCompareOutcome::Done;
}
