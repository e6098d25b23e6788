#pragma once
// Marks the program busy while a long operation lets the message loop run in its middle. Commands
// that would replace a data set, select another structure or start another long operation check
// IsBusy() and do nothing while any guard lives. Guards nest. User-interface thread only.
class BusyGuard {
public:
    BusyGuard();
    ~BusyGuard();
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

    static bool IsBusy();
};
