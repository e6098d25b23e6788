/*
 * Replaces every global new and delete with versions that record each block's usable size in
 * atomic totals. A mark restarts the peak, and a TAllocationLimit makes Allocate refuse requests
 * past a set total.
 */
#include "tests/allocation/AllocationCount.h"

#include <malloc.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

// Now holds the bytes held at present, Peak the highest Now seen, and Mark the Now at the last
// MarkAllocationPeak.
std::atomic<int64_t> Now{0}, Peak{0}, Mark{0};
// What may be held at most while a TAllocationLimit lives; none otherwise.
constexpr int64_t NoLimit = INT64_MAX;
std::atomic<int64_t> Limit{NoLimit};

void Counted(void* p)
{
    // The new total is the returned old value plus the size, so each thread sees its own total.
    // The loop retries while the peak is lower, since a failed exchange reloads peak.
    const int64_t now = Now.fetch_add(static_cast<int64_t>(malloc_usable_size(p))) + static_cast<int64_t>(malloc_usable_size(p));
    int64_t peak = Peak.load();
    while (now > peak && !Peak.compare_exchange_weak(peak, now)) {
    }
}

void* Allocate(std::size_t size, std::size_t alignment = 0)
{
    // Checks the requested size, not the usable size, against the limit. A refused request counts
    // nothing.
    if (Now.load() + static_cast<int64_t>(size) > Limit.load())
        return nullptr;
    // aligned_alloc takes a size in whole multiples of the alignment, so 100 bytes at 64 becomes
    // 128. Size 0 is made 1 so malloc returns a distinct block.
    void* p = alignment > alignof(std::max_align_t) ? std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment)
                                                    : std::malloc(size == 0 ? 1 : size);
    if (p != nullptr)
        Counted(p);
    return p;
}

void Free(void* p)
{
    if (p == nullptr)
        return;
    // Subtracts the same usable size Counted added, read before the block is freed.
    Now.fetch_sub(static_cast<int64_t>(malloc_usable_size(p)));
    std::free(p);
}

} // namespace

int64_t AllocatedNow() { return Now.load(); }
// With a mark at 1000 bytes and a peak of 1500 since, this gives 500.
int64_t AllocationPeakSinceMark() { return Peak.load() - Mark.load(); }
void MarkAllocationPeak()
{
    Mark = Now.load();
    Peak = Now.load();
}

// The limit counts from what is held now. The destructor lifts any limit, not just this one.
TAllocationLimit::TAllocationLimit(int64_t bytes) { Limit = Now.load() + bytes; }
TAllocationLimit::~TAllocationLimit() { Limit = NoLimit; }

void* operator new(std::size_t size)
{
    if (void* p = Allocate(size))
        return p;
    // Throwing forms turn a refusal into std::bad_alloc, while the nothrow forms below return
    // nullptr.
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t alignment)
{
    if (void* p = Allocate(size, static_cast<std::size_t>(alignment)))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t alignment) { return operator new(size, alignment); }
// Every delete form ignores size and alignment, since Free reads the usable size from the block
// itself.
void operator delete(void* p) noexcept { Free(p); }
void operator delete[](void* p) noexcept { Free(p); }
void operator delete(void* p, std::size_t) noexcept { Free(p); }
void operator delete[](void* p, std::size_t) noexcept { Free(p); }
void operator delete(void* p, std::align_val_t) noexcept { Free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { Free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { Free(p); }
