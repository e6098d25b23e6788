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
    // What the ordering holds (bytes) for that many cycles and bridges.
    static uint64_t BytesFor(uint64_t cycles, uint64_t bridges) { return cycles * 8 + bridges * (sizeof(THoleBridge) + 4); }

private:
    friend class TSplicer;
    std::vector<THoleBridge> Bridges_;  // by anchor cycle, vertex, on the vertex before along its edge, then by turn
    std::vector<uint32_t> Start_;       // cycle c: Bridges_[Start_[c] .. Start_[c + 1])
    std::vector<uint32_t> Own_;         // per hole: its own bridge in Bridges_, or NoBridge
};

// Rings in one pool: ring k is Points[Start[k] .. Start[k + 1]), the first point repeated last.
struct TRingList {
    std::vector<TPoint> Points;
    std::vector<size_t> Start{0};
    size_t Count() const { return Start.size() - 1; }
    std::span<const TPoint> Ring(size_t k) const { return {Points.data() + Start[k], Start[k + 1] - Start[k]}; }
    uint64_t Bytes() const { return Points.capacity() * sizeof(TPoint) + Start.capacity() * sizeof(size_t); }
};

// Appends to `out` one ring per outline cycle of `outlines`, in their order, with every hole whose
// bridges lead to it spliced in.
void SpliceBridgedHoles(const TCycleSet& cycles, std::span<const uint32_t> outlines, const THoleAttachments& attachments, TRingList& out);
