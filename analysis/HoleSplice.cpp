/*
 * Turns an outline and every hole bridged to it, directly or through other holes, into one closed
 * ring of points. THoleAttachments sorts the bridges by the cycle and vertex they leave from,
 * files them per anchor cycle in Start_, and records each hole's own bridge in Own_. TSplicer
 * walks the outline from vertex 0. At each vertex or edge that has bridges, it descends into the
 * hole, walks it from its top point round to that point again, and returns to where it left.
 * RingPoints bounds the ring's length from the same attachments.
 */
#include "analysis/HoleSplice.h"

#include <algorithm>
#include <limits>
#include <type_traits>

namespace {

// Own_ holds this for a cycle that no bridge leads into, such as an outline.
constexpr uint32_t NoBridge = std::numeric_limits<uint32_t>::max();

} // namespace

THoleAttachments::THoleAttachments(const TCycleSet& cycles, std::vector<THoleBridge> bridges) : Bridges_(std::move(bridges))
{
    // Turning clockwise around the point a bridge leaves from, starting where the ring arrives.
    const auto from = [&](const THoleBridge& b) -> TVector {
        // For a bridge from an edge, the turn starts toward the edge's start vertex, which the
        // ring passed just before. For a bridge from a vertex, it starts toward the previous
        // vertex.
        return (b.OnEdge ? cycles.At(b.Anchor, b.AnchorVertex) : cycles.At(b.Anchor, cycles.Prev(b.Anchor, b.AnchorVertex))) - b.At;
    };
    const auto direction = [&](const THoleBridge& b) -> TVector { return cycles.At(b.Hole, b.Top) - b.At; };
    // Bridges on one edge are written nearer the start vertex first, so their points follow the
    // ring's way along the edge.
    const auto along = [&](const THoleBridge& b) -> TInt128 {
        const TVector d = b.At - cycles.At(b.Anchor, b.AnchorVertex);
        return TInt128{d.X} * d.X + TInt128{d.Y} * d.Y;
    };
    // By where they leave from first, as one number each; the few that leave from one point by
    // turn.
    const auto place = [](const THoleBridge& b) { return (uint64_t{b.Anchor} << 33) | (uint64_t{b.AnchorVertex} << 1) | (b.OnEdge ? 1 : 0); };
    // Sorted by anchor cycle, then vertex, with vertex bridges (bit 0 clear) before edge bridges
    // at the same vertex. For example, cycle 2, vertex 5, on an edge packs to (2<<33)|(5<<1)|1 =
    // 17179869195. Bridges relies on this order for its equal_range.
    std::sort(Bridges_.begin(), Bridges_.end(), [&](const THoleBridge& a, const THoleBridge& b) { return place(a) < place(b); });
    for (size_t first = 0; first < Bridges_.size();) {
        size_t last = first + 1;
        while (last < Bridges_.size() && place(Bridges_[last]) == place(Bridges_[first]))
            ++last;
        // A group of one bridge needs no turn order.
        if (last - first > 1)
            std::sort(Bridges_.begin() + static_cast<std::ptrdiff_t>(first), Bridges_.begin() + static_cast<std::ptrdiff_t>(last),
                      [&](const THoleBridge& a, const THoleBridge& b) {
                          // Every bridge in a group shares OnEdge, so testing a is enough. Equal
                          // distances fall to the clockwise turn.
                          if (a.OnEdge) {
                              const TInt128 da = along(a), db = along(b);
                              if (da != db)
                                  return da < db;
                          }
                          return TClockwiseFrom(from(a)).Before(direction(a), direction(b));
                      });
        first = last;
    }
    // Counts per anchor, then prefix sums, so cycle c's bridges are Bridges_[Start_[c],
    // Start_[c+1]). For example, anchors {0,0,2} over 3 cycles give counts [0,2,0,1] and then
    // offsets [0,2,2,3].
    Start_.assign(cycles.Count() + 1, 0);
    Own_.assign(cycles.Count(), NoBridge);
    for (size_t k = 0; k < Bridges_.size(); ++k) {
        ++Start_[Bridges_[k].Anchor + 1];
        Own_[Bridges_[k].Hole] = static_cast<uint32_t>(k);
    }
    for (size_t c = 0; c < cycles.Count(); ++c)
        Start_[c + 1] += Start_[c];
}

