#pragma once
// A parallel loop over the integers first..last (both included) on Qt's global thread pool. The
// caller waits until every iteration has finished. An exception thrown by an iteration does not
// stop the others; after the loop the first one caught is thrown again on the caller. Inside a
// work run off the interface thread (common/BackgroundWork.h) the iterations run for that work,
// and once it is cancelled the loop skips what is left and throws TWorkCancelled. A loop started
// from within an iteration runs on the calling thread.
#include <functional>

void ParallelFor(int first, int last, const std::function<void(int)>& body);

// The same for iterations of very different lengths: each thread of the pool takes the next
// iteration as soon as it is free, one at a time, so that long ones do not queue behind each
// other on one thread.
void ParallelForEach(int first, int last, const std::function<void(int)>& body);

// With serial mode on, ParallelFor runs the iterations in order on the calling thread (tests).
void SetParallelForSerial(bool serial);
bool IsParallelForSerial();

// Serial mode switched on (or to `serial`) for as long as it lives; the mode it found comes back
// when it goes, also when a failed check or an exception leaves the scope early.
class TParallelForSerialScope {
public:
    explicit TParallelForSerialScope(bool serial = true) : Saved_(IsParallelForSerial()) { SetParallelForSerial(serial); }
    ~TParallelForSerialScope() { SetParallelForSerial(Saved_); }
    TParallelForSerialScope(const TParallelForSerialScope&) = delete;
    TParallelForSerialScope& operator=(const TParallelForSerialScope&) = delete;

private:
    const bool Saved_;
};

// How many iterations of a ParallelFor may run at once: the pool's threads and the calling one
// (1 in serial mode).
int ParallelForThreads();
