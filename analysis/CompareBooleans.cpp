#include "analysis/CompareBooleans.h"

#include "analysis/BoxGrids.h"
#include "analysis/BoxGroups.h"
#include "analysis/RingNesting.h"
#include "common/BackgroundWork.h"
#include "common/ParallelFor.h"
#include "layoutdb/CADFunctions.h"

#include <clipper.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <new>
#include <numeric>
#include <span>
#include <utility>

namespace {

__extension__ typedef __int128 Int128;

using ClipperLib::cInt;
using ClipperLib::Path;
using ClipperLib::Paths;

// What the Booleans hold per outline point they are given, at most: the point in a path, its edge
// record in the polygon engine (about 140 bytes; the most when one group holds the whole layer),
// the results between and after the two steps, and the groups' and rings' filing (about 80 bytes
// per point were seen when nearly everything differs).
constexpr uint64_t BooleanBytesPerPoint = 256;

// A paired shape whose box covers more than this many cells of a 256 x 256 grid over the unpaired
// shapes is kept without a search for unpaired neighbours: keeping a paired shape never changes
// the difference.
constexpr int64_t NeighbourGridCells = 256;
constexpr int64_t MostCellsPerNeighbourSearch = 64;

TGridBox GridBox(const TCompareLayerElement& e) { return {e.PointMin.X, e.PointMin.Y, e.PointMax.X, e.PointMax.Y}; }

Path ToPath(const TCompareLayerElement& e)
{
    Path path;
    const TPooledOutline xy = e.XY();
    path.reserve(xy.size());
    for (TPoint p : xy)
        path.emplace_back(static_cast<cInt>(p.X), static_cast<cInt>(p.Y));
    if (!ClipperLib::Orientation(path))
        ClipperLib::ReversePath(path);
    return path;
}

// Twice the signed area, exact.
Int128 DoubleArea(const Path& path)
{
    Int128 sum = 0;
    const size_t n = path.size();
    for (size_t i = 0; i < n; ++i) {
        const auto& a = path[i];
        const auto& b = path[(i + 1) % n];
        sum += Int128{a.X} * b.Y - Int128{b.X} * a.Y;
    }
    return sum;
}

// What of a window's working list goes into its first Boolean.
enum class TBooleanPart : uint8_t { None, Unpaired, Paired };

// The unpaired elements, and the paired ones whose boxes meet an unpaired box: the only paired
// shapes that can take area away from the unpaired ones.
std::vector<TBooleanPart> BooleanParts(const TCompareLayerElementList& elements)
{
    std::vector<TBooleanPart> parts(elements.size(), TBooleanPart::None);
    std::vector<int32_t> unpaired;
    std::vector<TGridBox> unpairedBoxes;
    for (size_t i = 0; i < elements.size(); ++i) {
        const TCompareLayerElement& e = elements[i];
        if (!e.SameElementFound && e.Peaks > 0) {
            parts[i] = TBooleanPart::Unpaired;
            unpaired.push_back(static_cast<int32_t>(i));
            unpairedBoxes.push_back(GridBox(e));
        }
    }
    if (unpaired.empty() || unpaired.size() == elements.size())
        return parts;  // nothing to look for, or no paired shape to look at
    TGridBox area = unpairedBoxes.front();
    for (const TGridBox& b : unpairedBoxes)
        area = {std::min(area.MinX, b.MinX), std::min(area.MinY, b.MinY), std::max(area.MaxX, b.MaxX), std::max(area.MaxY, b.MaxY)};
    const int64_t stepX = (area.MaxX - area.MinX) / NeighbourGridCells + 1, stepY = (area.MaxY - area.MinY) / NeighbourGridCells + 1;
    const auto cells = [&](int64_t min, int64_t max, int64_t origin, int64_t step) {
        const auto cell = [&](int64_t v) { return std::clamp<int64_t>((v - origin) / step, 0, NeighbourGridCells - 1); };
        return cell(max) - cell(min) + 1;
    };
    std::vector<int32_t> filed(unpaired.size());
    std::iota(filed.begin(), filed.end(), 0);
    const TBoxGrids grids(unpairedBoxes, filed);
    // The paired shapes in runs, each run on one thread.
    constexpr int Run = 4096;
    ParallelFor(0, static_cast<int>((elements.size() + Run - 1) / Run) - 1, [&](int run) {
        const size_t end = std::min(elements.size(), static_cast<size_t>(run + 1) * Run);
        for (size_t i = static_cast<size_t>(run) * Run; i < end; ++i) {
            const TCompareLayerElement& p = elements[i];
            const TGridBox box = GridBox(p);
            if (!p.SameElementFound || p.Peaks <= 0 || !box.Meets(area))
                continue;
            bool meets = cells(box.MinX, box.MaxX, area.MinX, stepX) * cells(box.MinY, box.MaxY, area.MinY, stepY) > MostCellsPerNeighbourSearch;
            if (!meets && !grids.ForEachMeeting(box, std::numeric_limits<int64_t>::max(), [&](int32_t) { meets = true; }))
                meets = true;
            if (meets)
                parts[i] = TBooleanPart::Paired;
        }
    });
    return parts;
}

// Subject less clip. The engine refuses to run without any path: an empty subject has an empty
// difference.
bool Difference(const Paths& subject, const Paths& clip, Paths& result)
{
    result.clear();
    if (subject.empty())
        return true;
    ClipperLib::Clipper clipper;
    clipper.AddPaths(subject, ClipperLib::ptSubject, true);
    clipper.AddPaths(clip, ClipperLib::ptClip, true);
    return clipper.Execute(ClipperLib::ctDifference, result, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
}

TGridBox RingBox(const Path& ring)
{
    TGridBox box;
    if (ring.empty())
        return box;
    box = {ring.front().X, ring.front().Y, ring.front().X, ring.front().Y};
    for (const ClipperLib::IntPoint& p : ring)
        box = {std::min<int64_t>(box.MinX, p.X), std::min<int64_t>(box.MinY, p.Y), std::max<int64_t>(box.MaxX, p.X), std::max<int64_t>(box.MaxY, p.Y)};
    return box;
}

std::vector<TGridBox> RingBoxes(const Paths& rings)
{
    std::vector<TGridBox> boxes(rings.size());
    ParallelFor(0, static_cast<int>(rings.size()) - 1, [&](int i) { boxes[static_cast<size_t>(i)] = RingBox(rings[static_cast<size_t>(i)]); });
    return boxes;
}

TArrayPoint ClosedRing(const Path& path)
{
    TArrayPoint ring;
    ring.reserve(path.size() + 1);
    for (const auto& p : path)
        ring.push_back({static_cast<int32_t>(p.X), static_cast<int32_t>(p.Y)});
    if (!ring.empty() && ring.front() != ring.back())
        ring.push_back(ring.front());
    return ring;
}

// The reported polygons of a part of a Boolean's result: per outer ring its outline with the holes
// it directly holds spliced in (each outer ring, then the islands inside its holes, in the
// result's order), and the net area (outer rings less their holes), doubled.
struct TResultPolygons {
    std::vector<TArrayPoint> Rings;
    std::vector<double> OuterAreas;  // of each outer ring alone
    Int128 DoubleNetArea = 0;
};

TResultPolygons PolygonsFromRings(const Paths& rings)
{
    TResultPolygons result;
    const std::vector<int32_t> parent = DirectlyHoldingRings(rings);
    std::vector<std::vector<int32_t>> inside(rings.size());
    std::vector<int32_t> top;
    for (size_t i = 0; i < rings.size(); ++i)
        (parent[i] < 0 ? top : inside[static_cast<size_t>(parent[i])]).push_back(static_cast<int32_t>(i));
    std::vector<int32_t> pending(top.rbegin(), top.rend());
    while (!pending.empty()) {
        const auto r = static_cast<size_t>(pending.back());
        pending.pop_back();
        pending.insert(pending.end(), inside[r].rbegin(), inside[r].rend());
        const Int128 outerArea = DoubleArea(rings[r]);
        if (outerArea < 0 || rings[r].empty())
            continue;  // a hole: spliced into its outer ring
        result.DoubleNetArea += outerArea;
        TArrayPoint ring = ClosedRing(rings[r]);
        for (int32_t hole : inside[r]) {
            const Int128 holeArea = DoubleArea(rings[static_cast<size_t>(hole)]);
            result.DoubleNetArea -= holeArea < 0 ? -holeArea : holeArea;
            ring = MergeHoleToPolygon(ring, ClosedRing(rings[static_cast<size_t>(hole)]));
        }
        result.Rings.push_back(std::move(ring));
        result.OuterAreas.push_back(static_cast<double>(outerArea) / 2.0);
    }
    return result;
}

// The stage bar moved from one position to the next as the jobs of a step are done.
class TStepBar {
public:
    TStepBar(const std::function<void(int)>& stage, int from, int to, size_t jobs) : Stage_(stage), From_(from), To_(to), Jobs_(std::max<size_t>(jobs, 1)) {}
    // After each job, from any thread.
    void JobDone() const
    {
        const size_t done = ++Done_;
        if (Stage_)
            Stage_(From_ + static_cast<int>(static_cast<uint64_t>(To_ - From_) * done / Jobs_));
    }

private:
    const std::function<void(int)>& Stage_;
    int From_, To_;
    size_t Jobs_;
    mutable std::atomic<size_t> Done_{0};
};

// Work split over all cores: the groups of both windows in one loop.
struct TWindowGroups {
    std::array<TBoxGroups, 2> Groups;

    size_t Count() const { return Groups[0].Count() + Groups[1].Count(); }
    // Window and group of a job.
    std::pair<int, size_t> Job(size_t job) const
    {
        return job < Groups[0].Count() ? std::pair<int, size_t>{0, job} : std::pair<int, size_t>{1, job - Groups[0].Count()};
    }
    // The jobs, the costliest first (cost(window, members)), so that no long one starts last.
    template <class Cost>
    std::vector<uint32_t> CostliestFirst(Cost&& cost) const
    {
        std::vector<uint64_t> costs(Count());
        for (size_t job = 0; job < costs.size(); ++job) {
            const auto [w, g] = Job(job);
            costs[job] = cost(w, Groups[static_cast<size_t>(w)].Group(g));
        }
        std::vector<uint32_t> order(costs.size());
        std::iota(order.begin(), order.end(), 0u);
        std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return costs[a] > costs[b]; });
        return order;
    }
};