// Walks an outline and every hole bridged to it, with an explicit stack (chains of holes can be
// long), writing the ring.
class TSplicer {
public:
    TSplicer(const TCycleSet& cycles, const THoleAttachments& attachments, std::vector<TPoint>& out) : Cycles_(cycles), A_(attachments), Out_(out) {}

    void Outline(uint32_t outline)
    {
        // Closing repeats this ring's own first point, not a point that earlier calls left in out.
        const size_t begin = Out_.size();
        // The outline starts at vertex 0 and has no return point.
        Stack_.push_back({outline, 0, 0, 0, 0, TStage::Vertex, false, {}});
        while (!Stack_.empty())
            Step();
        if (Out_.size() > begin)
            Out_.push_back(Out_[begin]);
    }

private:
    enum class TStage : uint8_t { Vertex, VertexBridges, EdgeBridges, Leaving };
    // Start is the vertex the walk begins from (a hole's top); Step counts the vertices walked so
    // far.
    struct TFrame {
        uint32_t Cycle, Start, Step;
        uint32_t Next, End;  // the bridges being taken
        TStage Stage;
        bool Hole;
        TPoint Return;  // where the ring goes back to once the hole is done
    };

    // The bridges of `cycle` leaving from vertex v itself (onEdge false) or from its edge.
    std::pair<uint32_t, uint32_t> Bridges(uint32_t cycle, uint32_t v, bool onEdge) const
    {
        // The comparator matches the sort within one anchor cycle: vertex first, then OnEdge with
        // false first. if constexpr is needed because equal_range calls it with the element and
        // the key in both orders.
        const auto first = A_.Bridges_.begin() + A_.Start_[cycle], last = A_.Bridges_.begin() + A_.Start_[cycle + 1];
        const auto [from, to] = std::equal_range(first, last, std::pair<uint32_t, bool>{v, onEdge},
                                                 [](const auto& x, const auto& y) {
                                                     if constexpr (std::is_same_v<std::decay_t<decltype(x)>, THoleBridge>)
                                                         return std::pair<uint32_t, bool>{x.AnchorVertex, x.OnEdge} < y;
                                                     else
                                                         return x < std::pair<uint32_t, bool>{y.AnchorVertex, y.OnEdge};
                                                 });
        return {static_cast<uint32_t>(from - A_.Bridges_.begin()), static_cast<uint32_t>(to - A_.Bridges_.begin())};
    }

    // Where the bridges at a hole's top point split: those the ring meets after arriving by the
    // hole's own bridge, and those it meets before leaving by it.
    uint32_t OwnSplit(uint32_t hole, uint32_t from, uint32_t to) const
    {
        // Bridges at the top are ordered clockwise from the hole's previous vertex. The split is
        // the first bridge whose direction does not come before the way back up the own bridge:
        // step 0 takes [split, to), and Leaving takes [from, split).
        const uint32_t own = A_.Own_[hole];
        if (own == NoBridge)
            return from;
        const TPoint top = Cycles_.At(hole, A_.Bridges_[own].Top);
        const TClockwiseFrom turn(Cycles_.At(hole, Cycles_.Prev(hole, A_.Bridges_[own].Top)) - top);
        const TVector back = A_.Bridges_[own].At - top;
        uint32_t split = from;
        while (split < to && turn.Before(Cycles_.At(A_.Bridges_[split].Hole, A_.Bridges_[split].Top) - top, back))
            ++split;
        return split;
    }

    // The push can reallocate Stack_, so every caller returns at once without touching its frame
    // reference again.
    void Enter(const THoleBridge& bridge, TPoint back)
    {
        Stack_.push_back({bridge.Hole, bridge.Top, 0, 0, 0, TStage::Vertex, true, back});
    }

