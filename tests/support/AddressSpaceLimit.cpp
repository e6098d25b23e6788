/*
 * TAddressSpaceLimit lowers the soft address-space limit to what the process maps now plus a
 * margin, and puts the saved limit back when it goes. TTakenMemory, built before that, mallocs
 * until allocation fails, then frees large blocks to leave a chosen spare.
 */
#include "tests/support/AddressSpaceLimit.h"

#include "common/SystemMemory.h"
#include "tests/support/AddressSanitizer.h"

#include <cstdlib>

bool TAddressSpaceLimit::Possible() { return !UnderAddressSanitizer(); }

TAddressSpaceLimit::TAddressSpaceLimit(uint64_t bytes)
{
    // A VmSize of 0 means it could not be read, and no limit is set then.
    const uint64_t inUse = ProcessStatusBytes("VmSize");
    if (!Possible() || inUse == 0 || getrlimit(RLIMIT_AS, &Saved_) != 0)
        return;
    // Only the soft limit moves, so the saved limits can be put back.
    rlimit small = Saved_;
    small.rlim_cur = inUse + bytes;
    Applied_ = setrlimit(RLIMIT_AS, &small) == 0;
}

TAddressSpaceLimit::~TAddressSpaceLimit()
{
    if (Applied_)
        setrlimit(RLIMIT_AS, &Saved_);
}

namespace {

// Uses `bytes` of the calling thread's stack: a stack grows into the address space as it is used.
[[gnu::noinline]] void UseStack(size_t bytes)
{
    // Writing both ends of each 64 KiB frame maps it, so 1 MiB takes 16 nested calls.
    volatile char room[64 * 1024];
    room[0] = 0;
    if (bytes > sizeof room)
        UseStack(bytes - sizeof room);
    room[sizeof room - 1] = 0;
}

} // namespace

TTakenMemory::TTakenMemory()
{
    // Reserved up front, so recording blocks under the limit never reallocates.
    Blocks_.reserve(size_t{1} << 20);
    UseStack(size_t{1} << 20);
}

TTakenMemory::~TTakenMemory()
{
    for (const TBlock& block : Blocks_)
        std::free(block.Memory);
}

void TTakenMemory::Take(size_t spare)
{
    for (size_t size = size_t{1} << 24; size >= 16; size /= 2)
        while (Blocks_.size() < Blocks_.capacity()) {
            void* memory = std::malloc(size);
            if (memory == nullptr)
                break;
            Blocks_.push_back({memory, size});
        }
    size_t given = 0;
    // Walks back from the smallest, latest blocks and skips those under 4 KiB.
    for (size_t k = Blocks_.size(); k-- > 0 && given < spare;) {
        if (Blocks_[k].Size < 4096)
            continue;
        std::free(Blocks_[k].Memory);
        given += Blocks_[k].Size;
        Blocks_.erase(Blocks_.begin() + static_cast<std::ptrdiff_t>(k));
    }
}
