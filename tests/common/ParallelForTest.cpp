#include "common/ParallelFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace {

class ParallelForTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { SetParallelForSerial(GetParam()); }
    void TearDown() override { SetParallelForSerial(false); }
};

TEST_P(ParallelForTest, EveryIndexRunsOnceAndTheCallerWaits)
{
    constexpr int First = -3, Last = 200;
    std::vector<std::atomic<int>> visits(Last - First + 1);
    ParallelFor(First, Last, [&](int i) { visits[static_cast<size_t>(i - First)].fetch_add(1); });
    for (size_t k = 0; k < visits.size(); ++k)
        ASSERT_EQ(visits[k].load(), 1) << k;
}

TEST_P(ParallelForTest, EmptyRangeRunsNothing)
{
    std::atomic<int> calls{0};
    ParallelFor(5, 4, [&](int) { ++calls; });
    EXPECT_EQ(calls.load(), 0);
    ParallelFor(7, 7, [&](int i) { calls += i; });
    EXPECT_EQ(calls.load(), 7);
}

TEST_P(ParallelForTest, AnExceptionReachesTheCallerAfterTheOtherIterations)
{
    std::atomic<int> done{0};
    auto body = [&](int i) {
        if (i == 3)
            throw std::runtime_error("tile 3");
        ++done;
    };
    try {
        ParallelFor(0, 9, body);
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "tile 3");
    }
    EXPECT_EQ(done.load(), 9);
}

INSTANTIATE_TEST_SUITE_P(SerialAndParallel, ParallelForTest, ::testing::Values(false, true));

TEST(ParallelFor, SerialModeRunsInOrderOnTheCallingThread)
{
    SetParallelForSerial(true);
    std::vector<int> order;
    ParallelFor(2, 6, [&](int i) { order.push_back(i); });  // unsynchronised: one thread only
    SetParallelForSerial(false);
    EXPECT_EQ(order, (std::vector<int>{2, 3, 4, 5, 6}));
}

}  // namespace
