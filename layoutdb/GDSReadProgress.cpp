/*
 * Limits UI pumping to once per 50 ms and progress reports to changes of a tens step.
 */
#include "layoutdb/GDSReadProgress.h"

namespace GDSReading {

void ReadProgress::Pump(bool force)
{
    if (!Callbacks.PumpMessages)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (force || now - LastPump > std::chrono::milliseconds(50)) {
        LastPump = now;
        Callbacks.PumpMessages();
    }
}

void ReadProgress::ShowProgress(int percent)
{
    // For example, 47 becomes 40, so 41 to 49 report once.
    percent -= percent % 10;
    if (Callbacks.Progress && percent != LastProgress) {
        LastProgress = percent;
        Callbacks.Progress(percent);
    }
}

} // namespace GDSReading