// What each window covers with its unpaired shapes and not with its paired ones, group by group of
// shapes whose boxes meet, in the order of the groups' first shapes.
std::array<Paths, 2> AloneRings(const std::array<TCompareLayerElementList*, 2>& lists, const std::array<std::vector<TBooleanPart>, 2>& parts,
                                const std::function<void(int)>& stage)
{
    std::array<std::vector<int32_t>, 2> taking;  // the elements that take part, per window
    TWindowGroups work;
    for (size_t w = 0; w < 2; ++w) {
        std::vector<TGridBox> boxes;
        for (size_t i = 0; i < parts[w].size(); ++i)
            if (parts[w][i] != TBooleanPart::None) {
                taking[w].push_back(static_cast<int32_t>(i));
                boxes.push_back(GridBox((*lists[w])[i]));
            }
        work.Groups[w] = GroupMeetingBoxes(boxes);
    }
    std::vector<Paths> made(work.Count());
    std::atomic<bool> failed{false};
    const std::vector<uint32_t> order = work.CostliestFirst([&](int w, std::span<const int32_t> members) {
        uint64_t points = 0;
        for (int32_t member : members)
            points += static_cast<uint64_t>((*lists[static_cast<size_t>(w)])[static_cast<size_t>(taking[static_cast<size_t>(w)][static_cast<size_t>(member)])].Peaks);
        return points;
    });
    const TStepBar bar(stage, 20, 40, order.size());
    ParallelForEach(0, static_cast<int>(order.size()) - 1, [&](int at) {
        const size_t job = order[static_cast<size_t>(at)];
        const auto [w, g] = work.Job(job);
        Paths unpaired, paired;
        for (int32_t member : work.Groups[static_cast<size_t>(w)].Group(g)) {
            const auto i = static_cast<size_t>(taking[static_cast<size_t>(w)][static_cast<size_t>(member)]);
            (parts[static_cast<size_t>(w)][i] == TBooleanPart::Unpaired ? unpaired : paired).push_back(ToPath((*lists[static_cast<size_t>(w)])[i]));
        }
        if (!Difference(unpaired, paired, made[job]))
            failed = true;
        bar.JobDone();
    });
    if (failed)
        throw ClipperLib::clipperException("a Boolean failed");
    std::array<Paths, 2> alone;
    for (size_t job = 0; job < made.size(); ++job) {
        Paths& into = alone[static_cast<size_t>(work.Job(job).first)];
        for (Path& ring : made[job])
            into.push_back(std::move(ring));
        Paths().swap(made[job]);
    }
    return alone;
}

