#include "tests/support/AddressSpaceLimit.h"

#include <fstream>
#include <string>

namespace {

// VmSize of this process in bytes, 0 when it cannot be read.
uint64_t AddressSpaceInUse()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    uint64_t kb = 0;
    while (status >> key) {
        if (key == "VmSize:") {
            status >> kb;
            return kb * 1024;
        }
        status.ignore(1 << 16, '\n');
    }
    return 0;
}

} // namespace

bool TAddressSpaceLimit::Possible()
{
#if defined(__SANITIZE_ADDRESS__)
    return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return false;
#else
    return true;
#endif
#else
    return true;
#endif
}

TAddressSpaceLimit::TAddressSpaceLimit(uint64_t bytes)
{
    const uint64_t inUse = AddressSpaceInUse();
    if (!Possible() || inUse == 0 || getrlimit(RLIMIT_AS, &Saved_) != 0)
        return;
    rlimit small = Saved_;
    small.rlim_cur = inUse + bytes;
    Applied_ = setrlimit(RLIMIT_AS, &small) == 0;
}

TAddressSpaceLimit::~TAddressSpaceLimit()
{
    if (Applied_)
        setrlimit(RLIMIT_AS, &Saved_);
}
