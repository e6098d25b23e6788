#include "analysis/WorkTasks.h"

#include "common/BackgroundWork.h"
#include "common/ParallelFor.h"

#include <algorithm>
#include <numeric>

namespace {

// A task bundles jobs up to this many running bytes, and at most this many jobs.
constexpr uint64_t BytesPerTask = uint64_t{16} << 20;
constexpr size_t MostJobsPerTask = 1024;
constexpr uint64_t TasksPerThread = 16;
// A batch whose tasks take fewer bytes than this together is run on the calling thread.
constexpr uint64_t SerialBytes = uint64_t{8} << 20;

} // namespace

TWorkTasks::TWorkTasks(const std::vector<TWorkJob>& jobs)
{
    std::vector<uint32_t> order(jobs.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return jobs[a].RunningBytes > jobs[b].RunningBytes; });
    // Enough tasks for every thread to take several.
    uint64_t total = 0;
    for (const TWorkJob& job : jobs)
        total = AddBytes(total, job.RunningBytes);
    const auto spread = static_cast<uint64_t>(std::max(ParallelForThreads(), 1)) * TasksPerThread;
    const uint64_t taskBytes = std::clamp<uint64_t>(total / spread, 1, BytesPerTask);
    const size_t taskJobs = std::clamp<size_t>(jobs.size() / spread, 1, MostJobsPerTask);
    Jobs_.reserve(jobs.size());
    for (const uint32_t j : order) {
        if (Sums_.empty() || AddBytes(Sums_.back().RunningBytes, jobs[j].RunningBytes) > taskBytes || Jobs_.size() - Start_.back() >= taskJobs) {
            if (!Sums_.empty())
                Start_.push_back(Jobs_.size());
            Sums_.emplace_back();
        }
        Jobs_.push_back(j);
        // The jobs of a task run one after another: it holds the largest at once.
        Sums_.back().RunningBytes = std::max(Sums_.back().RunningBytes, jobs[j].RunningBytes);
        Sums_.back().KeptBytes = AddBytes(Sums_.back().KeptBytes, jobs[j].KeptBytes);
    }
    Start_.push_back(Jobs_.size());
}

void RunTasks(const TWorkTasks& tasks, TStageMemory& memory, const TStageBar& bar, const std::function<uint64_t(size_t task)>& run)
{
    bar.Start(tasks.Count());
    const auto threads = static_cast<uint64_t>(std::max(ParallelForThreads(), 1));
    for (size_t first = 0; first < tasks.Count();) {
        // The tasks come costliest first and a thread runs one at a time: what runs at once is at
        // most what the first of the batch take, one per thread.
        uint64_t kept = 0, running = 0, work = 0;
        size_t last = first;
        while (last < tasks.Count()) {
            const TWorkJob& task = tasks.Task(last);
            const uint64_t runningWith = last - first < threads ? AddBytes(running, task.RunningBytes) : running;
            if (!memory.Fits(AddBytes(AddBytes(kept, task.KeptBytes), runningWith))) {
                if (last == first)
                    memory.Check(AddBytes(task.KeptBytes, task.RunningBytes));
                break;
            }
            kept = AddBytes(kept, task.KeptBytes);
            running = runningWith;
            work = AddBytes(work, task.RunningBytes);
            ++last;
        }
        memory.Keep(kept);
        const TStageMemory::TMade runningMade = memory.Make(running);
        const auto runTask = [&](int t) {
            const auto task = static_cast<size_t>(t);
            const uint64_t made = run(task), counted = tasks.Task(task).KeptBytes;
            if (made <= counted)
                memory.Release(counted - made);
            else
                memory.Keep(made - counted);
            bar.TaskDone();
        };
        if (work < SerialBytes) {
            for (size_t task = first; task < last; ++task) {
                ThrowIfWorkCancelled();
                runTask(static_cast<int>(task));
            }
        } else {
            ParallelForEach(static_cast<int>(first), static_cast<int>(last) - 1, runTask);
        }
        first = last;
    }
}
