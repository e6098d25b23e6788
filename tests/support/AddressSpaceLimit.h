#pragma once
// While it lives, this process's address space may grow by only `bytes` beyond what it uses now
// (as under `ulimit -v`): an allocation past that fails. Not applied under AddressSanitizer, whose
// shadow memory and allocator do not work under such a limit.
#include <sys/resource.h>

#include <cstdint>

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
