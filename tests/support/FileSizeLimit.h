#pragma once
// While it lives, files this process writes cannot grow beyond `bytes`: a write past the limit
// fails as it would on a full disk (the SIGXFSZ signal is ignored meanwhile).
#include <sys/resource.h>

#include <csignal>
#include <cstddef>

class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t bytes);
    ~TFileSizeLimit();
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;
    bool Applied() const { return Applied_; }

private:
    rlimit Saved_{};
    void (*OldHandler_)(int) = nullptr;
    bool Applied_ = false;
};
