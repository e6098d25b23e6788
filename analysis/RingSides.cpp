#include "analysis/RingSides.h"

#include <algorithm>
#include <numeric>
#include <tuple>

namespace {

// A piece of a line from one point toward another, as a TLineEdge of the given set; Low and High
// hold where it starts and where it ends along the line.
template <typename TEdge>
TEdge OnLine(ClipperLib::IntPoint p, ClipperLib::IntPoint q, int set)
{
    int64_t dx = q.X - p.X, dy = q.Y - p.Y;
    const int64_t step = std::gcd(dx, dy);
    dx /= step;
    dy /= step;
    int along = 1;
    if (dx < 0 || (dx == 0 && dy < 0)) {
        dx = -dx;
        dy = -dy;
        along = -1;
    }
    return {dx, dy, TInt128{p.Y} * dx - TInt128{p.X} * dy, set, TInt128{p.X} * dx + TInt128{p.Y} * dy,
            TInt128{q.X} * dx + TInt128{q.Y} * dy, along};
}

// Edges by line, then set.
template <typename TEdge>
auto LineKey(const TEdge& e) { return std::tie(e.A, e.B, e.Offset, e.Set); }

} // namespace

TRingSides::TRingSides(const ClipperLib::Paths& subject, const ClipperLib::Paths& clip)
{
    Add(subject, 0);
    Add(clip, 1);
    std::sort(Edges_.begin(), Edges_.end(), [](const TLineEdge& a, const TLineEdge& b) {
        return std::tuple_cat(LineKey(a), std::tie(a.Low)) < std::tuple_cat(LineKey(b), std::tie(b.Low));
    });
}

void TRingSides::Add(const ClipperLib::Paths& rings, int set)
{
    for (const ClipperLib::Path& ring : rings) {
        for (size_t i = 0; i < ring.size(); ++i) {
            const ClipperLib::IntPoint p = ring[i], q = ring[i + 1 < ring.size() ? i + 1 : 0];
            if (p == q)
                continue;
            TLineEdge e = OnLine<TLineEdge>(p, q, set);
            if (e.Low > e.High)
                std::swap(e.Low, e.High);
            Edges_.push_back(e);
        }
    }
}

int TRingSides::Change(ClipperLib::IntPoint from, ClipperLib::IntPoint to) const
{
    int change = 0;
    for (int set = 0; set < 2; ++set) {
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

int TRingSides::Side(const ClipperLib::Path& ring) const
{
    int left = 0, right = 0;
    for (size_t i = 0; i < ring.size(); ++i) {
        const ClipperLib::IntPoint p = ring[i], q = ring[i + 1 < ring.size() ? i + 1 : 0];
        if (p == q)
            continue;
        const int change = Change(p, q);
        left += change > 0 ? 1 : 0;
        right += change < 0 ? 1 : 0;
    }
    return left == 0 && right == 0 ? 0 : (left >= right ? 1 : -1);
}
