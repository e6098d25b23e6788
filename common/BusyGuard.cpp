/*
 * Counts the live guards; the program is busy while any guard exists.
 */
#include "common/BusyGuard.h"

namespace {
int BusyDepth = 0;
}

BusyGuard::BusyGuard()
{
    ++BusyDepth;
}

BusyGuard::~BusyGuard()
{
    --BusyDepth;
}

bool BusyGuard::IsBusy()
{
    return BusyDepth > 0;
}
