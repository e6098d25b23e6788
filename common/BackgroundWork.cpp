#include "common/BackgroundWork.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// Shared by the caller and the work's thread; the thread holds it until the work has returned,
// so it outlives a caller that has gone on.
struct TWorkState : TWorkControl {
    std::function<void()> Work;
    std::mutex Lock;
    std::condition_variable Changed;
    bool Returned = false;  // under Lock
    bool Detached = false;  // under Lock
    std::exception_ptr Error;
    // The caller's event loop and how to wake it, while it waits (under Lock).
    QEventLoop* Waiter = nullptr;
    std::function<void()> Wake;

    void Cancel() { Cancelled_.store(true); }
    // Under Lock: tells a waiting caller that Returned or Detached changed.
    void Notify()
    {
        Changed.notify_all();
        if (Waiter != nullptr)
            QMetaObject::invokeMethod(Waiter, Wake, Qt::QueuedConnection);
    }
};

thread_local TWorkControl* Current = nullptr;

void RunWork(TWorkState& state)
{
    const TWorkScope scope(&state);
    try {
        state.Work();
    } catch (const TWorkCancelled&) {
    } catch (...) {
        state.Error = std::current_exception();
    }
}

} // namespace

TWorkControl* CurrentWork() { return Current; }

TWorkScope::TWorkScope(TWorkControl* work) : Saved_(Current) { Current = work; }

TWorkScope::~TWorkScope() { Current = Saved_; }

void ThrowIfWorkCancelled()
{
    if (Current != nullptr && Current->Cancelled())
        throw TWorkCancelled{};
}

void DetachWork()
{
    auto* state = static_cast<TWorkState*>(Current);
    if (state == nullptr)
        return;
    const std::lock_guard<std::mutex> lock(state->Lock);
    state->Detached = true;
    state->Notify();
}

TWorkEnd RunWhileHandlingEvents(std::function<void()> work, const TWorkOptions& options)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr || QThread::currentThread() != application->thread()) {
        // Within the work that runs here, if any: its cancelling ends this one too.
        work();
        return TWorkEnd::Finished;
    }
    auto state = std::make_shared<TWorkState>();
    state->Work = std::move(work);

    QEventLoop loop;
    bool woken = false;
    bool stopped = false;
    {
        const std::lock_guard<std::mutex> lock(state->Lock);
        state->Waiter = &loop;
        state->Wake = [&] {
            woken = true;
            loop.quit();
        };
    }
    std::thread([state] {
        RunWork(*state);
        state->Work = nullptr;  // what the work held is freed on its own thread
        const std::lock_guard<std::mutex> lock(state->Lock);
        state->Returned = true;
        state->Notify();
    }).detach();

    const auto done = [&] {
        const std::lock_guard<std::mutex> lock(state->Lock);
        return state->Returned || (stopped && state->Detached);
    };
    const auto stop = [&] {
        stopped = true;
        state->Cancel();
    };
    QTimer check;
    check.setInterval(20);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (options.Tick)
            options.Tick();
        if (!stopped && options.Stop && options.Stop())
            stop();
        if (done()) {
            woken = true;
            loop.quit();
        }
    });
    check.start();
    const QEventLoop::ProcessEventsFlags flags = options.UserInput ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents;
    // At least one pass: what was posted before the call is handled before it returns.
    do {
        woken = false;
        loop.exec(flags);
        if (!woken) {
            // The event loops were told to quit: the program is ending. Stop the work and wait
            // only until it has let go of what it does not own.
            stop();
            std::unique_lock<std::mutex> lock(state->Lock);
            state->Changed.wait(lock, [&] { return state->Returned || state->Detached; });
            break;
        }
    } while (!done());
    check.stop();
    {
        const std::lock_guard<std::mutex> lock(state->Lock);
        state->Waiter = nullptr;
        state->Wake = nullptr;
    }
    if (options.Tick)
        options.Tick();
    if (stopped)
        return TWorkEnd::Stopped;
    if (state->Error)
        std::rethrow_exception(state->Error);
    return TWorkEnd::Finished;
}