// The edges of a window's rings as boxes, ring after ring.
struct TRingEdges {
    std::vector<TGridBox> Boxes;
    std::vector<int32_t> Ring;   // the ring of each edge
    std::vector<uint32_t> Start; // ring r's edges are Boxes[Start[r] .. Start[r + 1])

    explicit TRingEdges(const Paths& rings)
    {
        Start.resize(rings.size() + 1, 0);
        for (size_t r = 0; r < rings.size(); ++r)
            Start[r + 1] = Start[r] + static_cast<uint32_t>(rings[r].size());
        Boxes.resize(Start.back());
        Ring.resize(Start.back());
        ParallelFor(0, static_cast<int>(rings.size()) - 1, [&](int r) {
            const Path& ring = rings[static_cast<size_t>(r)];
            for (size_t k = 0; k < ring.size(); ++k) {
                const ClipperLib::IntPoint a = ring[k], b = ring[(k + 1) % ring.size()];
                Boxes[Start[static_cast<size_t>(r)] + k] = {std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)};
                Ring[Start[static_cast<size_t>(r)] + k] = r;
            }
        });
    }
};

bool Rectilinear(const Path& ring)
{
    for (size_t k = 0; k < ring.size(); ++k) {
        const ClipperLib::IntPoint a = ring[k], b = ring[(k + 1) % ring.size()];
        if (a.X != b.X && a.Y != b.Y)
            return false;
    }
    return true;
}

