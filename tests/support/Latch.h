#pragma once
// A flag that one thread opens and another waits for, for tests of work off the interface
// thread. The wait has a generous limit only so that a broken mechanism fails instead of hanging.
#include <chrono>
#include <condition_variable>
#include <mutex>

class TLatch {
public:
    static constexpr std::chrono::seconds Limit{20};

    void Open()
    {
        const std::lock_guard<std::mutex> lock(Lock_);
        Open_ = true;
        Changed_.notify_all();
    }
    bool IsOpen()
    {
        const std::lock_guard<std::mutex> lock(Lock_);
        return Open_;
    }
    // False when the limit passed first.
    bool Wait()
    {
        std::unique_lock<std::mutex> lock(Lock_);
        return Changed_.wait_for(lock, Limit, [this] { return Open_; });
    }

private:
    std::mutex Lock_;
    std::condition_variable Changed_;
    bool Open_ = false;
};
