// The Boolean stage of the layer compare against one Boolean of each whole layer: the same pieces,
// area for area, on hand-made cases and on random ones of the same kinds.
#include "analysis/CompareBooleans.h"
#include "analysis/PolygonDifference.h"
#include "analysis/RingGeometry.h"
#include "common/ParallelFor.h"
#include "layoutdb/CADFunctions.h"

#include <clipper.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Shape {
    TArrayPoint XY;  // closed: the first point repeated last
    bool Rectangle = false;
};

Shape Rect(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    return {BoxOutline({x0, y0}, {x1, y1}), true};
}

Shape Polygon(TArrayPoint xy)
{
    xy.push_back(xy.front());
    return {std::move(xy), false};
}

// One layer of both windows: each window's own shapes, and shapes both have (paired).
struct Layer {
    std::vector<Shape> Own[2];
    std::vector<Shape> Shared;
};

TCompareLayerElementList Elements(const Layer& layer, int window)
{
    TCompareLayerElementList list;
    const auto add = [&](const Shape& s, bool paired) {
        TPoint min = s.XY.front(), max = s.XY.front();
        for (TPoint p : s.XY) {
            min = MinPoint(min, p);
            max = MaxPoint(max, p);
        }
        AddCompareElement(list, min, max, s.XY, s.Rectangle);
        list[list.size() - 1].SameElementFound = paired;
    };
    // Shared shapes first in one window and last in the other.
    if (window == 0)
        for (const Shape& s : layer.Shared)
            add(s, true);
    for (const Shape& s : layer.Own[window])
        add(s, false);
    if (window == 1)
        for (const Shape& s : layer.Shared)
            add(s, true);
    return list;
}

// The shapes for the polygon engine, each counter-clockwise.
ClipperLib::Paths Paths(const std::vector<Shape>& shapes)
{
    ClipperLib::Paths paths;
    for (const Shape& s : shapes) {
        paths.push_back(EnginePath(s.XY));
        if (!ClipperLib::Orientation(paths.back()))
            ClipperLib::ReversePath(paths.back());
    }
    return paths;
}

