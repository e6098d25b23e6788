/*
 * Moves a stage callback from From_ toward To_ in proportion to finished tasks; Start resets the
 * count.
 */
#include "analysis/StageBar.h"

#include <algorithm>
#include <cstdint>

void TStageBar::Start(size_t tasks) const
{
    // At least one, so TaskDone never divides by zero.
    Tasks_ = std::max<size_t>(tasks, 1);
    Done_ = 0;
}

void TStageBar::TaskDone() const
{
    const size_t done = ++Done_;
    if (Stage_)
        Stage_(From_ + static_cast<int>(static_cast<uint64_t>(To_ - From_) * std::min(done, Tasks_.load()) / Tasks_.load()));
}
