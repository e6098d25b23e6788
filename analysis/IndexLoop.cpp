#include "analysis/IndexLoop.h"

#include "common/BackgroundWork.h"
#include "common/ParallelFor.h"

namespace {

// Less work than this is done on the calling thread.
constexpr uint64_t SerialSteps = 1 << 17;

} // namespace

void ForEachIndex(size_t count, uint64_t work, const std::function<void(size_t)>& body)
{
    if (work < SerialSteps || count < 2) {
        for (size_t i = 0; i < count; ++i)
            body(i);
        ThrowIfWorkCancelled();
        return;
    }
    ParallelFor(0, static_cast<int>(count) - 1, [&](int i) { body(static_cast<size_t>(i)); });
}