// The part of a ring with axis-parallel edges inside a box, exactly (every crossing of the box's
// sides lies on the integer grid); where the ring leaves the box and comes back, the part runs
// along the box's side and back.
Path RectilinearRingInBox(const Path& ring, const TGridBox& box)
{
    Path in = ring, out;
    const auto clipSide = [&](auto&& inside, auto&& crossing) {
        out.clear();
        for (size_t k = 0; k < in.size(); ++k) {
            const ClipperLib::IntPoint a = in[k], b = in[(k + 1) % in.size()];
            const bool aIn = inside(a), bIn = inside(b);
            if (aIn)
                out.push_back(a);
            if (aIn != bIn)
                out.push_back(crossing(a, b));
        }
        in.swap(out);
    };
    // An axis-parallel edge that crosses a side of the box meets it at one of its own coordinates.
    const auto onX = [](ClipperLib::IntPoint a, ClipperLib::IntPoint, cInt x) { return ClipperLib::IntPoint(x, a.Y); };
    const auto onY = [](ClipperLib::IntPoint a, ClipperLib::IntPoint, cInt y) { return ClipperLib::IntPoint(a.X, y); };
    clipSide([&](ClipperLib::IntPoint p) { return p.X >= box.MinX; }, [&](auto a, auto b) { return onX(a, b, box.MinX); });
    clipSide([&](ClipperLib::IntPoint p) { return p.X <= box.MaxX; }, [&](auto a, auto b) { return onX(a, b, box.MaxX); });
    clipSide([&](ClipperLib::IntPoint p) { return p.Y >= box.MinY; }, [&](auto a, auto b) { return onY(a, b, box.MinY); });
    clipSide([&](ClipperLib::IntPoint p) { return p.Y <= box.MaxY; }, [&](auto a, auto b) { return onY(a, b, box.MaxY); });
    return in;
}

// Clip rings beyond this many are sorted out before a Boolean: only those that meet the subject
// (cross or touch its border, or lie inside it) can change the difference.
constexpr size_t ClipRingsTakenUnsorted = 64;

