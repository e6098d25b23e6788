/*
 * Walks the placement graph, from each structure to the structures its references place,
 * depth-first with an explicit stack instead of recursion. On this walk it builds a children-first
 * order and cuts references that close a cycle or nest too deep. Each structure is NotYet, then
 * Open while on the stack, then Done when popped. A reference to an Open structure is a back edge,
 * that is, a cycle. Each stack level keeps the next reference index to try.
 */
#include "layoutdb/ReferenceGraph.h"

#include <algorithm>

namespace {

enum class TVisit : uint8_t { NotYet, Open, Done };

struct TWalkLevel {
    int32_t Structure;
    size_t NextRef;
};

int32_t PlacedStructure(const TGDS2Stream& stream, const TELEMENTSREF& ref)
{
    const int32_t c = ref.StructureIndex;
    // A negative or out-of-range index counts as no placement.
    return (c >= 0 && static_cast<size_t>(c) < stream.Structures.size()) ? c : -1;
}

// Depth-first walk from every structure in index order. onEdgeToOpen is called for a reference
// whose placed structure is still open (it closes a cycle) and may cut it; onDone is called
// once per structure, after every structure it places is done.
template <typename Stream, typename EdgeToOpen, typename Done>
void WalkPlacements(Stream& stream, EdgeToOpen onEdgeToOpen, Done onDone)
{
    const size_t count = stream.Structures.size();
    std::vector<TVisit> visit(count, TVisit::NotYet);
    std::vector<TWalkLevel> stack;
    // Roots are tried in index order and structures reached earlier are skipped, so onDone runs
    // once for each structure.
    for (size_t root = 0; root < count; ++root) {
        if (visit[root] != TVisit::NotYet)
            continue;
        visit[root] = TVisit::Open;
        stack.push_back({static_cast<int32_t>(root), 0});
        while (!stack.empty()) {
            TWalkLevel& top = stack.back();
            const auto& s = stream.Structures[static_cast<size_t>(top.Structure)];
            if (top.NextRef < s.SRef.size()) {
                // NextRef is advanced before the push, because the push may reallocate the stack
                // and invalidate top.
                const size_t refIndex = top.NextRef++;
                const int32_t c = PlacedStructure(stream, s.SRef[refIndex]);
                if (c < 0)
                    continue;
                if (visit[static_cast<size_t>(c)] == TVisit::NotYet) {
                    visit[static_cast<size_t>(c)] = TVisit::Open;
                    stack.push_back({c, 0});  // invalidates top
                } else if (visit[static_cast<size_t>(c)] == TVisit::Open) {
                    onEdgeToOpen(top.Structure, refIndex);
                }
                continue;
            }
            const int32_t done = top.Structure;
            stack.pop_back();
            visit[static_cast<size_t>(done)] = TVisit::Done;
            onDone(done);
        }
    }
}

} // namespace

TChildrenFirstOrder ChildrenFirstOrder(const TGDS2Stream& stream)
{
    TChildrenFirstOrder order;
    order.Order.reserve(stream.Structures.size());
    order.Position.resize(stream.Structures.size());
    // Position[s] is s's index in Order. For example, with A=0 placing B=1 placing C=2, Order is
    // [2, 1, 0] and Position[0] is 2. Children come before the structures that place them, except
    // across references that close a cycle.
    WalkPlacements(stream, [](int32_t, size_t) {}, [&order](int32_t s) {
        order.Position[static_cast<size_t>(s)] = static_cast<uint32_t>(order.Order.size());
        order.Order.push_back(s);
    });
    return order;
}

std::vector<TCutReference> CutReferenceCycles(TGDS2Stream& stream)
{
    std::vector<TCutReference> cut;
    std::vector<int32_t> height(stream.Structures.size(), 0);
    // Setting StructureIndex to -1 makes PlacedStructure skip the reference in later walks. The
    // cut keeps the reference's place, name and reason.
    auto cutReference = [&](int32_t s, size_t refIndex, TCutReference::TReason reason) {
        TELEMENTSREF& ref = stream.Structures[static_cast<size_t>(s)].SRef[refIndex];
        ref.StructureIndex = -1;
        cut.push_back({s, static_cast<int32_t>(refIndex), ref.SNAME, reason});
    };
    WalkPlacements(
        stream,
        [&](int32_t s, size_t refIndex) { cutReference(s, refIndex, TCutReference::TReason::ClosesCycle); },
        [&](int32_t s) {
            // Every structure s still places is done and has its final height.
            std::vector<TELEMENTSREF>& refs = stream.Structures[static_cast<size_t>(s)].SRef;
            // The height is the longest chain of kept placements below s, 0 for a leaf. A
            // reference to a child already at MaxPlacementDepth is cut, so no height exceeds
            // MaxPlacementDepth.
            int32_t h = 0;
            for (size_t i = 0; i < refs.size(); ++i) {
                const int32_t c = PlacedStructure(stream, refs[i]);
                if (c < 0)
                    continue;
                if (height[static_cast<size_t>(c)] >= MaxPlacementDepth)
                    cutReference(s, i, TCutReference::TReason::TooDeep);
                else
                    h = std::max(h, height[static_cast<size_t>(c)] + 1);
            }
            height[static_cast<size_t>(s)] = h;
        });
    // Sorted by structure, then by reference index, because the walk finds cuts in visiting order,
    // not index order.
    std::sort(cut.begin(), cut.end(), [](const TCutReference& a, const TCutReference& b) {
        return a.StructureIndex != b.StructureIndex ? a.StructureIndex < b.StructureIndex : a.SrefIndex < b.SrefIndex;
    });
    return cut;
}
