#include "analysis/CrossSectionCut.h"

#include "common/Numbers.h"
#include "common/SystemMemory.h"
#include "common/ParallelFor.h"
#include "layoutdb/CADFunctions.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

int32_t Rnd(double v) { return RoundToInt32(v); }

// Shapes of one layer cut by one iteration of the parallel loop.
constexpr size_t ShapesPerChunk = 512;

// Beside the flattened lists a cut keeps, whatever the shapes: the stretches it stores (at most
// one more than a cross-section holds; beyond, it only counts them), their room grown up to twice
// and held with the room before it while it grows, and its intervals, likewise.
constexpr uint64_t CutKeptBytes = 3 * (uint64_t{CrossSectionElementCapacity} + 1) * sizeof(TCrossSectionStretch)
    + 2 * uint64_t{CrossSectionElementCapacity} * sizeof(TCrossSectionInterval);
// Per shape listed: its share of its layer's chunk lists and of the parallel loop's indices.
constexpr uint64_t CutBytesPerShape = 1;

// The stretches of a cut that are kept: all of them for the covered lengths, else only while
// there are no more than a cross-section holds.
class TStretchStore {
public:
    explicit TStretchStore(bool keepAll) : KeepAll_(keepAll) {}
    // Whether `count` more stretches are kept.
    bool Keep(size_t count)
    {
        return KeepAll_ || Kept_.fetch_add(count) + count <= uint64_t{CrossSectionElementCapacity} + 1;
    }

private:
    bool KeepAll_;
    std::atomic<uint64_t> Kept_{0};
};

// One iteration of a layer's parallel cut: the flattened shapes [first, last) of the layer placed
// and cut; the stretches the store keeps are appended to out in order, and all are counted.
int64_t CrossSectionLayerInitBody(const TGDS2Stream& stream, int32_t structureIndex, const TFlatternLists& lists, const TFlatternElements& shapes,
                                  size_t first, size_t last, TPoint B, TPoint E, TPoint L, TPoint R, TStretchStore& store,
                                  std::vector<TCrossSectionStretch>& out)
{
    std::vector<TPoint> outline, points;
    std::vector<TCrossSectionStretch> found;
    int64_t stretches = 0;
    for (size_t i = first; i < last; ++i) {
        const TFlatternElement& e = shapes[i];
        const TFlatternElementSRef* instance = e.SRefIndex < 0 ? nullptr : &lists.FlatternElementSRef[static_cast<size_t>(e.SRefIndex)];
        CrossSectionPlacedOutline(FlatternShapeStructure(stream, lists, structureIndex, e), instance, *e.ShapesByLayerPointer, outline);
        found.clear();
        found.reserve(outline.size() + 3);  // at most one stretch on each side of each crossing and line end
        CrossSectionStretches(B, E, L, R, outline, points, found);
        stretches += static_cast<int64_t>(found.size());
        if (!found.empty() && store.Keep(found.size()))
            out.insert(out.end(), found.begin(), found.end());
    }
    return stretches;
}

// What the iterations of a cut's parallel loop hold at once beside the stretches they keep: per
// iteration an outline, its crossings and one shape's stretches, each with room for the shape of
// most vertices listed on the layers cut, held beside the room before it while it grows.
uint64_t CutWorkingBytes(const TFlatternLists& lists, const std::array<bool, LayerSlotCount>& layerUsing)
{
    uint64_t peaks = 0;
    for (int slot = 0; slot < LayerSlotCount; ++slot)
        if (layerUsing[static_cast<size_t>(slot)])
            for (const TFlatternElement& e : lists.FlatternShapesByLayer[static_cast<size_t>(slot)])
                peaks = std::max<uint64_t>(peaks, e.ShapesByLayerPointer->Peaks);
    if (peaks == 0)
        return 0;
    // The outline and its crossings (with the line's ends), and at most one stretch per crossing and one more.
    const uint64_t perIteration = 2 * (peaks + (peaks + 2)) * sizeof(TPoint) + 2 * (peaks + 3) * sizeof(TCrossSectionStretch);
    return TimesBytes(ParallelForThreads(), perIteration);
}

} // namespace

void CrossSectionPlacedOutline(const TSTRUCTURE& owner, const TFlatternElementSRef* instance, const TELEMENTSHAPE& shape, std::vector<TPoint>& outline)
{
    const auto place = [instance](TPoint p) { return instance == nullptr ? p : FlatternPlacePoint(*instance, p); };
    outline.clear();
    outline.reserve(shape.IsRectangle ? 5 : shape.Peaks);
    if (shape.IsRectangle) {
        const TPoint t1 = place(shape.PointMin), t2 = place(shape.PointMax);
        outline.assign({t1, {t2.X, t1.Y}, t2, {t1.X, t2.Y}, t1});
        return;
    }
    for (const TPoint p : owner.XY(shape))
        outline.push_back(place(p));
}

