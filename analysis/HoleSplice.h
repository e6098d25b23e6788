#pragma once
// Outlines with their holes spliced in, so that each piece of a region is one ring: from a point of
// the boundary along a bridge to a hole's top point, around the hole and back. The bridges are
// given (analysis/HoleBridges.h): each runs from a hole's top point to a point of the boundary of
// its piece and crosses nothing, and may leave from another hole of the piece. Where several
// bridges leave from one point, the ring takes them in the order it meets them turning around the
// point, so that the ring never crosses itself.
#include "analysis/CycleSet.h"

#include <cstdint>
#include <span>
#include <vector>

struct THoleBridge {
    uint32_t Hole = 0;          // the hole's cycle
    uint32_t Top = 0;           // the vertex of the hole the bridge reaches: its top point
    uint32_t Anchor = 0;        // the cycle the bridge leaves from
    uint32_t AnchorVertex = 0;  // a vertex of that cycle, or the first vertex of the edge it leaves from
    bool OnEdge = false;
    TPoint At;                  // where it leaves
};

// The bridges ordered as the rings take them, found per cycle.
class THoleAttachments {
public:
    THoleAttachments(const TCycleSet& cycles, std::vector<THoleBridge> bridges);
    // How many points the ring of an outline takes at most: its own, its holes' and three per
    // bridge.
    uint64_t RingPoints(const TCycleSet& cycles, uint32_t outline) const;
    // What the ordering holds (bytes) besides the bridges themselves, for that many cycles.
    static uint64_t BytesFor(uint64_t cycles) { return cycles * 2 * sizeof(uint32_t) + 64; }

private:
    friend class TSplicer;
    std::vector<THoleBridge> Bridges_;  // by anchor cycle, vertex, on the vertex before along its edge, then by turn
    std::vector<uint32_t> Start_;       // cycle c: Bridges_[Start_[c] .. Start_[c + 1])
    std::vector<uint32_t> Own_;         // per hole: its own bridge in Bridges_, or NoBridge
};

// Appends to `out` the ring of an outline cycle with every hole whose bridges lead to it spliced
// in, its first point repeated last.
void SpliceBridgedHoles(const TCycleSet& cycles, uint32_t outline, const THoleAttachments& attachments, std::vector<TPoint>& out);
