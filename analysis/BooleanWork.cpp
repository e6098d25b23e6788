/*
 * Runs the jobs of the Boolean stage within a memory budget. TWorkTasks sorts jobs costliest first
 * and packs them into tasks. RunTasks takes the tasks in batches, each as large as TStageMemory
 * lets what the batch keeps, plus the working memory of at most one task per thread, fit beside
 * what is held. It then runs a batch serially or by ParallelForEach, counting each task's kept
 * bytes and moving the TStageBar. Held_ and Peak_ are atomics shared by all threads, and a step
 * past the budget throws TAnalysisMemoryRefused.
 */
#include "analysis/BooleanWork.h"

#include "analysis/PolygonDifference.h"
#include "common/BackgroundWork.h"
#include "common/ParallelFor.h"

#include <algorithm>
#include <array>
#include <bit>

namespace {

constexpr uint64_t PointsPerTask = uint64_t{1} << 16;
constexpr size_t MostJobsPerTask = 1024;
// With 8 threads the jobs are split over about 128 tasks.
constexpr uint64_t TasksPerThread = 16;
// Less work than this is done on the calling thread.
constexpr uint64_t SerialSteps = 1 << 17;
// What a task's results hold per point it works on, at most as the stage counts them before it
// runs (they are counted again as kept).
constexpr uint64_t KeptBytesPerPoint = 48;

} // namespace

TStageMemory::TMade TStageMemory::Make(uint64_t bytes, int64_t shapes)
{
    // Check runs before the add, so a refusal leaves Held_ unchanged and reports held plus `bytes`
    // as the need; the returned TMade subtracts the bytes again when it is destroyed.
    Check(bytes, shapes);
    Raise(Held_ += bytes);
    return TMade(*this, bytes);
}

void TStageMemory::Keep(uint64_t bytes, int64_t shapes)
{
    // The bytes already exist, so they are added before the test; a refusal then reports what is
    // held, these bytes included, as the need.
    const uint64_t held = Held_ += bytes;
    Raise(held);
    if (held > Budget_.AvailableBytes)
        Refuse(0, shapes);
}

void TStageMemory::Check(uint64_t more, int64_t shapes) const
{
    if (!Fits(more))
        Refuse(more, shapes);
}

void TStageMemory::Refuse(uint64_t more, int64_t shapes) const
{
    // The copy keeps the budget's Analysis, Structure and AvailableBytes; only the shapes and the
    // saturated need are replaced.
    TAnalysisMemory refused = Budget_;
    refused.Shapes = shapes;
    refused.NeedBytes = AddBytes(Held_.load(), more);
    throw TAnalysisMemoryRefused(refused);
}

void TStageBar::Start(size_t tasks) const
{
    // At least 1, so TaskDone never divides by zero.
    Tasks_ = std::max<size_t>(tasks, 1);
    Done_ = 0;
}

void TStageBar::TaskDone() const
{
    const size_t done = ++Done_;
    // From 20 to 60 with 3 of 8 tasks done: 20 + 40 * 3 / 8 = 35. done is capped at Tasks_, so
    // extra calls stay at To_.
    if (Stage_)
        Stage_(From_ + static_cast<int>(static_cast<uint64_t>(To_ - From_) * std::min(done, Tasks_.load()) / Tasks_.load()));
}

