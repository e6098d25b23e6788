#include "checks/BooleanChecks.h"

#include "analysis/CompareBooleans.h"
#include "analysis/RingGeometry.h"

#include <clipper.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <sstream>

namespace {

using TRing = std::vector<TPoint>;

// ---- The stage ----

TCompareLayerElementList Elements(const TCheckLayer& layer, int window)
{
    TCompareLayerElementList list;
    const auto add = [&](const TCheckShape& s, bool paired) {
        TPoint min = s.XY.front(), max = s.XY.front();
        for (TPoint p : s.XY) {
            min = {std::min(min.X, p.X), std::min(min.Y, p.Y)};
            max = {std::max(max.X, p.X), std::max(max.Y, p.Y)};
        }
        AddCompareElement(list, min, max, s.XY, s.Rectangle);
        list[list.size() - 1].SameElementFound = paired;
    };
    // Shared shapes first in one window and last in the other.
    if (window == 0)
        for (const TCheckShape& s : layer.Shared)
            add(s, true);
    for (const TCheckShape& s : layer.Own[window])
        add(s, false);
    if (window == 1)
        for (const TCheckShape& s : layer.Shared)
            add(s, true);
    return list;
}

// A piece as the check compares it: its box and twice its net area.
struct TPiece {
    int64_t MinX, MinY, MaxX, MaxY;
    TInt128 DoubleArea;
    auto operator<=>(const TPiece&) const = default;
};

std::string Describe(const std::vector<TPiece>& pieces)
{
    std::ostringstream s;
    for (const TPiece& p : pieces)
        s << "(" << p.MinX << "," << p.MinY << ")-(" << p.MaxX << "," << p.MaxY << ") " << static_cast<double>(p.DoubleArea) / 2 << "; ";
    return s.str();
}

struct TStageResult {
    std::array<std::vector<TPiece>, 2> Pieces;
    std::array<std::vector<TRing>, 2> Polygons;
    std::array<int64_t, 2> Area{};
    bool Done = false;
};

TStageResult RunStage(const TCheckLayer& layer, uint64_t tileWork)
{
    std::array<TCompareLayerElementList, 2> lists = CheckLists(layer);
    TAnalysisMemory budget;
    budget.AvailableBytes = uint64_t{1} << 32;
    TStageResult result;
    result.Done = CompareWithBooleans(lists[0], lists[1], 0, result.Area, {}, budget, nullptr, tileWork) == TBooleanOutcome::Done;
    for (size_t w = 0; w < 2; ++w) {
        // The working list of window w holds what data set w covers alone.
        for (const TCompareLayerElement& e : lists[w]) {
            const TPooledOutline xy = e.XY();
            TRing ring(xy.begin(), xy.end());
            result.Pieces[w].push_back({e.PointMin.X, e.PointMin.Y, e.PointMax.X, e.PointMax.Y, RingDoubleArea(ring)});
            result.Polygons[w].push_back(std::move(ring));
        }
        std::sort(result.Pieces[w].begin(), result.Pieces[w].end());
    }
    return result;
}

// ---- The reference: one Boolean of each whole layer ----

// The doubled frame, found here on its own: edges at 0, 90 and 45 degrees cross on its grid.
struct TDoubled {
    int64_t OriginX = 0, OriginY = 0;
    int64_t Scale = 1;
    TPoint To(TPoint p) const { return {static_cast<int32_t>(Scale * (p.X - OriginX)), static_cast<int32_t>(Scale * (p.Y - OriginY))}; }
    // Halved, a half rounded away from zero.
    TPoint Back(TPoint q) const
    {
        const auto back = [&](int64_t v, int64_t origin) {
            v += origin * Scale;
            if (Scale == 2)
                v = v % 2 == 0 ? v / 2 : (v > 0 ? (v + 1) / 2 : (v - 1) / 2);
            return static_cast<int32_t>(v);
        };
        return {back(q.X, OriginX), back(q.Y, OriginY)};
    }
};

TDoubled DoubledFor(const TCheckLayer& layer)
{
    int64_t minX = std::numeric_limits<int64_t>::max(), minY = minX, maxX = std::numeric_limits<int64_t>::min(), maxY = maxX;
    const auto take = [&](const std::vector<TCheckShape>& shapes) {
        for (const TCheckShape& s : shapes)
            for (TPoint p : s.XY) {
                minX = std::min<int64_t>(minX, p.X);
                minY = std::min<int64_t>(minY, p.Y);
                maxX = std::max<int64_t>(maxX, p.X);
                maxY = std::max<int64_t>(maxY, p.Y);
            }
    };
    take(layer.Own[0]);
    take(layer.Own[1]);
    take(layer.Shared);
    TDoubled d;
    if (minX > maxX)
        return d;
    // Doubled where every edge runs at 0, 90 or 45 degrees.
    bool diagonalAtMost = true;
    for (const std::vector<TCheckShape>* shapes : {&layer.Own[0], &layer.Own[1], &layer.Shared})
        for (const TCheckShape& s : *shapes)
            for (size_t k = 0; k + 1 < s.XY.size(); ++k) {
                const int64_t dx = int64_t{s.XY[k + 1].X} - s.XY[k].X, dy = int64_t{s.XY[k + 1].Y} - s.XY[k].Y;
                diagonalAtMost = diagonalAtMost && (dx == 0 || dy == 0 || dx == dy || dx == -dy);
            }
    d.OriginX = (minX + maxX) / 2;
    d.OriginY = (minY + maxY) / 2;
    d.Scale = diagonalAtMost && maxX - minX < (int64_t{1} << 30) && maxY - minY < (int64_t{1} << 30) ? 2 : 1;
    return d;
}

ClipperLib::Paths EnginePaths(const std::vector<TCheckShape>& shapes, const TDoubled& d)
{
    ClipperLib::Paths paths;
    for (const TCheckShape& s : shapes) {
        ClipperLib::Path path;
        for (TPoint p : s.XY) {
            const TPoint q = d.To(p);
            path.emplace_back(q.X, q.Y);
        }
        if (!ClipperLib::Orientation(path))
            ClipperLib::ReversePath(path);
        paths.push_back(path);
    }
    return paths;
}

ClipperLib::Paths Boolean(const ClipperLib::Paths& subject, const ClipperLib::Paths& clip, ClipperLib::ClipType type)
{
    ClipperLib::Clipper engine;
    engine.AddPaths(subject, ClipperLib::ptSubject, true);
    engine.AddPaths(clip, ClipperLib::ptClip, true);
    ClipperLib::Paths out;
    engine.Execute(type, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    return out;
}

// The loops of boundary edges that neither overlap nor run both ways (the region on their left):
// at each point an edge arriving goes on with the edge leaving that turns right the most, found by
// the angles of the edges, so that a loop bounds one corner of the region at each point (parts
// that meet only at points, and holes that touch their outline, are told apart).
std::vector<TRing> LoopsOfEdges(const std::vector<std::pair<TPoint, TPoint>>& edges)
{
    const auto key = [](TPoint p) { return std::pair<int32_t, int32_t>{p.X, p.Y}; };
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
    std::vector<TRing> loops;
    std::vector<bool> used(edges.size(), false);
    for (size_t start = 0; start < edges.size(); ++start) {
        if (used[start])
            continue;
        TRing ring;
        for (int e = static_cast<int>(start); e >= 0 && !used[static_cast<size_t>(e)]; e = next[static_cast<size_t>(e)]) {
            used[static_cast<size_t>(e)] = true;
            ring.push_back(edges[static_cast<size_t>(e)].first);
        }
        if (RingDoubleArea(ring) != 0)
            loops.push_back(ring);
    }
    return loops;
}

// The boundary of the region the rings cover (outlines counter-clockwise, holes clockwise) as
// loops: every edge is cut at each point of any ring inside it, stretches run both ways cancel,
// and what is left is traced as above.
std::vector<TRing> FaceLoops(const std::vector<TRing>& rings)
{
    std::vector<std::pair<TPoint, TPoint>> edges;
    std::vector<TPoint> points;
    for (const TRing& ring : rings)
        points.insert(points.end(), ring.begin(), ring.end());
    for (const TRing& ring : rings)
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
    return LoopsOfEdges(edges);
}


// Whether the hole (clockwise) lies inside the outline: by a point just inside the hole beside the
// middle of its longest edge, where rounding cannot have moved the hole across the outline.
bool Inside(const TRing& hole, const TRing& outline)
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

// A loop of the doubled frame brought back: points where it runs straight on dropped, then
// halved with a half rounded away from zero, then points that fall together, and points where it
// runs straight on or turns right back (a stretch of no width), dropped until none is left.
TRing Halved(const TRing& loop, const TDoubled& d)
{
    const auto dropped = [](TRing ring, bool back) {
        for (bool changed = true; changed && ring.size() >= 3;) {
            changed = false;
            for (size_t k = 0; k < ring.size() && ring.size() >= 3; ++k) {
                const size_t n = ring.size();
                const TPoint a = ring[(k + n - 1) % n], b = ring[k], c = ring[(k + 1) % n];
                const TVector u = b - a, v = c - b;
                const bool straight = Cross(u, v) == 0 && (back || TInt128{u.X} * v.X + TInt128{u.Y} * v.Y > 0);
                if (a == b || straight) {
                    ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(k));
                    changed = true;
                    break;
                }
            }
        }
        return ring.size() >= 3 ? ring : TRing{};
    };
    TRing out = dropped(loop, false);
    for (TPoint& p : out)
        p = d.Back(p);
    return dropped(out, true);
}

struct TReference {
    std::vector<TPiece> Pieces;
    std::vector<TRing> Region;  // the pieces' rings, in the layout's coordinates
    bool Halved = false;        // points of the doubled frame were halved between grid points
};

// What window `own` covers and neither the other window nor the shared shapes do, one Boolean of
// the whole layer in the doubled frame; its pieces by brute force, brought back.
TReference WholeLayer(const TCheckLayer& layer, int own)
{
    const TDoubled d = DoubledFor(layer);
    ClipperLib::Paths clip = EnginePaths(layer.Own[1 - own], d);
    const ClipperLib::Paths shared = EnginePaths(layer.Shared, d);
    clip.insert(clip.end(), shared.begin(), shared.end());
    const ClipperLib::Paths region = Boolean(EnginePaths(layer.Own[own], d), clip, ClipperLib::ctDifference);
    std::vector<TRing> rings, outlines, holes;
    for (const ClipperLib::Path& path : region) {
        TRing ring;
        for (const auto& p : path)
            ring.push_back({static_cast<int32_t>(p.X), static_cast<int32_t>(p.Y)});
        rings.push_back(ring);
    }
    TReference reference;
    for (TRing& r : FaceLoops(rings)) {
        for (TPoint p : r)
            reference.Halved = reference.Halved || (d.Scale == 2 && (p.X % 2 != 0 || p.Y % 2 != 0));
        (RingDoubleArea(r) > 0 ? outlines : holes).push_back(std::move(r));
    }
    std::vector<TInt128> net;
    std::vector<TRing> halvedOutlines;
    for (const TRing& o : outlines) {
        halvedOutlines.push_back(Halved(o, d));
        net.push_back(RingDoubleArea(halvedOutlines.back()));
    }
    for (const TRing& h : holes) {
        // The smallest outline around it.
        int best = -1;
        for (size_t o = 0; o < outlines.size(); ++o)
            if (RingDoubleArea(outlines[o]) > -RingDoubleArea(h) && Inside(h, outlines[o])
                && (best < 0 || RingDoubleArea(outlines[o]) < RingDoubleArea(outlines[static_cast<size_t>(best)])))
                best = static_cast<int>(o);
        if (best >= 0 && RingDoubleArea(halvedOutlines[static_cast<size_t>(best)]) > 0) {
            const TRing halved = Halved(h, d);
            net[static_cast<size_t>(best)] += RingDoubleArea(halved);
            reference.Region.push_back(halved);
        }
    }
    for (size_t o = 0; o < outlines.size(); ++o) {
        if (RingDoubleArea(halvedOutlines[o]) <= 0)
            continue;
        const TSearchBox box = RingBox(halvedOutlines[o]);
        reference.Pieces.push_back({box.MinX, box.MinY, box.MaxX, box.MaxY, net[o]});
        reference.Region.push_back(halvedOutlines[o]);
    }
    std::sort(reference.Pieces.begin(), reference.Pieces.end());
    return reference;
}


// What window `own` covers and neither the other window nor the shared shapes do, without the
// polygon engine, for shapes whose edges run at 0, 90 or 45 degrees between grid points: both
// diagonals cut each square of the grid into four triangles, whose sides every such edge runs
// along, so that each shape covers whole triangles (where every edge runs along X or Y, the
// squares are the rectangles between the lines the shapes' points lie on). A triangle is covered where a shape winds
// around its middle. The pieces are the covered triangles joined along their sides; their loops
// are brought back from the doubled frame as the stage brings its cycles back.
TReference TrianglesReference(const TCheckLayer& layer, int own)
{
    // The grid's lines: every line of the layout's grid across the layer where an edge runs at 45
    // degrees, else only those the shapes' points lie on (a square of the grid is then a
    // rectangle between them, which no edge crosses).
    std::vector<int64_t> xs, ys;
    bool diagonal = false;
    for (const std::vector<TCheckShape>* shapes : {&layer.Own[0], &layer.Own[1], &layer.Shared})
        for (const TCheckShape& s : *shapes)
            for (size_t k = 0; k < s.XY.size(); ++k) {
                xs.push_back(s.XY[k].X);
                ys.push_back(s.XY[k].Y);
                if (k + 1 < s.XY.size())
                    diagonal = diagonal || (s.XY[k].X != s.XY[k + 1].X && s.XY[k].Y != s.XY[k + 1].Y);
            }
    TReference reference;
    if (xs.empty())
        return reference;
    for (std::vector<int64_t>* lines : {&xs, &ys}) {
        std::sort(lines->begin(), lines->end());
        lines->erase(std::unique(lines->begin(), lines->end()), lines->end());
        if (diagonal) {
            const int64_t first = lines->front(), last = lines->back();
            lines->clear();
            for (int64_t v = first; v <= last; ++v)
                lines->push_back(v);
        }
    }
    if (xs.size() < 2 || ys.size() < 2)
        return reference;
    const int64_t minX = xs.front(), minY = ys.front();
    const auto width = static_cast<int64_t>(xs.size()) - 1, height = static_cast<int64_t>(ys.size()) - 1;
    // Triangle k of square (i, j): 0 below its middle, 1 right of it, 2 above, 3 left; corners
    // counter-clockwise in the doubled frame from (minX, minY).
    const auto corners = [&](int64_t i, int64_t j, int k) -> std::array<TPoint, 3> {
        const auto x = [&](int64_t c) { return static_cast<int32_t>(2 * (xs[static_cast<size_t>(c)] - minX)); };
        const auto y = [&](int64_t r) { return static_cast<int32_t>(2 * (ys[static_cast<size_t>(r)] - minY)); };
        const TPoint a{x(i), y(j)}, b{x(i + 1), y(j)}, c{x(i + 1), y(j + 1)}, d{x(i), y(j + 1)}, m{(a.X + b.X) / 2, (a.Y + d.Y) / 2};
        switch (k) {
        case 0: return {a, b, m};
        case 1: return {b, c, m};
        case 2: return {c, d, m};
        default: return {d, a, m};
        }
    };
    const auto index = [&](int64_t i, int64_t j, int k) { return static_cast<size_t>((j * width + i) * 4 + k); };
    // Whether a shape winds around a point, both six times the doubled frame's coordinates.
    const auto winds = [](const std::vector<TPoint>& ring, TPoint p) {
        int winding = 0;
        for (size_t k = 0; k + 1 < ring.size(); ++k) {
            const TPoint a = ring[k], b = ring[k + 1];
            const int64_t side = (int64_t{b.X} - a.X) * (int64_t{p.Y} - a.Y) - (int64_t{p.X} - a.X) * (int64_t{b.Y} - a.Y);
            if (a.Y <= p.Y && p.Y < b.Y && side > 0)
                ++winding;
            else if (b.Y <= p.Y && p.Y < a.Y && side < 0)
                --winding;
        }
        return winding != 0;
    };
    const auto cover = [&](const std::vector<TCheckShape>& shapes, std::vector<uint8_t>& covered) {
        for (const TCheckShape& s : shapes) {
            std::vector<TPoint> ring;
            int64_t left = xs.back(), bottom = ys.back(), right = xs.front(), top = ys.front();
            for (TPoint p : s.XY) {
                ring.push_back({static_cast<int32_t>(6 * (p.X - minX)), static_cast<int32_t>(6 * (p.Y - minY))});
                left = std::min<int64_t>(left, p.X);
                bottom = std::min<int64_t>(bottom, p.Y);
                right = std::max<int64_t>(right, p.X);
                top = std::max<int64_t>(top, p.Y);
            }
            const auto at = [](const std::vector<int64_t>& lines, int64_t v) { return std::lower_bound(lines.begin(), lines.end(), v) - lines.begin(); };
            const int64_t x0 = at(xs, left), x1 = at(xs, right), y0 = at(ys, bottom), y1 = at(ys, top);
            for (int64_t j = y0; j < y1; ++j)
                for (int64_t i = x0; i < x1; ++i)
                    for (int k = 0; k < 4; ++k) {
                        const auto t = corners(i, j, k);
                        // Three times the middle of the triangle, in the doubled frame.
                        const TPoint middle{t[0].X + t[1].X + t[2].X, t[0].Y + t[1].Y + t[2].Y};
                        if (!covered[index(i, j, k)] && winds(ring, middle))
                            covered[index(i, j, k)] = 1;
                    }
        }
    };
    const size_t count = static_cast<size_t>(width * height * 4);
    std::vector<uint8_t> mine(count, 0), taken(count, 0);
    cover(layer.Own[own], mine);
    cover(layer.Own[1 - own], taken);
    cover(layer.Shared, taken);
    std::vector<uint8_t> region(count);
    for (size_t t = 0; t < count; ++t)
        region[t] = mine[t] && !taken[t];
    // The triangle across side s (from corner s to corner s + 1) of triangle k of square (i, j).
    const auto across = [&](int64_t i, int64_t j, int k, int s) -> int64_t {
        if (s != 0)
            return static_cast<int64_t>(index(i, j, s == 1 ? (k + 1) % 4 : (k + 3) % 4));
        const int64_t di = k == 1 ? 1 : (k == 3 ? -1 : 0), dj = k == 0 ? -1 : (k == 2 ? 1 : 0);
        if (i + di < 0 || i + di >= width || j + dj < 0 || j + dj >= height)
            return -1;
        return static_cast<int64_t>(index(i + di, j + dj, (k + 2) % 4));
    };
    // Pieces: covered triangles joined along their sides.
    std::vector<int64_t> parent(count);
    for (size_t t = 0; t < count; ++t)
        parent[t] = static_cast<int64_t>(t);
    const std::function<int64_t(int64_t)> find = [&](int64_t t) {
        while (parent[static_cast<size_t>(t)] != t)
            t = parent[static_cast<size_t>(t)] = parent[static_cast<size_t>(parent[static_cast<size_t>(t)])];
        return t;
    };
    std::map<int64_t, std::vector<std::pair<TPoint, TPoint>>> boundary;  // per piece
    for (int64_t j = 0; j < height; ++j)
        for (int64_t i = 0; i < width; ++i)
            for (int k = 0; k < 4; ++k)
                if (region[index(i, j, k)])
                    for (int s = 0; s < 3; ++s) {
                        const int64_t other = across(i, j, k, s);
                        if (other >= 0 && region[static_cast<size_t>(other)])
                            parent[static_cast<size_t>(find(other))] = find(static_cast<int64_t>(index(i, j, k)));
                    }
    for (int64_t j = 0; j < height; ++j)
        for (int64_t i = 0; i < width; ++i)
            for (int k = 0; k < 4; ++k)
                if (region[index(i, j, k)]) {
                    const auto t = corners(i, j, k);
                    for (int s = 0; s < 3; ++s) {
                        const int64_t other = across(i, j, k, s);
                        if (other < 0 || !region[static_cast<size_t>(other)])
                            boundary[find(static_cast<int64_t>(index(i, j, k)))].emplace_back(t[static_cast<size_t>(s)], t[static_cast<size_t>((s + 1) % 3)]);
                    }
                }
    TDoubled d;
    d.OriginX = minX;
    d.OriginY = minY;
    d.Scale = 2;
    for (const auto& [piece, edges] : boundary) {
        TInt128 net = 0;
        TSearchBox box;
        std::vector<TRing> holes;
        bool hasOutline = false;
        for (const TRing& loop : LoopsOfEdges(edges)) {
            for (TPoint p : loop)
                reference.Halved = reference.Halved || p.X % 2 != 0 || p.Y % 2 != 0;
            const TRing halved = Halved(loop, d);
            const TInt128 area = halved.size() >= 3 ? RingDoubleArea(halved) : 0;
            if (RingDoubleArea(loop) > 0) {
                if (area <= 0)
                    continue;
                box = hasOutline ? box.Joined(RingBox(halved)) : RingBox(halved);
                hasOutline = true;
                reference.Region.push_back(halved);
                net += area;
            } else if (area < 0) {
                holes.push_back(halved);
                net += area;
            }
        }
        if (!hasOutline)
            continue;
        reference.Region.insert(reference.Region.end(), holes.begin(), holes.end());
        reference.Pieces.push_back({box.MinX, box.MinY, box.MaxX, box.MaxY, net});
    }
    std::sort(reference.Pieces.begin(), reference.Pieces.end());
    return reference;
}

ClipperLib::Paths Paths(const std::vector<TRing>& rings)
{
    ClipperLib::Paths paths;
    for (const TRing& ring : rings) {
        ClipperLib::Path path;
        for (TPoint p : ring)
            path.emplace_back(p.X, p.Y);
        paths.push_back(path);
    }
    return paths;
}

// The area of the exclusive-or: its outlines less its holes.
double XorArea(const ClipperLib::Paths& a, const ClipperLib::Paths& b)
{
    double area = 0;
    for (const auto& p : Boolean(a, b, ClipperLib::ctXor))
        area += ClipperLib::Area(p);
    return area;
}

// The length of all the rings' edges.
double Perimeter(const std::vector<TRing>& rings)
{
    double length = 0;
    for (const TRing& ring : rings)
        for (size_t k = 0; k < ring.size(); ++k) {
            const TPoint a = ring[k], b = ring[(k + 1) % ring.size()];
            length += std::hypot(double(b.X) - a.X, double(b.Y) - a.Y);
        }
    return length;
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

// The first pair of edges of a ring (closed: first point repeated last) that cross, or "". A
// bridge is run there and back: an edge whose reverse the ring also runs. With bridgesOnly, only
// pairs with a bridge count, and a bridge also may not run along another edge.
std::string CrossingEdges(const TRing& ring, bool bridgesOnly)
{
    if (ring.size() < 2)
        return {};
    const size_t n = ring.size() - 1;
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

// ---- Generators ----

using TRandom = std::mt19937_64;

void Append(std::vector<TCheckShape>& to, const std::vector<TCheckShape>& shapes) { to.insert(to.end(), shapes.begin(), shapes.end()); }

int32_t Uniform(TRandom& random, int32_t low, int32_t high) { return std::uniform_int_distribution<int32_t>(low, high)(random); }

// A rectangle, or the same as a boundary of five points in either direction.
TCheckShape RectOrBoundary(TRandom& random, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    switch (Uniform(random, 0, 3)) {
    case 0: return CheckPolygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
    case 1: return CheckPolygon({{x0, y1}, {x0, y0}, {x1, y0}, {x1, y1}});  // clockwise
    default: return CheckRect(x0, y0, x1, y1);
    }
}

// A layer of shapes made one by one: one to mostOwn in each window, up to mostShared in both.
TCheckLayer Scattered(TRandom& random, int mostOwn, int mostShared, const std::function<TCheckShape()>& shape)
{
    TCheckLayer layer;
    for (auto& own : layer.Own)
        for (int k = Uniform(random, 1, mostOwn); k > 0; --k)
            own.push_back(shape());
    for (int k = Uniform(random, 0, mostShared); k > 0; --k)
        layer.Shared.push_back(shape());
    return layer;
}

// Rectangles on a coarse grid: own shapes of both windows and paired ones overlapping them.
TCheckLayer Rectangles(uint64_t seed)
{
    TRandom random(seed * 7 + 1);
    return Scattered(random, 5, 3, [&] {
        const int32_t x = Uniform(random, 0, 7), y = Uniform(random, 0, 7);
        return RectOrBoundary(random, x, y, x + Uniform(random, 1, 5), y + Uniform(random, 1, 5));
    });
}

// Boundaries along the axes: rectangles, L and U shapes, either way round, on a coarse grid.
TCheckLayer Boundaries(uint64_t seed)
{
    TRandom random(seed * 7 + 2);
    return Scattered(random, 4, 2, [&]() -> TCheckShape {
        const int32_t x = Uniform(random, 0, 9), y = Uniform(random, 0, 9), w = Uniform(random, 2, 6), h = Uniform(random, 2, 6);
        const int32_t a = Uniform(random, 1, w - 1), b = Uniform(random, 1, h - 1);
        std::vector<TPoint> xy;
        switch (Uniform(random, 0, 2)) {
        case 0: xy = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}; break;
        case 1: xy = {{x, y}, {x + w, y}, {x + w, y + b}, {x + a, y + b}, {x + a, y + h}, {x, y + h}}; break;  // an L
        default: xy = {{x, y}, {x + w, y}, {x + w, y + h}, {x + w - 1, y + h}, {x + w - 1, y + b}, {x + 1, y + b}, {x + 1, y + h}, {x, y + h}}; break;  // a U
        }
        if (Uniform(random, 0, 1) == 0)
            std::reverse(xy.begin(), xy.end());
        return CheckPolygon(xy);
    });
}

// Squares of a checkerboard, meeting at their corners, in both windows with some left out or moved.
TCheckLayer Checkerboard(uint64_t seed)
{
    TRandom random(seed * 7 + 3);
    TCheckLayer layer;
    const int32_t n = Uniform(random, 2, 5), s = Uniform(random, 1, 3);
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < n; ++j) {
            if ((i + j) % 2 != 0)
                continue;
            const int32_t x = i * s, y = j * s;
            const int pick = Uniform(random, 0, 9);
            if (pick < 3)
                layer.Shared.push_back(RectOrBoundary(random, x, y, x + s, y + s));
            else if (pick < 6)
                layer.Own[0].push_back(RectOrBoundary(random, x, y, x + s, y + s));
            else if (pick < 8)
                layer.Own[1].push_back(RectOrBoundary(random, x, y, x + s, y + s));
            else
                layer.Own[pick % 2].push_back(RectOrBoundary(random, x + Uniform(random, -1, 1), y, x + s, y + s));
        }
    // A few squares across the board.
    for (int k = Uniform(random, 0, 2); k > 0; --k) {
        const int32_t x = Uniform(random, 0, n * s), y = Uniform(random, 0, n * s);
        layer.Own[Uniform(random, 0, 1)].push_back(RectOrBoundary(random, x, y, x + Uniform(random, 1, 2 * s), y + Uniform(random, 1, 2 * s)));
    }
    return layer;
}

// Frames around holes, as four bars or as one boundary cut open along a line of no width, with
// islands in them.
TCheckLayer Frames(uint64_t seed)
{
    TRandom random(seed * 7 + 4);
    TCheckLayer layer;
    const auto frame = [&](std::vector<TCheckShape>& to) {
        const int32_t x0 = Uniform(random, 0, 8), y0 = Uniform(random, 0, 8), w = Uniform(random, 1, 3);
        const int32_t x1 = x0 + 2 * w + Uniform(random, 1, 8), y1 = y0 + 2 * w + Uniform(random, 1, 8);
        if (Uniform(random, 0, 1) == 0) {
            Append(to, CheckFrame(x0, y0, x1, y1, w));
        } else {
            to.push_back(CheckPolygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0 + w}, {x0 + w, y0 + w}, {x0 + w, y1 - w}, {x1 - w, y1 - w},
                                       {x1 - w, y0 + w}, {x0, y0 + w}}));
        }
    };
    for (int k = Uniform(random, 1, 3); k > 0; --k)
        frame(layer.Own[Uniform(random, 0, 1)]);
    if (Uniform(random, 0, 2) == 0)
        frame(layer.Shared);
    for (int k = Uniform(random, 0, 4); k > 0; --k) {
        const int32_t x = Uniform(random, 0, 16), y = Uniform(random, 0, 16);
        std::vector<TCheckShape>& to = Uniform(random, 0, 3) == 0 ? layer.Shared : layer.Own[Uniform(random, 0, 1)];
        to.push_back(RectOrBoundary(random, x, y, x + Uniform(random, 1, 4), y + Uniform(random, 1, 4)));
    }
    return layer;
}

