#include "analysis/BoxSweep.h"

#include "common/ParallelFor.h"

#include <algorithm>
#include <limits>

namespace {

constexpr size_t CutSamples = 4096;

// The boxes of one list the sweep line crosses, in a treap ordered by their lower edges, each node
// with the largest upper edge below it: a search for those meeting a range of Y visits only
// subtrees that hold one. Its nodes are reused, so it stays as small as what it holds.
class TCrossedBoxes {
public:
    TCrossedBoxes(std::span<const TSearchBox> boxes, bool alongY) : Boxes_(boxes), AlongY_(alongY) {}

    void Cross(int32_t box)
    {
        int32_t node;
        if (!Free_.empty()) {
            node = Free_.back();
            Free_.pop_back();
        } else {
            node = static_cast<int32_t>(Nodes_.size());
            Nodes_.emplace_back();
        }
        Random_ = Random_ * 6364136223846793005ULL + 1442695040888963407ULL;
        Nodes_[static_cast<size_t>(node)] = {static_cast<int32_t>(Low(box)), static_cast<int32_t>(High(box)), static_cast<int32_t>(High(box)), box, -1, -1,
                                              static_cast<uint32_t>(Random_ >> 32)};
        auto [low, high] = Split(Root_, Low(box), box);
        Root_ = Merge(Merge(low, node), high);
    }
    void Leave(int32_t box)
    {
        auto [low, rest] = Split(Root_, Low(box), box);
        auto [node, high] = Split(rest, Low(box), box + 1);
        if (node >= 0)
            Free_.push_back(node);
        Root_ = Merge(low, high);
    }

    // Calls found(box) for each crossed box that meets [minY, maxY] across the sweep.
    template <class Found>
    void Find(int64_t minY, int64_t maxY, Found&& found) const
    {
        std::vector<int32_t>& stack = Stack_;
        stack.clear();
        if (Root_ >= 0)
            stack.push_back(Root_);
        while (!stack.empty()) {
            const TNode& n = Nodes_[static_cast<size_t>(stack.back())];
            stack.pop_back();
            if (n.Top < minY)
                continue;
            if (n.MinY <= maxY) {
                if (n.MaxY >= minY)
                    found(n.Box);
                if (n.Right >= 0)
                    stack.push_back(n.Right);
            }
            if (n.Left >= 0)
                stack.push_back(n.Left);
        }
    }

    static uint64_t BytesPerBox() { return sizeof(TNode) + sizeof(int32_t); }

private:
    // Coordinates are 32-bit (held in 64 in the boxes).
    struct TNode {
        int32_t MinY = 0, MaxY = 0, Top = 0;  // Top: the largest MaxY in the subtree
        int32_t Box = 0, Left = -1, Right = -1;
        uint32_t Priority = 0;
    };

    // A box's edges across the sweep.
    int64_t Low(int32_t box) const { return AlongY_ ? Boxes_[static_cast<size_t>(box)].MinX : Boxes_[static_cast<size_t>(box)].MinY; }
    int64_t High(int32_t box) const { return AlongY_ ? Boxes_[static_cast<size_t>(box)].MaxX : Boxes_[static_cast<size_t>(box)].MaxY; }

    void Update(int32_t node)
    {
        TNode& n = Nodes_[static_cast<size_t>(node)];
        n.Top = n.MaxY;
        if (n.Left >= 0)
            n.Top = std::max(n.Top, Nodes_[static_cast<size_t>(n.Left)].Top);
        if (n.Right >= 0)
            n.Top = std::max(n.Top, Nodes_[static_cast<size_t>(n.Right)].Top);
    }
    // The subtree split into the nodes before (minY, box) and the rest.
    std::pair<int32_t, int32_t> Split(int32_t node, int64_t minY, int32_t box)
    {
        if (node < 0)
            return {-1, -1};
        TNode& n = Nodes_[static_cast<size_t>(node)];
        if (n.MinY < minY || (n.MinY == minY && n.Box < box)) {
            const auto [low, high] = Split(n.Right, minY, box);
            Nodes_[static_cast<size_t>(node)].Right = low;
            Update(node);
            return {node, high};
        }
        const auto [low, high] = Split(n.Left, minY, box);
        Nodes_[static_cast<size_t>(node)].Left = high;
        Update(node);
        return {low, node};
    }
    int32_t Merge(int32_t low, int32_t high)
    {
        if (low < 0)
            return high;
        if (high < 0)
            return low;
        if (Nodes_[static_cast<size_t>(low)].Priority > Nodes_[static_cast<size_t>(high)].Priority) {
            Nodes_[static_cast<size_t>(low)].Right = Merge(Nodes_[static_cast<size_t>(low)].Right, high);
            Update(low);
            return low;
        }
        Nodes_[static_cast<size_t>(high)].Left = Merge(low, Nodes_[static_cast<size_t>(high)].Left);
        Update(high);
        return high;
    }

