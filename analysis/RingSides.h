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
// nothing, and where the engine rounds its crossings a sliver's rounded edges can lie on a given
// edge's line on the wrong side of it, so rings are turned only where no crossing is rounded.
#include "analysis/RingGeometry.h"

#include <clipper.hpp>

#include <cstdint>
#include <vector>

class TRingSides {
public:
    // Neither is copied: both must outlive this.
    TRingSides(const ClipperLib::Paths& subject, const ClipperLib::Paths& clip) : Subject_(subject), Clip_(clip) {}

    // Turns each ring of the result that its edges say runs the wrong way round, where every
    // crossing of the edges given lies on the grid: edges along X, Y and the diagonals, the
    // diagonals' points all alike in the parity of X + Y (as on the doubled grid); elsewhere the
    // rings keep the engine's turn. Each ring is read at its first edge, only the given edges on
    // those lines filed; a ring that edge says to turn is turned where none of its other edges
    // says otherwise.
    void Turn(ClipperLib::Paths& rings);

    // +1 when the first edge of `ring` that lies on given edges says the result lies on its left
    // (the way the ring runs), -1 when it says on its right, 0 when none lies on a given edge.
    int Side(const ClipperLib::Path& ring);

private:
    // An edge on its line: the line's direction as the smallest integer step, turned to point
    // right (or up when vertical), and its offset Y * A - X * B, the same for every point on it;
    // where the edge lies along the line (X * A + Y * B at its ends) and which way it runs.
    struct TLineEdge {
        int64_t A = 0, B = 0;
        TInt128 Offset = 0;
        TInt128 Low = 0, High = 0;
        int8_t Set = 0;    // 0 subject, 1 clip
        int8_t Along = 1;  // +1: the edge runs the way the line's direction points; -1 against it
    };
    // Files the given edges on lines whose number is among `lines` (sorted), or all of them.
    void File(const std::vector<uint64_t>* lines);
    // Whether every crossing of the edges given lies on the grid (see Turn).
    bool Exact() const;
    // The change across the piece of the line from `from` toward `to` just after `from`: what the
    // subject covers on its left less what it covers on its right, less the same for the clip.
    int Change(ClipperLib::IntPoint from, ClipperLib::IntPoint to) const;

    const ClipperLib::Paths& Subject_;
    const ClipperLib::Paths& Clip_;
    std::vector<TLineEdge> Edges_;  // by line, then side, then where they start along the line
    bool Whole_ = false;            // every given edge filed
};