// Holes that touch each other or their outline at points: squares of one window on a lattice
// taken from a block of the other, corner to corner.
TCheckLayer TouchingHoles(uint64_t seed)
{
    TRandom random(seed * 7 + 5);
    TCheckLayer layer;
    const int32_t n = Uniform(random, 3, 7), s = Uniform(random, 1, 2);
    const int own = Uniform(random, 0, 1);
    layer.Own[own].push_back(RectOrBoundary(random, 0, 0, n * s, n * s));
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < n; ++j)
            if ((i + j) % 2 == 1 && Uniform(random, 0, 3) != 0) {
                std::vector<TCheckShape>& to = Uniform(random, 0, 2) == 0 ? layer.Shared : layer.Own[1 - own];
                to.push_back(RectOrBoundary(random, i * s, j * s, (i + 1) * s, (j + 1) * s));
            }
    for (int k = Uniform(random, 0, 2); k > 0; --k) {
        const int32_t x = Uniform(random, -1, n * s), y = Uniform(random, -1, n * s);
        layer.Own[Uniform(random, 0, 1)].push_back(RectOrBoundary(random, x, y, x + Uniform(random, 1, 3), y + Uniform(random, 1, 3)));
    }
    return layer;
}

// Layers of the kinds real layouts hold: rectangles (some of zero width or height), slanted
// polygons, frames, small meshes and shared shapes. At anySlope off, slanted edges run at 45
// degrees through points whose X + Y is even (their crossings lie on the grid); on, at any slope.
TCheckLayer Mixed(TRandom& random, bool anySlope, int32_t scale)
{
    std::uniform_int_distribution<int32_t> place(0, 300 / scale), size(0, 80 / scale), kind(0, 19), count(1, 14), small(2, 5), rise(2, 40 / scale), side(0, 1);
    TCheckLayer layer;
    const auto slanted = [&](int32_t x, int32_t y) -> TCheckShape {
        if (anySlope)
            return kind(random) % 2 == 0 ? CheckPolygon({{x, y}, {x + size(random), y + size(random) / 3}, {x + size(random) / 2, y + size(random)}})
                                         : CheckPolygon({{x, y}, {x + size(random), y}, {x + size(random) + 10, y + size(random) + 5}, {x - size(random) / 4, y + size(random) + 3}});
        x += (x + y) % 2;
        const int32_t h = rise(random), k = side(random) == 0 ? -1 : 1;
        if (kind(random) % 2 == 0) {  // a parallelogram
            const int32_t w = 2 + 2 * (size(random) / 2);
            return CheckPolygon({{x, y}, {x + w, y}, {x + w + k * h, y + h}, {x + k * h, y + h}});
        }
        return CheckPolygon({{x, y}, {x + 2 * h, y}, {x + h, y + k * h}});  // a triangle
    };
    const auto shape = [&](std::vector<TCheckShape>& to) {
        const int32_t x = place(random), y = place(random);
        switch (kind(random)) {
        case 0: to.push_back(CheckRect(x, y, x + size(random), y)); break;  // no height
        case 1: to.push_back(CheckRect(x, y, x, y + size(random))); break;  // no width
        case 2: case 3: case 4: to.push_back(slanted(x, y)); break;
        case 5: Append(to, CheckFrame(x, y, x + (30 + size(random)) / scale + 3, y + (30 + size(random)) / scale + 3, 1 + (2 + size(random) / 8) / scale)); break;
        case 6: Append(to, CheckMesh(small(random), (12 + size(random) / 8) / scale + 2, 1 + (3 + size(random) / 20) / scale, x, y)); break;
        default: to.push_back(CheckRect(x, y, x + 1 + size(random), y + 1 + size(random))); break;
        }
    };
    for (auto& own : layer.Own)
        for (int k = count(random); k > 0; --k)
            shape(own);
    for (int k = count(random) / 3; k > 0; --k)
        shape(layer.Shared);
    return layer;
}

