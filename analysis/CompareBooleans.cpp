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
#include <new>

namespace {

// Pieces with more points are cut into tiles, so that a piece is clipped only by the parts of
// large pieces of the other window near it.
constexpr size_t MostPointsPerTile = 1024;

// Not one of the other window's items (a candidate found twice).
constexpr uint32_t NoItem = std::numeric_limits<uint32_t>::max();

TSearchBox ElementBox(const TCompareLayerElement& e) { return {e.PointMin.X, e.PointMin.Y, e.PointMax.X, e.PointMax.Y}; }

ClipperLib::Path OutlinePath(const TCompareLayerElement& e)
{
    ClipperLib::Path path = EnginePath(e.XY());
    if (!ClipperLib::Orientation(path))
        ClipperLib::ReversePath(path);
    return path;
}

// Subject less clip, traced again into cycles that depend on the region alone.
TRingCycles DifferenceCycles(const ClipperLib::Paths& subject, const ClipperLib::Paths& clip)
{
    TPieceList made;
    if (!AppendDifference(subject, clip, made))
        throw TBooleanFailed();
    std::vector<std::span<const TPoint>> rings;
    rings.reserve(made.Rings());
    for (size_t r = 0; r < made.Rings(); ++r)
        rings.push_back(made.Ring(r));
    return TraceRingCycles(rings);
}

// The cycles of rings that are such cycles already (a piece's outline and holes).
TRingCycles CyclesOf(std::span<const std::span<const TPoint>> rings)
{
    TRingCycles cycles;
    for (std::span<const TPoint> ring : rings) {
        cycles.Points.insert(cycles.Points.end(), ring.begin(), ring.end());
        cycles.Start.push_back(cycles.Points.size());
        cycles.DoubleArea.push_back(RingDoubleArea(ring));
    }
    return cycles;
}

// What of a window's working list goes into its first Boolean.
enum class TBooleanPart : uint8_t { None, Unpaired, Paired };

// The unpaired elements, and the paired ones whose boxes meet an unpaired box: the only paired
// shapes that can take area away from the unpaired ones.
std::vector<TBooleanPart> BooleanParts(const TCompareLayerElementList& elements, TStageMemory& memory)
{
    std::vector<TBooleanPart> parts(elements.size(), TBooleanPart::None);
    size_t unpairedCount = 0, pairedCount = 0;
    for (size_t i = 0; i < elements.size(); ++i)
        if (elements[i].Peaks > 0) {
            const bool unpaired = !elements[i].SameElementFound;
            parts[i] = unpaired ? TBooleanPart::Unpaired : TBooleanPart::None;
            (unpaired ? unpairedCount : pairedCount) += 1;
        }
    if (unpairedCount == 0 || pairedCount == 0)
        return parts;
    const auto shapes = static_cast<int64_t>(elements.size());
    const TStageMemory::TMade boxes = memory.Make(TimesBytes(shapes, sizeof(TSearchBox) + sizeof(int32_t) + 1), shapes);
    std::vector<TSearchBox> unpaired, paired;
    std::vector<int32_t> pairedElement;
    unpaired.reserve(unpairedCount);
    paired.reserve(pairedCount);
    pairedElement.reserve(pairedCount);
    for (size_t i = 0; i < elements.size(); ++i) {
        if (parts[i] == TBooleanPart::Unpaired) {
            unpaired.push_back(ElementBox(elements[i]));
        } else if (elements[i].Peaks > 0) {
            paired.push_back(ElementBox(elements[i]));
            pairedElement.push_back(static_cast<int32_t>(i));
        }
    }
    std::vector<std::atomic<uint8_t>> meets(paired.size());
    const TBoxSweep sweep(unpaired, paired);
    const TStageMemory::TMade sweeping = memory.Make(sweep.Bytes(), shapes);
    sweep.Run([&](int, int32_t, int32_t p) { meets[static_cast<size_t>(p)].store(1, std::memory_order_relaxed); });
    for (size_t p = 0; p < paired.size(); ++p)
        if (meets[p].load(std::memory_order_relaxed) != 0)
            parts[static_cast<size_t>(pairedElement[p])] = TBooleanPart::Paired;
    return parts;
}

// A piece with its holes, as the first Boolean leaves it: in the list of the task that made it.
struct TPieceRef {
    uint32_t Task, Piece;
};

// What each window covers with its unpaired shapes and not with its paired ones.
struct TAlone {
    std::vector<TPieceList> Lists;    // per task
    std::vector<TPieceRef> Pieces;    // the pieces that the other window may take area from
    std::vector<TSplicedPolygons> Done;  // per task: the polygons of groups the other window has nothing near

