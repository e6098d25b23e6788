#include "analysis/RingSides.h"

#include <algorithm>
#include <numeric>
#include <tuple>

namespace {

// A piece of a line from one point toward another, as a TLineEdge of the given set; Low and High
// hold where it starts and where it ends along the line.
template <typename TEdge>
TEdge OnLine(ClipperLib::IntPoint p, ClipperLib::IntPoint q, int8_t set)
{
    int64_t dx = q.X - p.X, dy = q.Y - p.Y;
    const int64_t step = std::gcd(dx, dy);
    dx /= step;
    dy /= step;
    int8_t along = 1;
    if (dx < 0 || (dx == 0 && dy < 0)) {
        dx = -dx;
        dy = -dy;
        along = -1;
    }
    return {dx, dy, TInt128{p.Y} * dx - TInt128{p.X} * dy, TInt128{p.X} * dx + TInt128{p.Y} * dy, TInt128{q.X} * dx + TInt128{q.Y} * dy,
            static_cast<int8_t>(set), along};
}

// Edges by line, then set.
template <typename TEdge>
auto LineKey(const TEdge& e) { return std::tie(e.A, e.B, e.Offset, e.Set); }

// A number for a line, the same for every edge on it (two lines may share one).
template <typename TEdge>
uint64_t LineNumber(const TEdge& e)
{
    uint64_t h = static_cast<uint64_t>(e.A) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(e.B) * 0xC2B2AE3D27D4EB4Full;
    h ^= static_cast<uint64_t>(e.Offset) * 0x165667B19E3779F9ull ^ static_cast<uint64_t>(e.Offset >> 64) * 0x27D4EB2F165667C5ull;
    return h ^ (h >> 29);
}

// A ring's first edge that has a length; false when it has none.
bool FirstEdge(const ClipperLib::Path& ring, ClipperLib::IntPoint& from, ClipperLib::IntPoint& to)
{
    for (size_t i = 0; i < ring.size(); ++i) {
        from = ring[i];
        to = ring[i + 1 < ring.size() ? i + 1 : 0];
        if (from != to)
            return true;
    }
    return false;
}

} // namespace

void TRingSides::File(const std::vector<uint64_t>* lines)
{
    Edges_.clear();
    for (int8_t set = 0; set < 2; ++set) {
        for (const ClipperLib::Path& ring : set == 0 ? Subject_ : Clip_) {
            for (size_t i = 0; i < ring.size(); ++i) {
                const ClipperLib::IntPoint p = ring[i], q = ring[i + 1 < ring.size() ? i + 1 : 0];
                if (p == q)
                    continue;
                TLineEdge e = OnLine<TLineEdge>(p, q, set);
                if (lines != nullptr && !std::binary_search(lines->begin(), lines->end(), LineNumber(e)))
                    continue;
                if (e.Low > e.High)
                    std::swap(e.Low, e.High);
                Edges_.push_back(e);
            }
        }
    }
    std::sort(Edges_.begin(), Edges_.end(), [](const TLineEdge& a, const TLineEdge& b) {
        return std::tuple_cat(LineKey(a), std::tie(a.Low)) < std::tuple_cat(LineKey(b), std::tie(b.Low));
    });
    Whole_ = lines == nullptr;
}

bool TRingSides::Exact() const
{
    int diagonalParity = -1;
    for (const ClipperLib::Paths* side : {&Subject_, &Clip_}) {
        for (const ClipperLib::Path& ring : *side) {
            for (size_t i = 0; i < ring.size(); ++i) {
                const ClipperLib::IntPoint p = ring[i], q = ring[i + 1 < ring.size() ? i + 1 : 0];
                const int64_t dx = q.X - p.X, dy = q.Y - p.Y;
                if (dx == 0 || dy == 0)
                    continue;
                if (dx != dy && dx != -dy)
                    return false;
                const int parity = static_cast<int>((p.X + p.Y) & 1);
                if (diagonalParity >= 0 && parity != diagonalParity)
                    return false;
                diagonalParity = parity;
            }
        }
    }
    return true;
}

void TRingSides::Turn(ClipperLib::Paths& rings)
{
    if (!Exact())
        return;
    // Lines are filed whole or not at all, so a first edge on a line left out reads as no change.
    std::vector<uint64_t> lines;
    lines.reserve(rings.size());
    ClipperLib::IntPoint from, to;
    for (const ClipperLib::Path& ring : rings) {
        if (FirstEdge(ring, from, to))
            lines.push_back(LineNumber(OnLine<TLineEdge>(from, to, 0)));
    }
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    File(&lines);
    std::vector<size_t> wrong;
    for (size_t r = 0; r < rings.size(); ++r) {
        if (FirstEdge(rings[r], from, to) && Change(from, to) < 0)
            wrong.push_back(r);
    }
    if (wrong.empty())
        return;
    // Few rings are turned wrong: each is turned only where every edge of it that lies on given
    // edges says so. Where one side's rings cover some place more than once (they overlap where a
    // shape crosses itself), the edges disagree, and the engine's turn, by its own count, stays.
    File(nullptr);
    for (const size_t r : wrong) {
        ClipperLib::Path& ring = rings[r];
        bool all = true;
        for (size_t i = 0; i < ring.size() && all; ++i) {
            const ClipperLib::IntPoint p = ring[i], q = ring[i + 1 < ring.size() ? i + 1 : 0];
            all = p == q || Change(p, q) <= 0;
        }
        if (all)
            std::reverse(ring.begin(), ring.end());
    }
}

int TRingSides::Change(ClipperLib::IntPoint from, ClipperLib::IntPoint to) const
{
    int change = 0;
    for (int8_t set = 0; set < 2; ++set) {
        const TLineEdge piece = OnLine<TLineEdge>(from, to, set);
        const bool forward = piece.Along > 0;
        const TInt128 start = piece.Low;
        // The edges of one side on one line do not overlap: the last one starting before the
        // piece (at its start, when the piece runs forward along the line) is the only one that
        // can hold it.
        const auto first = std::lower_bound(Edges_.begin(), Edges_.end(), piece,
                                            [](const TLineEdge& e, const TLineEdge& key) { return LineKey(e) < LineKey(key); });
        const auto end = std::partition_point(first, Edges_.end(), [&](const TLineEdge& e) {
            return LineKey(e) == LineKey(piece) && (forward ? e.Low <= start : e.Low < start);
        });
        if (end == first)
            continue;
        const TLineEdge& e = *(end - 1);
        if (forward ? e.High > start : e.High >= start)
            change += (set == 0 ? 1 : -1) * e.Along * piece.Along;
    }
    return change;
}

int TRingSides::Side(const ClipperLib::Path& ring)
{
    if (!Whole_)
        File(nullptr);
    for (size_t i = 0; i < ring.size(); ++i) {
        const ClipperLib::IntPoint p = ring[i], q = ring[i + 1 < ring.size() ? i + 1 : 0];
        if (p == q)
            continue;
        if (const int change = Change(p, q); change != 0)
            return change > 0 ? 1 : -1;
    }
    return 0;
}