TCheckLayer MixedAt45(uint64_t seed)
{
    TRandom random(seed * 7 + 6);
    return Mixed(random, false, 4);
}

TCheckLayer MixedAnySlope(uint64_t seed)
{
    TRandom random(seed * 7 + 7);
    return Mixed(random, true, 1);
}

// Shapes at 45 degrees on any grid points, so that edges cross between grid points (at halves),
// among rectangles.
TCheckLayer Diagonal(uint64_t seed)
{
    TRandom random(seed * 7 + 8);
    return Scattered(random, 4, 2, [&]() -> TCheckShape {
        const int32_t x = Uniform(random, 0, 10), y = Uniform(random, 0, 10), r = Uniform(random, 1, 4), h = Uniform(random, 1, 4);
        switch (Uniform(random, 0, 4)) {
        case 0: return CheckPolygon({{x - r, y}, {x, y - r}, {x + r, y}, {x, y + r}});                      // a diamond
        case 1: return CheckPolygon({{x, y}, {x + 2 * r, y}, {x + r, y + (Uniform(random, 0, 1) ? r : -r)}});  // a triangle on a side
        case 2: return CheckPolygon({{x, y}, {x + r, y + r}, {x, y + 2 * r}});                              // a triangle on an upright
        case 3: return CheckPolygon({{x, y}, {x + r, y}, {x + r + h, y + h}, {x + h, y + h}});              // a parallelogram
        default: return RectOrBoundary(random, x, y, x + Uniform(random, 1, 5), y + Uniform(random, 1, 5));
        }
    });
}

