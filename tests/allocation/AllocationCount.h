#pragma once
// Every allocation through new and delete in a test program that links this counted (the
// allocator's usable size of each block), on every thread: what is held now and the most held
// since a mark. And memory running out where a test sets it, the same on every machine.
#include <cstdint>

// Bytes held now through new.
int64_t AllocatedNow();
// The most held since the last MarkAllocationPeak, less what was held then.
int64_t AllocationPeakSinceMark();
void MarkAllocationPeak();

// While it lives, an allocation through new fails (std::bad_alloc, or nullptr where asked for
// none) once what is held would grow past `bytes` more than was held when it was made: memory
// that runs out at a point the test sets, whatever the machine and its load.
class TAllocationLimit {
public:
    explicit TAllocationLimit(int64_t bytes);
    ~TAllocationLimit();
    TAllocationLimit(const TAllocationLimit&) = delete;
    TAllocationLimit& operator=(const TAllocationLimit&) = delete;
};