TPoint SnapCrossSectionLine(TPoint begin, TPoint end, double unitSecond, double snapGrid)
{
    if (begin == end)
        return end;
    TRuler ruler;
    CalcRulerTheta(1, begin.X, begin.Y, end.X, end.Y, ruler);
    TPoint p = ruler.EndPoint;
    const double q = snapGrid > 0.0 ? unitSecond * 1e6 / snapGrid : 0.0;
    if (q > 0.0 && std::isfinite(q)) {
        p.X = Rnd(RoundHalfEven(p.X * q) / q);
        p.Y = Rnd(RoundHalfEven(p.Y * q) / q);
    }
    return p;
}

void CrossSectionLineEnds(TPoint begin, TPoint end, TPoint& left, TPoint& right)
{
    const bool beginFirst = begin.X != end.X ? begin.X < end.X : begin.Y <= end.Y;
    left = beginFirst ? begin : end;
    right = beginFirst ? end : begin;
}

int32_t CrossSectionDistance(TPoint a, TPoint b)
{
    const double dx = (static_cast<double>(b.X) - a.X) / 1000.0, dy = (static_cast<double>(b.Y) - a.Y) / 1000.0;
    return Rnd(1000.0 * std::sqrt(dx * dx + dy * dy));
}

TCrossSectionInterval AddCrossSectionElement(int16_t layer, TPoint A, TPoint B, TPoint L)
{
    return {layer, CrossSectionDistance(B, L), CrossSectionDistance(A, L)};
}

bool CrossSectionCrossing(TPoint B, TPoint E, TPoint P, TPoint Q, TPoint& crossing)
{
    if (!SegmentsCross(B, E, P, Q))
        return false;
    const bool lineVertical = B.X == E.X, lineHorizontal = B.Y == E.Y;
    const bool edgeVertical = P.X == Q.X, edgeHorizontal = P.Y == Q.Y;
    if ((lineVertical && edgeVertical) || (lineHorizontal && edgeHorizontal))
        return false;
    const double px = P.X, py = P.Y, qx = Q.X, qy = Q.Y;
    if (lineHorizontal) {
        const double x = edgeVertical ? px : px + ((B.Y - py) / 10000.0) * (qx - px) / (qy - py) * 10000.0;
        crossing = {Rnd(x), B.Y};
        return true;
    }
    if (lineVertical) {
        const double y = edgeHorizontal ? py : py + ((B.X - px) / 10000.0) * (qy - py) / (qx - px) * 10000.0;
        crossing = {B.X, Rnd(y)};
        return true;
    }
    const double m1 = (static_cast<double>(E.Y) - B.Y) / (static_cast<double>(E.X) - B.X);
    const double c1 = B.Y - B.X * m1;
    if (edgeVertical) {
        crossing = {P.X, Rnd(px * m1 + c1)};
        return true;
    }
    const double m2 = (qy - py) / (qx - px);
    const double c2 = py - px * m2;
    if (m1 == m2)
        return false;
    crossing = {Rnd((c1 - c2) / (m2 - m1)), Rnd((c1 - c2) * m1 / (m2 - m1) + c1)};
    return true;
}

void CrossSectionStretches(TPoint B, TPoint E, TPoint L, TPoint R, std::span<const TPoint> outline, std::vector<TPoint>& points,
                           std::vector<TCrossSectionStretch>& stretches)
{
    points.clear();
    const size_t n = outline.size();
    points.reserve(n + 2);  // each edge crosses at most once, and the line's two ends
    for (size_t i = 0; i < n; ++i) {
        TPoint c;
        if (CrossSectionCrossing(B, E, outline[i], outline[i + 1 == n ? 0 : i + 1], c))
            points.push_back(c);
    }
    const int peaks = static_cast<int>(n);
    if (PointInPolygon(L, peaks, outline, false))
        points.push_back(L);
    if (PointInPolygon(R, peaks, outline, false))
        points.push_back(R);
    if (points.empty())
        return;
    std::sort(points.begin(), points.end(), [](TPoint a, TPoint b) { return a.X != b.X ? a.X < b.X : a.Y < b.Y; });
    const auto consider = [&](TPoint p, TPoint q) {
        const TPoint mid{p.X / 2 + q.X / 2, p.Y / 2 + q.Y / 2};
        if (!PointInPolygon(mid, peaks, outline, false))
            return;
        const bool pFirst = p.Y != q.Y ? p.Y > q.Y : p.X > q.X;
        stretches.push_back({pFirst ? p : q, pFirst ? q : p});
    };
    if (L.X != points.front().X && L.Y != points.front().Y)
        consider(L, points.front());
    for (size_t i = 0; i + 1 < points.size(); ++i)
        consider(points[i], points[i + 1]);
    if (points.back().X != R.X && points.back().Y != R.Y)
        consider(points.back(), R);
}

