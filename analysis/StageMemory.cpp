#include "analysis/StageMemory.h"

TStageMemory::TMade TStageMemory::Make(uint64_t bytes, int64_t shapes)
{
    Keep(bytes, shapes);
    return TMade(*this, bytes);
}

void TStageMemory::Keep(uint64_t bytes, int64_t shapes)
{
    uint64_t held = Held_.load();
    do {
        if (AddBytes(held, bytes) > Budget_.AvailableBytes)
            Refuse(bytes, shapes);
    } while (!Held_.compare_exchange_weak(held, AddBytes(held, bytes)));
    Raise(AddBytes(held, bytes));
}

void TStageMemory::Check(uint64_t more, int64_t shapes) const
{
    if (!Fits(more))
        Refuse(more, shapes);
}

void TStageMemory::Refuse(uint64_t more, int64_t shapes) const
{
    TAnalysisMemory refused = Budget_;
    refused.Shapes = shapes;
    refused.NeedBytes = AddBytes(Held_.load(), more);
    throw TAnalysisMemoryRefused(refused);
}