// Of the candidate clip rings (whose boxes meet the subject's rings' boxes), those that meet the
// subject: a ring whose box meets no box of the subject's edges lies wholly inside or wholly
// outside it, which its first point tells.
std::vector<int32_t> ClipRingsMeeting(const Paths& rings, const TRingEdges& edges, std::span<const int32_t> subject,
                                      const Paths& clipRings, const std::vector<TGridBox>& clipBoxes, std::vector<int32_t> candidates)
{
    std::vector<int32_t> subjectEdges;
    for (int32_t r : subject)
        for (uint32_t e = edges.Start[static_cast<size_t>(r)]; e < edges.Start[static_cast<size_t>(r) + 1]; ++e)
            subjectEdges.push_back(static_cast<int32_t>(e));
    const TBoxGrids grid(edges.Boxes, subjectEdges);
    std::vector<int32_t> kept;
    for (int32_t c : candidates) {
        bool meets = false;
        grid.ForEachMeeting(clipBoxes[static_cast<size_t>(c)], std::numeric_limits<int64_t>::max(), [&](int32_t) { meets = true; });
        if (!meets) {
            // Crossings of the subject's edges by the ray from the first point to the right: the
            // point lies on none of them.
            const ClipperLib::IntPoint p = clipRings[static_cast<size_t>(c)].front();
            bool inside = false;
            grid.ForEachMeeting({p.X, p.Y, std::numeric_limits<int32_t>::max(), p.Y}, std::numeric_limits<int64_t>::max(), [&](int32_t e) {
                const Path& ring = rings[static_cast<size_t>(edges.Ring[static_cast<size_t>(e)])];
                const size_t k = static_cast<size_t>(e) - edges.Start[static_cast<size_t>(edges.Ring[static_cast<size_t>(e)])];
                const ClipperLib::IntPoint a = ring[k], b = ring[(k + 1) % ring.size()];
                if ((a.Y > p.Y) == (b.Y > p.Y))
                    return;
                // x of the edge at p.Y, compared with p.X exactly: (p.Y - a.Y) (b.X - a.X) / (b.Y - a.Y) + a.X > p.X
                const Int128 dy = Int128{b.Y} - a.Y;
                const Int128 lhs = (Int128{p.Y} - a.Y) * (Int128{b.X} - a.X);
                const Int128 rhs = (Int128{p.X} - a.X) * dy;
                if (dy > 0 ? lhs > rhs : lhs < rhs)
                    inside = !inside;
            });
            meets = inside;
        }
        if (meets)
            kept.push_back(c);
    }
    return kept;
}

