#include "analysis/CompareBooleans.h"

#include "analysis/BooleanWork.h"
#include "analysis/BoxGroups.h"
#include "analysis/BoxSweep.h"
#include "analysis/HoleSplice.h"
#include "analysis/PieceTiles.h"
#include "analysis/PolygonDifference.h"
#include "analysis/RingCycles.h"
#include "common/BackgroundWork.h"
#include "common/ParallelFor.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <mutex>
#include <new>
#include <numeric>

namespace {

// Pieces with more points are cut into tiles, so that a piece is clipped only by the parts of
// large pieces of the other window near it.
constexpr size_t MostPointsPerTile = 1024;

TSearchBox ElementBox(const TCompareLayerElement& e) { return {e.PointMin.X, e.PointMin.Y, e.PointMax.X, e.PointMax.Y}; }

ClipperLib::Path OutlinePath(const TCompareLayerElement& e)
{
    ClipperLib::Path path = EnginePath(e.XY());
    if (!ClipperLib::Orientation(path))
        ClipperLib::ReversePath(path);
    return path;
}

// What of a window's working list goes into its first Boolean.
enum class TBooleanPart : uint8_t { None, Unpaired, Paired };

// The unpaired elements, and the paired ones whose boxes meet an unpaired box: the only paired
// shapes that can take area away from the unpaired ones.
std::vector<TBooleanPart> BooleanParts(const TCompareLayerElementList& elements, TStageMemory& memory)
{
    const auto shapes = static_cast<int64_t>(elements.size());
    const TStageMemory::TMade boxes = memory.Make(TimesBytes(shapes, sizeof(TSearchBox) + sizeof(int32_t) + 1), shapes);
    std::vector<TBooleanPart> parts(elements.size(), TBooleanPart::None);
    std::vector<TSearchBox> unpaired, paired;
    std::vector<int32_t> pairedElement;
    for (size_t i = 0; i < elements.size(); ++i) {
        const TCompareLayerElement& e = elements[i];
        if (e.Peaks <= 0)
            continue;
        if (!e.SameElementFound) {
            parts[i] = TBooleanPart::Unpaired;
            unpaired.push_back(ElementBox(e));
        } else {
            paired.push_back(ElementBox(e));
            pairedElement.push_back(static_cast<int32_t>(i));
        }
    }
    if (unpaired.empty() || paired.empty())
        return parts;
    std::vector<std::atomic<uint8_t>> meets(paired.size());
    const TBoxSweep sweep(unpaired, paired);
    const TStageMemory::TMade sweeping = memory.Make(sweep.Bytes(), shapes);
    sweep.Run([&](int, int32_t, int32_t p) { meets[static_cast<size_t>(p)].store(1, std::memory_order_relaxed); });
    for (size_t p = 0; p < paired.size(); ++p)
        if (meets[p].load(std::memory_order_relaxed) != 0)
            parts[static_cast<size_t>(pairedElement[p])] = TBooleanPart::Paired;
    return parts;
}

// Subject less clip, traced again into cycles that depend on the region alone.
TRingCycles DifferenceCycles(const ClipperLib::Paths& subject, const ClipperLib::Paths& clip)
{
    TPieceList made;
    if (!AppendDifference(subject, clip, made))
        throw TBooleanFailed();
    std::vector<std::span<const TPoint>> rings;
    for (size_t r = 0; r < made.Rings(); ++r)
        rings.push_back(made.Ring(r));
    return TraceRingCycles(rings);
}

// The pieces each window covers with its unpaired shapes and not with its paired ones, group by
// group of shapes whose boxes meet.
struct TAlonePieces {
    std::vector<TPieceList> Lists;   // one per task
    std::vector<std::pair<uint32_t, uint32_t>> Pieces;  // a piece: its list and its place there
    const TPieceList& List(size_t piece) const { return Lists[Pieces[piece].first]; }
    size_t Place(size_t piece) const { return Pieces[piece].second; }
    // The rings of a piece, its outline first.
    std::vector<std::span<const TPoint>> Rings(size_t piece) const
    {
        const TPieceList& list = List(piece);
        std::vector<std::span<const TPoint>> rings;
        for (size_t r = list.PieceStart[Place(piece)]; r < list.PieceStart[Place(piece) + 1]; ++r)
            rings.push_back(list.Ring(r));
        return rings;
    }
};

std::array<TAlonePieces, 2> AlonePieces(const std::array<TCompareLayerElementList*, 2>& lists, TStageMemory& memory, const TStageBar& bar)
{
    std::array<std::vector<TBooleanPart>, 2> parts;
    std::array<std::vector<int32_t>, 2> taking;  // the elements that take part, per window
    std::array<TBoxGroups, 2> groups;
    for (size_t w = 0; w < 2; ++w) {
        const TCompareLayerElementList& list = *lists[w];
        memory.Keep(list.size() * sizeof(TBooleanPart));
        parts[w] = BooleanParts(list, memory);
        std::vector<TSearchBox> boxes;
        for (size_t i = 0; i < list.size(); ++i)
            if (parts[w][i] != TBooleanPart::None) {
                taking[w].push_back(static_cast<int32_t>(i));
                boxes.push_back(ElementBox(list[i]));
            }
        memory.Keep(boxes.size() * (sizeof(TSearchBox) + 2 * sizeof(int32_t) + sizeof(uint32_t)), static_cast<int64_t>(boxes.size()));
        const TStageMemory::TMade grouping = memory.Make(GroupMeetingBoxesBytes(boxes), static_cast<int64_t>(boxes.size()));
        groups[w] = GroupMeetingBoxes(boxes);
    }
    // One job per group, both windows' groups in one list.
    std::vector<uint64_t> points;
    std::vector<int64_t> shapes;
    std::vector<std::pair<uint8_t, uint32_t>> job;
    for (size_t w = 0; w < 2; ++w)
        for (size_t g = 0; g < groups[w].Count(); ++g) {
            uint64_t n = 0;
            for (int32_t member : groups[w].Group(g))
                n += static_cast<uint64_t>((*lists[w])[static_cast<size_t>(taking[w][static_cast<size_t>(member)])].Peaks);
            points.push_back(n);
            shapes.push_back(static_cast<int64_t>(groups[w].Group(g).size()));
            job.emplace_back(static_cast<uint8_t>(w), static_cast<uint32_t>(g));
        }
    const TWorkTasks tasks(points, shapes);
    std::vector<std::array<TPieceList, 2>> made(tasks.Count());
    RunTasks(tasks, memory, bar, [&](size_t task) {
        uint64_t bytes = 0;
        for (const uint32_t j : tasks.Jobs(task)) {
            const auto [w, g] = job[j];
            const TCompareLayerElementList& list = *lists[w];
            TPieceList& out = made[task][w];
            const std::span<const int32_t> members = groups[w].Group(g);
            if (members.size() == 1) {
                // A rectangle alone is its own piece.
                const TCompareLayerElement& e = list[static_cast<size_t>(taking[w][static_cast<size_t>(members.front())])];
                if (e.IsRectangle) {
                    if (e.PointMin.X < e.PointMax.X && e.PointMin.Y < e.PointMax.Y) {
                        out.AddRing(std::array<TPoint, 4>{e.PointMin, TPoint{e.PointMax.X, e.PointMin.Y}, e.PointMax, TPoint{e.PointMin.X, e.PointMax.Y}});
                        out.EndPiece();
                    }
                    continue;
                }
            }
            ClipperLib::Paths unpaired, paired;
            for (int32_t member : groups[w].Group(g)) {
                const auto i = static_cast<size_t>(taking[w][static_cast<size_t>(member)]);
                (parts[w][i] == TBooleanPart::Unpaired ? unpaired : paired).push_back(OutlinePath(list[i]));
            }
            AppendPieces(DifferenceCycles(unpaired, paired), out);
        }
        for (const TPieceList& out : made[task])
            bytes += out.Bytes();
        return bytes;
    });
    std::array<TAlonePieces, 2> alone;
    for (size_t w = 0; w < 2; ++w) {
        size_t count = 0;
        for (const auto& lists2 : made)
            count += lists2[w].Pieces();
        memory.Keep(count * sizeof(std::pair<uint32_t, uint32_t>));
        alone[w].Pieces.reserve(count);
        for (size_t task = 0; task < made.size(); ++task) {
            for (size_t p = 0; p < made[task][w].Pieces(); ++p)
                alone[w].Pieces.emplace_back(static_cast<uint32_t>(task), static_cast<uint32_t>(p));
            alone[w].Lists.push_back(std::move(made[task][w]));
        }
    }
    return alone;
}

// Where a window's pieces are looked for: each piece's box, or the boxes of its tiles where it is
// large. A clip taken from the other window is the piece itself or one tile of it.
struct TSearchItems {
    std::vector<TSearchBox> Boxes;
    std::vector<uint32_t> Piece;
    std::vector<int32_t> Tile;           // -1: the whole piece
    std::vector<TTileList> TilesOf;      // per large piece
    std::vector<int32_t> LargeOf;        // per piece: its place among the large ones, -1 none

