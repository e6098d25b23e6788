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
    // Under Lock: tells a waiting caller that Returned or Detached changed. Waking its event loop
    // takes memory; where that fails, the caller sees the change at its next look, and the
    // failure is returned.
    std::exception_ptr Notify() noexcept
    {
        Changed.notify_all();
        if (Waiter == nullptr)
            return {};
        try {
            QMetaObject::invokeMethod(Waiter, Wake, Qt::QueuedConnection);
        } catch (...) {
            return std::current_exception();
        }
        return {};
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
    std::exception_ptr failure;
    {
        const std::lock_guard<std::mutex> lock(state->Lock);
        state->Detached = true;
        failure = state->Notify();
    }
    if (failure)
        std::rethrow_exception(failure);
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

    // Everything the wait needs is made before the work starts.
    QEventLoop loop;
    bool woken = false;
    bool stopped = false;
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
    {
        const std::lock_guard<std::mutex> lock(state->Lock);
        state->Waiter = &loop;
        state->Wake = [&] {
            woken = true;
            loop.quit();
        };
    }
    // However the wait ends, the work no longer wakes this loop; left by an exception (from an
    // event handler), a work that started is stopped and waited for until it has let go of what
    // it does not own.
    class TLetGo {
    public:
        explicit TLetGo(TWorkState& state) : State_(state) {}
        TLetGo(const TLetGo&) = delete;
        TLetGo& operator=(const TLetGo&) = delete;
        ~TLetGo()
        {
            std::unique_lock<std::mutex> lock(State_.Lock);
            State_.Waiter = nullptr;
            State_.Wake = nullptr;
            if (Started && std::uncaught_exceptions() > Exceptions_) {
                State_.Cancel();
                State_.Changed.wait(lock, [&] { return State_.Returned || State_.Detached; });
            }
        }
        bool Started = false;

    private:
        TWorkState& State_;
        const int Exceptions_ = std::uncaught_exceptions();
    };
    TLetGo letGo(*state);
    std::thread([state] {
        RunWork(*state);
        state->Work = nullptr;  // what the work held is freed on its own thread
        const std::lock_guard<std::mutex> lock(state->Lock);
        state->Returned = true;
        // An end that finds no memory to tell the caller ends the work as a failed allocation
        // inside it would.
        if (std::exception_ptr failure = state->Notify(); failure && !state->Error)
            state->Error = failure;
    }).detach();
    letGo.Started = true;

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
    if (options.Tick)
        options.Tick();
    if (stopped)
        return TWorkEnd::Stopped;
    if (state->Error)
        std::rethrow_exception(state->Error);
    return TWorkEnd::Finished;
}