constexpr TCheckKind Kinds[] = {
    {"rectangles", true, true, Rectangles},
    {"boundaries", true, true, Boundaries},
    {"checkerboard", true, true, Checkerboard},
    {"frames", true, true, Frames},
    {"touching-holes", true, true, TouchingHoles},
    {"diagonal", false, true, Diagonal},
    {"mixed", false, true, MixedAt45},
    {"any-slope", false, false, MixedAnySlope},
};

constexpr uint64_t TileWorks[] = {8, 40, DefaultTileWork};

} // namespace

TCheckShape CheckRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    return {BoxOutline({std::min(x0, x1), std::min(y0, y1)}, {std::max(x0, x1), std::max(y0, y1)}), true};
}

TCheckShape CheckPolygon(std::vector<TPoint> xy)
{
    xy.push_back(xy.front());
    return {std::move(xy), false};
}

std::vector<TCheckShape> CheckFrame(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t w)
{
    return {CheckRect(x0, y0, x1, y0 + w), CheckRect(x0, y1 - w, x1, y1), CheckRect(x0, y0 + w, x0 + w, y1 - w), CheckRect(x1 - w, y0 + w, x1, y1 - w)};
}

std::vector<TCheckShape> CheckMesh(int n, int32_t pitch, int32_t width, int32_t x, int32_t y)
{
    std::vector<TCheckShape> wires;
    const int32_t length = n * pitch;
    for (int k = 0; k < n; ++k) {
        wires.push_back(CheckRect(x, y + k * pitch, x + length, y + k * pitch + width));
        wires.push_back(CheckRect(x + k * pitch, y, x + k * pitch + width, y + length));
    }
    return wires;
}