ClipperLib::Paths Difference(const ClipperLib::Paths& subject, const ClipperLib::Paths& clip)
{
    ClipperLib::Clipper engine;
    engine.AddPaths(subject, ClipperLib::ptSubject, true);
    engine.AddPaths(clip, ClipperLib::ptClip, true);
    ClipperLib::Paths out;
    engine.Execute(ClipperLib::ctDifference, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    return out;
}

// A piece as the test compares it: its box and twice its net area.
struct Piece {
    int64_t MinX, MinY, MaxX, MaxY;
    TInt128 DoubleArea;
    bool operator<(const Piece& o) const
    {
        return std::tie(MinX, MinY, MaxX, MaxY, DoubleArea) < std::tie(o.MinX, o.MinY, o.MaxX, o.MaxY, o.DoubleArea);
    }
    bool operator==(const Piece& o) const = default;
};

std::string Describe(const std::vector<Piece>& pieces)
{
    std::ostringstream s;
    for (const Piece& p : pieces)
        s << "(" << p.MinX << "," << p.MinY << ")-(" << p.MaxX << "," << p.MaxY << ") " << static_cast<double>(p.DoubleArea) / 2 << "; ";
    return s.str();
}


// The boundary of the region the rings cover (outlines counter-clockwise, holes clockwise) as the
// loops around the connected parts of its inside, by brute force for the small layers of these
// tests: every edge is cut at each point of any ring inside it, stretches run both ways cancel,
// and at each point an edge arriving goes on with the edge leaving that turns right the most,
// found by the angles of the edges (a loop then bounds one corner of the region at each point, so
// parts that meet only at points, and holes that touch their outline, are told apart).
std::vector<TArrayPoint> FaceLoops(const std::vector<TArrayPoint>& rings)
{
    std::vector<std::pair<TPoint, TPoint>> edges;
    std::vector<TPoint> points;
    for (const TArrayPoint& ring : rings)
        points.insert(points.end(), ring.begin(), ring.end());
    for (const TArrayPoint& ring : rings)
        for (size_t k = 0; k < ring.size(); ++k) {
            const TPoint a = ring[k], b = ring[(k + 1) % ring.size()];
            std::vector<TPoint> inside;
            for (const TPoint p : points)
                if (std::min(a.X, b.X) <= p.X && p.X <= std::max(a.X, b.X) && std::min(a.Y, b.Y) <= p.Y && p.Y <= std::max(a.Y, b.Y) && p != a
                    && p != b && SideOfLine(a, b, p) == 0)
                    inside.push_back(p);
            std::sort(inside.begin(), inside.end(), [&](TPoint p, TPoint q) {
                return std::abs(int64_t{p.X} - a.X) + std::abs(int64_t{p.Y} - a.Y) < std::abs(int64_t{q.X} - a.X) + std::abs(int64_t{q.Y} - a.Y);
            });
            inside.erase(std::unique(inside.begin(), inside.end()), inside.end());
            TPoint from = a;
            for (const TPoint p : inside) {
                edges.emplace_back(from, p);
                from = p;
            }
            if (from != b)
                edges.emplace_back(from, b);
        }
    const auto key = [](TPoint p) { return std::pair<int32_t, int32_t>{p.X, p.Y}; };
    std::map<std::pair<std::pair<int32_t, int32_t>, std::pair<int32_t, int32_t>>, std::vector<size_t>> byEnds;
    for (size_t i = 0; i < edges.size(); ++i)
        byEnds[{key(edges[i].first), key(edges[i].second)}].push_back(i);
    for (size_t i = 0; i < edges.size(); ++i) {
        if (edges[i].first == edges[i].second)
            continue;
        auto found = byEnds.find({key(edges[i].second), key(edges[i].first)});
        if (found == byEnds.end())
            continue;
        for (size_t j : found->second)
            if (edges[j].first != edges[j].second) {
                edges[j].first = edges[j].second;  // both cancelled
                edges[i].second = edges[i].first;
                break;
            }
    }
    std::erase_if(edges, [](const auto& e) { return e.first == e.second; });
    std::map<std::pair<int32_t, int32_t>, std::vector<size_t>> leaving;
    for (size_t f = 0; f < edges.size(); ++f)
        leaving[key(edges[f].first)].push_back(f);
    const auto angle = [](TPoint from, TPoint to) { return std::atan2(double(to.Y) - from.Y, double(to.X) - from.X); };
    std::vector<int> next(edges.size(), -1);
    std::vector<bool> taken(edges.size(), false);
    for (size_t e = 0; e < edges.size(); ++e) {
        const TPoint at = edges[e].second;
        const double back = angle(at, edges[e].first);
        int best = -1;
        double bestTurn = 0;
        for (size_t f : leaving[key(at)]) {
            if (taken[f])
                continue;
            double turn = back - angle(at, edges[f].second);  // clockwise from the way back
            while (turn <= 0)
                turn += 2 * M_PI;
            if (best < 0 || turn < bestTurn) {
                best = static_cast<int>(f);
                bestTurn = turn;
            }
        }
        if (best >= 0) {
            next[e] = best;
            taken[static_cast<size_t>(best)] = true;
        }
    }
    std::vector<TArrayPoint> loops;
    std::vector<bool> used(edges.size(), false);
    for (size_t start = 0; start < edges.size(); ++start) {
        if (used[start])
            continue;
        TArrayPoint ring;
        for (int e = static_cast<int>(start); e >= 0 && !used[static_cast<size_t>(e)]; e = next[static_cast<size_t>(e)]) {
            used[static_cast<size_t>(e)] = true;
            ring.push_back(edges[static_cast<size_t>(e)].first);
        }
        if (RingDoubleArea(ring) != 0)
            loops.push_back(ring);
    }
    return loops;
}

// Whether the hole (clockwise) lies inside the outline: by a point just inside the hole beside the
// middle of its longest edge, where rounding cannot have moved the hole across the outline (a
// corner of the hole may stick out of it by a fraction).
bool Inside(const TArrayPoint& hole, const TArrayPoint& outline)
{
    size_t longest = 0;
    double length = -1;
    for (size_t k = 0; k < hole.size(); ++k) {
        const TPoint a = hole[k], b = hole[(k + 1) % hole.size()];
        const double l = std::hypot(double(b.X) - a.X, double(b.Y) - a.Y);
        if (l > length) {
            length = l;
            longest = k;
        }
    }
    const TPoint a = hole[longest], b = hole[(longest + 1) % hole.size()];
    const double dx = (double(b.X) - a.X) / length, dy = (double(b.Y) - a.Y) / length;
    const double x = (a.X + b.X) / 2.0 + dy * 0.01, y = (a.Y + b.Y) / 2.0 - dx * 0.01;  // to the right: into the hole
    bool inside = false;
    for (size_t k = 0, j = outline.size() - 1; k < outline.size(); j = k++) {
        const TPoint p = outline[k], q = outline[j];
        if ((p.Y > y) != (q.Y > y) && x < double(q.X - p.X) * (y - p.Y) / double(q.Y - p.Y) + p.X)
            inside = !inside;
    }
    return inside;
}

// The whole layer at once: what window `own` covers with its unpaired shapes and not with its
// paired ones, less the same of the other window, each in one Boolean. Its pieces: the loops
// around the connected parts of the result's inside, each outline with the holes that lie directly
// in it.
struct Reference {
    std::vector<Piece> Pieces;
    ClipperLib::Paths Region;
};

Reference WholeLayer(const Layer& layer, int own)
{
    const ClipperLib::Paths shared = Paths(layer.Shared);
    const ClipperLib::Paths mine = Difference(Paths(layer.Own[own]), shared);
    const ClipperLib::Paths theirs = Difference(Paths(layer.Own[1 - own]), shared);
    Reference reference;
    reference.Region = Difference(mine, theirs);
    std::vector<TArrayPoint> rings, outlines, holes;
    for (const ClipperLib::Path& path : reference.Region) {
        TArrayPoint ring;
        for (const auto& p : path)
            ring.push_back({static_cast<int32_t>(p.X), static_cast<int32_t>(p.Y)});
        rings.push_back(ring);
    }
    for (TArrayPoint& r : FaceLoops(rings))
        (RingDoubleArea(r) > 0 ? outlines : holes).push_back(std::move(r));
    std::vector<TInt128> net;
    for (const TArrayPoint& o : outlines)
        net.push_back(RingDoubleArea(o));
    for (const TArrayPoint& h : holes) {
        // The smallest outline around it.
        int best = -1;
        for (size_t o = 0; o < outlines.size(); ++o)
            if (RingDoubleArea(outlines[o]) > -RingDoubleArea(h) && Inside(h, outlines[o])
                && (best < 0 || RingDoubleArea(outlines[o]) < RingDoubleArea(outlines[static_cast<size_t>(best)])))
                best = static_cast<int>(o);
        if (best >= 0)
            net[static_cast<size_t>(best)] += RingDoubleArea(h);
    }
    for (size_t o = 0; o < outlines.size(); ++o) {
        const TSearchBox box = RingBox(outlines[o]);
        reference.Pieces.push_back({box.MinX, box.MinY, box.MaxX, box.MaxY, net[o]});
    }
    std::sort(reference.Pieces.begin(), reference.Pieces.end());
    return reference;
}

// Whether segments a-b and c-d cross: meet at one point inside both.
bool Cross(TPoint a, TPoint b, TPoint c, TPoint d)
{
    const int s1 = SideOfLine(a, b, c), s2 = SideOfLine(a, b, d), s3 = SideOfLine(c, d, a), s4 = SideOfLine(c, d, b);
    return s1 * s2 < 0 && s3 * s4 < 0;
}

// Whether segments a-b and c-d run along each other for a stretch.
bool Overlap(TPoint a, TPoint b, TPoint c, TPoint d)
{
    if (SideOfLine(a, b, c) != 0 || SideOfLine(a, b, d) != 0)
        return false;
    const auto along = [&](TPoint p) { return (int64_t{p.X} - a.X) * (int64_t{b.X} - a.X) + (int64_t{p.Y} - a.Y) * (int64_t{b.Y} - a.Y); };
    const int64_t length = along(b), from = std::min(along(c), along(d)), to = std::max(along(c), along(d));
    return std::max<int64_t>(from, 0) < std::min(to, length);
}

// The first pair of edges of a ring that cross, or "". A bridge to a hole is run there and back:
// an edge whose reverse the ring also runs. With `bridgesOnly`, only pairs with a bridge count,
// and a bridge also may not run along another edge.
std::string CrossingEdges(std::span<const TPoint> ring, bool bridgesOnly = false)
{
    const size_t n = ring.size() - 1;  // closed
    std::set<std::pair<std::pair<int32_t, int32_t>, std::pair<int32_t, int32_t>>> runs;
    for (size_t i = 0; i < n; ++i)
        runs.insert({{ring[i].X, ring[i].Y}, {ring[i + 1].X, ring[i + 1].Y}});
    std::vector<bool> bridge(n);
    for (size_t i = 0; i < n; ++i)
        bridge[i] = runs.count({{ring[i + 1].X, ring[i + 1].Y}, {ring[i].X, ring[i].Y}}) > 0;
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j) {
            const bool bridged = bridge[i] || bridge[j];
            if (bridgesOnly && !bridged)
                continue;
            const bool along = bridged && !(bridge[i] && bridge[j]) && Overlap(ring[i], ring[i + 1], ring[j], ring[j + 1]);
            if (Cross(ring[i], ring[i + 1], ring[j], ring[j + 1]) || along) {
                std::ostringstream s;
                s << "edges " << i << " and " << j << (along ? " run along each other: (" : " cross: (") << ring[i].X << "," << ring[i].Y << ")-("
                  << ring[i + 1].X << "," << ring[i + 1].Y << ") and (" << ring[j].X << "," << ring[j].Y << ")-(" << ring[j + 1].X << ","
                  << ring[j + 1].Y << ")";
                return s.str();
            }
        }
    return {};
}