// What each window covers and the other does not: each group of a window's rings that may touch
// (the boxes of their edges meet), holes with the rings that hold them, less the other window's rings that meet them. The groups'
// polygons in the order of the groups' tops, from the top of the layout down, then from the left.
std::array<std::vector<TResultPolygons>, 2> OnlyPolygons(const std::array<Paths, 2>& alone, const std::function<void(int)>& stage)
{
    const std::array<std::vector<TGridBox>, 2> boxes{RingBoxes(alone[0]), RingBoxes(alone[1])};
    const std::array<TRingEdges, 2> edges{TRingEdges(alone[0]), TRingEdges(alone[1])};
    std::array<std::vector<uint8_t>, 2> rectilinear;
    for (size_t w = 0; w < 2; ++w) {
        rectilinear[w].resize(alone[w].size());
        ParallelFor(0, static_cast<int>(alone[w].size()) - 1, [&](int r) { rectilinear[w][static_cast<size_t>(r)] = Rectilinear(alone[w][static_cast<size_t>(r)]) ? 1 : 0; });
    }
    TWindowGroups work;
    for (size_t w = 0; w < 2; ++w) {
        // A hole goes with the ring that holds it, touching or not.
        std::vector<int32_t> holder = DirectlyHoldingRings(alone[w]);
        for (size_t r = 0; r < holder.size(); ++r)
            if (ClipperLib::Orientation(alone[w][r]))
                holder[r] = -1;  // an island is a subject of its own
        work.Groups[w] = GroupMeetingBoxes(edges[w].Boxes, edges[w].Ring, alone[w].size(), holder);
    }
    std::array<std::vector<int32_t>, 2> everyRing;
    for (size_t w = 0; w < 2; ++w) {
        everyRing[w].resize(alone[w].size());
        std::iota(everyRing[w].begin(), everyRing[w].end(), 0);
    }
    const std::array<TBoxGrids, 2> grids{TBoxGrids(boxes[0], everyRing[0]), TBoxGrids(boxes[1], everyRing[1])};
    std::array<std::vector<TResultPolygons>, 2> polygons;
    for (size_t w = 0; w < 2; ++w)
        polygons[w].resize(work.Groups[w].Count());
    std::atomic<bool> failed{false};
    const std::vector<uint32_t> order = work.CostliestFirst([&](int w, std::span<const int32_t> members) {
        uint64_t points = 0;
        for (int32_t r : members)
            points += alone[static_cast<size_t>(w)][static_cast<size_t>(r)].size();
        return points;
    });
    const TStepBar bar(stage, 40, 70, order.size());
    ParallelForEach(0, static_cast<int>(order.size()) - 1, [&](int at) {
        const auto [w, g] = work.Job(order[static_cast<size_t>(at)]);
        const auto own = static_cast<size_t>(w), other = static_cast<size_t>(1 - w);
        const std::span<const int32_t> group = work.Groups[own].Group(g);
        Paths subject;
        std::vector<int32_t> meeting;
        for (int32_t r : group) {
            subject.push_back(alone[own][static_cast<size_t>(r)]);
            grids[other].ForEachMeeting(boxes[own][static_cast<size_t>(r)], std::numeric_limits<int64_t>::max(), [&](int32_t c) { meeting.push_back(c); });
        }
        std::sort(meeting.begin(), meeting.end());
        meeting.erase(std::unique(meeting.begin(), meeting.end()), meeting.end());
        if (meeting.size() > ClipRingsTakenUnsorted)
            meeting = ClipRingsMeeting(alone[own], edges[own], group, alone[other], boxes[other], std::move(meeting));
        // Of a large clip ring only its part near the subject counts: a box one unit wider than
        // the subject's on every side, where the part's cut edges cannot touch the subject.
        TGridBox near = boxes[own][static_cast<size_t>(group.front())];
        for (int32_t r : group) {
            const TGridBox& b = boxes[own][static_cast<size_t>(r)];
            near = {std::min(near.MinX, b.MinX), std::min(near.MinY, b.MinY), std::max(near.MaxX, b.MaxX), std::max(near.MaxY, b.MaxY)};
        }
        near = {near.MinX - 1, near.MinY - 1, near.MaxX + 1, near.MaxY + 1};
        Paths clip;
        clip.reserve(meeting.size());
        for (int32_t c : meeting) {
            const Path& ring = alone[other][static_cast<size_t>(c)];
            if (near.Holds(boxes[other][static_cast<size_t>(c)]) || !rectilinear[other][static_cast<size_t>(c)])
                clip.push_back(ring);
            else if (Path part = RectilinearRingInBox(ring, near); part.size() >= 3)
                clip.push_back(std::move(part));
        }
        Paths only;
        if (!Difference(subject, clip, only))
            failed = true;
        polygons[own][g] = PolygonsFromRings(only);
        bar.JobDone();
    });
    if (failed)
        throw ClipperLib::clipperException("a Boolean failed");
    for (size_t w = 0; w < 2; ++w) {
        // Each group's box: its rings' boxes together.
        std::vector<TGridBox> groupBox(work.Groups[w].Count());
        std::vector<size_t> order(groupBox.size());
        for (size_t g = 0; g < groupBox.size(); ++g) {
            order[g] = g;
            const std::span<const int32_t> members = work.Groups[w].Group(g);
            TGridBox box = boxes[w][static_cast<size_t>(members.front())];
            for (int32_t r : members) {
                const TGridBox& b = boxes[w][static_cast<size_t>(r)];
                box = {std::min(box.MinX, b.MinX), std::min(box.MinY, b.MinY), std::max(box.MaxX, b.MaxX), std::max(box.MaxY, b.MaxY)};
            }
            groupBox[g] = box;
        }
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            return groupBox[a].MaxY != groupBox[b].MaxY ? groupBox[a].MaxY > groupBox[b].MaxY : groupBox[a].MinX < groupBox[b].MinX;
        });
        std::vector<TResultPolygons> sorted(order.size());
        for (size_t k = 0; k < order.size(); ++k)
            sorted[k] = std::move(polygons[w][order[k]]);
        polygons[w] = std::move(sorted);
    }
    return polygons;
}

