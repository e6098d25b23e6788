// The memory budget of the analyses: half the available memory, within what a limit on the
// address space leaves; and how a failed allocation inside an analysis is turned into words.
#include "analysis/AnalysisMemory.h"
#include "tests/support/AddressSpaceLimit.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <system_error>

namespace {

constexpr uint64_t MB = 1024 * 1024;

} // namespace

TEST(AnalysisMemory, TheBudgetIsHalfTheAvailableMemoryWithinTheAddressSpaceLeft)
{
    const struct {
        uint64_t Available, Limit, InUse, Budget;
    } cases[] = {
        {8192 * MB, 0, 500 * MB, 4096 * MB},               // no limit
        {8192 * MB, 6000 * MB, 1000 * MB, 4096 * MB},      // the limit leaves more than half
        {8192 * MB, 3000 * MB, 1000 * MB, 1750 * MB},      // 2000 MB left, less an eighth
        {8192 * MB, 1000 * MB, 1200 * MB, 0},              // nothing left
    };
    for (const auto& c : cases)
        EXPECT_EQ(AnalysisMemoryBudget(c.Available, c.Limit, c.InUse), c.Budget) << c.Limit << ' ' << c.InUse;
    // The available memory a test gives stands for the system's (a limit on the address space
    // that the machine may put on the tests leaves far more than 150 MB).
    const TAvailableMemoryOverride available(300 * MB);
    EXPECT_EQ(AnalysisMemoryBudget(), 150 * MB);
}

// As under `ulimit -v`: the budget is what the process may still map, not the machine's memory,
// which is given far above the limit so that the budget is the limit's on any machine.
TEST(AnalysisMemory, TheBudgetKeepsWithinALimitOnTheAddressSpace)
{
    if (!TAddressSpaceLimit::Possible())
        GTEST_SKIP() << "no address-space limit under AddressSanitizer";
    const TAvailableMemoryOverride available(64 * 1024 * MB);
    const TAddressSpaceLimit limit(256 * MB);
    ASSERT_TRUE(limit.Applied());
    const uint64_t budget = AnalysisMemoryBudget();
    EXPECT_LE(budget, 224 * MB);
    EXPECT_GT(budget, 160 * MB);
}

TEST(AnalysisMemory, AFailedAllocationEndsTheAnalysisWithItsFigures)
{
    const TAnalysisMemory memory{QStringLiteral("wire trace set-up"), QStringLiteral("TOP"), 1000, 10, 300 * MB, 400 * MB};
    const QString failure = QStringLiteral(
        "There was not enough memory for the wire trace set-up of structure TOP (300 MB counted, 400 MB available); it was ended and nothing of "
        "it was kept.");
    bool refused = true;
    EXPECT_EQ(RunWithinMemory(memory, [] {}, &refused), QString());
    EXPECT_FALSE(refused);
    EXPECT_EQ(RunWithinMemory(memory, [] { throw std::bad_alloc(); }, &refused), failure);
    EXPECT_FALSE(refused);
    EXPECT_EQ(RunWithinMemory(memory, [] { throw std::length_error("vector"); }), failure);
    // A work thread that could not start for want of address space.
    EXPECT_EQ(RunWithinMemory(memory, [] { throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again)); }), failure);
    EXPECT_THROW(RunWithinMemory(memory, [] { throw std::system_error(std::make_error_code(std::errc::invalid_argument)); }), std::system_error);
    // A step refused midway gives its own figures, as a refusal.
    TAnalysisMemory booleans{QStringLiteral("Boolean compare of layer 8"), {}, 5000, 0, 20 * MB, 10 * MB};
    EXPECT_EQ(RunWithinMemory(memory, [&] { throw TAnalysisMemoryRefused(booleans); }, &refused),
              QStringLiteral("Not enough memory for the Boolean compare of layer 8: 5000 shapes need 20 MB; 10 MB are available."));
    EXPECT_TRUE(refused);
    EXPECT_EQ(memory.RefusalText(),
              QStringLiteral("Not enough memory for the wire trace set-up of structure TOP: 1000 shapes in 10 placed instances need 300 MB; 400 MB "
                             "are available."));
}
