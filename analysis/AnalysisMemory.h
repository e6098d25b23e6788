#pragma once
// The memory an analysis (cross-section cut, compare, wire trace) may take, what it will need
// counted before it starts, and the one refusal and failure text for all of them.
#include <QString>

#include <cstdint>
#include <functional>
#include <new>

// What one analysis will hold at its peak, counted from figures that are cheap to get, against
// what is available for it.
struct TAnalysisMemory {
    QString Analysis;   // "wire trace set-up", "compare", "cross-section cut"
    QString Structure;  // the structure's name (both, for a compare)
    int64_t Shapes = 0;     // flattened shapes counted
    int64_t Instances = 0;  // placed instances counted
    uint64_t NeedBytes = 0;
    uint64_t AvailableBytes = 0;

    bool Fits() const { return NeedBytes <= AvailableBytes; }
    // Why the analysis does not start: what it needs and what is available.
    QString RefusalText() const;
    // Why an analysis ended when memory ran out in its middle.
    QString FailureText() const;
};

// Adds b to a, held at the largest value instead of wrapping.
uint64_t AddBytes(uint64_t a, uint64_t b);
// n records of size bytes each, held at the largest value.
uint64_t TimesBytes(int64_t n, uint64_t size);

// What one analysis may take now: half of the memory the system reports available, and, where
// the process has a limit on its address space, no more than the address space left under it
// less an eighth (the threads' stacks and the allocator's reserves).
uint64_t AnalysisMemoryBudget();
// The same from given figures (bytes; 0 for no address-space limit), for the tests.
uint64_t AnalysisMemoryBudget(uint64_t memAvailable, uint64_t addressLimit, uint64_t addressInUse);

// While it lives, AnalysisMemoryBudget() takes `bytes` as the memory the system reports available
// instead of asking the system (the limit on the address space is still read), so that what a
// test lets the analyses take does not depend on the machine it runs on. The figure it found
// comes back when it goes.
class TAvailableMemoryOverride {
public:
    explicit TAvailableMemoryOverride(uint64_t bytes);
    ~TAvailableMemoryOverride();
    TAvailableMemoryOverride(const TAvailableMemoryOverride&) = delete;
    TAvailableMemoryOverride& operator=(const TAvailableMemoryOverride&) = delete;

private:
    const uint64_t Saved_;
};

// Thrown inside an analysis that finds, before allocating, that a step would pass its budget;
// handled as a failed allocation.
class TAnalysisMemoryRefused : public std::bad_alloc {
public:
    explicit TAnalysisMemoryRefused(TAnalysisMemory memory) : Memory(std::move(memory)) {}
    const char* what() const noexcept override { return "analysis memory budget"; }
    TAnalysisMemory Memory;
};

// Runs work; false when an allocation in it failed (std::bad_alloc, std::length_error from a list
// past its size, a thread that finds no room for its stack), which is not passed on: what work
// made is released by the unwinding. Other exceptions pass on.
bool RunUnlessOutOfMemory(const std::function<void()>& work);

// Runs an analysis. An allocation that fails in it (std::bad_alloc, a budget refused midway,
// std::length_error from a list past its size, a thread that finds no room for its stack) ends
// it: the exception is not passed on, what the analysis made is released by the unwinding, and
// the text for the user is returned (the refusal's own figures when it was one, else those
// `memory` holds then: an analysis that counts on its way updates them). Empty when it ran to
// its end. `refused`, when given, tells whether the text is a refusal (a step found before
// allocating that it would pass its budget) rather than an allocation that failed.
QString RunWithinMemory(const TAnalysisMemory& memory, const std::function<void()>& analysis, bool* refused = nullptr);
