#pragma once
// Which side of a difference's ring the result lies on, read from the edges the ring runs along
// rather than from the polygon engine's count of what it covers: that count can go wrong (rarely,
// where many rings meet along the engine's scan lines) and give a piece of the result turned the
// wrong way round, so that it counts as a hole.
//
// Across an edge of subject or clip, what that side covers changes by one: it covers the edge's
// left and not its right (each side covers what it covers once, its rings neither touching nor
// running along each other). Across a piece of the result's boundary, then, the subject's change
// less the clip's change tells the side the result lies on: +1 on the boundary's left, -1 on its
// right. Wherever the result's edges lie on the edges given (exactly so for 0, 90 and 45 degrees on
// the doubled grid) this decides each ring; edges the engine rounded off every given edge tell
// nothing.
#include "analysis/RingGeometry.h"

#include <clipper.hpp>

#include <vector>

class TRingSides {
public:
    TRingSides(const ClipperLib::Paths& subject, const ClipperLib::Paths& clip);

    // +1 when the edges of `ring` that lie on given edges say the result lies on its left (the
    // way a ring runs), -1 when more of them say on its right, 0 when none lies on a given edge.
    int Side(const ClipperLib::Path& ring) const;

private:
    // An edge on its line: the line's direction as the smallest integer step, turned to point
    // right (or up when vertical), and its offset Y * A - X * B, the same for every point on it;
    // where the edge lies along the line (X * A + Y * B at its ends) and which way it runs.
    struct TLineEdge {
        int64_t A = 0, B = 0;
        TInt128 Offset = 0;
        int Set = 0;  // 0 subject, 1 clip
        TInt128 Low = 0, High = 0;
        int Along = 1;  // +1: the edge runs the way the line's direction points; -1 against it
    };
    void Add(const ClipperLib::Paths& rings, int set);
    // The change across the piece of the line from `from` toward `to` just after `from`: what the
    // subject covers on its left less what it covers on its right, less the same for the clip.
    int Change(ClipperLib::IntPoint from, ClipperLib::IntPoint to) const;

    std::vector<TLineEdge> Edges_;  // by line, then side, then where they start along the line
};
