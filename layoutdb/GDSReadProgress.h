#pragma once
// The read's progress as the caller sees it: percentages in steps of 10, and the user interface
// handed a moment now and then while the read runs.
#include "common/ParallelFor.h"
#include "layoutdb/GDSReader.h"

#include <algorithm>
#include <chrono>
#include <cstddef>

namespace GDSReading {

class ReadProgress {
public:
    explicit ReadProgress(const TGDSReadCallbacks& callbacks) : Callbacks(callbacks) {}

    // Hands the UI a moment, at most every 50 ms unless forced.
    void Pump(bool force = false);
    // Reports percent, rounded down to a multiple of 10, when it changed.
    void ShowProgress(int percent);

    // Runs body(i) for i in [0, count) in parallel, in batches, handing the UI a moment in between
    // and reporting progress from firstPercent to lastPercent.
    template <typename F>
    void InBatches(size_t count, int firstPercent, int lastPercent, F&& body)
    {
        const size_t batch = std::max<size_t>(64, count / 8);
        for (size_t first = 0; first < count; first += batch) {
            const size_t last = std::min(count, first + batch);
            ParallelFor(static_cast<int>(first), static_cast<int>(last) - 1, [&](int i) { body(static_cast<size_t>(i)); });
            ShowProgress(firstPercent + static_cast<int>((lastPercent - firstPercent) * static_cast<double>(last) / static_cast<double>(count)));
            Pump();
        }
    }

private:
    const TGDSReadCallbacks& Callbacks;
    std::chrono::steady_clock::time_point LastPump = std::chrono::steady_clock::now();
    int LastProgress = 0;
};

} // namespace GDSReading
