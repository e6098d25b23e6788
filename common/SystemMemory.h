#pragma once
// The program's memory as the system sees it: how the C library's allocator is set up, the
// memory that released lists leave inside it handed back, and the process's own figures.
#include <cstdint>
#include <functional>
#include <string_view>

// Sets the allocator up for the program; called first thing in main(), before any thread starts.
void SetUpAllocator();

// While it lives, a file is being loaded: the allocator gives every block from 1 MB on a mapping of
// its own and an arena returns its free end from 128 kB on, so that the working lists of a few
// megabytes that a load makes on every thread go back to the system as they are freed instead of
// staying in the arenas beneath the data set. Without SetUpAllocator it changes nothing.
class TLoadingAllocation {
public:
    TLoadingAllocation();
    ~TLoadingAllocation();
    TLoadingAllocation(const TLoadingAllocation&) = delete;
    TLoadingAllocation& operator=(const TLoadingAllocation&) = delete;

private:
    const bool Counted_;
};

// Runs `release`, which lets go of large lists, and hands back to the system what it frees and the
// pages that released lists leave free inside the allocator. It takes tens of milliseconds on a
// large heap: called once where an analysis result, a flattening or a data set is released, never
// on a path that runs often.
void ReturnReleasedMemory(const std::function<void()>& release = {});

// A figure of this process's memory in /proc/self/status ("VmRSS" resident, "VmSize" the address
// space in use) in bytes; 0 when it cannot be read.
uint64_t ProcessStatusBytes(std::string_view field);
// A figure of this process's memory summed page by page over its mappings, from
// /proc/self/smaps_rollup ("Anonymous": the resident pages of no file, which the allocator holds),
// in bytes; 0 when it cannot be read. Exact, where the resident figures of the status file are
// summed from counters that each processor hands on in batches, and slower to read.
uint64_t ProcessMappingsBytes(std::string_view field);
