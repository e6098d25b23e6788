/*
 * Cuts a piece's rings in two again and again until a part holds at most mostPoints points, is 48
 * cuts deep, or has no exact cut that takes points off either side. Each cut runs near the median
 * of the points' coordinates, across the box's longer side first. Each part's rings are clipped to
 * its side of the line. Each part left whole becomes one tile: its rings are one piece of
 * out.Rings, and its box goes to out.Boxes at the same index.
 */
#include "analysis/PieceTiles.h"

#include <algorithm>
#include <array>

namespace {

using TRings = std::vector<std::vector<TPoint>>;

constexpr int MostCutTries = 16;
constexpr int MostDepth = 48;

int32_t Along(TPoint p, bool alongY) { return alongY ? p.Y : p.X; }

// Where edge a-b meets the line at `cut` across the axis, exactly.
TPoint Crossing(TPoint a, TPoint b, bool alongY, int32_t cut)
{
    const int64_t da = Along(a, alongY), db = Along(b, alongY);
    const int64_t oa = alongY ? a.X : a.Y, ob = alongY ? b.X : b.Y;
    // CutsExactly has checked the line, so the division leaves no remainder; the 128-bit product
    // keeps (cut - da) * (ob - oa), up to about 2^64, from overflowing.
    const auto other = static_cast<int32_t>(oa + static_cast<int64_t>(TInt128{cut - da} * (ob - oa) / (db - da)));
    return alongY ? TPoint{other, cut} : TPoint{cut, other};
}

// Whether every edge that crosses the line meets it at a grid point.
bool CutsExactly(const TRings& rings, bool alongY, int32_t cut)
{
    for (const auto& ring : rings)
        for (size_t k = 0; k < ring.size(); ++k) {
            const TPoint a = ring[k], b = ring[(k + 1) % ring.size()];
            const int64_t da = Along(a, alongY), db = Along(b, alongY);
            // Only an edge with ends strictly on both sides counts, since an edge ending on the
            // line meets it at that end. E.g. edge (0,0)-(3,1) meets X = 1 at Y = 1/3, so that cut
            // is refused.
            if ((da < cut && db > cut) || (da > cut && db < cut)) {
                const int64_t oa = alongY ? a.X : a.Y, ob = alongY ? b.X : b.Y;
                if (TInt128{cut - da} * (ob - oa) % (db - da) != 0)
                    return false;
            }
        }
    return true;
}

// The part of a ring on one side of the line (the line itself included), running along the line
// where the ring is on the other side.
std::vector<TPoint> RingOnSide(const std::vector<TPoint>& ring, bool alongY, int32_t cut, bool below)
{
    std::vector<TPoint> part;
    const auto inside = [&](TPoint p) { return below ? Along(p, alongY) <= cut : Along(p, alongY) >= cut; };
    for (size_t k = 0; k < ring.size(); ++k) {
        const TPoint a = ring[k], b = ring[(k + 1) % ring.size()];
        if (inside(a))
            part.push_back(a);
        // An end on the line is pushed as a point of this side in its own turn, so a crossing
        // there would only repeat it.
        if (inside(a) != inside(b) && Along(a, alongY) != cut && Along(b, alongY) != cut)
            part.push_back(Crossing(a, b, alongY, cut));
    }
    return part;
}

size_t PointCount(const TRings& rings)
{
    size_t n = 0;
    for (const auto& ring : rings)
        n += ring.size();
    return n;
}

void AddTile(const TRings& rings, TTileList& out)
{
    TSearchBox box;
    bool first = true;
    for (const auto& ring : rings) {
        if (ring.empty())
            continue;
        const TSearchBox b = RingBox(ring);
        box = first ? b : box.Joined(b);
        first = false;
        out.Rings.AddRing(ring);
    }
    out.Rings.EndPiece();
    out.Boxes.push_back(box);
}

void Cut(TRings rings, size_t mostPoints, int depth, TTileList& out)
{
    const size_t points = PointCount(rings);
    if (points <= mostPoints || depth >= MostDepth) {
        AddTile(rings, out);
        return;
    }
    // rings is never empty here: the entry point drops an empty list, and only non-empty halves
    // recurse.
    TSearchBox box = RingBox(rings.front());
    for (const auto& ring : rings)
        box = box.Joined(RingBox(ring));
    const bool wide = box.MaxX - box.MinX >= box.MaxY - box.MinY;
    for (const bool alongY : {!wide, wide}) {
        const int64_t low = alongY ? box.MinY : box.MinX, high = alongY ? box.MaxY : box.MaxX;
        if (high - low < 2)
            continue;
        std::vector<int32_t> coordinates;
        coordinates.reserve(points);
        for (const auto& ring : rings)
            for (TPoint p : ring)
                coordinates.push_back(Along(p, alongY));
        std::nth_element(coordinates.begin(), coordinates.begin() + static_cast<std::ptrdiff_t>(coordinates.size() / 2), coordinates.end());
        // The cut stays one unit inside the box's ends, so each side keeps some extent; e.g. for a
        // box 0..10 whose median is 0, the first cut is at 1.
        const int64_t middle = std::clamp<int64_t>(coordinates[coordinates.size() / 2], low + 1, high - 1);
        for (int attempt = 0; attempt < MostCutTries; ++attempt) {
            // Tries go to the middle, then -1, +1, -2, +2 and so on, ending at -8; clamping can
            // repeat a cut near the box's ends.
            const int64_t offset = (attempt + 1) / 2;
            const auto cut = static_cast<int32_t>(std::clamp<int64_t>(middle + (attempt % 2 == 0 ? offset : -offset), low + 1, high - 1));
            if (!CutsExactly(rings, alongY, cut))
                continue;
            std::array<TRings, 2> halves;
            for (const auto& ring : rings)
                for (const bool below : {true, false})
                    if (auto part = RingOnSide(ring, alongY, cut, below); part.size() >= 3)
                        halves[below ? 0 : 1].push_back(std::move(part));
            // The break leaves only this axis: the other axis is still tried before the piece
            // becomes one tile.
            if (PointCount(halves[0]) >= points || PointCount(halves[1]) >= points)
                break;  // the cut takes nothing off: keep the piece whole
            // The whole's rings are freed before the halves recurse, so a chain of cuts does not
            // keep every level's copy.
            TRings().swap(rings);
            for (TRings& half : halves)
                if (!half.empty())
                    Cut(std::move(half), mostPoints, depth + 1, out);
            return;
        }
    }
    AddTile(rings, out);
}

} // namespace

void CutIntoTiles(std::span<const std::span<const TPoint>> rings, size_t mostPoints, TTileList& out)
{
    // Rings of fewer than three points are skipped; with none left, nothing is appended.
    TRings copy;
    for (std::span<const TPoint> ring : rings)
        if (ring.size() >= 3)
            copy.emplace_back(ring.begin(), ring.end());
    if (!copy.empty())
        Cut(std::move(copy), mostPoints, 0, out);
}
