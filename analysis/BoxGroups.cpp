#include "analysis/BoxGroups.h"

#include "analysis/BoxSweep.h"

#include <algorithm>
#include <atomic>
#include <memory>

namespace {

// A union-find over box indices that parallel iterations join without locks: a root only ever
// changes by one compare-and-swap from itself to a smaller index.
class TConcurrentUnion {
public:
    explicit TConcurrentUnion(size_t n) : Parent_(std::make_unique<std::atomic<int32_t>[]>(n))
    {
        for (size_t i = 0; i < n; ++i)
            Parent_[i].store(static_cast<int32_t>(i), std::memory_order_relaxed);
    }
    int32_t Find(int32_t x)
    {
        for (;;) {
            int32_t p = Parent_[static_cast<size_t>(x)].load();
            if (p == x)
                return x;
            const int32_t grand = Parent_[static_cast<size_t>(p)].load();
            if (grand != p)
                Parent_[static_cast<size_t>(x)].compare_exchange_weak(p, grand);  // halves the path; may fail harmlessly
            x = grand;
        }
    }
    void Join(int32_t a, int32_t b)
    {
        for (;;) {
            a = Find(a);
            b = Find(b);
            if (a == b)
                return;
            if (a < b)
                std::swap(a, b);
            int32_t expected = a;
            if (Parent_[static_cast<size_t>(a)].compare_exchange_strong(expected, b))
                return;
        }
    }

private:
    std::unique_ptr<std::atomic<int32_t>[]> Parent_;
};

} // namespace

TBoxGroups GroupMeetingBoxes(std::span<const TSearchBox> boxes)
{
    TBoxGroups groups;
    const size_t n = boxes.size();
    if (n == 0)
        return groups;
    TConcurrentUnion joined(n);
    TBoxSweep(boxes).Run([&](int, int32_t a, int32_t b) { joined.Join(a, b); });
    // Numbered by their first members; the members of each in increasing order.
    std::vector<int32_t> groupOf(n);
    std::vector<uint32_t> size;
    for (size_t i = 0; i < n; ++i) {
        const int32_t root = joined.Find(static_cast<int32_t>(i));
        if (static_cast<size_t>(root) == i) {
            groupOf[i] = static_cast<int32_t>(size.size());
            size.push_back(0);
        } else {
            groupOf[i] = groupOf[static_cast<size_t>(root)];  // the root is the group's first member
        }
        ++size[static_cast<size_t>(groupOf[i])];
    }
    groups.Start.assign(size.size() + 1, 0);
    for (size_t g = 0; g < size.size(); ++g)
        groups.Start[g + 1] = groups.Start[g] + size[g];
    groups.Members.resize(n);
    std::vector<uint32_t> fill(groups.Start.begin(), groups.Start.end() - 1);
    for (size_t i = 0; i < n; ++i)
        groups.Members[fill[static_cast<size_t>(groupOf[i])]++] = static_cast<int32_t>(i);
    return groups;
}

uint64_t GroupMeetingBoxesBytes(std::span<const TSearchBox> boxes)
{
    // The union, the group of each box, the sizes, the members and the fill positions.
    return TBoxSweep(boxes).Bytes() + boxes.size() * (sizeof(std::atomic<int32_t>) + 4 * sizeof(int32_t));
}
