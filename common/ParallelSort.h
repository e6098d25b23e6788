#pragma once
// Sorting a large array on all cores: it is cut into a fixed number of pieces, each sorted on its
// own, then merged in pairs, level by level, the pairs of a level at once. Equal elements end in
// an order that depends on the array alone, not on the machine's cores: the pieces do not depend
// on them, and each merge keeps the left piece's elements first.
//
// Besides the array it holds a buffer as large (ParallelSortBytes), its elements made on all cores.
#include "common/ParallelFor.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

// Arrays shorter than this are sorted on the calling thread.
constexpr size_t ParallelSortFrom = size_t{1} << 15;

// What sorting `count` elements of T holds besides them.
template <class T>
constexpr uint64_t ParallelSortBytes(uint64_t count)
{
    return count >= ParallelSortFrom ? count * sizeof(T) : 0;
}

template <class T, class Less>
void ParallelSort(T* first, T* last, Less less)
{
    static_assert(std::is_trivially_destructible_v<T>, "the buffer's elements are not destroyed one by one");
    const auto count = static_cast<size_t>(last - first);
    if (count < ParallelSortFrom) {
        std::sort(first, last, less);
        return;
    }
    constexpr size_t Pieces = 16;
    const auto bound = [&](size_t piece) { return piece * count / Pieces; };
    ParallelForEach(0, static_cast<int>(Pieces) - 1, [&](int p) { std::sort(first + bound(static_cast<size_t>(p)), first + bound(static_cast<size_t>(p) + 1), less); });
    struct TBuffer {
        std::allocator<T> Allocator;
        size_t Count;
        T* Data = Allocator.allocate(Count);
        ~TBuffer() { Allocator.deallocate(Data, Count); }
    } buffer{{}, count};
    ParallelFor(0, static_cast<int>(Pieces) - 1, [&](int p) {
        std::uninitialized_default_construct(buffer.Data + bound(static_cast<size_t>(p)), buffer.Data + bound(static_cast<size_t>(p) + 1));
    });
    T* from = first;
    T* to = buffer.Data;
    for (size_t width = 1; width < Pieces; width *= 2) {
        const size_t merges = Pieces / (2 * width);
        ParallelForEach(0, static_cast<int>(merges) - 1, [&](int m) {
            const size_t low = bound(2 * width * static_cast<size_t>(m)), middle = bound(2 * width * static_cast<size_t>(m) + width),
                         high = bound(2 * width * (static_cast<size_t>(m) + 1));
            std::merge(from + low, from + middle, from + middle, from + high, to + low, less);
        });
        std::swap(from, to);
    }
    if (from != first) {
        ParallelFor(0, static_cast<int>(Pieces) - 1, [&](int p) {
            std::copy(from + bound(static_cast<size_t>(p)), from + bound(static_cast<size_t>(p) + 1), first + bound(static_cast<size_t>(p)));
        });
    }
}

template <class T, class A, class Less = std::less<>>
void ParallelSort(std::vector<T, A>& values, Less less = {})
{
    ParallelSort(values.data(), values.data() + values.size(), less);
}
