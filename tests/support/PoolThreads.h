#pragma once
// While it lives, the global thread pool that the parallel loops run on has `count` threads,
// however many cores the machine has; the count it found comes back when it goes. For tests whose
// figures depend on how many threads share the work (the shares a drawing is split into, the
// allocator arenas that lists are made in).
#include <QThreadPool>

class TPoolThreads {
public:
    explicit TPoolThreads(int count) : Saved_(QThreadPool::globalInstance()->maxThreadCount())
    {
        QThreadPool::globalInstance()->setMaxThreadCount(count);
    }
    ~TPoolThreads() { QThreadPool::globalInstance()->setMaxThreadCount(Saved_); }
    TPoolThreads(const TPoolThreads&) = delete;
    TPoolThreads& operator=(const TPoolThreads&) = delete;

private:
    const int Saved_;
};
