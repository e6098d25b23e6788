/*
 * Counts the bytes a stage holds against its budget with compare-exchange loops, so any thread may
 * call it. Keep retries until its addition lands, throwing when the sum would pass the budget.
 * Make wraps Keep in a TMade that releases it when destroyed.
 */
#include "analysis/StageMemory.h"

TStageMemory::TMade TStageMemory::Make(uint64_t bytes)
{
    Keep(bytes);
    return TMade(*this, bytes);
}

void TStageMemory::Keep(uint64_t bytes)
{
    uint64_t held = Held_.load();
    do {
        // Checked again on each retry, since another thread may have raised Held_ meanwhile.
        if (AddBytes(held, bytes) > Budget_.AvailableBytes)
            Refuse(bytes, held);
    } while (!Held_.compare_exchange_weak(held, AddBytes(held, bytes)));
    Raise(AddBytes(held, bytes));
}

void TStageMemory::Check(uint64_t more) const
{
    const uint64_t held = Held_.load();
    if (AddBytes(held, more) > Budget_.AvailableBytes)
        Refuse(more, held);
}

void TStageMemory::Refuse(uint64_t more, uint64_t held) const
{
    TAnalysisMemory refused = Budget_;
    refused.NeedBytes = AddBytes(held, more);
    throw TAnalysisMemoryRefused(refused);
}
