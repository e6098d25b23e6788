#include "tests/support/AddressSpaceLimit.h"

#include "common/SystemMemory.h"
#include "tests/support/AddressSanitizer.h"

bool TAddressSpaceLimit::Possible() { return !UnderAddressSanitizer(); }

TAddressSpaceLimit::TAddressSpaceLimit(uint64_t bytes)
{
    const uint64_t inUse = ProcessStatusBytes("VmSize");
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