    const TPieceList& List(size_t piece) const { return Lists[Pieces[piece].Task]; }
    // What the pieces that the other window may take area from hold.
    uint64_t PieceBytes() const
    {
        uint64_t bytes = Pieces.capacity() * sizeof(TPieceRef);
        for (const TPieceList& list : Lists)
            bytes += list.Bytes();
        return bytes;
    }
    size_t Place(size_t piece) const { return Pieces[piece].Piece; }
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

// The shapes of each window united and their paired neighbours taken away, group by group of
// shapes whose boxes meet. A group whose box meets nothing of the other window's groups is done
// here: its pieces are spliced at once.
std::array<TAlone, 2> AloneInEachWindow(const std::array<TCompareLayerElementList*, 2>& lists, TStageMemory& memory, const TStageBar& bar)
{
    std::array<std::vector<TBooleanPart>, 2> parts;
    std::array<std::vector<int32_t>, 2> taking;  // the elements that take part, per window
    std::array<TBoxGroups, 2> groups;
    std::array<std::vector<TSearchBox>, 2> groupBoxes;
    uint64_t scratch = 0;  // kept until this pass ends
    const auto keep = [&](uint64_t bytes, int64_t shapes) {
        memory.Keep(bytes, shapes);
        scratch += bytes;
    };
    for (size_t w = 0; w < 2; ++w) {
        const TCompareLayerElementList& list = *lists[w];
        keep(list.size() * sizeof(TBooleanPart), static_cast<int64_t>(list.size()));
        parts[w] = BooleanParts(list, memory);
        size_t count = 0;
        for (const TBooleanPart part : parts[w])
            count += part != TBooleanPart::None ? 1 : 0;
        const auto shapes = static_cast<int64_t>(count);
        keep(TimesBytes(shapes, sizeof(int32_t)), shapes);
        const TStageMemory::TMade boxing = memory.Make(TimesBytes(shapes, sizeof(TSearchBox)), shapes);
        std::vector<TSearchBox> boxes;
        boxes.reserve(count);
        taking[w].reserve(count);
        for (size_t i = 0; i < list.size(); ++i)
            if (parts[w][i] != TBooleanPart::None) {
                taking[w].push_back(static_cast<int32_t>(i));
                boxes.push_back(ElementBox(list[i]));
            }
        {
            const TStageMemory::TMade grouping = memory.Make(GroupMeetingBoxesBytes(boxes), shapes);
            groups[w] = GroupMeetingBoxes(boxes);
        }
        keep(TimesBytes(shapes, sizeof(int32_t)) + groups[w].Count() * (sizeof(uint32_t) + sizeof(TSearchBox)), shapes);
        groupBoxes[w].resize(groups[w].Count());
        ForEachIndex(groups[w].Count(), boxes.size(), [&](size_t g) {
            const std::span<const int32_t> members = groups[w].Group(g);
            TSearchBox box = boxes[static_cast<size_t>(members.front())];
            for (const int32_t m : members)
                box = box.Joined(boxes[static_cast<size_t>(m)]);
            groupBoxes[w][g] = box;
        });
    }
    // Groups the other window has something near.
    std::array<std::vector<std::atomic<uint8_t>>, 2> near{std::vector<std::atomic<uint8_t>>(groups[0].Count()),
                                                          std::vector<std::atomic<uint8_t>>(groups[1].Count())};
    {
        const TBoxSweep sweep(groupBoxes[0], groupBoxes[1]);
        const TStageMemory::TMade sweeping = memory.Make(sweep.Bytes(), static_cast<int64_t>(groups[0].Count() + groups[1].Count()));
        sweep.Run([&](int, int32_t a, int32_t b) {
            near[0][static_cast<size_t>(a)].store(1, std::memory_order_relaxed);
            near[1][static_cast<size_t>(b)].store(1, std::memory_order_relaxed);
        });
    }
    // One job per group, both windows' groups in one list.
    std::vector<TWorkJob> work;
    std::vector<std::pair<uint8_t, uint32_t>> job;
    for (size_t w = 0; w < 2; ++w)
        for (size_t g = 0; g < groups[w].Count(); ++g) {
            uint64_t n = 0;
            for (int32_t member : groups[w].Group(g))
                n += static_cast<uint64_t>((*lists[w])[static_cast<size_t>(taking[w][static_cast<size_t>(member)])].Peaks);
            work.push_back({n, n, static_cast<int64_t>(groups[w].Group(g).size())});
            job.emplace_back(static_cast<uint8_t>(w), static_cast<uint32_t>(g));
        }
    const TWorkTasks tasks(work);
    std::array<TAlone, 2> alone;
    for (TAlone& a : alone) {
        a.Lists.resize(tasks.Count());
        a.Done.resize(tasks.Count());
    }
    RunTasks(tasks, memory, bar, [&](size_t task) {
        for (const uint32_t j : tasks.Jobs(task)) {
            const auto [w, g] = job[j];
            const TCompareLayerElementList& list = *lists[w];
            const std::span<const int32_t> members = groups[w].Group(g);
            const bool done = near[w][g].load(std::memory_order_relaxed) == 0;
            TRingCycles cycles;
            const TCompareLayerElement& first = list[static_cast<size_t>(taking[w][static_cast<size_t>(members.front())])];
            if (members.size() == 1 && first.IsRectangle) {
                // A rectangle alone is its own piece.
                if (first.PointMin.X < first.PointMax.X && first.PointMin.Y < first.PointMax.Y) {
                    const std::array<TPoint, 4> corners{first.PointMin, TPoint{first.PointMax.X, first.PointMin.Y}, first.PointMax,
                                                        TPoint{first.PointMin.X, first.PointMax.Y}};
                    const std::span<const TPoint> ring(corners);
                    cycles = CyclesOf(std::span<const std::span<const TPoint>>(&ring, 1));
                }
            } else {
                ClipperLib::Paths unpaired, paired;
                for (int32_t member : members) {
                    const auto i = static_cast<size_t>(taking[w][static_cast<size_t>(member)]);
                    (parts[w][i] == TBooleanPart::Unpaired ? unpaired : paired).push_back(OutlinePath(list[i]));
                }
                cycles = DifferenceCycles(unpaired, paired);
            }
            if (done)
                alone[w].Done[task].Append(SpliceHoles(cycles));
            else
                AppendPieces(cycles, alone[w].Lists[task]);
        }
        uint64_t bytes = 0;
        for (const TAlone& a : alone)
            bytes += a.Lists[task].Bytes() + a.Done[task].Bytes();
        return bytes;
    });
    for (size_t w = 0; w < 2; ++w) {
        size_t count = 0;
        for (const TPieceList& list : alone[w].Lists)
            count += list.Pieces();
        memory.Keep(count * sizeof(TPieceRef), static_cast<int64_t>(count));
        alone[w].Pieces.reserve(count);
        for (size_t task = 0; task < alone[w].Lists.size(); ++task)
            for (size_t p = 0; p < alone[w].Lists[task].Pieces(); ++p)
                alone[w].Pieces.push_back({static_cast<uint32_t>(task), static_cast<uint32_t>(p)});
    }
    memory.Release(scratch);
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
    void AddClip(const TAlone& pieces, size_t k, ClipperLib::Paths& clip) const
    {
        const uint32_t piece = Piece[k];
        if (Tile[k] < 0) {
            for (std::span<const TPoint> ring : pieces.Rings(piece))
                clip.push_back(EnginePath(ring));
            return;
        }
        const TPieceList& tiles = TilesOf[static_cast<size_t>(LargeOf[piece])].Rings;
        const auto t = static_cast<size_t>(Tile[k]);
        for (size_t r = tiles.PieceStart[t]; r < tiles.PieceStart[t + 1]; ++r)
            clip.push_back(EnginePath(tiles.Ring(r)));
    }
    uint64_t ItemPoints(const TAlone& pieces, size_t k) const
    {
        if (Tile[k] < 0)
            return pieces.List(Piece[k]).PiecePoints(pieces.Place(Piece[k]));
        return TilesOf[static_cast<size_t>(LargeOf[Piece[k]])].Rings.PiecePoints(static_cast<size_t>(Tile[k]));
    }
    uint64_t Bytes() const
    {
        uint64_t bytes = Boxes.capacity() * sizeof(TSearchBox) + (Piece.capacity() + Tile.capacity() + LargeOf.capacity()) * 4;
        for (const TTileList& tiles : TilesOf)
            bytes += tiles.Rings.Bytes() + tiles.Boxes.capacity() * sizeof(TSearchBox);
        return bytes;
    }
};

std::vector<TSearchBox> PieceBoxes(const TAlone& pieces)
{
    std::vector<TSearchBox> boxes(pieces.Pieces.size());
    uint64_t points = 0;
    for (const TPieceList& list : pieces.Lists)
        points += list.Points.size();
    ForEachIndex(boxes.size(), points, [&](size_t p) { boxes[p] = pieces.List(p).PieceBox(pieces.Place(p)); });
    return boxes;
}

// Large pieces are cut into tiles where the other window has pieces near them.
TSearchItems SearchItems(const TAlone& pieces, const std::vector<TSearchBox>& boxes, const std::vector<TSearchBox>& otherBoxes)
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
    return items;
}

// Per piece of a window, the items of the other window that meet it, in increasing order; an item
// found twice for a piece is left as NoItem.
struct TClipCandidates {
    std::vector<uint64_t> Start;    // piece p: Items[Start[p] .. Start[p + 1])
    std::vector<uint32_t> Items;
    std::span<const uint32_t> Of(size_t piece) const { return {Items.data() + Start[piece], Start[piece + 1] - Start[piece]}; }
};

std::array<TClipCandidates, 2> ClipCandidates(const std::array<TSearchItems, 2>& items, const std::array<TAlone, 2>& pieces, TStageMemory& memory)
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
    const TStageMemory::TMade pairs = memory.Make(total * sizeof(std::pair<uint32_t, uint32_t>), static_cast<int64_t>(total));
    std::array<TClipCandidates, 2> candidates;
    for (size_t w = 0; w < 2; ++w) {
        TClipCandidates& c = candidates[w];
        c.Start.assign(pieces[w].Pieces.size() + 1, 0);
        for (const auto& list : found)
            for (const auto& pair : list)
                ++c.Start[items[w].Piece[w == 0 ? pair.first : pair.second] + 1];
        for (size_t p = 0; p < pieces[w].Pieces.size(); ++p)
            c.Start[p + 1] += c.Start[p];
        memory.Keep(c.Start.size() * sizeof(uint64_t) + total * sizeof(uint32_t), static_cast<int64_t>(c.Start.size() - 1));  // given back by OnlyPolygons
        c.Items.resize(total);
        std::vector<uint64_t> fill(c.Start.begin(), c.Start.end() - 1);
        for (const auto& list : found)
            for (const auto& pair : list) {
                const uint32_t own = w == 0 ? pair.first : pair.second, theirs = w == 0 ? pair.second : pair.first;
                c.Items[fill[items[w].Piece[own]]++] = theirs;
            }
        ForEachIndex(pieces[w].Pieces.size(), total, [&](size_t p) {
            auto begin = c.Items.begin() + static_cast<std::ptrdiff_t>(c.Start[p]);
            auto end = c.Items.begin() + static_cast<std::ptrdiff_t>(c.Start[p + 1]);
            std::sort(begin, end);
            std::fill(std::unique(begin, end), end, NoItem);
        });
    }
    return candidates;
}

