#pragma once
// Long work off the interface thread. The work runs on a thread of its own while the calling
// (interface) thread goes on handling its events: repaints, timers and, where the caller lets it,
// the user's input (an interrupt button). The caller holds a BusyGuard around the call, so that
// no command replaces what the work reads, and keeps widgets and what they show to itself: the
// work makes its results in data of its own, which the caller takes over when the work is done.
//
// Stopping: once the caller's Stop turns true, the work is cancelled. ParallelFor and
// ThrowIfWorkCancelled() then throw TWorkCancelled on the work's side, which ends it. A step
// that cannot look (one polygon Boolean of a whole layer) is run after DetachWork(): from there
// on the work touches only what it owns (captured by value or held by a shared pointer), so a
// stopped caller goes on without waiting for it; it runs to its end on its own and what it made
// is dropped. Nothing waits for a detached work when the program ends.
#include <atomic>
#include <functional>

// Thrown inside a cancelled work; RunWhileHandlingEvents catches it.
struct TWorkCancelled {};

enum class TWorkEnd {
    Finished,  // the work returned and was not stopped
    Stopped,   // Stop turned true (or the program is ending): drop what the work made
};

struct TWorkOptions {
    // Asked on the calling thread at least every 20 ms while the work runs; true stops it.
    std::function<bool()> Stop;
    // Runs on the calling thread with every such check, and once at the end (progress display).
    std::function<void()> Tick;
    // Whether the user's input is handled meanwhile; otherwise it waits until the work is done.
    bool UserInput = false;
};

// Runs work on a thread of its own and handles the calling thread's events until it has
// returned, or, after a stop, until it has returned or detached. An exception that the work
// throws is thrown again here when it finished. Called on a thread without a running
// application (or off the application's thread), the work simply runs on the calling thread.
TWorkEnd RunWhileHandlingEvents(std::function<void()> work, const TWorkOptions& options = {});

// --- Inside a work: on its thread, or in an iteration of a parallel loop it runs. ---

// Shared state of one running work; ParallelFor passes it on to the threads of its loop.
class TWorkControl {
public:
    bool Cancelled() const { return Cancelled_.load(std::memory_order_relaxed); }

protected:
    std::atomic<bool> Cancelled_{false};
};

// The work the calling thread runs for; nullptr outside any work.
TWorkControl* CurrentWork();

// Makes the calling thread run for a work while it lives (the iterations of a parallel loop).
class TWorkScope {
public:
    explicit TWorkScope(TWorkControl* work);
    ~TWorkScope();
    TWorkScope(const TWorkScope&) = delete;
    TWorkScope& operator=(const TWorkScope&) = delete;

private:
    TWorkControl* Saved_;
};

// Throws TWorkCancelled when the current work has been cancelled.
void ThrowIfWorkCancelled();

// From here on the current work touches only what it owns: a stopped caller need not wait.
void DetachWork();
