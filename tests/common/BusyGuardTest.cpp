/*
 * Checks that BusyGuard::IsBusy reports true while any guard object lives, nested ones included,
 * and false once the last is destroyed, also when an exception destroys it.
 */
#include "common/BusyGuard.h"

#include <gtest/gtest.h>

namespace {

TEST(BusyGuard, BusyWhileAnyGuardLives)
{
    EXPECT_FALSE(BusyGuard::IsBusy());
    {
        BusyGuard outer;
        EXPECT_TRUE(BusyGuard::IsBusy());
        {
            BusyGuard inner;
            EXPECT_TRUE(BusyGuard::IsBusy());
        }
        EXPECT_TRUE(BusyGuard::IsBusy());
    }
    EXPECT_FALSE(BusyGuard::IsBusy());
}

TEST(BusyGuard, ReleasedWhenAnExceptionLeavesTheOperation)
{
    try {
        BusyGuard guard;
        throw 1;
    } catch (int) {
    }
    EXPECT_FALSE(BusyGuard::IsBusy());
}

}  // namespace
