// While a file is loaded, lists of the sizes a load's working lists have, made and freed on the
// threads, go back to the system as they are freed: they do not stay in the threads' arenas
// beneath the data set and raise the peak of the load.
#include "common/ParallelFor.h"
#include "common/SystemMemory.h"
#include "layoutdb/GDSReader.h"
#include "tests/support/AddressSanitizer.h"
#include "tests/support/GdsBuilder.h"
#include "tests/support/PoolThreads.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr size_t kB = 1024, MB = 1024 * 1024;

// The allocator's resident memory (anonymous pages, counted exactly) before, with the lists made
// on the threads, and once they are freed.
struct TListsResident {
    uint64_t Before = 0, Held = 0, After = 0;
};

TListsResident MakeAndFreeOnTheThreads(size_t count, size_t bytes)
{
    TListsResident resident;
    std::vector<std::unique_ptr<char[]>> lists(count);
    resident.Before = ProcessMappingsBytes("Anonymous");
    ParallelFor(0, static_cast<int>(count) - 1, [&](int i) {
        lists[static_cast<size_t>(i)].reset(new char[bytes]);
        std::memset(lists[static_cast<size_t>(i)].get(), 1, bytes);
    });
    resident.Held = ProcessMappingsBytes("Anonymous");
    ParallelFor(0, static_cast<int>(count) - 1, [&](int i) { lists[static_cast<size_t>(i)].reset(); });
    resident.After = ProcessMappingsBytes("Anonymous");
    return resident;
}

TEST(LoadingMemoryTest, ListsFreedOnTheThreadsDuringALoadGoBackAtOnce)
{
    if (UnderAddressSanitizer())
        GTEST_SKIP() << "AddressSanitizer's allocator keeps freed memory in quarantine";
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("box.gds"));
    GdsBuilder b;
    b.Begin().Structure("TOP").BoxElement(1, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}).EndStr().EndLib();
    ASSERT_TRUE(b.Save(file));
    // Four threads in the pool, and the calling one, whatever the machine has: each has an arena
    // of its own (the program's allocator allows eight), so that what lists share is fixed. With
    // more threads than arenas, threads share them and a small block of one thread can hold up
    // the end of an arena that another's lists were freed beneath.
    const TPoolThreads threads(4);
    // A chunk's read buffer, a slot's sort keys, a piece's scanned records: 24 MB in all, so that
    // every thread's arena holds less than the allocator's usual threshold of what it keeps (32
    // MB): kept, they would stay resident.
    struct TCase {
        size_t Count, Bytes;
    };
    // The threads and their arenas, which the first parallel loop starts, are there before.
    MakeAndFreeOnTheThreads(96, 4 * kB);
    for (const TCase c : {TCase{96, 256 * kB}, TCase{24, MB}, TCase{6, 4 * MB}}) {
        SCOPED_TRACE(testing::Message() << c.Count << " lists of " << c.Bytes / kB << " kB");
        TListsResident resident;
        bool pumped = false;
        TGDSReadCallbacks callbacks;
        // The read hands the user interface a moment as it starts, as the program's message loop runs.
        callbacks.PumpMessages = [&] {
            if (!pumped)
                resident = MakeAndFreeOnTheThreads(c.Count, c.Bytes);
            pumped = true;
        };
        TGDS2Stream stream;
        ASSERT_EQ(ReadGDSFile(file, stream, callbacks).Status, TGDSReadStatus::Ok);
        ASSERT_TRUE(pumped);
        const uint64_t made = resident.Held - resident.Before;
        ASSERT_GT(made, c.Count * c.Bytes * 9 / 10) << "the lists were not resident";
        // What may stay is each of the five threads' arenas' free end below the 128 kB from which
        // a load gives it back, and the little the allocator pads an arena's end with: well within
        // a quarter of the lists (6 MB).
        EXPECT_LT(resident.After, resident.Before + made / 4) << "before " << resident.Before / MB << " MB, with the lists "
                                                              << resident.Held / MB << " MB, freed " << resident.After / MB << " MB";
    }
}

} // namespace
