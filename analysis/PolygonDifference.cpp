#include "analysis/PolygonDifference.h"

#include "analysis/RingCycles.h"

#include <algorithm>
#include <unordered_map>

namespace {

// The ring as the engine turns it: counter-clockwise where it bounds what the result covers from
// outside, clockwise around a hole, by the engine's own count of what it covers at its edges.
void AppendRing(const ClipperLib::Path& path, TPieceList& out)
{
    for (const ClipperLib::IntPoint& p : path)
        out.AddPoint({static_cast<int32_t>(p.X), static_cast<int32_t>(p.Y)});
    out.EndRing();
}

// The outlines under `top` with their holes; islands in holes follow as pieces of their own.
void AppendOutlines(const ClipperLib::PolyNode& top, TPieceList& out)
{
    std::vector<const ClipperLib::PolyNode*> pending(top.Childs.rbegin(), top.Childs.rend());
    while (!pending.empty()) {
        const ClipperLib::PolyNode* outline = pending.back();
        pending.pop_back();
        AppendRing(outline->Contour, out);
        for (const ClipperLib::PolyNode* hole : outline->Childs)
            AppendRing(hole->Contour, out);
        out.EndPiece();
        for (auto hole = outline->Childs.rbegin(); hole != outline->Childs.rend(); ++hole)
            pending.insert(pending.end(), (*hole)->Childs.rbegin(), (*hole)->Childs.rend());
    }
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
    ClipperLib::Clipper engine;
    bool anySubject = false;
    for (const ClipperLib::Path& path : subject)
        anySubject = engine.AddPath(path, ClipperLib::ptSubject, true) || anySubject;
    if (!anySubject)
        return true;  // nothing with area to take from
    for (const ClipperLib::Path& path : clip)
        engine.AddPath(path, ClipperLib::ptClip, true);
    ClipperLib::PolyTree tree;
    if (!engine.Execute(ClipperLib::ctDifference, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero))
        return false;
    AppendOutlines(tree, out);
    return true;
}

bool UniteRings(const ClipperLib::Paths& rings, ClipperLib::Paths& united)
{
    united.clear();
    TPieceList made;
    if (!AppendDifference(rings, {}, made))
        return false;
    // The engine's rings can run back along themselves where a hole reaches the hole next to it
    // along a line (a box that fills a hole from side to side splits it in two, which the engine
    // gives as one ring along the box's ends): traced again, such stretches cancel and each part
    // becomes a ring of its own.
    std::vector<std::span<const TPoint>> given;
    given.reserve(made.Rings());
    for (size_t r = 0; r < made.Rings(); ++r)
        given.push_back(made.Ring(r));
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
