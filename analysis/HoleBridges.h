#pragma once
// The bridges of a region's holes (analysis/HoleSplice.h), found by looking straight up from each
// hole's top point for the first point of the boundary: nothing lies between, so the bridge
// crosses nothing, and what it reaches bounds the same piece. The boundary is looked up by tile
// (analysis/LayerTiles.h): a tile's edges are filed in cells, and a look that leaves a tile
// through its top goes on in the tiles above. Where several edges meet at the point reached, the
// bridge leaves from the corner of the region the look arrives in. Where the point reached lies on
// an edge between grid points (an edge at a slope other than 0, 90 and 45 degrees), the bridge
// goes instead to that edge's upper end (else its lower end, where it lies above the hole's top)
// where nothing lies in the triangle between the look, the edge and that end, and no other look
// meets the edge between the two; elsewhere it goes to the
// grid point next to the point reached along the look, which kinks the edge by less than the grid.
#include "analysis/CycleSet.h"
#include "analysis/HoleSplice.h"
#include "analysis/LayerTiles.h"
#include "analysis/StageMemory.h"

#include <cstdint>
#include <vector>

// One edge of a cycle: from vertex Vertex to the next.
struct TEdgeRef {
    uint32_t Cycle = 0;
    uint32_t Vertex = 0;
    friend bool operator==(const TEdgeRef&, const TEdgeRef&) = default;
};

// The edges of a region filed by the leaf of the tile tree that holds them: cycles whose edges all
// lie in the leaf, and single edges.
struct TLeafEdges {
    std::vector<uint32_t> CycleStart;  // per node of the tree (+1): Cycles[CycleStart[n] .. CycleStart[n + 1])
    std::vector<uint32_t> Cycles;
    std::vector<uint64_t> EdgeStart;   // per node of the tree (+1): Edges[EdgeStart[n] .. EdgeStart[n + 1])
    std::vector<TEdgeRef> Edges;

    uint64_t Bytes() const
    {
        return CycleStart.capacity() * 4 + Cycles.capacity() * 4 + EdgeStart.capacity() * 8 + Edges.capacity() * sizeof(TEdgeRef);
    }
};

// A bridge for every hole of `cycles` that lies inside an outline. Every point of the cycles lies
// on the grid of multiples of `grid` (the layout's grid in the work frame); so do the bridges'
// ends: a look that meets an edge between grid points goes to a point nothing hides instead. With
// `pieceOf` (a number per cycle, the same for the cycles of one piece), a hole's look sees only
// the cycles of its own piece. What the search makes is counted against `memory` before it is
// made.
std::vector<THoleBridge> FindHoleBridges(const TCycleSet& cycles, const TTileTree& tree, const TLeafEdges& edges, int32_t grid,
                                         const std::vector<uint32_t>* pieceOf, TStageMemory& memory);

// What FindHoleBridges holds for that many holes, besides a leaf's cells at a time per thread.
uint64_t HoleBridgesBytes(uint64_t holes);
