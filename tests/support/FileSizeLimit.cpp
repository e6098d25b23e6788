/*
 * With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the process.
 * Only the soft limit is lowered.
 */
#include "tests/support/FileSizeLimit.h"

TFileSizeLimit::TFileSizeLimit(rlim_t bytes)
{
    if (getrlimit(RLIMIT_FSIZE, &Saved_) != 0)
        return;
    OldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = Saved_;
    small.rlim_cur = bytes;
    Applied_ = setrlimit(RLIMIT_FSIZE, &small) == 0;
}

TFileSizeLimit::~TFileSizeLimit()
{
    if (Applied_)
        setrlimit(RLIMIT_FSIZE, &Saved_);
    if (OldHandler_ != nullptr)
        std::signal(SIGXFSZ, OldHandler_);
}