    void Step()
    {
        TFrame& f = Stack_.back();
        const uint32_t n = Cycles_.Cycles[f.Cycle].Count;
        switch (f.Stage) {
        case TStage::Vertex: {
            // After all n vertices, a hole writes its top again to close round itself, then still
            // owes the bridges at the top that lie before its own.
            if (f.Step == n) {
                if (!f.Hole) {
                    Stack_.pop_back();
                    return;
                }
                Out_.push_back(Cycles_.At(f.Cycle, f.Start));
                const auto [from, to] = Bridges(f.Cycle, f.Start, false);
                f.Next = from;
                f.End = OwnSplit(f.Cycle, from, to);
                f.Stage = TStage::Leaving;
                return;
            }
            // Wraps the index; for example, Start 3, Step 2 and n 4 give vertex 1.
            const uint32_t v = f.Start + f.Step < n ? f.Start + f.Step : f.Start + f.Step - n;
            Out_.push_back(Cycles_.At(f.Cycle, v));
            auto [from, to] = Bridges(f.Cycle, v, false);
            if (f.Hole && f.Step == 0)
                from = OwnSplit(f.Cycle, from, to);
            f.Next = from;
            f.End = to;
            f.Stage = TStage::VertexBridges;
            return;
        }
        case TStage::VertexBridges: {
            const uint32_t v = f.Start + f.Step < n ? f.Start + f.Step : f.Start + f.Step - n;
            if (f.Next < f.End) {
                const THoleBridge& bridge = A_.Bridges_[f.Next++];
                Enter(bridge, Cycles_.At(f.Cycle, v));
                return;
            }
            // Once the vertex's own bridges are done, the bridges on the edge leaving v follow.
            const auto [from, to] = Bridges(f.Cycle, v, true);
            f.Next = from;
            f.End = to;
            f.Stage = TStage::EdgeBridges;
            return;
        }
        case TStage::EdgeBridges:
            if (f.Next < f.End) {
                const THoleBridge& bridge = A_.Bridges_[f.Next++];
                // The ring steps onto the edge at the bridge's point, goes round the hole, and
                // comes back to that same point.
                Out_.push_back(bridge.At);
                Enter(bridge, bridge.At);
                return;
            }
            ++f.Step;
            f.Stage = TStage::Vertex;
            return;
        case TStage::Leaving:
            if (f.Next < f.End) {
                const THoleBridge& bridge = A_.Bridges_[f.Next++];
                Enter(bridge, Cycles_.At(f.Cycle, f.Start));
                return;
            }
            // Copied before the pop, since f refers to the frame being removed. The point is
            // written on the parent's ring.
            const TPoint back = f.Return;
            Stack_.pop_back();
            Out_.push_back(back);
            return;
        }
    }

    const TCycleSet& Cycles_;
    const THoleAttachments& A_;
    std::vector<TPoint>& Out_;
    std::vector<TFrame> Stack_;
};

void SpliceBridgedHoles(const TCycleSet& cycles, uint32_t outline, const THoleAttachments& attachments, std::vector<TPoint>& out)
{
    TSplicer(cycles, attachments, out).Outline(outline);
}

uint64_t THoleAttachments::RingPoints(const TCycleSet& cycles, uint32_t outline) const
{
    // Starts at 1 for the repeated closing point.
    uint64_t points = 1;
    std::vector<uint32_t> pending{outline};
    while (!pending.empty()) {
        const uint32_t c = pending.back();
        pending.pop_back();
        points += cycles.Cycles[c].Count;
        for (uint32_t k = Start_[c]; k < Start_[c + 1]; ++k) {
            // Three per bridge: its point on an edge, the hole's top written again, and the return
            // point. A bridge from a vertex writes no edge point, so the total can exceed the ring
            // by one for each such bridge.
            points += 3;
            pending.push_back(Bridges_[k].Hole);
        }
    }
    return points;
}