TWorkTasks::TWorkTasks(const std::vector<TWorkJob>& jobs)
{
    // Costliest first by the number of bits of their points (a bucket sort), in job order within.
    std::array<std::vector<uint32_t>, 65> buckets;
    // bit_width puts 0 points in bucket 0, 1000 points in bucket 10 and 2^63 or more in bucket 64,
    // so jobs within one bucket differ at most twofold.
    for (size_t j = 0; j < jobs.size(); ++j)
        buckets[static_cast<size_t>(std::bit_width(jobs[j].Points))].push_back(static_cast<uint32_t>(j));
    // Enough tasks for every thread to take several.
    uint64_t total = 0;
    for (const TWorkJob& job : jobs)
        total += job.Points;
    const auto spread = static_cast<uint64_t>(std::max(ParallelForThreads(), 1)) * TasksPerThread;
    // Example: 8 threads give a spread of 128; 1,000,000 points give 7812 points per task, and
    // 10,000 jobs give 78 jobs per task.
    const uint64_t taskPoints = std::clamp<uint64_t>(total / spread, 1, PointsPerTask);
    const size_t taskJobs = std::clamp<size_t>(jobs.size() / spread, 1, MostJobsPerTask);
    Jobs_.reserve(jobs.size());
    for (size_t b = buckets.size(); b-- > 0;)
        for (const uint32_t j : buckets[b]) {
            // A task that has a job is closed before one that would take it past taskPoints, so a
            // job above taskPoints always sits alone in its task.
            if (Sums_.empty() || Sums_.back().Points + jobs[j].Points > taskPoints || Jobs_.size() - Start_.back() >= taskJobs) {
                // Start_ already holds 0 for the first task; each later task pushes its start, and
                // 310 adds the end of the last.
                if (!Sums_.empty())
                    Start_.push_back(Jobs_.size());
                Sums_.emplace_back();
            }
            Jobs_.push_back(j);
            Sums_.back().Points += jobs[j].Points;
            Sums_.back().KeptPoints += jobs[j].KeptPoints;
            Sums_.back().Shapes += jobs[j].Shapes;
        }
    Start_.push_back(Jobs_.size());
}

void ForEachIndex(size_t count, uint64_t work, const std::function<void(size_t)>& body)
{
    // The serial path checks for cancellation once, after the whole loop.
    if (work < SerialSteps || count < 2) {
        for (size_t i = 0; i < count; ++i)
            body(i);
        ThrowIfWorkCancelled();
        return;
    }
    ParallelFor(0, static_cast<int>(count) - 1, [&](int i) { body(static_cast<size_t>(i)); });
}

void RunTasks(const TWorkTasks& tasks, TStageMemory& memory, const TStageBar& bar, const std::function<uint64_t(size_t task)>& run)
{
    bar.Start(tasks.Count());
    const auto threads = static_cast<uint64_t>(std::max(ParallelForThreads(), 1));
    for (size_t first = 0; first < tasks.Count();) {
        // The tasks come costliest first: at most one per thread runs at once, so what runs at
        // once is at most what the first of the batch take, one per thread.
        uint64_t kept = 0, running = 0;
        size_t last = first;
        while (last < tasks.Count()) {
            const uint64_t points = tasks.Points(last), keeps = tasks.KeptPoints(last) * KeptBytesPerPoint;
            // Only the first `threads` tasks of a batch add their working bytes; later ones run
            // after one of those, which is at least as costly, ends.
            const uint64_t runningWith = last - first < threads ? AddBytes(running, DifferenceBytes(points)) : running;
            const uint64_t batch = AddBytes(AddBytes(kept, keeps), runningWith);
            if (!memory.Fits(batch)) {
                // A first task that does not fit alone refuses the stage with its own figures;
                // otherwise the batch ends before the task that passed the budget, and that task
                // begins the next batch.
                if (last == first)
                    memory.Refuse(AddBytes(keeps, DifferenceBytes(points)), tasks.Shapes(last));
                break;
            }
            kept += keeps;
            running = runningWith;
            ++last;
        }
        // The peak counts the whole batch before it runs, since tasks may hold their working
        // memory at once.
        memory.Running(AddBytes(kept, running));
        uint64_t points = 0;
        for (size_t task = first; task < last; ++task)
            points += tasks.Points(task);
        const auto runTask = [&](int task) {
            // Keep may throw a refusal on the thread that ran the task once its results pass the
            // budget.
            memory.Keep(run(static_cast<size_t>(task)), tasks.Shapes(static_cast<size_t>(task)));
            bar.TaskDone();
        };
        if (points < SerialSteps) {
            for (size_t task = first; task < last; ++task) {
                // In a serial batch cancellation is checked before each task.
                ThrowIfWorkCancelled();
                runTask(static_cast<int>(task));
            }
        } else {
            ParallelForEach(static_cast<int>(first), static_cast<int>(last) - 1, runTask);
        }
        first = last;
    }
}
