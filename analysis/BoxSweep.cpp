#include "analysis/BoxSweep.h"

#include "common/ParallelFor.h"

#include <algorithm>
#include <limits>

namespace {

constexpr size_t CutSamples = 4096;

// One list's boxes of a strip, ordered by their lower edges, with the largest upper edge of the
// boxes the sweep line crosses kept for each node of a tree over that order.
class TCrossedBoxes {
public:
    // `members` are box indices into `boxes`.
    TCrossedBoxes(std::span<const TSearchBox> boxes, std::vector<int32_t> members) : Boxes_(boxes), ByMinY_(std::move(members))
    {
        std::sort(ByMinY_.begin(), ByMinY_.end(), [&](int32_t a, int32_t b) {
            const int64_t ya = boxes[static_cast<size_t>(a)].MinY, yb = boxes[static_cast<size_t>(b)].MinY;
            return ya != yb ? ya < yb : a < b;
        });
        Leaves_ = 1;
        while (Leaves_ < ByMinY_.size())
            Leaves_ *= 2;
        Top_.assign(2 * Leaves_, None);
    }

    // Where box `member` stands in the order (members only).
    size_t Position(int32_t member) const
    {
        const int64_t y = Boxes_[static_cast<size_t>(member)].MinY;
        const auto at = std::lower_bound(ByMinY_.begin(), ByMinY_.end(), member, [&](int32_t k, int32_t m) {
            const int64_t yk = Boxes_[static_cast<size_t>(k)].MinY;
            return yk != y ? yk < y : k < m;
        });
        return static_cast<size_t>(at - ByMinY_.begin());
    }
    void Cross(size_t position) { Set(position, Boxes_[static_cast<size_t>(ByMinY_[position])].MaxY); }
    void Leave(size_t position) { Set(position, None); }

    // Calls found(box) for each crossed box that meets [minY, maxY] in Y.
    template <class Found>
    void Find(int64_t minY, int64_t maxY, Found&& found) const
    {
        // Only boxes whose lower edge is at most maxY: a prefix of the order.
        const size_t end = static_cast<size_t>(std::upper_bound(ByMinY_.begin(), ByMinY_.end(), maxY, [&](int64_t y, int32_t k) {
                                                   return y < Boxes_[static_cast<size_t>(k)].MinY;
                                               }) - ByMinY_.begin());
        if (end == 0 || Top_[1] < minY)
            return;
        // Nodes (index, first leaf, leaf count) whose boxes may meet.
        struct TNode {
            size_t Index, First, Count;
        };
        TNode stack[64];
        int depth = 0;
        stack[depth++] = {1, 0, Leaves_};
        while (depth > 0) {
            const TNode node = stack[--depth];
            if (node.First >= end || Top_[node.Index] < minY)
                continue;
            if (node.Count == 1) {
                found(ByMinY_[node.First]);
                continue;
            }
            const size_t half = node.Count / 2;
            stack[depth++] = {2 * node.Index + 1, node.First + half, half};
            stack[depth++] = {2 * node.Index, node.First, half};
        }
    }

    static uint64_t BytesPerBox() { return sizeof(int32_t) + 2 * 2 * sizeof(int64_t); }

private:
    static constexpr int64_t None = std::numeric_limits<int64_t>::min();

    void Set(size_t position, int64_t maxY)
    {
        size_t node = Leaves_ + position;
        Top_[node] = maxY;
        for (node /= 2; node >= 1; node /= 2)
            Top_[node] = std::max(Top_[2 * node], Top_[2 * node + 1]);
    }

    std::span<const TSearchBox> Boxes_;
    std::vector<int32_t> ByMinY_;
    std::vector<int64_t> Top_;
    size_t Leaves_ = 1;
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
    size_t strips = std::clamp<size_t>(total / std::max<size_t>(boxesPerStrip, 1), 1, static_cast<size_t>(std::max(ParallelForThreads(), 1)));
    std::vector<int64_t> sample;
    if (strips > 1) {
        const size_t step = std::max<size_t>(total / CutSamples, 1);
        for (size_t i = 0; i < total; i += step)
            sample.push_back(i < First_.size() ? First_[i].MinX : Second_[i - First_.size()].MinX);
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
                members += static_cast<uint64_t>(std::upper_bound(Cuts_.begin(), Cuts_.end(), b.MaxX) - std::upper_bound(Cuts_.begin(), Cuts_.end(), b.MinX)) + 1;
        if (strips == 1 || members * 2 <= total * 3)
            break;
    }
    Bytes_ = members * (TCrossedBoxes::BytesPerBox() * 2 + EventBytesPerBox) + static_cast<uint64_t>(Strips()) * 4096;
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
        std::vector<int32_t> members;
        for (size_t i = 0; i < boxes.size(); ++i) {
            const TSearchBox& b = boxes[i];
            if (b.MinX >= to || b.MaxX < from)
                continue;
            const auto box = static_cast<int32_t>(i);
            members.push_back(box);
            if (b.MinX < from)
                already[static_cast<size_t>(l)].push_back(box);
            else
                events.push_back({b.MinX, box, static_cast<uint8_t>(l), 0});
            if (b.MaxX < to)
                events.push_back({b.MaxX, box, static_cast<uint8_t>(l), 1});
        }
        crossed.emplace_back(boxes, std::move(members));
    }
    for (int l = 0; l < listCount; ++l)
        for (int32_t box : already[static_cast<size_t>(l)])
            crossed[static_cast<size_t>(l)].Cross(crossed[static_cast<size_t>(l)].Position(box));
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
        const size_t position = own.Position(e.Box);
        if (e.Ending) {
            own.Leave(position);
            continue;
        }
        const TSearchBox& b = lists[e.List][static_cast<size_t>(e.Box)];
        if (Within_) {
            own.Find(b.MinY, b.MaxY, [&](int32_t other) { meet(strip, e.Box, other); });
        } else if (e.List == 0) {
            crossed[1].Find(b.MinY, b.MaxY, [&](int32_t other) { meet(strip, e.Box, other); });
        } else {
            crossed[0].Find(b.MinY, b.MaxY, [&](int32_t other) { meet(strip, other, e.Box); });
        }
        own.Cross(position);
    }
}