// The working list becomes the polygons, group after group; returns their net area.
int64_t ElementsFromPolygons(std::vector<TResultPolygons>& groups, double areaThreshold, TCompareLayerElementList& out)
{
    // Where each group's polygons and points begin, then every group filled on its own.
    std::vector<size_t> firstElement(groups.size() + 1, 0), firstPoint(groups.size() + 1, 0);
    Int128 net = 0;
    for (size_t g = 0; g < groups.size(); ++g) {
        firstElement[g + 1] = firstElement[g] + groups[g].Rings.size();
        size_t points = 0;
        for (const TArrayPoint& ring : groups[g].Rings)
            points += ring.size();
        firstPoint[g + 1] = firstPoint[g] + points;
        net += groups[g].DoubleNetArea;
    }
    out.clear();
    out.Elements.resize(firstElement.back());
    out.Points.resize(firstPoint.back());
    ParallelFor(0, static_cast<int>(groups.size()) - 1, [&](int g) {
        TResultPolygons& group = groups[static_cast<size_t>(g)];
        TPoint* points = out.Points.data() + firstPoint[static_cast<size_t>(g)];
        for (size_t k = 0; k < group.Rings.size(); ++k) {
            const TArrayPoint& ring = group.Rings[k];
            TCompareLayerElement& e = *::new (&out.Elements[firstElement[static_cast<size_t>(g)] + k]) TCompareLayerElement;
            e.Peaks = static_cast<int32_t>(ring.size());
            e.PointMin = e.PointMax = ring.front();
            for (TPoint p : ring) {
                e.PointMin = MinPoint(e.PointMin, p);
                e.PointMax = MaxPoint(e.PointMax, p);
            }
            e.SameElementFound = group.OuterAreas[k] < areaThreshold;
            e.XYData = points;
            points = std::copy(ring.begin(), ring.end(), points);
        }
        group = {};
    });
    net /= 2;
    return net > std::numeric_limits<int64_t>::max() ? std::numeric_limits<int64_t>::max() : static_cast<int64_t>(net);
}

} // namespace

TBooleanOutcome CompareWithBooleans(TCompareLayerElementList& window0, TCompareLayerElementList& window1,
                                    double areaThreshold, std::array<int64_t, 2>& area, const std::function<void(int)>& stage,
                                    const TAnalysisMemory& budget)
{
    const std::array<TCompareLayerElementList*, 2> lists{&window0, &window1};
    // Counted before anything is made: first what sorting out the shapes takes, then, from their
    // outlines, what the Booleans of those taking part take.
    TAnalysisMemory need = budget;
    need.NeedBytes = 0;
    for (const TCompareLayerElementList* list : lists)
        need.NeedBytes = AddBytes(need.NeedBytes, AddBytes(TimesBytes(static_cast<int64_t>(list->size()), sizeof(TGridBox) + sizeof(TBooleanPart)),
                                                           TBoxGrids::BytesFor(static_cast<int64_t>(list->size()))));
    if (!need.Fits())
        throw TAnalysisMemoryRefused(need);
    std::array<std::vector<TBooleanPart>, 2> parts;
    for (size_t k = 0; k < 2; ++k) {
        const TCompareLayerElementList& list = *lists[k];
        parts[k] = BooleanParts(list);
        for (size_t i = 0; i < list.size(); ++i) {
            if (parts[k][i] == TBooleanPart::None)
                continue;
            ++need.Shapes;
            need.NeedBytes = AddBytes(need.NeedBytes, TimesBytes(list[i].Peaks, BooleanBytesPerPoint));
        }
    }
    if (!need.Fits())
        throw TAnalysisMemoryRefused(need);
    const auto reach = [&](int position) {
        if (stage)
            stage(position);
        ThrowIfWorkCancelled();
    };
    try {
        std::array<Paths, 2> alone = AloneRings(lists, parts, stage);
        for (std::vector<TBooleanPart>& p : parts)
            std::vector<TBooleanPart>().swap(p);
        reach(40);
        std::array<std::vector<TResultPolygons>, 2> only = OnlyPolygons(alone, stage);
        for (Paths& paths : alone)
            Paths().swap(paths);
        reach(70);
        for (size_t k = 0; k < 2; ++k)
            area[k] = ElementsFromPolygons(only[k], areaThreshold, *lists[k]);
        reach(80);
    } catch (const ClipperLib::clipperException&) {
        return TBooleanOutcome::Failed;
    }
    return TBooleanOutcome::Done;
}
