#pragma once
// Every allocation through new and delete in this test program counted (the allocator's usable
// size of each block), on every thread: what is held now and the most held since a mark.
#include <cstdint>

// Bytes held now through new.
int64_t AllocatedNow();
// The most held since the last MarkAllocationPeak, less what was held then.
int64_t AllocationPeakSinceMark();
void MarkAllocationPeak();
