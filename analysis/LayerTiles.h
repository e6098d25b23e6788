#pragma once
// A layer's shapes cut into tiles for its Boolean. The layer's area is cut in two again and again,
// along lines of the layout's grid, as long as a part holds an own (unpaired) shape of either
// window and its work is large: its shapes' points, down to half a tile's work, then its points and
// the points the crossings of their edges can add. Each shape goes to the parts it meets, clipped
// to them (analysis/HalfPlaneClip.h), so that a Boolean of a tile's shapes is the layer's Boolean
// inside the tile. A cut that would leave nearly every shape on both sides is not made for the
// points' sake. Parts without an own shape are left out: nothing differs there. The cuts are
// kept as a tree, which finds the tiles at a point.
#include "analysis/OutlinePool.h"
#include "analysis/RingGeometry.h"
#include "analysis/StageMemory.h"

#include <cstdint>
#include <functional>
#include <vector>

// Which of a layer's sets a shape belongs to: window 0's own, window 1's own, or both windows'
// (paired).
enum class TShapeSet : uint8_t { Own0, Own1, Shared };

struct TTileShape {
    int32_t MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
    const TPoint* Points = nullptr;  // the outline, counter-clockwise; nullptr: the box is the shape
    uint32_t Count = 0;
    TShapeSet Set = TShapeSet::Own0;

    bool IsBox() const { return Points == nullptr; }
    uint64_t PointCount() const { return IsBox() ? 4 : Count; }
};

// A list of shapes is sized and then filled, or appended to: a resize leaves its shapes unmade,
// and whoever sizes it makes each shape (placement new) before it is read.
using TTileShapes = std::vector<TTileShape, TUnconstructedAllocator<TTileShape>>;

// The sides of a tile's clip box that are cuts, shared with other tiles.
enum TCutSide : uint8_t { CutMinX = 1, CutMinY = 2, CutMaxX = 4, CutMaxY = 8 };

struct TTile {
    TSearchBox Clip;  // the part of the plane the tile holds, edges included
    uint8_t CutSides = 0;
    TTileShapes Shapes;
    TOutlinePoints Pool;  // the outlines cut for this tile
    uint64_t Points = 0;
    uint64_t Crossings = 0;  // at most this many crossings of the shapes' edges

    // Whether a point of the clip box lies on one of its cuts.
    bool OnCut(TPoint p) const
    {
        return ((CutSides & CutMinX) && p.X == Clip.MinX) || ((CutSides & CutMaxX) && p.X == Clip.MaxX)
            || ((CutSides & CutMinY) && p.Y == Clip.MinY) || ((CutSides & CutMaxY) && p.Y == Clip.MaxY);
    }
    uint64_t Bytes() const { return Shapes.capacity() * sizeof(TTileShape) + Pool.capacity() * sizeof(TPoint); }
};

class TTileTree {
public:
    struct TNode {
        TSearchBox Box;
        int32_t Cut = 0;
        int32_t Low = -1, High = -1;  // children; -1 for a leaf
        int32_t Tile = -1;            // a leaf's tile; -1 where the part was left out
        uint8_t Axis = 0;             // 0: the cut runs along Y (at X = Cut), 1: along X
        bool Leaf() const { return Low < 0; }
    };
    std::vector<TNode> Nodes;  // the root first

    // Calls visit(leaf) for each leaf whose box holds (x, y) and goes on above it (y < MaxY, or y
    // at the top of the whole tree).
    void LeavesGoingUp(int64_t x, int64_t y, const std::function<void(int32_t leaf)>& visit) const;
    // A leaf whose box holds the point (2x, 2y) / 2, given doubled.
    int32_t LeafHoldingDoubled(int64_t x2, int64_t y2) const;
    // Calls visit(leaf) for each leaf whose box meets `box`.
    void LeavesMeeting(const TSearchBox& box, const std::function<void(int32_t leaf)>& visit) const;
    // Calls visit(leaf) for each leaf whose box the segment from a to b meets.
    void LeavesMeetingSegment(TPoint a, TPoint b, const std::function<void(int32_t leaf)>& visit) const;

private:
    // Calls visit(leaf) for each leaf reached from the root through nodes whose boxes enter holds.
    void Walk(const std::function<bool(const TSearchBox&)>& enter, const std::function<void(int32_t leaf)>& visit) const;
};

struct TLayerTiles {
    std::vector<TTile> Tiles;
    TTileTree Tree;
    uint64_t TreeBytes() const { return Tree.Nodes.capacity() * sizeof(TTileTree::TNode) + Tiles.capacity() * sizeof(TTile); }
};

struct TTilingLimits {
    uint64_t Work = 16384;  // a tile's points and crossings, at most, where it can be cut
    int32_t Grid = 1;       // cuts run along multiples of this (the layout's grid in the frame)
    // What a tile's Boolean may take, at most, where it can be cut, for its points and crossings.
    uint64_t MostBytes = UINT64_MAX;
    std::function<uint64_t(uint64_t points, uint64_t crossings)> Bytes;
};

// Cuts the shapes (in the frame, outlines in pools that live as long as the tiles) within `box`.
// The shapes' list is counted against `memory` already; what the cutting makes is counted before
// it is made, and what the tiles hold stays counted (a tile's Bytes()) until whoever frees it
// gives it back. So is the tree, with TreeBytes().
TLayerTiles CutIntoTiles(TTileShapes shapes, const TSearchBox& box, const TTilingLimits& limits, TStageMemory& memory);

// How many points, at most, the crossings of the shapes' edges add to a Boolean of them: one where
// two edges cross or an end of one lies inside the other, besides edges along the sides of the clip
// box the shapes were cut to. Once past `most`, or where so many edges lie on one spot that the
// pairs looked at pass a bound, some number past it.
uint64_t CountCrossingsBound(const TTileShapes& shapes, const TSearchBox& clip, uint64_t most);
