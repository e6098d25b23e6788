#include "common/SystemMemory.h"

#include <atomic>
#include <fstream>
#include <string>

#include <malloc.h>

namespace {

constexpr int ArenaEndKept = 32 * 1024 * 1024;
// glibc's own default: an arena's end is given back as soon as 128 kB lie free there.
constexpr int ArenaEndKeptWhileReleasing = 128 * 1024;
// Releases under way; a release within another keeps the lower threshold until the outer ends.
std::atomic<int> Releasing{0};
// Whether SetUpAllocator fixed the thresholds; else glibc's own, which a release leaves alone.
std::atomic<bool> ThresholdsFixed{false};

// The lower threshold for as long as it lives, once the thresholds are fixed.
class TArenaEndThresholdLowered {
public:
    TArenaEndThresholdLowered() : Lowered_(ThresholdsFixed)
    {
        if (Lowered_ && Releasing.fetch_add(1) == 0)
            mallopt(M_TRIM_THRESHOLD, ArenaEndKeptWhileReleasing);
    }
    ~TArenaEndThresholdLowered()
    {
        if (Lowered_ && Releasing.fetch_sub(1) == 1)
            mallopt(M_TRIM_THRESHOLD, ArenaEndKept);
    }
    TArenaEndThresholdLowered(const TArenaEndThresholdLowered&) = delete;
    TArenaEndThresholdLowered& operator=(const TArenaEndThresholdLowered&) = delete;

private:
    const bool Lowered_;
};

}  // namespace

void SetUpAllocator()
{
    // Eight arenas at most: glibc gives threads that allocate at once arenas of their own, up to
    // eight per core, each reserving 64 MB of address space; under a limit on the address space
    // (ulimit -v) those reserves would take what the analyses are counted against. Eight keep
    // the parallel loops' allocations as fast as without a cap (fewer double a compare's time)
    // and reserve at most 512 MB.
    mallopt(M_ARENA_MAX, 8);
    // Fixed thresholds. Left to itself, glibc raises both once large blocks are freed: blocks up
    // to 32 MB then come from the arenas, and each arena keeps up to 64 MB free at its end, which
    // malloc_trim does not hand back for the threads' arenas, so that eight arenas can keep half
    // a gigabyte that no list uses. Here blocks of 32 MB and more have mappings of their own,
    // given back when they are freed, and an arena gives back its end once 32 MB lie free there.
    // Smaller blocks stay in the arenas, so that a compare that frees and makes them again layer
    // by layer reuses them: lower thresholds (a mapping from 1 or 4 MB, an arena's end given
    // back from 4 or 16 MB) made a compare 10 to 50 % slower.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, ArenaEndKept);
    ThresholdsFixed = true;
}

void ReturnReleasedMemory(const std::function<void()>& release)
{
    // malloc_trim hands back the free pages inside every arena but the free end of the main
    // arena's only: a thread's arena keeps up to the threshold at its end, and the parallel fills
    // leave lists in every one. So the threshold is lowered while the lists are freed, and each
    // free that reaches an arena's end gives that end back.
    if (release) {
        const TArenaEndThresholdLowered lowered;
        release();
    }
    // The pages of freed blocks between blocks still in use.
    ::malloc_trim(0);
}

uint64_t ProcessStatusBytes(std::string_view field)
{
    std::ifstream status("/proc/self/status");
    const std::string wanted = std::string(field) + ':';
    std::string key;
    while (status >> key) {
        if (key == wanted) {
            uint64_t kb = 0;
            status >> kb;
            return kb * 1024;
        }
        status.ignore(1 << 16, '\n');
    }
    return 0;
}
