#pragma once
// How the Boolean stage of the layer compare runs its jobs (groups of shapes, pieces of a layer):
// bundled into tasks, costliest first, on all cores, in batches that fit the memory the stage may
// take, with the stage bar moving as tasks end.
#include "analysis/AnalysisMemory.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

// The polygon engine failed.
struct TBooleanFailed {};

// What the stage holds beyond the lists it was given, against its budget: what it makes for a
// while is counted before it is made, what it keeps (results so far, its lists and indexes) as it
// is kept. Beyond the budget the stage is refused: TAnalysisMemoryRefused with the budget's
// Analysis, the shapes of what did not fit, and what is held with it against what is available.
class TStageMemory {
public:
    explicit TStageMemory(const TAnalysisMemory& budget) : Budget_(budget) {}

    // Counted while it lives.
    class TMade {
    public:
        TMade(TStageMemory& memory, uint64_t bytes) : Memory_(memory), Bytes_(bytes) {}
        ~TMade() { Memory_.Held_ -= Bytes_; }
        TMade(const TMade&) = delete;
        TMade& operator=(const TMade&) = delete;

    private:
        TStageMemory& Memory_;
        uint64_t Bytes_;
    };
    // Counts what is about to be made, refused when it does not fit beside what is held.
    [[nodiscard]] TMade Make(uint64_t bytes, int64_t shapes);
    // Counts what was made and is kept from now on; refused once what is held passes the budget.
    void Keep(uint64_t bytes, int64_t shapes = 0);
    // What was kept and is given back.
    void Release(uint64_t bytes)
    {
        uint64_t held = Held_.load();
        while (!Held_.compare_exchange_weak(held, held - std::min(held, bytes))) {
        }
    }
    // Refused when `more` beside what is held would pass the budget (a list that grows).
    void Check(uint64_t more, int64_t shapes = 0) const;
    bool Fits(uint64_t more) const { return AddBytes(Held_.load(), more) <= Budget_.AvailableBytes; }
    uint64_t Held() const { return Held_.load(); }
    [[noreturn]] void Refuse(uint64_t more, int64_t shapes) const;
    // The most held at once, counted what a batch was counted to take while it ran.
    uint64_t Peak() const { return Peak_.load(); }
    // Counts a batch about to run (what Fits allowed) in the peak.
    void Running(uint64_t bytes) { Raise(AddBytes(Held_.load(), bytes)); }

private:
    void Raise(uint64_t held)
    {
        uint64_t peak = Peak_.load();
        while (held > peak && !Peak_.compare_exchange_weak(peak, held)) {
        }
    }

    TAnalysisMemory Budget_;
    std::atomic<uint64_t> Held_{0};
    std::atomic<uint64_t> Peak_{0};
};

// The stage bar moved from one position to the next as tasks end, from any thread.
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

// One job: the points it works on, the points its result may keep (counted again when kept), and
// the shapes it stands for (for a refusal's figures).
struct TWorkJob {
    uint64_t Points = 0;
    uint64_t KeptPoints = 0;
    int64_t Shapes = 0;
};

// Jobs bundled into tasks, the costliest first: a large job is a task of its own, smaller ones
// share a task up to a few ten thousand points.
class TWorkTasks {
public:
    explicit TWorkTasks(const std::vector<TWorkJob>& jobs);
    size_t Count() const { return Sums_.size(); }
    std::span<const uint32_t> Jobs(size_t task) const { return {Jobs_.data() + Start_[task], Start_[task + 1] - Start_[task]}; }
    uint64_t Points(size_t task) const { return Sums_[task].Points; }
    uint64_t KeptPoints(size_t task) const { return Sums_[task].KeptPoints; }
    int64_t Shapes(size_t task) const { return Sums_[task].Shapes; }

private:
    std::vector<uint32_t> Jobs_;
    std::vector<size_t> Start_{0};
    std::vector<TWorkJob> Sums_;  // per task, its jobs together
};

// A loop over 0 .. count - 1 on all cores, or on the calling thread where the work (a rough count
// of steps) is too little to be worth waking the others.
void ForEachIndex(size_t count, uint64_t work, const std::function<void(size_t)>& body);

// Runs the tasks on all cores, batch after batch. Before each batch, what its tasks will keep and
// what the threads take at once for the largest of them is counted beside what is held; a batch
// is as many tasks as fit, at least one, and a task that does not fit alone refuses the stage.
// run(task) returns the bytes the task keeps. In a cancelled work no further task is begun.
void RunTasks(const TWorkTasks& tasks, TStageMemory& memory, const TStageBar& bar, const std::function<uint64_t(size_t task)>& run);
