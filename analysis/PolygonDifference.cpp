#include "analysis/PolygonDifference.h"

namespace {

// Edge record, local minima and scan beams per input point, the input path's copy, and output
// points with their tree nodes; with the tracing and splicing of the result, which fit in what the
// engine has freed. About 220 bytes were seen where shapes overlap much.
constexpr uint64_t EngineBytesPerPoint = 256;

void AppendRing(const ClipperLib::Path& path, bool hole, TPieceList& out)
{
    const bool counterClockwise = ClipperLib::Orientation(path);
    const size_t n = path.size();
    for (size_t k = 0; k < n; ++k) {
        const ClipperLib::IntPoint& p = path[counterClockwise != hole ? k : n - 1 - k];
        out.AddPoint({static_cast<int32_t>(p.X), static_cast<int32_t>(p.Y)});
    }
    out.EndRing();
}

// The outlines under `top` with their holes; islands in holes follow as pieces of their own.
void AppendOutlines(const ClipperLib::PolyNode& top, TPieceList& out)
{
    std::vector<const ClipperLib::PolyNode*> pending(top.Childs.rbegin(), top.Childs.rend());
    while (!pending.empty()) {
        const ClipperLib::PolyNode* outline = pending.back();
        pending.pop_back();
        AppendRing(outline->Contour, false, out);
        for (const ClipperLib::PolyNode* hole : outline->Childs)
            AppendRing(hole->Contour, true, out);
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

uint64_t DifferenceBytes(uint64_t points)
{
    return points * EngineBytesPerPoint;
}
