#include "analysis/PolygonDifference.h"

#include "analysis/RingCycles.h"
#include "analysis/RingSides.h"

#include <algorithm>
#include <unordered_map>

namespace {

// The engine's rings of one Boolean under the non-zero rule; none when subject has no ring with area.
bool EngineRings(ClipperLib::ClipType type, const ClipperLib::Paths& subject, const ClipperLib::Paths& clip, ClipperLib::Paths& rings)
{
    rings.clear();
    ClipperLib::Clipper engine;
    bool anySubject = false;
    for (const ClipperLib::Path& path : subject)
        anySubject = engine.AddPath(path, ClipperLib::ptSubject, true) || anySubject;
    if (!anySubject)
        return true;  // nothing with area to take from
    for (const ClipperLib::Path& path : clip)
        engine.AddPath(path, ClipperLib::ptClip, true);
    if (!engine.Execute(type, rings, ClipperLib::pftNonZero, ClipperLib::pftNonZero))
        return false;
    // The engine can give a ring of two points (no area); it bounds nothing.
    std::erase_if(rings, [](const ClipperLib::Path& ring) { return ring.size() < 3; });
    return true;
}

void AppendRing(const ClipperLib::Path& path, TPieceList& out)
{
    for (const ClipperLib::IntPoint& p : path)
        out.AddPoint({static_cast<int32_t>(p.X), static_cast<int32_t>(p.Y)});
    out.EndRing();
}

} // namespace

ClipperLib::Path EnginePath(std::span<const TPoint> ring)
{
    ClipperLib::Path path;
    path.reserve(ring.size());
    for (TPoint p : ring)
        path.emplace_back(static_cast<ClipperLib::cInt>(p.X), static_cast<ClipperLib::cInt>(p.Y));
    return path;
}

bool AppendDifference(const ClipperLib::Paths& subject, const ClipperLib::Paths& clip, TPieceList& out)
{
    ClipperLib::Paths made;
    if (!EngineRings(ClipperLib::ctDifference, subject, clip, made))
        return false;
    if (made.empty())
        return true;
    TRingSides(subject, clip).Turn(made);
    for (const ClipperLib::Path& ring : made)
        AppendRing(ring, out);
    return true;
}

bool UniteRings(const ClipperLib::Paths& rings, ClipperLib::Paths& united)
{
    united.clear();
    ClipperLib::Paths made;
    if (!EngineRings(ClipperLib::ctDifference, rings, {}, made))
        return false;
    // The engine's rings can run back along themselves where a hole reaches the hole next to it
    // along a line (a box that fills a hole from side to side splits it in two, which the engine
    // gives as one ring along the box's ends): traced again, such stretches cancel and each part
    // becomes a ring of its own.
    TPieceList points;
    for (const ClipperLib::Path& ring : made)
        AppendRing(ring, points);
    std::vector<std::span<const TPoint>> given;
    given.reserve(points.Rings());
    for (size_t r = 0; r < points.Rings(); ++r)
        given.push_back(points.Ring(r));
    const TRingCycles traced = TraceRingCycles(given);
    united.reserve(traced.Count());
    std::vector<uint64_t> keys;
    std::unordered_map<uint64_t, size_t> at;
    ClipperLib::Path open;
    for (size_t r = 0; r < traced.Count(); ++r) {
        const std::span<const TPoint> ring = traced.Cycle(r);
        keys.resize(ring.size());
        for (size_t k = 0; k < ring.size(); ++k)
            keys[k] = SweepKey(ring[k]);
        std::sort(keys.begin(), keys.end());
        if (std::adjacent_find(keys.begin(), keys.end()) == keys.end()) {
            united.push_back(EnginePath(ring));
            continue;
        }
        // Where a point comes again, the loop since it came first is a ring of its own.
        at.clear();
        open.clear();
        for (const TPoint p : ring) {
            const uint64_t key = SweepKey(p);
            if (const auto found = at.find(key); found != at.end()) {
                const size_t first = found->second;
                if (open.size() - first >= 3)
                    united.emplace_back(open.begin() + static_cast<std::ptrdiff_t>(first), open.end());
                for (size_t k = first; k < open.size(); ++k)
                    at.erase(SweepKey({static_cast<int32_t>(open[k].X), static_cast<int32_t>(open[k].Y)}));
                open.resize(first);
            }
            at.emplace(key, open.size());
            open.emplace_back(p.X, p.Y);
        }
        if (open.size() >= 3)
            united.push_back(open);
    }
    return true;
}