    // The rings of item k as clip rings for the engine.
    void AddClip(const TAlonePieces& pieces, size_t k, ClipperLib::Paths& clip, uint64_t& points) const
    {
        const uint32_t piece = Piece[k];
        if (Tile[k] < 0) {
            for (std::span<const TPoint> ring : pieces.Rings(piece)) {
                clip.push_back(EnginePath(ring));
                points += ring.size();
            }
            return;
        }
        const TPieceList& tiles = TilesOf[static_cast<size_t>(LargeOf[piece])].Rings;
        const auto t = static_cast<size_t>(Tile[k]);
        for (size_t r = tiles.PieceStart[t]; r < tiles.PieceStart[t + 1]; ++r) {
            clip.push_back(EnginePath(tiles.Ring(r)));
            points += tiles.Ring(r).size();
        }
    }
    uint64_t ItemPoints(const TAlonePieces& pieces, size_t k) const
    {
        if (Tile[k] < 0) {
            const TPieceList& list = pieces.List(Piece[k]);
            return list.PiecePoints(pieces.Place(Piece[k]));
        }
        const TPieceList& tiles = TilesOf[static_cast<size_t>(LargeOf[Piece[k]])].Rings;
        const auto t = static_cast<size_t>(Tile[k]);
        return tiles.RingStart[tiles.PieceStart[t + 1]] - tiles.RingStart[tiles.PieceStart[t]];
    }
    uint64_t Bytes() const
    {
        uint64_t bytes = Boxes.capacity() * sizeof(TSearchBox) + (Piece.capacity() + Tile.capacity() + LargeOf.capacity()) * 4;
        for (const TTileList& tiles : TilesOf)
            bytes += tiles.Rings.Bytes() + tiles.Boxes.capacity() * sizeof(TSearchBox);
        return bytes;
    }
};

std::vector<TSearchBox> PieceBoxes(const TAlonePieces& pieces)
{
    std::vector<TSearchBox> boxes(pieces.Pieces.size());
    ParallelFor(0, static_cast<int>(boxes.size()) - 1, [&](int p) {
        boxes[static_cast<size_t>(p)] = pieces.List(static_cast<size_t>(p)).PieceBox(pieces.Place(static_cast<size_t>(p)));
    });
    return boxes;
}

// Large pieces are cut into tiles where the other window has pieces near them.
TSearchItems SearchItems(const TAlonePieces& pieces, const std::vector<TSearchBox>& boxes, const std::vector<TSearchBox>& otherBoxes,
                         TStageMemory& memory)
{
    TSearchItems items;
    const size_t count = pieces.Pieces.size();
    items.LargeOf.assign(count, -1);
    std::vector<uint32_t> large;
    std::vector<TSearchBox> largeBoxes;
    for (size_t p = 0; p < count; ++p)
        if (pieces.List(p).PiecePoints(pieces.Place(p)) > MostPointsPerTile) {
            large.push_back(static_cast<uint32_t>(p));
            largeBoxes.push_back(boxes[p]);
        }
    std::vector<std::atomic<uint8_t>> near(large.size());
    TBoxSweep(largeBoxes, otherBoxes).Run([&](int, int32_t a, int32_t) { near[static_cast<size_t>(a)].store(1, std::memory_order_relaxed); });
    size_t kept = 0;
    for (size_t k = 0; k < large.size(); ++k)
        if (near[k].load(std::memory_order_relaxed) != 0)
            large[kept++] = large[k];
    large.resize(kept);
    for (size_t k = 0; k < large.size(); ++k)
        items.LargeOf[large[k]] = static_cast<int32_t>(k);
    items.TilesOf.resize(large.size());
    ParallelForEach(0, static_cast<int>(large.size()) - 1, [&](int k) {
        const std::vector<std::span<const TPoint>> rings = pieces.Rings(large[static_cast<size_t>(k)]);
        CutIntoTiles(rings, MostPointsPerTile, items.TilesOf[static_cast<size_t>(k)]);
    });
    for (size_t p = 0; p < count; ++p) {
        if (items.LargeOf[p] < 0) {
            items.Boxes.push_back(boxes[p]);
            items.Piece.push_back(static_cast<uint32_t>(p));
            items.Tile.push_back(-1);
            continue;
        }
        const TTileList& tiles = items.TilesOf[static_cast<size_t>(items.LargeOf[p])];
        for (size_t t = 0; t < tiles.Boxes.size(); ++t) {
            items.Boxes.push_back(tiles.Boxes[t]);
            items.Piece.push_back(static_cast<uint32_t>(p));
            items.Tile.push_back(static_cast<int32_t>(t));
        }
    }
    memory.Keep(items.Bytes());
    return items;
}

// Per piece of a window, the items of the other window that meet it, in increasing order.
struct TClipCandidates {
    std::vector<uint64_t> Start;    // piece p: Items[Start[p] .. Start[p + 1])
    std::vector<uint32_t> Items;
    std::span<const uint32_t> Of(size_t piece) const { return {Items.data() + Start[piece], Start[piece + 1] - Start[piece]}; }
};

std::array<TClipCandidates, 2> ClipCandidates(const std::array<TSearchItems, 2>& items, const std::array<TAlonePieces, 2>& pieces, TStageMemory& memory)
{
    const TBoxSweep sweep(items[0].Boxes, items[1].Boxes);
    std::vector<std::vector<std::pair<uint32_t, uint32_t>>> found(static_cast<size_t>(sweep.Strips()));  // item pairs
    {
        const TStageMemory::TMade sweeping = memory.Make(sweep.Bytes(), static_cast<int64_t>(items[0].Boxes.size() + items[1].Boxes.size()));
        std::atomic<uint64_t> pairs{0};
        sweep.Run([&](int strip, int32_t a, int32_t b) {
            found[static_cast<size_t>(strip)].emplace_back(static_cast<uint32_t>(a), static_cast<uint32_t>(b));
            if ((++pairs & 0xFFFF) == 0)
                memory.Check(pairs.load() * 2 * sizeof(std::pair<uint32_t, uint32_t>));
        });
    }
    uint64_t total = 0;
    for (const auto& list : found)
        total += list.size();
    memory.Keep(total * sizeof(std::pair<uint32_t, uint32_t>));
    std::array<TClipCandidates, 2> candidates;
    for (size_t w = 0; w < 2; ++w) {
        const size_t other = 1 - w;
        TClipCandidates& c = candidates[w];
        c.Start.assign(pieces[w].Pieces.size() + 1, 0);
        for (const auto& list : found)
            for (const auto& pair : list)
                ++c.Start[items[w].Piece[w == 0 ? pair.first : pair.second] + 1];
        for (size_t p = 0; p < pieces[w].Pieces.size(); ++p)
            c.Start[p + 1] += c.Start[p];
        memory.Keep(c.Start.size() * sizeof(uint64_t) + total * sizeof(uint32_t));
        c.Items.resize(total);
        std::vector<uint64_t> fill(c.Start.begin(), c.Start.end() - 1);
        for (const auto& list : found)
            for (const auto& pair : list) {
                const uint32_t own = w == 0 ? pair.first : pair.second, theirs = w == 0 ? pair.second : pair.first;
                c.Items[fill[items[w].Piece[own]]++] = theirs;
            }
        (void)other;
        ParallelFor(0, static_cast<int>(pieces[w].Pieces.size()) - 1, [&](int p) {
            auto begin = c.Items.begin() + static_cast<std::ptrdiff_t>(c.Start[static_cast<size_t>(p)]);
            auto end = c.Items.begin() + static_cast<std::ptrdiff_t>(c.Start[static_cast<size_t>(p) + 1]);
            std::sort(begin, end);
            std::fill(std::unique(begin, end), end, std::numeric_limits<uint32_t>::max());
        });
    }
    return candidates;
}

// The reported polygons of one window, made task by task.
struct TOnlyPolygons {
    std::vector<TSplicedPolygons> Made;  // per task
};

std::array<TOnlyPolygons, 2> OnlyPolygons(const std::array<TAlonePieces, 2>& pieces, TStageMemory& memory, const TStageBar& bar)
{
    const std::array<std::vector<TSearchBox>, 2> boxes{PieceBoxes(pieces[0]), PieceBoxes(pieces[1])};
    memory.Keep((boxes[0].size() + boxes[1].size()) * sizeof(TSearchBox));
    std::array<TSearchItems, 2> items{SearchItems(pieces[0], boxes[0], boxes[1], memory), SearchItems(pieces[1], boxes[1], boxes[0], memory)};
    const std::array<TClipCandidates, 2> candidates = ClipCandidates(items, pieces, memory);
    std::vector<uint64_t> points;
    std::vector<int64_t> shapes;
    std::vector<std::pair<uint8_t, uint32_t>> job;
    for (size_t w = 0; w < 2; ++w)
        for (size_t p = 0; p < pieces[w].Pieces.size(); ++p) {
            uint64_t n = pieces[w].List(p).PiecePoints(pieces[w].Place(p));
            int64_t clips = 0;
            for (uint32_t k : candidates[w].Of(p))
                if (k != std::numeric_limits<uint32_t>::max()) {
                    n += items[1 - w].ItemPoints(pieces[1 - w], k);
                    ++clips;
                }
            points.push_back(n);
            shapes.push_back(1 + clips);
            job.emplace_back(static_cast<uint8_t>(w), static_cast<uint32_t>(p));
        }
    const TWorkTasks tasks(points, shapes);
    std::array<TOnlyPolygons, 2> only;
    for (TOnlyPolygons& o : only)
        o.Made.resize(tasks.Count());
    RunTasks(tasks, memory, bar, [&](size_t task) {
        for (const uint32_t j : tasks.Jobs(task)) {
            const auto [w, p] = job[j];
            const size_t other = 1 - static_cast<size_t>(w);
            ClipperLib::Paths clip;
            uint64_t clipPoints = 0;
            for (uint32_t k : candidates[w].Of(p))
                if (k != std::numeric_limits<uint32_t>::max())
                    items[other].AddClip(pieces[other], k, clip, clipPoints);
            const std::vector<std::span<const TPoint>> own = pieces[w].Rings(p);
            TRingCycles cycles;
            if (clip.empty()) {
                // The piece's rings are such cycles already.
                for (std::span<const TPoint> ring : own) {
                    cycles.Points.insert(cycles.Points.end(), ring.begin(), ring.end());
                    cycles.Start.push_back(cycles.Points.size());
                    cycles.DoubleArea.push_back(RingDoubleArea(ring));
                }
            } else {
                ClipperLib::Paths subject;
                for (std::span<const TPoint> ring : own)
                    subject.push_back(EnginePath(ring));
                cycles = DifferenceCycles(subject, clip);
            }
            const TSplicedPolygons polygons = SpliceHoles(cycles);
            TSplicedPolygons& out = only[w].Made[task];
            const size_t base = out.Points.size();
            out.Points.insert(out.Points.end(), polygons.Points.begin(), polygons.Points.end());
            for (size_t k = 1; k < polygons.Start.size(); ++k)
                out.Start.push_back(base + polygons.Start[k]);
            out.OutlineDoubleArea.insert(out.OutlineDoubleArea.end(), polygons.OutlineDoubleArea.begin(), polygons.OutlineDoubleArea.end());
            out.NetDoubleArea.insert(out.NetDoubleArea.end(), polygons.NetDoubleArea.begin(), polygons.NetDoubleArea.end());
        }
        uint64_t bytes = 0;
        for (const TOnlyPolygons& o : only) {
            const TSplicedPolygons& made = o.Made[task];
            bytes += made.Points.capacity() * sizeof(TPoint) + made.Start.capacity() * sizeof(size_t)
                + (made.OutlineDoubleArea.capacity() + made.NetDoubleArea.capacity()) * sizeof(TInt128);
        }
        return bytes;
    });
    return only;
}

// The working list becomes the polygons, from the top of the layout down, then from the left;
// returns their net area.
int64_t ElementsFromPolygons(TOnlyPolygons& only, double areaThreshold, TCompareLayerElementList& out)
{
    struct TPlace {
        int32_t Top, Left;
        uint32_t Task, Index;
        TPoint Min, Max;
    };
    std::vector<TPlace> places;
    TInt128 net = 0;
    for (size_t task = 0; task < only.Made.size(); ++task) {
        const TSplicedPolygons& made = only.Made[task];
        for (size_t k = 0; k < made.Count(); ++k) {
            const std::span<const TPoint> ring = made.Polygon(k);
            TPoint min = ring.front(), max = ring.front();
            for (TPoint p : ring) {
                min = {std::min(min.X, p.X), std::min(min.Y, p.Y)};
                max = {std::max(max.X, p.X), std::max(max.Y, p.Y)};
            }
            places.push_back({max.Y, min.X, static_cast<uint32_t>(task), static_cast<uint32_t>(k), min, max});
            net += made.NetDoubleArea[k];
        }
    }
    std::sort(places.begin(), places.end(), [](const TPlace& a, const TPlace& b) {
        if (a.Top != b.Top)
            return a.Top > b.Top;
        if (a.Left != b.Left)
            return a.Left < b.Left;
        return a.Task != b.Task ? a.Task < b.Task : a.Index < b.Index;
    });
    std::vector<size_t> firstPoint(places.size() + 1, 0);
    for (size_t k = 0; k < places.size(); ++k)
        firstPoint[k + 1] = firstPoint[k] + only.Made[places[k].Task].Polygon(places[k].Index).size();
    out.clear();
    out.Elements.resize(places.size());
    out.Points.resize(firstPoint.back());
    ParallelFor(0, static_cast<int>(places.size()) - 1, [&](int k) {
        const TPlace& place = places[static_cast<size_t>(k)];
        const TSplicedPolygons& made = only.Made[place.Task];
        const std::span<const TPoint> ring = made.Polygon(place.Index);
        TCompareLayerElement& e = *::new (&out.Elements[static_cast<size_t>(k)]) TCompareLayerElement;
        e.Peaks = static_cast<int32_t>(ring.size());
        e.PointMin = place.Min;
        e.PointMax = place.Max;
        e.SameElementFound = static_cast<double>(made.OutlineDoubleArea[place.Index]) / 2.0 < areaThreshold;
        e.XYData = out.Points.data() + firstPoint[static_cast<size_t>(k)];
        std::copy(ring.begin(), ring.end(), out.Points.begin() + static_cast<std::ptrdiff_t>(firstPoint[static_cast<size_t>(k)]));
    });
    only = {};
    net /= 2;
    return net > std::numeric_limits<int64_t>::max() ? std::numeric_limits<int64_t>::max() : static_cast<int64_t>(net);
}

} // namespace

TBooleanOutcome CompareWithBooleans(TCompareLayerElementList& window0, TCompareLayerElementList& window1,
                                    double areaThreshold, std::array<int64_t, 2>& area, const std::function<void(int)>& stage,
                                    const TAnalysisMemory& budget)
{
    const std::array<TCompareLayerElementList*, 2> lists{&window0, &window1};
    TStageMemory memory(budget);
    const auto reach = [&](int position) {
        if (stage)
            stage(position);
        ThrowIfWorkCancelled();
    };
    try {
        std::array<TAlonePieces, 2> alone = AlonePieces(lists, memory, TStageBar(stage, 20, 40));
        reach(40);
        std::array<TOnlyPolygons, 2> only = OnlyPolygons(alone, memory, TStageBar(stage, 40, 70));
        alone = {};
        reach(70);
        for (size_t k = 0; k < 2; ++k)
            area[k] = ElementsFromPolygons(only[k], areaThreshold, *lists[k]);
        reach(80);
    } catch (const TBooleanFailed&) {
        return TBooleanOutcome::Failed;
    }
    return TBooleanOutcome::Done;
}
