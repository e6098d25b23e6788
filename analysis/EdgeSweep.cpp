/*
 * Run sorts each edge's low and high ends by sweep key, then walks the two sorted lists together,
 * one distinct point at a time. A std::set ordered by TEdgeOrder holds the edges crossed, left to
 * right, and each point is found in it by a lookup on the point itself. The point is reported
 * through reach first; then edges ending at it are erased and edges beginning at it are inserted
 * before passed. where keeps each edge's set iterator, so erasing needs no search.
 */
#include "analysis/EdgeSweep.h"

#include <algorithm>
#include <set>

namespace {

// The point just above `At`, for finding the edges left of it.
struct TAbove {
    TPoint At;
};

// An edge on its way up: its ends in sweep order.
struct TRising {
    TPoint Low, High;
};

// The edges the sweep line crosses, from left to right. Edges never cross, so the order that holds
// where the later of two edges begins holds as long as both are crossed.
struct TEdgeOrder {
    using is_transparent = void;
    const TRising* Edges;

    // Negative when the edge comes before p from left to right, as the point lookups below read
    // it.
    int Side(int32_t e, TPoint p) const { return SideOfLine(Edges[e].Low, Edges[e].High, p); }

    bool operator()(int32_t a, int32_t b) const
    {
        if (a == b)
            return false;
        const TRising &ea = Edges[a], &eb = Edges[b];
        // When a began no later than b, b's low end is tested against a's line, or b's high end if
        // the low end lies on that line. Collinear edges fall back to their indices, so the order
        // stays strict.
        if (!SweepBefore(eb.Low, ea.Low)) {
            int s = Side(a, eb.Low);
            if (s == 0)
                s = Side(a, eb.High);
            return s == 0 ? a < b : s < 0;
        }
        // Here b began first: the same test against b's line, with the sign reversed.
        int s = Side(b, ea.Low);
        if (s == 0)
            s = Side(b, ea.High);
        return s == 0 ? a < b : s > 0;
    }
    bool operator()(int32_t e, TPoint p) const { return Side(e, p) < 0; }
    bool operator()(TPoint p, int32_t e) const { return Side(e, p) > 0; }
    // A point on the edge's line counts as right of the edge when the edge's top lies left of it,
    // so edges rising leftward from At stay left of its upward side.
    bool operator()(int32_t e, TAbove p) const
    {
        const int s = Side(e, p.At);
        return s < 0 || (s == 0 && Edges[e].High.X < p.At.X);
    }
    bool operator()(TAbove p, int32_t e) const
    {
        const int s = Side(e, p.At);
        return s > 0 || (s == 0 && Edges[e].High.X > p.At.X);
    }
};

// An edge's end where the sweep meets it.
struct TEnd {
    uint64_t Key;  // SweepKey of the point
    int32_t Edge;
    // Ties on the key are broken by the edge index, so all ends at one point lie next to each
    // other and Run takes them as one group.
    bool operator<(const TEnd& o) const { return Key != o.Key ? Key < o.Key : Edge < o.Edge; }
};

} // namespace

void TEdgeSweep::Run(const std::function<void(const TAtPoint&)>& reach, const std::function<void(TPoint, int32_t)>& passed) const
{
    const size_t n = Edges_.size();
    std::vector<TRising> rising(n);
    std::vector<TEnd> lows(n), highs(n);
    for (size_t e = 0; e < n; ++e) {
        rising[e] = {Low(e), High(e)};
        lows[e] = {SweepKey(rising[e].Low), static_cast<int32_t>(e)};
        highs[e] = {SweepKey(rising[e].High), static_cast<int32_t>(e)};
    }
    std::sort(lows.begin(), lows.end());
    std::sort(highs.begin(), highs.end());
    using TCrossed = std::set<int32_t, TEdgeOrder>;
    TCrossed crossed(TEdgeOrder{rising.data()});
    std::vector<TCrossed::iterator> where(n, crossed.end());
    std::vector<int32_t> onIt, ending, beginning;
    const TEdgeOrder order{rising.data()};
    size_t nextLow = 0, nextHigh = 0;
    while (nextLow < n || nextHigh < n) {
        // When both keys are equal, the low end supplies q; both name the same point, and both
        // groups are consumed at that key.
        const bool fromLow = nextLow < n && (nextHigh == n || lows[nextLow].Key <= highs[nextHigh].Key);
        const uint64_t key = fromLow ? lows[nextLow].Key : highs[nextHigh].Key;
        const TPoint q = fromLow ? rising[static_cast<size_t>(lows[nextLow].Edge)].Low : rising[static_cast<size_t>(highs[nextHigh].Edge)].High;
        // This is the first crossed edge not strictly left of q. The loop collects the run of
        // edges whose line passes through q, including edges that end at q, which are still in the
        // set.
        const auto at = crossed.lower_bound(q);
        onIt.clear();
        for (auto it = at; it != crossed.end() && order.Side(*it, q) == 0; ++it)
            onIt.push_back(*it);
        ending.clear();
        for (size_t k = nextHigh; k < n && highs[k].Key == key; ++k)
            ending.push_back(highs[k].Edge);
        beginning.clear();
        for (size_t k = nextLow; k < n && lows[k].Key == key; ++k)
            beginning.push_back(lows[k].Edge);
        reach({q, onIt, at == crossed.begin() ? -1 : *std::prev(at), ending, beginning});
        for (; nextHigh < n && highs[nextHigh].Key == key; ++nextHigh) {
            auto& it = where[static_cast<size_t>(highs[nextHigh].Edge)];
            // Zero-length edges were never inserted, so their iterator stays end() and nothing is
            // erased.
            if (it != crossed.end()) {
                crossed.erase(it);
                it = crossed.end();
            }
        }
        for (; nextLow < n && lows[nextLow].Key == key; ++nextLow) {
            const int32_t e = lows[nextLow].Edge;
            // An edge with equal ends has no line for Side to test against, so it is kept out of
            // the order.
            if (rising[static_cast<size_t>(e)].Low != rising[static_cast<size_t>(e)].High)
                where[static_cast<size_t>(e)] = crossed.insert(e).first;
        }
        // This is looked up after the edges beginning at q are inserted, so they take part in
        // finding the edge left of q's upward side.
        const auto above = crossed.lower_bound(TAbove{q});
        passed(q, above == crossed.begin() ? -1 : *std::prev(above));
    }
}
