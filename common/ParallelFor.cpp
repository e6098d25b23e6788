#include "common/ParallelFor.h"

#include "common/BackgroundWork.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <numeric>
#include <vector>

namespace {
std::atomic<bool> SerialMode{false};
// Loops this thread is running an iteration of: a loop started from within one runs on this
// thread, since the pool's threads can all be waiting in loops of their own for iterations that
// none of them is free to take.
thread_local int IterationsRunning = 0;
}

void SetParallelForSerial(bool serial)
{
    SerialMode.store(serial);
}

bool IsParallelForSerial()
{
    return SerialMode.load();
}

int ParallelForThreads()
{
    return SerialMode.load() ? 1 : QThreadPool::globalInstance()->maxThreadCount() + 1;
}

void ParallelFor(int first, int last, const std::function<void(int)>& body)
{
    // In a cancelled work no loop starts, and a running one skips the iterations left.
    ThrowIfWorkCancelled();
    if (last < first)
        return;
    std::vector<int> indices(static_cast<size_t>(static_cast<int64_t>(last) - first + 1));
    std::iota(indices.begin(), indices.end(), first);

    TWorkControl* const work = CurrentWork();
    std::mutex errorLock;
    std::exception_ptr firstError;
    auto guardedBody = [&](int& index) {
        const TWorkScope scope(work);
        ++IterationsRunning;
        try {
            if (work == nullptr || !work->Cancelled())
                body(index);
        } catch (...) {
            const std::lock_guard<std::mutex> lock(errorLock);
            if (!firstError)
                firstError = std::current_exception();
        }
        --IterationsRunning;
    };

    if (SerialMode.load() || indices.size() == 1 || IterationsRunning > 0) {
        for (int& index : indices)
            guardedBody(index);
    } else {
        QtConcurrent::blockingMap(indices, guardedBody);
    }
    ThrowIfWorkCancelled();
    if (firstError)
        std::rethrow_exception(firstError);
}

void ParallelForEach(int first, int last, const std::function<void(int)>& body)
{
    if (last < first)
        return;
    const int64_t count = static_cast<int64_t>(last) - first + 1;
    const int threads = static_cast<int>(std::clamp<int64_t>(QThreadPool::globalInstance()->maxThreadCount(), 1, count));
    std::atomic<int64_t> next{first};
    std::mutex errorLock;
    std::exception_ptr firstError;
    ParallelFor(0, threads - 1, [&](int) {
        for (int64_t i = next++; i <= last; i = next++) {
            ThrowIfWorkCancelled();
            try {
                body(static_cast<int>(i));
            } catch (const TWorkCancelled&) {
                throw;
            } catch (...) {
                const std::lock_guard<std::mutex> lock(errorLock);
                if (!firstError)
                    firstError = std::current_exception();
            }
        }
    });
    if (firstError)
        std::rethrow_exception(firstError);
}