int64_t CoveredLength(std::vector<std::pair<int32_t, int32_t>> intervals)
{
    for (auto& [a, b] : intervals) {
        if (b < a)
            std::swap(a, b);
    }
    std::sort(intervals.begin(), intervals.end());
    int64_t covered = 0;
    bool open = false;
    int64_t start = 0, end = 0;
    for (const auto& [a, b] : intervals) {
        if (open && a <= end) {
            end = std::max<int64_t>(end, b);
            continue;
        }
        if (open)
            covered += end - start;
        start = a, end = b, open = true;
    }
    if (open)
        covered += end - start;
    return covered;
}

TCrossSectionCut CrossSectionCutLists(const TGDS2Stream& stream, int32_t structureIndex, const TFlatternLists& lists, TPoint B, TPoint E,
                                      const std::array<bool, LayerSlotCount>& layerUsing, const std::function<void()>& betweenLayers,
                                      bool collectCovered)
{
    TCrossSectionCut cut;
    TPoint L, R;
    CrossSectionLineEnds(B, E, L, R);
    cut.Xmax = CrossSectionDistance(L, R);
    const bool degenerate = B == E;
    std::vector<std::vector<TCrossSectionStretch>> chunks;
    std::vector<int64_t> chunkStretches;
    std::vector<std::pair<int32_t, int32_t>> covered;
    TStretchStore store(collectCovered);
    for (int slot = 0; slot < LayerSlotCount; ++slot) {
        const TFlatternElements& shapes = lists.FlatternShapesByLayer[static_cast<size_t>(slot)];
        if (layerUsing[static_cast<size_t>(slot)] && !degenerate && !shapes.empty()) {
            cut.ShapesListed += static_cast<int64_t>(shapes.size());
            const size_t chunkCount = (shapes.size() + ShapesPerChunk - 1) / ShapesPerChunk;
            chunks.assign(chunkCount, {});
            chunkStretches.assign(chunkCount, 0);
            ParallelFor(0, static_cast<int>(chunkCount) - 1, [&](int k) {
                const size_t first = static_cast<size_t>(k) * ShapesPerChunk;
                chunkStretches[static_cast<size_t>(k)] =
                    CrossSectionLayerInitBody(stream, structureIndex, lists, shapes, first, std::min(shapes.size(), first + ShapesPerChunk), B, E, L,
                                              R, store, chunks[static_cast<size_t>(k)]);
            });
            for (const int64_t n : chunkStretches)
                cut.Stretches += n;
            const auto layer = static_cast<int16_t>(slot + 1);
            covered.clear();
            for (const std::vector<TCrossSectionStretch>& chunk : chunks) {
                for (const TCrossSectionStretch& s : chunk) {
                    const TCrossSectionInterval interval = AddCrossSectionElement(layer, s.F, s.S, L);
                    if (cut.Intervals.size() < static_cast<size_t>(CrossSectionElementCapacity))
                        cut.Intervals.push_back(interval);
                    if (collectCovered)
                        covered.emplace_back(interval.X0, interval.X1);
                }
            }
            if (collectCovered)
                cut.Covered[static_cast<size_t>(slot)] = CoveredLength(covered);
            chunks.clear();
        }
        if (betweenLayers)
            betweenLayers();
    }
    if (cut.OverLimit())
        cut.Intervals.clear();
    return cut;
}

QString CrossSectionLimitText(int64_t stretches)
{
    return QStringLiteral("The cut line crosses shapes in %1 stretches; a cross-section holds at most %2. Draw a shorter cut line.")
        .arg(stretches)
        .arg(CrossSectionElementCapacity);
}

TCrossSectionCut MakeCrossSectionCut(const TGDS2Stream& stream, int32_t structureIndex, TPoint B, TPoint E,
                                     const std::array<bool, LayerSlotCount>& layerUsing, uint64_t budgetBytes, TFlatternLists& lists,
                                     TFlattenOutcome& flatten, const std::function<void()>& betweenLayers, bool collectCovered)
{
    // The flattening goes back to the system however the cut ends.
    struct TClearOnExit {
        TFlatternLists& Lists;
        ~TClearOnExit()
        {
            ReturnReleasedMemory([this] { Lists.ClearFlatternLists(); });
        }
    } clear{lists};
    const TFlattenRegion region{B, E};
    const auto nothing = [&] {
        TCrossSectionCut none;
        TPoint L, R;
        CrossSectionLineEnds(B, E, L, R);
        none.Xmax = CrossSectionDistance(L, R);
        return none;
    };
    // Beside the lists the cut keeps its stretches and intervals, counted with them, and its
    // loop's working lists, counted from the shapes listed.
    flatten = FlatternStructure(stream, structureIndex, budgetBytes, lists, &region, CutBytesPerShape, CutKeptBytes);
    if (!flatten.Made)
        return nothing();
    flatten.NeedBytes = AddBytes(flatten.NeedBytes, CutWorkingBytes(lists, layerUsing));
    if (flatten.NeedBytes > budgetBytes) {
        flatten.Made = false;
        flatten.Refused = true;
        return nothing();
    }
    return CrossSectionCutLists(stream, structureIndex, lists, B, E, layerUsing, betweenLayers, collectCovered);
}