std::span<const TCheckKind> CheckKinds() { return Kinds; }

const TCheckKind* FindCheckKind(std::string_view name)
{
    for (const TCheckKind& kind : Kinds)
        if (name == kind.Name)
            return &kind;
    return nullptr;
}

std::span<const uint64_t> CheckTileWorks() { return TileWorks; }

std::string CheckLayer(const TCheckLayer& layer, uint64_t tileWork, bool exact)
{
    const TStageResult result = RunStage(layer, tileWork);
    if (!result.Done)
        return "the polygon engine failed";
    std::ostringstream why;
    for (int w = 0; w < 2; ++w) {
        const TReference reference = exact ? TrianglesReference(layer, w) : WholeLayer(layer, w);
        const auto& pieces = result.Pieces[static_cast<size_t>(w)];
        const std::string side = "window " + std::to_string(w) + " alone: ";
        TInt128 total = 0, shown = 0;
        for (const TPiece& p : reference.Pieces)
            total += p.DoubleArea;
        for (const TPiece& p : pieces)
            shown += p.DoubleArea;
        if (exact) {
            if (pieces != reference.Pieces)
                why << side << "\n  stage     " << Describe(pieces) << "\n  reference " << Describe(reference.Pieces) << "\n";
            if (TInt128{result.Area[static_cast<size_t>(w)]} != total / 2)
                why << side << "area " << result.Area[static_cast<size_t>(w)] << ", reference " << static_cast<double>(total) / 2 << "\n";
            // The engine computes the exclusive-or exactly only where edges cross on the grid: not
            // where points between grid points were halved.
            if (!reference.Halved)
                if (const double apart = XorArea(Paths(result.Polygons[static_cast<size_t>(w)]), Paths(reference.Region)); apart != 0)
                    why << side << "covers " << apart << " square units other than the reference\n";
        } else {
            // A rounded crossing, of two edges or of an edge with a cut between tiles, moves a point
            // by less than a unit; the edges from it take that along them, and where a rounded
            // point lies between two pieces it may join or part them, so pieces thinner than a
            // unit are not counted: neither those the reference keeps nor those the stage keeps.
            const double apart = XorArea(Paths(result.Polygons[static_cast<size_t>(w)]), Paths(reference.Region));
            const double moved = std::max(apart, std::fabs(static_cast<double>(shown - total)) / 2);
            const double tolerance = 16.0 + Perimeter(reference.Region) + Perimeter(result.Polygons[static_cast<size_t>(w)]);
            if (moved > tolerance)
                why << side << "covers " << moved << " square units other than the reference\n";
        }
        // Where points were halved, edges may cross by the halving, as the engine's own rounding
        // makes them; bridges never do.
        for (const TRing& ring : result.Polygons[static_cast<size_t>(w)])
            if (const std::string crossing = CrossingEdges(ring, !exact || reference.Halved); !crossing.empty())
                why << "window " << w << ": " << crossing << "\n";
    }
    return why.str();
}