// What each window covers and the other does not, piece by piece: each piece of the first Boolean
// less the other window's items near it. Per window, the polygons made, task by task.
std::array<std::vector<TSplicedPolygons>, 2> OnlyPolygons(const std::array<TAlone, 2>& pieces, TStageMemory& memory, const TStageBar& bar)
{
    const uint64_t before = memory.Held();
    const std::array<std::vector<TSearchBox>, 2> boxes{PieceBoxes(pieces[0]), PieceBoxes(pieces[1])};
    const auto pieceCount = static_cast<int64_t>(boxes[0].size() + boxes[1].size());
    memory.Keep(static_cast<uint64_t>(pieceCount) * sizeof(TSearchBox), pieceCount);
    const std::array<TSearchItems, 2> items{SearchItems(pieces[0], boxes[0], boxes[1]), SearchItems(pieces[1], boxes[1], boxes[0])};
    memory.Keep(items[0].Bytes() + items[1].Bytes(), pieceCount);
    const std::array<TClipCandidates, 2> candidates = ClipCandidates(items, pieces, memory);
    const uint64_t scratch = memory.Held() - std::min(memory.Held(), before);  // given back when this pass ends
    std::vector<TWorkJob> work;
    std::vector<std::pair<uint8_t, uint32_t>> job;
    for (size_t w = 0; w < 2; ++w)
        for (size_t p = 0; p < pieces[w].Pieces.size(); ++p) {
            const uint64_t own = pieces[w].List(p).PiecePoints(pieces[w].Place(p));
            uint64_t n = own;
            int64_t clips = 0;
            for (uint32_t k : candidates[w].Of(p))
                if (k != NoItem) {
                    n += items[1 - w].ItemPoints(pieces[1 - w], k);
                    ++clips;
                }
            // What is left of the piece: its points and where the clips cut it.
            work.push_back({n, 2 * own, 1 + clips});
            job.emplace_back(static_cast<uint8_t>(w), static_cast<uint32_t>(p));
        }
    const TWorkTasks tasks(work);
    std::array<std::vector<TSplicedPolygons>, 2> only;
    for (std::vector<TSplicedPolygons>& o : only)
        o.resize(tasks.Count());
    RunTasks(tasks, memory, bar, [&](size_t task) {
        for (const uint32_t j : tasks.Jobs(task)) {
            const auto [w, p] = job[j];
            const size_t other = 1 - static_cast<size_t>(w);
            ClipperLib::Paths clip;
            for (uint32_t k : candidates[w].Of(p))
                if (k != NoItem)
                    items[other].AddClip(pieces[other], k, clip);
            const std::vector<std::span<const TPoint>> own = pieces[w].Rings(p);
            if (clip.empty()) {
                only[w][task].Append(SpliceHoles(CyclesOf(own)));  // the piece's rings are such cycles already
                continue;
            }
            ClipperLib::Paths subject;
            for (std::span<const TPoint> ring : own)
                subject.push_back(EnginePath(ring));
            only[w][task].Append(SpliceHoles(DifferenceCycles(subject, clip)));
        }
        return only[0][task].Bytes() + only[1][task].Bytes();
    });
    memory.Release(scratch);
    return only;
}

