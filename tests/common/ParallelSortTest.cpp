#include "common/ParallelSort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace {

// Keys with many repeats, each tagged with where it started, sorted by the key alone: the result
// is ordered, holds every element once, and puts equal keys in the same order on one thread and
// on all. Sizes below, at and above the size sorted on all cores, and not a multiple of the pieces.
TEST(ParallelSort, SortsEveryElementOnceInAnOrderThatDoesNotDependOnTheThreads)
{
    using TTagged = std::pair<uint32_t, uint32_t>;  // (key, first place)
    const auto byKey = [](const TTagged& a, const TTagged& b) { return a.first < b.first; };
    for (const size_t count : {size_t{0}, size_t{1}, size_t{1000}, ParallelSortFrom, ParallelSortFrom * 5 + 7}) {
        std::mt19937 random(static_cast<uint32_t>(count));
        std::uniform_int_distribution<uint32_t> key(0, static_cast<uint32_t>(count / 8 + 1));
        std::vector<TTagged> given(count);
        for (size_t k = 0; k < count; ++k)
            given[k] = {key(random), static_cast<uint32_t>(k)};
        std::vector<TTagged> sorted[2] = {given, given};
        for (const bool serial : {true, false}) {
            const TParallelForSerialScope threads(serial);
            ParallelSort(sorted[serial ? 0 : 1], byKey);
        }
        EXPECT_TRUE(std::is_sorted(sorted[0].begin(), sorted[0].end(), byKey)) << count;
        EXPECT_EQ(sorted[0], sorted[1]) << count;
        std::vector<TTagged> everyOne = sorted[0];
        std::sort(everyOne.begin(), everyOne.end());
        std::sort(given.begin(), given.end());
        EXPECT_EQ(everyOne, given) << count;
    }
}

} // namespace
