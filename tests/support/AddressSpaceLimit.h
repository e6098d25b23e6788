#pragma once
// While it lives, this process's address space may grow by only `bytes` beyond what it uses now
// (as under `ulimit -v`): an allocation past that fails. Not applied under AddressSanitizer, whose
// shadow memory and allocator do not work under such a limit.
#include <sys/resource.h>

#include <cstddef>
#include <cstdint>
#include <vector>

class TAddressSpaceLimit {
public:
    explicit TAddressSpaceLimit(uint64_t bytes);
    ~TAddressSpaceLimit();
    TAddressSpaceLimit(const TAddressSpaceLimit&) = delete;
    TAddressSpaceLimit& operator=(const TAddressSpaceLimit&) = delete;
    bool Applied() const { return Applied_; }
    // Whether a limit can be applied in this build.
    static bool Possible();

private:
    rlimit Saved_{};
    bool Applied_ = false;
};

// Memory taken so that there is none left under a limit: what an allocation finds once the
// address space is used up. Given back when it goes.
class TTakenMemory {
public:
    // Made before the limit: its own list's room, and a megabyte of the calling thread's stack in
    // use once, so that what runs there later has its stack mapped.
    TTakenMemory();
    ~TTakenMemory();
    TTakenMemory(const TTakenMemory&) = delete;
    TTakenMemory& operator=(const TTakenMemory&) = delete;
    // Takes all the memory left, in blocks of halving sizes down to 16 bytes, then gives back
    // blocks of at least 4 KiB (which any thread can have) until `spare` bytes are free again.
    void Take(size_t spare = 0);

private:
    struct TBlock {
        void* Memory;
        size_t Size;
    };
    std::vector<TBlock> Blocks_;
};
