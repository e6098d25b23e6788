#include "common/SystemMemory.h"

#include <fstream>
#include <mutex>
#include <string>

#include <malloc.h>
#include <sys/resource.h>

namespace {

// The program's own thresholds, see SetUpAllocator.
constexpr int ProgramThreshold = 32 * 1024 * 1024;
// While a file is loaded, blocks from 1 MB on are mapped. Mapping from 128 kB on (glibc's starting
// value) made the read twice as long: the record buffers of a few hundred kB that every chunk of
// the file makes were then mapped and faulted in anew each time.
constexpr int LoadingMappedFrom = 1024 * 1024;
// glibc's own default: an arena's end is given back as soon as 128 kB lie free there.
constexpr int ArenaEndGivenBackFrom = 128 * 1024;

// Loads and releases under way, which the thresholds follow: a release may run within a load, and
// either within another of its kind, so the thresholds come back only when the last one ends.
struct TThresholdUsers {
    std::mutex Lock;
    bool Fixed = false;  // SetUpAllocator ran; else glibc's own thresholds, which nothing here touches
    int Loads = 0;
    int Releases = 0;
};
TThresholdUsers Users;

// Adds `by` to one of the counts and sets the thresholds they call for; false (and nothing
// counted) with glibc's own thresholds.
bool CountThresholdUser(int TThresholdUsers::*count, int by)
{
    const std::lock_guard lock(Users.Lock);
    if (!Users.Fixed)
        return false;
    Users.*count += by;
    mallopt(M_MMAP_THRESHOLD, Users.Loads > 0 ? LoadingMappedFrom : ProgramThreshold);
    mallopt(M_TRIM_THRESHOLD, Users.Loads > 0 || Users.Releases > 0 ? ArenaEndGivenBackFrom : ProgramThreshold);
    return true;
}

// The arena-end threshold lowered for as long as it lives.
class TReleaseUnderWay {
public:
    TReleaseUnderWay() : Counted_(CountThresholdUser(&TThresholdUsers::Releases, 1)) {}
    ~TReleaseUnderWay()
    {
        if (Counted_)
            CountThresholdUser(&TThresholdUsers::Releases, -1);
    }
    TReleaseUnderWay(const TReleaseUnderWay&) = delete;
    TReleaseUnderWay& operator=(const TReleaseUnderWay&) = delete;

private:
    const bool Counted_;
};

}  // namespace

void SetUpAllocator()
{
    // Eight arenas at most: glibc gives threads that allocate at once arenas of their own, up to
    // eight per core, each reserving 64 MB of address space; under a limit on the address space
    // (ulimit -v) those reserves would take what the analyses are counted against. Eight keep
    // the parallel loops' allocations as fast as without a cap (fewer double a compare's time)
    // and reserve at most 512 MB. Under a limit on the address space, one arena: the analyses
    // count what they make against the address space left, and reserves made after they counted
    // (a thread's arena is made when it first allocates) would end them without a refusal.
    rlimit limit{};
    const bool limited = getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
    mallopt(M_ARENA_MAX, limited ? 1 : 8);
    // Fixed thresholds. Left to itself, glibc raises both once large blocks are freed: blocks up
    // to 32 MB then come from the arenas, and each arena keeps up to 64 MB free at its end, which
    // malloc_trim does not hand back for the threads' arenas, so that eight arenas can keep half
    // a gigabyte that no list uses. Here blocks of 32 MB and more have mappings of their own,
    // given back when they are freed, and an arena gives back its end once 32 MB lie free there.
    // Smaller blocks stay in the arenas, so that a compare that frees and makes them again layer
    // by layer reuses them: lower thresholds (a mapping from 1 or 4 MB, an arena's end given
    // back from 4 or 16 MB) made a compare 10 to 50 % slower. A load lowers them while it runs
    // (TLoadingAllocation).
    const std::lock_guard lock(Users.Lock);
    mallopt(M_MMAP_THRESHOLD, ProgramThreshold);
    mallopt(M_TRIM_THRESHOLD, ProgramThreshold);
    Users.Fixed = true;
}

TLoadingAllocation::TLoadingAllocation() : Counted_(CountThresholdUser(&TThresholdUsers::Loads, 1)) {}

TLoadingAllocation::~TLoadingAllocation()
{
    if (Counted_)
        CountThresholdUser(&TThresholdUsers::Loads, -1);
}

void ReturnReleasedMemory(const std::function<void()>& release)
{
    // malloc_trim hands back the free pages inside every arena but the free end of the main
    // arena's only: a thread's arena keeps up to the threshold at its end, and the parallel fills
    // leave lists in every one. So the threshold is lowered while the lists are freed, and each
    // free that reaches an arena's end gives that end back.
    if (release) {
        const TReleaseUnderWay lowered;
        release();
    }
    // The pages of freed blocks between blocks still in use.
    ::malloc_trim(0);
}

namespace {

// A "Name: value kB" line of a /proc file, in bytes.
uint64_t ProcFileBytes(const char* file, std::string_view field)
{
    std::ifstream lines(file);
    const std::string wanted = std::string(field) + ':';
    std::string key;
    while (lines >> key) {
        if (key == wanted) {
            uint64_t kb = 0;
            lines >> kb;
            return kb * 1024;
        }
        lines.ignore(1 << 16, '\n');
    }
    return 0;
}

}  // namespace

uint64_t ProcessStatusBytes(std::string_view field)
{
    return ProcFileBytes("/proc/self/status", field);
}

uint64_t ProcessMappingsBytes(std::string_view field)
{
    return ProcFileBytes("/proc/self/smaps_rollup", field);
}
