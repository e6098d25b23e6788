#pragma once
// Jobs of a stage (the tiles of a layer's Boolean) run on all cores in batches that fit the
// memory the stage may take. Each job says, before it runs, the most it takes while it runs and
// the most its result keeps. Jobs are bundled into tasks, the costliest first; a batch is as
// many tasks as fit beside what is held: what their results may keep, counted before the batch
// starts, and what the threads take at once, one task per thread, the largest first. A task that
// does not fit alone refuses the stage before anything of it is made. As each task ends, what its
// results keep in fact replaces what was counted for them.
#include "analysis/StageBar.h"
#include "analysis/StageMemory.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

struct TWorkJob {
    uint64_t RunningBytes = 0;  // the most it holds while it runs, beside its result
    uint64_t KeptBytes = 0;     // the most its result keeps
};

// Jobs bundled into tasks, the costliest first: a large job is a task of its own, smaller ones
// share a task, so that every thread gets several.
class TWorkTasks {
public:
    explicit TWorkTasks(const std::vector<TWorkJob>& jobs);
    size_t Count() const { return Sums_.size(); }
    std::span<const uint32_t> Jobs(size_t task) const { return {Jobs_.data() + Start_[task], Start_[task + 1] - Start_[task]}; }
    const TWorkJob& Task(size_t task) const { return Sums_[task]; }

private:
    std::vector<uint32_t> Jobs_;
    std::vector<size_t> Start_{0};
    std::vector<TWorkJob> Sums_;  // per task, its jobs together
};

// Runs the tasks batch after batch, as above. run(task) returns the bytes the task's results
// keep. In a cancelled work no further task is begun.
void RunTasks(const TWorkTasks& tasks, TStageMemory& memory, const TStageBar& bar, const std::function<uint64_t(size_t task)>& run);
