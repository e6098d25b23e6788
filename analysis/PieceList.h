#pragma once
// Polygons with holes in one pool of points: per piece its outline (counter-clockwise) and then
// its holes (clockwise), each ring closed implicitly.
#include "analysis/RingGeometry.h"

#include <cstddef>
#include <span>
#include <vector>

struct TPieceList {
    std::vector<TPoint> Points;
    std::vector<size_t> RingStart{0};   // ring r: Points[RingStart[r] .. RingStart[r + 1])
    std::vector<size_t> PieceStart{0};  // piece p: rings PieceStart[p] .. PieceStart[p + 1] - 1, the outline first

    size_t Pieces() const { return PieceStart.size() - 1; }
    size_t Rings() const { return RingStart.size() - 1; }
    std::span<const TPoint> Ring(size_t r) const { return {Points.data() + RingStart[r], RingStart[r + 1] - RingStart[r]}; }
    size_t PiecePoints(size_t p) const { return RingStart[PieceStart[p + 1]] - RingStart[PieceStart[p]]; }
    TSearchBox PieceBox(size_t p) const { return RingBox(Ring(PieceStart[p])); }

    // A ring is added point by point (AddPoint) and ended (EndRing); a piece is ended after its rings.
    void AddPoint(TPoint p) { Points.push_back(p); }
    void EndRing() { RingStart.push_back(Points.size()); }
    void EndPiece() { PieceStart.push_back(Rings()); }
    void AddRing(std::span<const TPoint> ring)
    {
        Points.insert(Points.end(), ring.begin(), ring.end());
        EndRing();
    }
    // Appends all of another list's pieces.
    void Append(const TPieceList& other);

    // What the list holds (bytes).
    uint64_t Bytes() const
    {
        return Points.capacity() * sizeof(TPoint) + (RingStart.capacity() + PieceStart.capacity()) * sizeof(size_t);
    }
    // What a list of that many points, rings and pieces holds at most (bytes).
    static uint64_t BytesFor(uint64_t points, uint64_t rings, uint64_t pieces)
    {
        return points * sizeof(TPoint) + (rings + pieces + 2) * sizeof(size_t);
    }
};
