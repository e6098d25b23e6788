#include "analysis/LayerTiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <vector>

namespace {

struct TPlainEdge {
    TPoint A, B;
};

bool Within(const TPlainEdge& e, TPoint p)
{
    return std::min(e.A.X, e.B.X) <= p.X && p.X <= std::max(e.A.X, e.B.X) && std::min(e.A.Y, e.B.Y) <= p.Y && p.Y <= std::max(e.A.Y, e.B.Y);
}

// The points two edges can add, pair by pair: on one line, the ends of each strictly inside the
// other; else one where they meet, unless that is an end of both.
uint64_t PlainCrossings(const std::vector<TTileShape>& shapes, const TSearchBox& clip)
{
    std::vector<TPlainEdge> edges;
    const auto onSide = [&](TPoint a, TPoint b) {
        return (a.X == b.X && (a.X == clip.MinX || a.X == clip.MaxX)) || (a.Y == b.Y && (a.Y == clip.MinY || a.Y == clip.MaxY));
    };
    for (const TTileShape& s : shapes) {
        std::vector<TPoint> ring;
        if (s.IsBox())
            ring = {{s.MinX, s.MinY}, {s.MaxX, s.MinY}, {s.MaxX, s.MaxY}, {s.MinX, s.MaxY}};
        else
            ring.assign(s.Points, s.Points + s.Count);
        for (size_t k = 0; k < ring.size(); ++k) {
            const TPoint a = ring[k], b = ring[(k + 1) % ring.size()];
            if (a != b && !onSide(a, b))
                edges.push_back({a, b});
        }
    }
    uint64_t count = 0;
    for (size_t i = 0; i < edges.size(); ++i)
        for (size_t j = i + 1; j < edges.size(); ++j) {
            const TPlainEdge &e = edges[i], &f = edges[j];
            const int s1 = SideOfLine(e.A, e.B, f.A), s2 = SideOfLine(e.A, e.B, f.B);
            const int s3 = SideOfLine(f.A, f.B, e.A), s4 = SideOfLine(f.A, f.B, e.B);
            if (s1 == 0 && s2 == 0) {
                for (const TPoint p : {f.A, f.B})
                    count += p != e.A && p != e.B && Within(e, p) ? 1 : 0;
                for (const TPoint p : {e.A, e.B})
                    count += p != f.A && p != f.B && Within(f, p) ? 1 : 0;
                continue;
            }
            if (s1 * s2 > 0 || s3 * s4 > 0)
                continue;
            const bool endOfE = s3 == 0 || s4 == 0, endOfF = s1 == 0 || s2 == 0;
            count += endOfE && endOfF ? 0 : 1;
        }
    return count;
}

// The crossings a tile's shapes can add, counted by the sweep for edges along X and Y and by the
// pairs of edges at other slopes, are those found pair by pair: random boxes, staircases and
// 45-degree shapes on a coarse grid, so that edges share lines, ends and stretches, some lying on
// the clip box's sides.
TEST(LayerTiles, CrossingsCountedAreThoseFoundPairByPair)
{
    for (uint32_t seed = 0; seed < 600; ++seed) {
        std::mt19937 random(seed);
        const auto coordinate = [&](int32_t high) { return std::uniform_int_distribution<int32_t>(0, high)(random); };
        const bool slanted = seed % 3 == 2;
        const int shapes = 1 + coordinate(seed % 2 == 0 ? 12 : 80);
        const int32_t side = 4 + coordinate(40);
        std::vector<TTileShape> given;
        std::vector<std::vector<TPoint>> outlines;
        outlines.reserve(static_cast<size_t>(shapes));
        for (int k = 0; k < shapes; ++k) {
            const int32_t x = coordinate(side), y = coordinate(side), w = 1 + coordinate(side / 2), h = 1 + coordinate(side / 2);
            TTileShape s;
            s.MinX = x;
            s.MinY = y;
            s.MaxX = x + w;
            s.MaxY = y + h;
            const int kind = coordinate(2);
            if (kind == 1)  // a staircase of two steps
                outlines.push_back({{x, y}, {x + w, y}, {x + w, y + h}, {x + w / 2, y + h}, {x + w / 2, y + h / 2}, {x, y + h / 2}});
            else if (kind == 2 && slanted)  // a 45-degree triangle
                outlines.push_back({{x, y}, {x + 2 * w, y}, {x + w, y + w}});
            if (kind != 0 && !outlines.empty() && (kind == 1 || slanted)) {
                const std::vector<TPoint>& ring = outlines.back();
                s.Points = ring.data();
                s.Count = static_cast<uint32_t>(ring.size());
                s.MaxX = std::max_element(ring.begin(), ring.end(), [](TPoint a, TPoint b) { return a.X < b.X; })->X;
                s.MaxY = std::max_element(ring.begin(), ring.end(), [](TPoint a, TPoint b) { return a.Y < b.Y; })->Y;
            }
            given.push_back(s);
        }
        const TSearchBox clip{0, 0, side, side};
        TTileShapes shapesOfTile(given.begin(), given.end());
        EXPECT_EQ(CountCrossingsBound(shapesOfTile, clip, std::numeric_limits<uint64_t>::max() / 4), PlainCrossings(given, clip))
            << "seed " << seed << (slanted ? ", 45-degree shapes among them" : "");
    }
}

} // namespace