    std::span<const TSearchBox> Boxes_;
    bool AlongY_;
    std::vector<TNode> Nodes_;
    std::vector<int32_t> Free_;
    mutable std::vector<int32_t> Stack_;  // of Find, kept for the next search
    int32_t Root_ = -1;
    uint64_t Random_ = 0x9E3779B97F4A7C15ULL;
};

// A box beginning or ending: at X, beginnings before endings.
struct TSweepEvent {
    int64_t X;
    int32_t Box;
    uint8_t List;    // 0 first, 1 second
    uint8_t Ending;  // 0 begins, 1 ends
};
constexpr uint64_t EventBytesPerBox = 2 * sizeof(TSweepEvent) + sizeof(int32_t);

} // namespace

TBoxSweep::TBoxSweep(std::span<const TSearchBox> first, std::span<const TSearchBox> second, size_t boxesPerStrip)
    : First_(first), Second_(second)
{
    Plan(boxesPerStrip);
}

TBoxSweep::TBoxSweep(std::span<const TSearchBox> boxes, size_t boxesPerStrip) : First_(boxes), Within_(true)
{
    Plan(boxesPerStrip);
}

void TBoxSweep::Plan(size_t boxesPerStrip)
{
    const size_t total = First_.size() + Second_.size();
    // The sweep line crosses fewer boxes going the way they are short: across long wires.
    double alongX = 0, alongY = 0;
    TSearchBox all;
    bool any = false;
    for (const std::span<const TSearchBox> boxes : {First_, Second_})
        for (const TSearchBox& b : boxes) {
            alongX += static_cast<double>(b.MaxX - b.MinX + 1);
            alongY += static_cast<double>(b.MaxY - b.MinY + 1);
            all = any ? all.Joined(b) : b;
            any = true;
        }
    AlongY_ = alongY / static_cast<double>(all.MaxY - all.MinY + 1) < alongX / static_cast<double>(all.MaxX - all.MinX + 1);
    size_t strips = std::clamp<size_t>(total / std::max<size_t>(boxesPerStrip, 1), 1, static_cast<size_t>(std::max(ParallelForThreads(), 1)));
    std::vector<int64_t> sample;
    if (strips > 1) {
        const size_t step = std::max<size_t>(total / CutSamples, 1);
        for (size_t i = 0; i < total; i += step)
            sample.push_back(Begin(i < First_.size() ? First_[i] : Second_[i - First_.size()]));
        std::sort(sample.begin(), sample.end());
    }
    // Every strip a box reaches holds it while the strips are swept: where many boxes reach across
    // many strips (long wires), fewer strips do less work.
    uint64_t members = 0;
    for (;; strips = (strips + 1) / 2) {
        Cuts_.clear();
        for (size_t s = 1; s < strips; ++s) {
            const int64_t cut = sample[s * sample.size() / strips];
            if (Cuts_.empty() || cut > Cuts_.back())
                Cuts_.push_back(cut);
        }
        members = 0;
        for (const std::span<const TSearchBox> boxes : {First_, Second_})
            for (const TSearchBox& b : boxes)
                members += static_cast<uint64_t>(std::upper_bound(Cuts_.begin(), Cuts_.end(), End(b)) - std::upper_bound(Cuts_.begin(), Cuts_.end(), Begin(b))) + 1;
        if (strips == 1 || members * 2 <= total * 3)
            break;
    }
    // The trees hold only the boxes the sweep line crosses: at most as many, in any stretch of the
    // sweep, as have begun by its end less those that ended before its start (all of them, where
    // there are few).
    uint64_t crossed = total;
    constexpr size_t Stretches = 4096;
    if (total > Stretches) {
        const int64_t first = Begin(all), last = End(all);
        const double perStretch = static_cast<double>(Stretches) / static_cast<double>(last - first + 1);
        const auto stretch = [&](int64_t v) { return std::min<size_t>(static_cast<size_t>(static_cast<double>(v - first) * perStretch), Stretches - 1); };
        std::vector<uint64_t> begun(Stretches + 1, 0), ended(Stretches + 1, 0);
        for (const std::span<const TSearchBox> boxes : {First_, Second_})
            for (const TSearchBox& b : boxes) {
                ++begun[stretch(Begin(b)) + 1];
                ++ended[stretch(End(b)) + 1];
            }
        std::vector<uint64_t> stripCrossed(static_cast<size_t>(Strips()), 0);
        size_t from = 0;  // the strip where the stretch begins; a stretch at a cut counts for both sides
        for (size_t k = 0; k < Stretches; ++k) {
            begun[k + 1] += begun[k];
            ended[k + 1] += ended[k];
            const uint64_t most = begun[k + 1] - ended[k];
            const int64_t start = first + static_cast<int64_t>(static_cast<double>(k) / perStretch);
            const int64_t end = first + static_cast<int64_t>(static_cast<double>(k + 1) / perStretch);
            while (from < Cuts_.size() && Cuts_[from] <= start)
                ++from;
            size_t to = from;
            while (to < Cuts_.size() && Cuts_[to] <= end)
                ++to;
            for (size_t strip = from; strip <= std::min(to, stripCrossed.size() - 1); ++strip)
                stripCrossed[strip] = std::max(stripCrossed[strip], most);
        }
        crossed = 0;
        for (const uint64_t c : stripCrossed)
            crossed += c;
    }
    Bytes_ = members * EventBytesPerBox + 2 * crossed * TCrossedBoxes::BytesPerBox() + static_cast<uint64_t>(Strips()) * 4096;
}