std::array<TCompareLayerElementList, 2> CheckLists(const TCheckLayer& layer) { return {Elements(layer, 0), Elements(layer, 1)}; }

bool StagePolygons(const TCheckLayer& layer, uint64_t tileWork, std::array<std::vector<std::vector<TPoint>>, 2>& polygons,
                   std::array<int64_t, 2>& area)
{
    TStageResult result = RunStage(layer, tileWork);
    polygons = std::move(result.Polygons);
    area = result.Area;
    return result.Done;
}

TCheckLayer ShrinkFailing(TCheckLayer layer, const std::function<bool(const TCheckLayer&)>& fails)
{
    for (bool smaller = true; smaller;) {
        smaller = false;
        for (std::vector<TCheckShape>* list : {&layer.Own[0], &layer.Own[1], &layer.Shared})
            for (size_t k = 0; k < list->size();) {
                TCheckLayer without = layer;
                std::vector<TCheckShape>& same = list == &layer.Shared ? without.Shared : (list == &layer.Own[0] ? without.Own[0] : without.Own[1]);
                same.erase(same.begin() + static_cast<std::ptrdiff_t>(k));
                if (fails(without)) {
                    layer = std::move(without);
                    smaller = true;
                } else {
                    ++k;
                }
            }
    }
    return layer;
}

std::string DescribeLayer(const TCheckLayer& layer)
{
    std::ostringstream s;
    const auto list = [&](const char* name, const std::vector<TCheckShape>& shapes) {
        s << name << ":";
        for (const TCheckShape& shape : shapes) {
            if (shape.Rectangle) {
                s << " box (" << shape.XY[0].X << "," << shape.XY[0].Y << ")-(" << shape.XY[2].X << "," << shape.XY[2].Y << ")";
                continue;
            }
            s << " boundary";
            for (size_t k = 0; k + 1 < shape.XY.size(); ++k)
                s << " (" << shape.XY[k].X << "," << shape.XY[k].Y << ")";
            s << ";";
        }
        s << "\n";
    };
    list("  window 0", layer.Own[0]);
    list("  window 1", layer.Own[1]);
    list("  both", layer.Shared);
    return s.str();
}