// The working list becomes the polygons made, from the top of the layout down, then from the
// left; returns their net area.
int64_t ElementsFromPolygons(std::array<std::vector<TSplicedPolygons>*, 2> made, double areaThreshold, TStageMemory& memory,
                             TCompareLayerElementList& out)
{
    struct TPlace {
        int32_t Top, Left;
        const TSplicedPolygons* List;
        uint32_t Index;
        TPoint Min, Max;
    };
    size_t count = 0, points = 0;
    for (const std::vector<TSplicedPolygons>* lists : made)
        for (const TSplicedPolygons& polygons : *lists) {
            count += polygons.Count();
            points += polygons.Points.size();
        }
    memory.Keep(count * (sizeof(TPlace) + sizeof(size_t) + sizeof(TCompareLayerElement)) + points * sizeof(TPoint), static_cast<int64_t>(count));
    std::vector<TPlace> places;
    places.reserve(count);
    TInt128 net = 0;
    for (const std::vector<TSplicedPolygons>* lists : made)
        for (const TSplicedPolygons& polygons : *lists)
            for (size_t k = 0; k < polygons.Count(); ++k) {
                const TSearchBox box = RingBox(polygons.Polygon(k));
                const TPoint min{static_cast<int32_t>(box.MinX), static_cast<int32_t>(box.MinY)};
                const TPoint max{static_cast<int32_t>(box.MaxX), static_cast<int32_t>(box.MaxY)};
                places.push_back({max.Y, min.X, &polygons, static_cast<uint32_t>(k), min, max});
                net += polygons.NetDoubleArea[k];
            }
    // Ties by the rest of the box, then by the outlines themselves: the same order however many
    // threads made them.
    std::sort(places.begin(), places.end(), [](const TPlace& a, const TPlace& b) {
        if (a.Top != b.Top)
            return a.Top > b.Top;
        if (a.Left != b.Left)
            return a.Left < b.Left;
        if (a.Min.Y != b.Min.Y)
            return a.Min.Y < b.Min.Y;
        if (a.Max.X != b.Max.X)
            return a.Max.X < b.Max.X;
        const std::span<const TPoint> ra = a.List->Polygon(a.Index), rb = b.List->Polygon(b.Index);
        return std::lexicographical_compare(ra.begin(), ra.end(), rb.begin(), rb.end(),
                                            [](TPoint p, TPoint q) { return p.X != q.X ? p.X < q.X : p.Y < q.Y; });
    });
    std::vector<size_t> firstPoint(places.size() + 1, 0);
    for (size_t k = 0; k < places.size(); ++k)
        firstPoint[k + 1] = firstPoint[k] + places[k].List->Polygon(places[k].Index).size();
    out.clear();
    out.Elements.resize(places.size());
    out.Points.resize(firstPoint.back());
    ForEachIndex(places.size(), points, [&](size_t k) {
        const TPlace& place = places[k];
        const std::span<const TPoint> ring = place.List->Polygon(place.Index);
        TCompareLayerElement& e = *::new (&out.Elements[k]) TCompareLayerElement;
        e.Peaks = static_cast<int32_t>(ring.size());
        e.PointMin = place.Min;
        e.PointMax = place.Max;
        e.SameElementFound = static_cast<double>(place.List->OutlineDoubleArea[place.Index]) / 2.0 < areaThreshold;
        e.XYData = out.Points.data() + firstPoint[k];
        std::copy(ring.begin(), ring.end(), out.Points.begin() + static_cast<std::ptrdiff_t>(firstPoint[k]));
    });
    net /= 2;
    return net > std::numeric_limits<int64_t>::max() ? std::numeric_limits<int64_t>::max() : static_cast<int64_t>(net);
}

} // namespace