void TBoxSweep::Run(const std::function<void(int, int32_t, int32_t)>& meet) const
{
    ParallelForEach(0, Strips() - 1, [&](int strip) { Sweep(strip, meet); });
}

void TBoxSweep::Sweep(int strip, const std::function<void(int, int32_t, int32_t)>& meet) const
{
    const int64_t from = strip == 0 ? std::numeric_limits<int64_t>::min() : Cuts_[static_cast<size_t>(strip) - 1];
    const int64_t to = strip + 1 == Strips() ? std::numeric_limits<int64_t>::max() : Cuts_[static_cast<size_t>(strip)];
    const std::array<std::span<const TSearchBox>, 2> lists{First_, Within_ ? First_ : Second_};
    const int listCount = Within_ ? 1 : 2;
    std::vector<TCrossedBoxes> crossed;
    std::vector<TSweepEvent> events;
    events.reserve(2 * (First_.size() + Second_.size()) / static_cast<size_t>(Strips()) + 16);
    std::array<std::vector<int32_t>, 2> already;  // begun before the strip and still crossed
    for (int l = 0; l < listCount; ++l) {
        const std::span<const TSearchBox> boxes = lists[static_cast<size_t>(l)];
        for (size_t i = 0; i < boxes.size(); ++i) {
            const TSearchBox& b = boxes[i];
            if (Begin(b) >= to || End(b) < from)
                continue;
            const auto box = static_cast<int32_t>(i);
            if (Begin(b) < from)
                already[static_cast<size_t>(l)].push_back(box);
            else
                events.push_back({Begin(b), box, static_cast<uint8_t>(l), 0});
            if (End(b) < to)
                events.push_back({End(b), box, static_cast<uint8_t>(l), 1});
        }
        crossed.emplace_back(boxes, AlongY_);
    }
    for (int l = 0; l < listCount; ++l)
        for (int32_t box : already[static_cast<size_t>(l)])
            crossed[static_cast<size_t>(l)].Cross(box);
    std::sort(events.begin(), events.end(), [](const TSweepEvent& a, const TSweepEvent& b) {
        if (a.X != b.X)
            return a.X < b.X;
        if (a.Ending != b.Ending)
            return a.Ending < b.Ending;
        if (a.List != b.List)
            return a.List < b.List;
        return a.Box < b.Box;
    });
    for (const TSweepEvent& e : events) {
        TCrossedBoxes& own = crossed[e.List];
        if (e.Ending) {
            own.Leave(e.Box);
            continue;
        }
        const TSearchBox& b = lists[e.List][static_cast<size_t>(e.Box)];
        const int64_t low = AlongY_ ? b.MinX : b.MinY, high = AlongY_ ? b.MaxX : b.MaxY;
        if (Within_) {
            own.Find(low, high, [&](int32_t other) { meet(strip, e.Box, other); });
        } else if (e.List == 0) {
            crossed[1].Find(low, high, [&](int32_t other) { meet(strip, e.Box, other); });
        } else {
            crossed[0].Find(low, high, [&](int32_t other) { meet(strip, other, e.Box); });
        }
        own.Cross(e.Box);
    }
}
