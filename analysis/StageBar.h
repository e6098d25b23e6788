#pragma once
// The stage bar of a layer's compare moved from one position to the next as tasks end, from any
// thread.
#include <atomic>
#include <cstddef>
#include <functional>

class TStageBar {
public:
    TStageBar(const std::function<void(int)>& stage, int from, int to) : Stage_(stage), From_(from), To_(to) {}
    void Start(size_t tasks) const;
    void TaskDone() const;

private:
    const std::function<void(int)>& Stage_;
    int From_, To_;
    mutable std::atomic<size_t> Tasks_{1}, Done_{0};
};