// What the Boolean stage shows in each window: `shown[w]` is what window w shows, the other data
// set's differences, so reference WholeLayer(layer, 1 - w).
struct Result {
    std::array<std::vector<Piece>, 2> Pieces;
    std::array<ClipperLib::Paths, 2> Rings;
    std::array<int64_t, 2> Area{};
    std::array<std::vector<TArrayPoint>, 2> Polygons;
};

Result RunBooleans(const Layer& layer, uint64_t budgetBytes = uint64_t{1} << 32, uint64_t* held = nullptr)
{
    std::array<TCompareLayerElementList, 2> lists{Elements(layer, 0), Elements(layer, 1)};
    TAnalysisMemory budget;
    budget.AvailableBytes = budgetBytes;
    Result result;
    EXPECT_EQ(CompareWithBooleans(lists[0], lists[1], 0, result.Area, {}, budget, held), TBooleanOutcome::Done);
    for (int w = 0; w < 2; ++w) {
        // The working list of window w holds what data set w covers alone; window 1 - w shows it.
        for (const TCompareLayerElement& e : lists[static_cast<size_t>(w)]) {
            const TPooledOutline xy = e.XY();
            const TArrayPoint ring(xy.begin(), xy.end());
            result.Polygons[static_cast<size_t>(w)].push_back(ring);
            result.Pieces[static_cast<size_t>(w)].push_back({e.PointMin.X, e.PointMin.Y, e.PointMax.X, e.PointMax.Y, RingDoubleArea(ring)});
            ClipperLib::Path path;
            for (TPoint p : ring)
                path.emplace_back(p.X, p.Y);
            result.Rings[static_cast<size_t>(w)].push_back(path);
        }
        std::sort(result.Pieces[static_cast<size_t>(w)].begin(), result.Pieces[static_cast<size_t>(w)].end());
    }
    return result;
}

