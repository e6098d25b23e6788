#pragma once
// The placement graph of a data set: structures are nodes, resolved references are edges.
// Every walk here is iterative and visits each structure once, so wide or deep trees cost time
// in proportion to their structures and references, and a file that places a structure inside
// itself cannot make a walk run forever.
#include "layoutdb/GDSConst.h"

#include <vector>

// Deepest placement chain the program follows: the placement walks keep 1024 levels, level 0
// being the structure itself.
constexpr int MaxPlacementDepth = 1023;

// A reference that CutReferenceCycles turned into an unresolved one.
struct TCutReference {
    enum class TReason { ClosesCycle, TooDeep };
    int32_t StructureIndex = -1;  // the structure holding the reference
    int32_t SrefIndex = -1;       // its position in SRef
    QString SNAME;
    TReason Reason = TReason::ClosesCycle;
};

// Structure indices ordered so that every structure comes after all structures it places.
// A reference to a structure still open on the walk that made the order (one that closes a
// cycle) is not followed: it places a structure that does not come earlier.
struct TChildrenFirstOrder {
    std::vector<int32_t> Order;
    std::vector<uint32_t> Position;  // per structure, its position in Order

    // The placed structure of a reference in structure parent when the passes follow it, else -1.
    int32_t FollowedStructure(int32_t parent, const TELEMENTSREF& ref) const
    {
        const int32_t c = ref.StructureIndex;
        if (c < 0 || static_cast<size_t>(c) >= Position.size())
            return -1;
        return Position[static_cast<size_t>(c)] < Position[static_cast<size_t>(parent)] ? c : -1;
    }
};
TChildrenFirstOrder ChildrenFirstOrder(const TGDS2Stream& stream);

// Makes the placement graph sound before the post-load passes run: a reference that places a
// structure already open on the walk (one that closes a cycle, directly or through others) and a
// reference that would make a placement chain deeper than MaxPlacementDepth get StructureIndex
// -1, as if the name were not found. Returns those references, in structure and SRef order, for
// the reference-error list.
std::vector<TCutReference> CutReferenceCycles(TGDS2Stream& stream);
