// The program's operator new: large blocks are backed by the system's large pages where it offers
// them on request. A block of tens of megabytes (a compare's shape lists, sort buffers, traced
// cycles) is otherwise filled page by page of 4 kB, each first touch a fault into the kernel;
// with pages of 2 MB a list is faulted in 512 times less often, and on machines where a fault
// is dear (virtual machines) that was a third of a large compare's time. Smaller blocks come
// from the allocator's arenas as before.
//
// Linked into the program and the bench only: the tests keep the library's operator new (and
// the allocation counting suite its own), and so do builds under the address sanitizer.
#if !defined(__SANITIZE_ADDRESS__)
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

#include <sys/mman.h>

namespace {

// From this size blocks are mapped on their own (common/SystemMemory.cpp's threshold), so that
// the advice applies to that block's mapping alone.
constexpr std::size_t AdvisedFrom = std::size_t{32} * 1024 * 1024;
constexpr std::uintptr_t LargePage = std::uintptr_t{2} * 1024 * 1024;

void* Allocate(std::size_t size) noexcept
{
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p != nullptr && size >= AdvisedFrom) {
        // The whole large pages inside the block.
        const auto begin = (reinterpret_cast<std::uintptr_t>(p) + LargePage - 1) & ~(LargePage - 1);
        const auto end = (reinterpret_cast<std::uintptr_t>(p) + size) & ~(LargePage - 1);
        if (end > begin)
            madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);  // advice only: a refusal changes nothing
    }
    return p;
}

void* AllocateOrThrow(std::size_t size)
{
    for (;;) {
        if (void* p = Allocate(size))
            return p;
        const std::new_handler handler = std::get_new_handler();
        if (handler == nullptr)
            throw std::bad_alloc();
        handler();
    }
}

} // namespace

void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#endif