double XorArea(const ClipperLib::Paths& a, const ClipperLib::Paths& b)
{
    ClipperLib::Clipper engine;
    engine.AddPaths(a, ClipperLib::ptSubject, true);
    engine.AddPaths(b, ClipperLib::ptClip, true);
    ClipperLib::Paths out;
    engine.Execute(ClipperLib::ctXor, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    double area = 0;
    for (const auto& p : out)
        area += std::fabs(ClipperLib::Area(p));
    return area;
}

// Checks one layer against the whole layer's Boolean; returns false (with the failures reported)
// when it differs. Exact: the same pieces, area for area, and no two edges crossing. Otherwise
// (shapes at any slope, whose crossings the engine rounds) the same number of pieces, their
// areas within what rounding moves, and no bridge crossing or running along an edge.
bool MatchesWholeLayer(const Layer& layer, const std::string& what, bool exact = true)
{
    const Result result = RunBooleans(layer);
    bool same = true;
    const auto fail = [&](const std::string& why) {
        ADD_FAILURE() << what << ": " << why;
        same = false;
    };
    for (int w = 0; w < 2; ++w) {
        const Reference reference = WholeLayer(layer, w);
        const auto& pieces = result.Pieces[static_cast<size_t>(w)];
        const std::string side = "data set " + std::to_string(w) + " alone: ";
        TInt128 total = 0;
        for (const Piece& p : reference.Pieces)
            total += p.DoubleArea;
        const double apart = XorArea(result.Rings[static_cast<size_t>(w)], reference.Region);
        if (exact) {
            if (pieces != reference.Pieces)
                fail(side + "\n  shown     " + Describe(pieces) + "\n  reference " + Describe(reference.Pieces));
            if (TInt128{result.Area[static_cast<size_t>(w)]} != total / 2)
                fail(side + "area " + std::to_string(result.Area[static_cast<size_t>(w)]) + ", reference " + std::to_string(static_cast<double>(total) / 2));
            if (apart != 0)
                fail(side + "covers " + std::to_string(apart) + " square units other than the reference");
        } else {
            // A rounded crossing moves a point by less than a unit across; nearly parallel edges
            // take that along them.
            // Where a rounded point lies between two pieces it may join or part them, or leave them
            // along one rounded edge in one Boolean and apart in the other.
            TInt128 shown = 0;
            for (const Piece& p : pieces)
                shown += p.DoubleArea;
            const double moved = std::max(apart, std::fabs(static_cast<double>(shown - total)) / 2);
            const double tolerance = 16.0 + static_cast<double>(total) / 2 / 200;
            const auto count = static_cast<int64_t>(pieces.size()) - static_cast<int64_t>(reference.Pieces.size());
            if (count < -1 || count > 1)
                fail(side + "\n  shown     " + Describe(pieces) + "\n  reference " + Describe(reference.Pieces));
            if (moved > tolerance)
                fail(side + "covers " + std::to_string(moved) + " square units other than the reference");
        }
        for (const TArrayPoint& ring : result.Polygons[static_cast<size_t>(w)])
            if (const std::string crossing = CrossingEdges(ring, !exact); !crossing.empty())
                fail("data set " + std::to_string(w) + ": " + crossing);
    }
    return same;
}

// A frame of four rectangles around (x0, y0)-(x1, y1), `w` wide: a ring with one hole.
std::vector<Shape> Frame(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t w)
{
    return {Rect(x0, y0, x1, y0 + w), Rect(x0, y1 - w, x1, y1), Rect(x0, y0 + w, x0 + w, y1 - w), Rect(x1 - w, y0 + w, x1, y1 - w)};
}

// n wires each way across a square, `pitch` apart: one outline with (n - 1)^2 holes.
std::vector<Shape> Mesh(int n, int32_t pitch, int32_t width, int32_t x = 0, int32_t y = 0)
{
    std::vector<Shape> wires;
    const int32_t length = n * pitch;
    for (int k = 0; k < n; ++k) {
        wires.push_back(Rect(x, y + k * pitch, x + length, y + k * pitch + width));
        wires.push_back(Rect(x + k * pitch, y, x + k * pitch + width, y + length));
    }
    return wires;
}

TEST(BooleanDifference, HandMadeCasesAreTheWholeLayersPieces)
{
    struct Case {
        const char* What;
        Layer Shapes;
    };
    std::vector<Case> cases;
    cases.push_back({"a zero-height box beside the rest", {{{Rect(0, 0, 1000, 1000), Rect(2000, 500, 3000, 500)}, {Rect(500, 500, 1500, 1500)}}, {}}});
    cases.push_back({"only zero-area shapes", {{{Rect(0, 0, 100, 0), Polygon({{0, 0}, {50, 50}, {100, 100}})}, {Rect(10, 0, 10, 80)}}, {}}});
    cases.push_back({"two bars left where the middle of a bar is taken away", {{{Rect(0, 0, 100, 10)}, {Rect(40, 0, 60, 10)}}, {}}});
    cases.push_back({"bars meeting at a corner", {{{Rect(0, 0, 10, 10), Rect(10, 10, 20, 20)}, {}}, {}}});
    cases.push_back({"a hole touching its outline at a corner", {{{Rect(0, 0, 100, 100)}, {Rect(0, 0, 40, 40), Rect(40, 40, 60, 60)}}, {}}});
    cases.push_back({"two holes whose bridges could cross", {{{Rect(0, 0, 100, 100)}, {Rect(40, 10, 60, 20), Rect(45, 30, 55, 40)}}, {}}});
    cases.push_back({"holes in a column and in a row", {{{Rect(0, 0, 100, 100)}, {Rect(10, 10, 20, 20), Rect(10, 30, 20, 40), Rect(10, 50, 20, 60), Rect(30, 10, 40, 20), Rect(50, 10, 60, 20)}}, {}}});
    cases.push_back({"a frame with an island holding a hole", {{Frame(0, 0, 100, 100, 20), {}}, {}}});
    cases.back().Shapes.Own[0].push_back(Rect(40, 40, 60, 60));
    cases.back().Shapes.Own[1].push_back(Rect(45, 45, 55, 55));
    cases.push_back({"slanted holes far from the origin", {{{Polygon({{1000000000, 1000000000}, {1000900000, 1000000003}, {1000900011, 1000700009}, {1000000007, 1000700001}})},
                                                            {Polygon({{1000100003, 1000100001}, {1000300007, 1000100011}, {1000200001, 1000300007}}),
                                                             Polygon({{1000500001, 1000200003}, {1000700009, 1000200001}, {1000600007, 1000400009}})}},
                                                           {}}});
    cases.push_back({"slanted edges meeting between grid points", {{{Polygon({{0, 0}, {7, 3}, {3, 7}}), Polygon({{0, 5}, {6, 0}, {6, 6}})}, {Polygon({{2, 2}, {5, 3}, {3, 5}})}}, {}}});
    cases.push_back({"a mesh in one data set", {{Mesh(6, 20, 10), {}}, {}}});
    cases.push_back({"a mesh less a shared and a moved copy", {{Mesh(5, 20, 10), Mesh(5, 20, 10, 3, 0)}, Mesh(5, 20, 10)}});
    cases.push_back({"a long wire across many small shapes", {{{Rect(0, 0, 100000, 10)}, {}}, {}}});
    for (int k = 0; k < 40; ++k)
        cases.back().Shapes.Own[1].push_back(Rect(k * 2500, -5 + k % 3, k * 2500 + 100, 15 - k % 4));
    cases.push_back({"shared shapes taking area from both", {{{Rect(0, 0, 50, 50)}, {Rect(25, 0, 75, 50)}}, {Rect(20, 20, 80, 30)}}});
    cases.push_back({"a shape turned the other way round", {{{Polygon({{0, 0}, {0, 50}, {50, 50}, {50, 0}})}, {Rect(10, 10, 20, 20)}}, {}}});
    cases.push_back({"a self-crossing outline", {{{Polygon({{0, 0}, {100, 100}, {100, 0}, {0, 100}})}, {Rect(40, 0, 60, 100)}}, {}}});
    for (const Case& c : cases)
        MatchesWholeLayer(c.Shapes, c.What);
}

// Random layers of the kinds real layouts hold: rectangles (some of zero width or height), slanted
// polygons, frames with holes, small meshes, and shapes both data sets share. With anySlope off,
// slanted edges run at 45 degrees through points whose X + Y is even: every crossing of two edges
// then lies on the integer grid, and nothing is rounded. At any other slope the engine rounds
// crossings, and where nearly parallel edges cross it places the crossing by the rows of points
// around it, which differ between one Boolean of the whole layer and one of a few shapes.
Layer RandomLayer(std::mt19937& random, bool anySlope)
{
    std::uniform_int_distribution<int32_t> place(0, 300), size(0, 80), kind(0, 19), count(1, 14), small(2, 5), rise(2, 40), side(0, 1);
    Layer layer;
    const auto slanted = [&](int32_t x, int32_t y) -> Shape {
        if (anySlope)
            return kind(random) % 2 == 0 ? Polygon({{x, y}, {x + size(random), y + size(random) / 3}, {x + size(random) / 2, y + size(random)}})
                                         : Polygon({{x, y}, {x + size(random), y}, {x + size(random) + 10, y + size(random) + 5}, {x - size(random) / 4, y + size(random) + 3}});
        x += (x + y) % 2;
        const int32_t h = rise(random), k = side(random) == 0 ? -1 : 1;
        if (kind(random) % 2 == 0) {  // a parallelogram
            const int32_t w = 2 + 2 * (size(random) / 2);
            return Polygon({{x, y}, {x + w, y}, {x + w + k * h, y + h}, {x + k * h, y + h}});
        }
        return Polygon({{x, y}, {x + 2 * h, y}, {x + h, y + k * h}});  // a triangle
    };
    const auto shape = [&]() -> std::vector<Shape> {
        const int32_t x = place(random), y = place(random);
        switch (kind(random)) {
        case 0: return {Rect(x, y, x + size(random), y)};  // no height
        case 1: return {Rect(x, y, x, y + size(random))};  // no width
        case 2: case 3: case 4: return {slanted(x, y)};
        case 5: return Frame(x, y, x + 30 + size(random), y + 30 + size(random), 3 + size(random) / 8);
        case 6: return Mesh(small(random), 12 + size(random) / 8, 4 + size(random) / 20, x, y);
        default: return {Rect(x, y, x + 1 + size(random), y + 1 + size(random))};
        }
    };
    for (int w = 0; w < 2; ++w)
        for (int k = count(random); k > 0; --k)
            for (const Shape& s : shape())
                layer.Own[w].push_back(s);
    for (int k = count(random) / 3; k > 0; --k)
        for (const Shape& s : shape())
            layer.Shared.push_back(s);
    return layer;
}

TEST(BooleanDifference, RandomLayersAreTheWholeLayersPieces)
{
    std::mt19937 random(20261215);
    int failed = 0;
    for (int n = 0; n < 2500 && failed < 5; ++n)
        if (!MatchesWholeLayer(RandomLayer(random, false), "random layer " + std::to_string(n)))
            ++failed;
}

TEST(BooleanDifference, RandomLayersAtAnySlopeDifferOnlyByRounding)
{
    std::mt19937 random(1215);
    int failed = 0;
    for (int n = 0; n < 1200 && failed < 5; ++n)
        if (!MatchesWholeLayer(RandomLayer(random, true), "random layer at any slope " + std::to_string(n), false))
            ++failed;
}

// Where the engine rounds crossings of slanted edges, an edge of its result can cross another a
// fraction of a unit; the hole of a frame that a slanted triangle crosses stays in its outline.
TEST(BooleanDifference, HolesBesideRoundedCrossingsStayInTheirOutline)
{
    Layer layer;
    layer.Own[0] = Frame(243, 163, 338, 223, 5);
    layer.Own[0].push_back(Polygon({{185, 211}, {263, 227}, {224, 269}}));
    EXPECT_TRUE(MatchesWholeLayer(layer, "a frame crossed by a slanted triangle", false));
}

// However many threads work on it, the same polygons in the same order.
TEST(BooleanDifference, ThreadsDoNotChangeTheResult)
{
    std::mt19937 random(99);
    Layer layer;
    for (int k = 0; k < 800; ++k) {  // enough work for every thread
        Layer part = RandomLayer(random, true);
        const int32_t dx = (k % 32) * 500, dy = (k / 32) * 500;
        for (int w = 0; w < 2; ++w)
            for (Shape s : part.Own[w]) {
                for (TPoint& p : s.XY)
                    p = {p.X + dx, p.Y + dy};
                layer.Own[w].push_back(s);
            }
    }
    SetParallelForSerial(true);
    const Result serial = RunBooleans(layer);
    SetParallelForSerial(false);
    const Result parallel = RunBooleans(layer);
    EXPECT_EQ(serial.Polygons, parallel.Polygons);
    EXPECT_GT(serial.Polygons[0].size(), 1000u);
}

// A mesh of 30 + 30 wires in one data set is one outline with 29 x 29 holes, spliced into one ring.
TEST(BooleanDifference, ManyHolesInOneOutline)
{
    Layer layer;
    layer.Own[0] = Mesh(30, 20, 8);
    const Result result = RunBooleans(layer);
    ASSERT_EQ(result.Polygons[0].size(), 1u);
    EXPECT_EQ(result.Area[0], 2 * 30 * 600 * 8 - 30 * 30 * 8 * 8);  // the wires less where they cross
    EXPECT_TRUE(CrossingEdges(result.Polygons[0][0]).empty());
    EXPECT_TRUE(result.Polygons[1].empty());
}

} // namespace

