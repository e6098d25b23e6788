// Work off the interface thread: the caller's events are handled while it runs, a stop cancels
// it at its next look, a stopped caller does not wait for a work that has detached, and the end
// of the program ends the wait. Each waiting step has a generous limit, only so that a broken
// mechanism fails instead of hanging.
#include "common/BackgroundWork.h"
#include "common/ParallelFor.h"
#include "tests/support/AddressSpaceLimit.h"
#include "tests/support/Latch.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <new>
#include <stdexcept>

namespace {

// Waits, inside a work, until the caller has cancelled it; false when the limit passed first.
bool WaitUntilCancelled()
{
    const auto until = std::chrono::steady_clock::now() + TLatch::Limit;
    while (!CurrentWork()->Cancelled()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        QThread::yieldCurrentThread();
    }
    return true;
}

} // namespace

TEST(BackgroundWork, TheCallersEventsAreHandledWhileTheWorkRuns)
{
    TLatch handled;
    bool onCallerThread = false;
    QTimer::singleShot(0, [&] {
        onCallerThread = QThread::currentThread() == qApp->thread();
        handled.Open();
    });
    bool sawEvent = false;
    bool offCallerThread = false;
    const TWorkEnd end = RunWhileHandlingEvents([&] {
        offCallerThread = QThread::currentThread() != qApp->thread();
        sawEvent = handled.Wait();
    });
    EXPECT_EQ(end, TWorkEnd::Finished);
    EXPECT_TRUE(sawEvent);
    EXPECT_TRUE(onCallerThread);
    EXPECT_TRUE(offCallerThread);
}

TEST(BackgroundWork, AnExceptionOfTheWorkReachesTheCaller)
{
    EXPECT_THROW(RunWhileHandlingEvents([] { throw std::runtime_error("no memory"); }), std::runtime_error);
}

// A work that ends with no memory left: telling the caller so needs memory too. The caller sees
// the end at its next look all the same and gets the failed allocation, as from inside the work,
// and the program goes on.
TEST(BackgroundWork, AnEndThatFindsNoMemoryToTellTheCallerReachesItAsAFailedAllocation)
{
    if (!TAddressSpaceLimit::Possible())
        GTEST_SKIP() << "no address-space limit under AddressSanitizer";
    TTakenMemory taken;
    bool filled = false, failed = false;
    {
        const TAddressSpaceLimit limit(size_t{32} << 20);
        ASSERT_TRUE(limit.Applied());
        try {
            RunWhileHandlingEvents([&] {
                taken.Take();
                filled = true;
            });
        } catch (const std::bad_alloc&) {
            failed = true;
        }
    }
    EXPECT_TRUE(filled);
    EXPECT_TRUE(failed);
}

TEST(BackgroundWork, AStopCancelsTheWorkAndItsParallelLoops)
{
    bool stopAsked = false;
    TWorkOptions options;
    QTimer::singleShot(0, [&] { stopAsked = true; });
    options.Stop = [&] { return stopAsked; };
    int ticks = 0;
    options.Tick = [&] { ++ticks; };
    bool cancelSeen = false;
    bool loopRan = false;
    bool reachedEnd = false;
    const TWorkEnd end = RunWhileHandlingEvents(
        [&] {
            cancelSeen = WaitUntilCancelled();
            // A loop started in a cancelled work runs nothing and ends the work.
            ParallelFor(0, 99, [&](int) { loopRan = true; });
            reachedEnd = true;
        },
        options);
    EXPECT_EQ(end, TWorkEnd::Stopped);
    EXPECT_TRUE(cancelSeen);
    EXPECT_FALSE(loopRan);
    EXPECT_FALSE(reachedEnd);
    EXPECT_GE(ticks, 1);
}

TEST(BackgroundWork, ARunningLoopSkipsTheIterationsLeftOnceCancelled)
{
    const TParallelForSerialScope serial;  // the iterations in order on one thread
    // The stop is asked only once the loop runs: asked earlier, the loop would not start at all.
    TLatch loopRunning;
    TWorkOptions options;
    options.Stop = [&] { return loopRunning.IsOpen(); };
    bool cancelSeen = false;
    int ran = 0;
    const TWorkEnd end = RunWhileHandlingEvents(
        [&] {
            ParallelFor(0, 99, [&](int i) {
                if (i == 0) {
                    loopRunning.Open();
                    cancelSeen = WaitUntilCancelled();
                } else
                    ++ran;
            });
        },
        options);
    EXPECT_EQ(end, TWorkEnd::Stopped);
    EXPECT_TRUE(cancelSeen);
    EXPECT_EQ(ran, 0);
}

TEST(BackgroundWork, AStoppedCallerGoesOnWithoutWaitingForADetachedWork)
{
    // What the work uses after it detached is its own: held by the shared pointer it captured.
    struct TOwned {
        TLatch Release;
        TLatch Ended;
        int Result = 0;
    };
    auto owned = std::make_shared<TOwned>();
    TLatch detached;
    TWorkOptions options;
    options.Stop = [&] { return detached.IsOpen(); };
    const TWorkEnd end = RunWhileHandlingEvents(
        [owned, &detached] {
            detached.Open();
            DetachWork();
            // A long step that cannot look at the stop: it goes on after the caller has gone.
            if (owned->Release.Wait())
                owned->Result = 42;
            owned->Ended.Open();
        },
        options);
    EXPECT_EQ(end, TWorkEnd::Stopped);
    EXPECT_FALSE(owned->Ended.IsOpen());  // the caller did not wait for it
    owned->Release.Open();
    ASSERT_TRUE(owned->Ended.Wait());
    EXPECT_EQ(owned->Result, 42);
}

TEST(BackgroundWork, TheEndOfTheProgramEndsTheWait)
{
    // The work asks the program to end, as the window system may while it runs; the wait ends,
    // with the work cancelled, and the application's own loop ends too.
    TWorkEnd end = TWorkEnd::Finished;
    bool cancelSeen = false;
    QTimer::singleShot(0, [&] {
        end = RunWhileHandlingEvents([&] {
            QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
            cancelSeen = WaitUntilCancelled();
        });
    });
    QCoreApplication::exec();
    EXPECT_EQ(end, TWorkEnd::Stopped);
    EXPECT_TRUE(cancelSeen);
}