TBooleanOutcome CompareWithBooleans(TCompareLayerElementList& window0, TCompareLayerElementList& window1,
                                    double areaThreshold, std::array<int64_t, 2>& area, const std::function<void(int)>& stage,
                                    const TAnalysisMemory& budget, uint64_t* heldPeak)
{
    const std::array<TCompareLayerElementList*, 2> lists{&window0, &window1};
    TStageMemory memory(budget);
    const auto reach = [&](int position) {
        if (stage)
            stage(position);
        ThrowIfWorkCancelled();
    };
    try {
        std::array<TAlone, 2> alone = AloneInEachWindow(lists, memory, TStageBar(stage, 20, 40));
        reach(40);
        std::array<std::vector<TSplicedPolygons>, 2> only = OnlyPolygons(alone, memory, TStageBar(stage, 40, 70));
        for (TAlone& a : alone) {
            memory.Release(a.PieceBytes());
            std::vector<TPieceList>().swap(a.Lists);
            std::vector<TPieceRef>().swap(a.Pieces);
        }
        reach(70);
        for (size_t k = 0; k < 2; ++k) {
            area[k] = ElementsFromPolygons({&alone[k].Done, &only[k]}, areaThreshold, memory, *lists[k]);
            std::vector<TSplicedPolygons>().swap(alone[k].Done);
            std::vector<TSplicedPolygons>().swap(only[k]);
        }
        reach(80);
    } catch (const TBooleanFailed&) {
        return TBooleanOutcome::Failed;
    }
    if (heldPeak != nullptr)
        *heldPeak = memory.Peak();
    return TBooleanOutcome::Done;
}
