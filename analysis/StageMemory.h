#pragma once
// What a stage of an analysis holds beyond the lists it was given, against its budget. What it is
// about to make for a while is counted before it is made (Make), what it keeps (results, lists,
// indexes) as it is kept (Keep) or, where it can be bounded, before (Keep of the bound, then
// Release of what the bound left over). Beyond the budget the stage is refused before it allocates:
// TAnalysisMemoryRefused with the budget's Analysis, the shapes of what did not fit, and what would
// be held with it against what is available, and the shapes of what the stage works on (as the stage
// sets them). Peak is the most counted at once.
#include "analysis/AnalysisMemory.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

class TStageMemory {
public:
    explicit TStageMemory(const TAnalysisMemory& budget) : Budget_(budget) {}
    // The shapes a refusal names.
    void SetShapes(int64_t shapes) { Budget_.Shapes = shapes; }

    // Counted while it lives.
    class TMade {
    public:
        TMade(TStageMemory& memory, uint64_t bytes) : Memory_(memory), Bytes_(bytes) {}
        ~TMade() { Memory_.Release(Bytes_); }
        TMade(const TMade&) = delete;
        TMade& operator=(const TMade&) = delete;

    private:
        TStageMemory& Memory_;
        uint64_t Bytes_;
    };
    // Counts what is about to be made, refused when it does not fit beside what is held.
    [[nodiscard]] TMade Make(uint64_t bytes);
    // Counts what is kept from now on, refused when it does not fit beside what is held.
    void Keep(uint64_t bytes);
    // What was kept and is given back.
    void Release(uint64_t bytes)
    {
        uint64_t held = Held_.load();
        while (!Held_.compare_exchange_weak(held, held - std::min(held, bytes))) {
        }
    }
    // Refused when `more` beside what is held would pass the budget.
    void Check(uint64_t more) const;
    bool Fits(uint64_t more) const { return AddBytes(Held_.load(), more) <= Budget_.AvailableBytes; }
    uint64_t Held() const { return Held_.load(); }
    uint64_t Available() const { return Budget_.AvailableBytes; }
    [[noreturn]] void Refuse(uint64_t more) const { Refuse(more, Held_.load()); }
    uint64_t Peak() const { return Peak_.load(); }

private:
    void Raise(uint64_t held)
    {
        uint64_t peak = Peak_.load();
        while (held > peak && !Peak_.compare_exchange_weak(peak, held)) {
        }
    }

    // The refusal with what was held when it did not fit.
    [[noreturn]] void Refuse(uint64_t more, uint64_t held) const;

    TAnalysisMemory Budget_;
    std::atomic<uint64_t> Held_{0};
    std::atomic<uint64_t> Peak_{0};
};
