#pragma once
// A sweep from the bottom up over the ends of edges that do not cross (they may touch, and run
// along each other): at each point, the edges the sweep line crosses there, from left to right.
// The points are met by Y, then by X, as if the plane were tilted a little, so that edges along X
// rise to the right. Each point costs log n steps plus one per edge on it.
#include "analysis/RingGeometry.h"

#include <functional>
#include <span>
#include <vector>

struct TSegment {
    TPoint From, To;
};

class TEdgeSweep {
public:
    explicit TEdgeSweep(std::span<const TSegment> edges) : Edges_(edges) {}

    // An edge's ends in the order of the sweep.
    TPoint Low(size_t e) const { return SweepBefore(Edges_[e].From, Edges_[e].To) ? Edges_[e].From : Edges_[e].To; }
    TPoint High(size_t e) const { return SweepBefore(Edges_[e].From, Edges_[e].To) ? Edges_[e].To : Edges_[e].From; }

    // What the sweep line crosses at a point: the edges through it or ending there (left to
    // right), and the edge just left of them (-1: none); and the edges that end and that begin at
    // the point.
    struct TAtPoint {
        TPoint Point;
        std::span<const int32_t> OnIt;
        int32_t Left = -1;
        std::span<const int32_t> Ending, Beginning;
    };
    // For each point where an edge begins or ends, in sweep order: reach(at) while the edges
    // ending there are still crossed and those beginning there are not yet; then passed(point,
    // left) once they have begun, with the edge just left of the point's upward side (-1: none).
    void Run(const std::function<void(const TAtPoint&)>& reach, const std::function<void(TPoint, int32_t)>& passed) const;

private:
    std::span<const TSegment> Edges_;
};
