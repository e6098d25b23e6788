#include "common/ParallelFor.h"

#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

class ParallelForTest : public ::testing::TestWithParam<bool> {
protected:
    const TParallelForSerialScope Mode_{GetParam()};
};

TEST_P(ParallelForTest, EveryIndexRunsOnceAndTheCallerWaits)
{
    constexpr int First = -3, Last = 200;
    std::vector<std::atomic<int>> visits(Last - First + 1);
    ParallelFor(First, Last, [&](int i) { visits[static_cast<size_t>(i - First)].fetch_add(1); });
    for (size_t k = 0; k < visits.size(); ++k)
        ASSERT_EQ(visits[k].load(), 1) << k;
}

// A loop inside a loop: every pool thread can be inside an outer iteration waiting for its inner
// loop, so the inner ones run on the threads that start them, and all finish.
TEST_P(ParallelForTest, LoopsInsideLoopsAllFinish)
{
    const int outer = 4 * QThreadPool::globalInstance()->maxThreadCount();
    std::vector<std::atomic<int>> visits(static_cast<size_t>(outer) * 64);
    ParallelForEach(0, outer - 1, [&](int o) {
        ParallelForEach(0, 63, [&](int i) { visits[static_cast<size_t>(o) * 64 + static_cast<size_t>(i)].fetch_add(1); });
    });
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

// Iterations of very different lengths: each runs once, a long one does not hold up the ones
// after it, and an exception reaches the caller after all the others ran.
TEST_P(ParallelForTest, EachIterationRunsOnceWhateverItsLength)
{
    constexpr int Count = 100000, Long = Count / 2, Failing = 7;
    std::vector<std::atomic<int>> visits(Count);
    std::atomic<int> done{0};
    bool heldUp = false;
    const bool wait = !GetParam() && QThreadPool::globalInstance()->maxThreadCount() >= 2;
    try {
        ParallelForEach(0, Count - 1, [&](int i) {
            visits[static_cast<size_t>(i)].fetch_add(1);
            if (i == Long && wait) {
                // Waits until all the others have run, which never happens where its thread took
                // the iterations after it in one block.
                long turns = 0;
                while (done.load() < Count - 2 && !heldUp) {
                    std::this_thread::yield();
                    heldUp = ++turns > 5'000'000;
                }
            }
            if (i == Failing)
                throw std::runtime_error("job 7");
            ++done;
        });
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "job 7");
    }
    EXPECT_FALSE(heldUp);
    EXPECT_EQ(done.load(), Count - 1);
    for (size_t k = 0; k < visits.size(); ++k)
        ASSERT_EQ(visits[k].load(), 1) << k;
}

INSTANTIATE_TEST_SUITE_P(SerialAndParallel, ParallelForTest, ::testing::Values(false, true));

TEST(ParallelFor, SerialModeRunsInOrderOnTheCallingThread)
{
    std::vector<int> order;
    {
        const TParallelForSerialScope serial;
        ParallelFor(2, 6, [&](int i) { order.push_back(i); });  // unsynchronised: one thread only
    }
    EXPECT_EQ(order, (std::vector<int>{2, 3, 4, 5, 6}));
}

// A scope gives back the mode it found, however it is left: nested either way, and left by an
// exception.
TEST(ParallelFor, ASerialScopeGivesBackTheModeItFound)
{
    EXPECT_FALSE(IsParallelForSerial());
    {
        const TParallelForSerialScope serial;
        EXPECT_TRUE(IsParallelForSerial());
        EXPECT_EQ(ParallelForThreads(), 1);
        {
            const TParallelForSerialScope parallel(false);
            EXPECT_FALSE(IsParallelForSerial());
        }
        EXPECT_TRUE(IsParallelForSerial());
        {
            const TParallelForSerialScope again;
            EXPECT_TRUE(IsParallelForSerial());
        }
        EXPECT_TRUE(IsParallelForSerial());
    }
    EXPECT_FALSE(IsParallelForSerial());
    try {
        const TParallelForSerialScope serial;
        throw std::runtime_error("a check that failed midway");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(IsParallelForSerial());
}

}  // namespace