namespace {

// What the stage holds at once is bounded by its budget: with less room than all threads take,
// it works on fewer groups at a time and makes the same polygons; it is refused, with figures,
// only when what it holds and one group no longer fit.
TEST(BooleanDifference, TheBudgetBoundsWhatIsHeldAtOnce)
{
    Layer layer;
    layer.Own[0] = Mesh(40, 20, 8);  // one large group
    for (int k = 0; k < 600; ++k) {
        const int32_t x = 2000 + (k % 30) * 40, y = (k / 30) * 40;
        layer.Own[0].push_back(Rect(x, y, x + 20, y + 20));
        layer.Own[1].push_back(Rect(x + 5, y, x + 25, y + 20));
    }
    uint64_t roomy = 0;
    const Result all = RunBooleans(layer, uint64_t{1} << 32, &roomy);
    ASSERT_GT(roomy, 0u);
    const auto fits = [&](uint64_t budget) {
        try {
            RunBooleans(layer, budget);
            return true;
        } catch (const TAnalysisMemoryRefused& refused) {
            EXPECT_EQ(refused.Memory.AvailableBytes, budget);
            EXPECT_GT(refused.Memory.NeedBytes, budget);
            EXPECT_GT(refused.Memory.Shapes, 0);
            return false;
        }
    };
    // The least room it finishes in.
    uint64_t low = 0, high = roomy;
    while (high - low > 1) {
        const uint64_t middle = low + (high - low) / 2;
        (fits(middle) ? high : low) = middle;
    }
    EXPECT_LT(high, roomy) << "all threads at once hold more than one group at a time";
    uint64_t held = 0;
    const Result tight = RunBooleans(layer, high, &held);
    EXPECT_LE(held, high);
    EXPECT_EQ(tight.Polygons, all.Polygons);
    EXPECT_FALSE(fits(high - 1));
}

} // namespace
