#pragma once
// Outlines with their holes spliced in, so that each piece of a region is one ring: the ring runs
// from a point of the boundary along a bridge to a hole, around the hole and back.
//
// Bridges are found for all holes in one sweep from the bottom up. A hole's bridge runs from its
// top point to the first point the sweep meets between the two edges to the left and right of
// that point: nothing lies between them on the way, so no bridge crosses an edge or another
// bridge, however close the holes are and whatever the slopes (every point of a bridge is a
// point of the boundary, none is rounded). The boundary the bridge reaches, an outline or another
// hole, is the one that holds the hole, so the sweep also places every hole in its piece. A hole
// whose top point lies on an edge of its piece is spliced in there. The holes of one outline are
// all spliced in one pass over its points, however many there are.
#include "analysis/PieceList.h"
#include "analysis/RingCycles.h"

#include <span>
#include <vector>

struct TSplicedPolygons {
    std::vector<TPoint> Points;
    std::vector<size_t> Start{0};           // polygon k: Points[Start[k] .. Start[k + 1]), the first point repeated last
    std::vector<TInt128> OutlineDoubleArea;  // of each polygon's outline alone
    std::vector<TInt128> NetDoubleArea;      // the outline less its holes

    size_t Count() const { return Start.size() - 1; }
    std::span<const TPoint> Polygon(size_t k) const { return {Points.data() + Start[k], Start[k + 1] - Start[k]}; }
    void Append(const TSplicedPolygons& more);
    uint64_t Bytes() const
    {
        return Points.capacity() * sizeof(TPoint) + Start.capacity() * sizeof(size_t) + (OutlineDoubleArea.capacity() + NetDoubleArea.capacity()) * sizeof(TInt128);
    }
};

// One polygon per outline cycle, in the order of the cycles. Holes that no outline holds are
// dropped.
TSplicedPolygons SpliceHoles(const TRingCycles& cycles);

// The same pieces without splicing: each outline cycle, then the holes placed in it.
void AppendPieces(const TRingCycles& cycles, TPieceList& out);
