/*
 * Checks GeneralNumberText, which writes a double with at most fifteen significant digits and no
 * trailing zeros, and PaddedIntegerText, which right-aligns an integer in ten characters.
 */
#include "common/NumberText.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

TEST(NumberText, GeneralFormTable)
{
    // Plain notation covers 0.0001 up to just below 1E15. Other magnitudes use a capital E
    // exponent with no plus sign or leading zeros. Rounding to fifteen digits can carry:
    // 9999999999999999 becomes 1E16, and 0.00009999999999999999 becomes 0.0001, back in plain
    // form. Negative zero prints as 0. The float cases show the widened float value, not the
    // decimal it was written as.
    const std::vector<std::pair<double, const char*>> cases = {
        {0.0, "0"},
        {-0.0, "0"},
        {2.0, "2"},
        {-2.0, "-2"},
        {0.5, "0.5"},
        {0.1, "0.1"},
        {static_cast<double>(0.1f), "0.100000001490116"},
        {static_cast<double>(0.6f), "0.600000023841858"},
        {1.0 / 3.0, "0.333333333333333"},
        {2.0 / 3.0, "0.666666666666667"},
        {123.456, "123.456"},
        {-0.25, "-0.25"},
        {100.0, "100"},
        {0.0001, "0.0001"},
        {0.00012, "0.00012"},
        {0.00009, "9E-5"},
        {1e-5, "1E-5"},
        {-1.25e-7, "-1.25E-7"},
        {999999999999999.0, "999999999999999"},
        {1e15, "1E15"},
        {1.5e15, "1.5E15"},
        {9999999999999999.0, "1E16"},
        {1.2345678901234567e20, "1.23456789012346E20"},
        {0.09999999999999999, "0.1"},
        {0.00009999999999999999, "0.0001"},
        {std::numeric_limits<double>::quiet_NaN(), "NAN"},
        {std::numeric_limits<double>::infinity(), "INF"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
    };
    for (auto [value, text] : cases)
        EXPECT_EQ(GeneralNumberText(value).toStdString(), text) << value;
}

TEST(NumberText, DecimalSeparatorIsTheCallersChoice)
{
    // The chosen character replaces only the decimal point; exponent text still uses E.
    EXPECT_EQ(GeneralNumberText(-1.5, u','), QStringLiteral("-1,5"));
    EXPECT_EQ(GeneralNumberText(2.5e-6, u','), QStringLiteral("2,5E-6"));
    EXPECT_EQ(GeneralNumberText(12.0, u','), QStringLiteral("12"));
}

TEST(NumberText, PaddedIntegerIsRightAlignedInTenCharacters)
{
    EXPECT_EQ(PaddedIntegerText(0), QStringLiteral("         0"));
    EXPECT_EQ(PaddedIntegerText(175), QStringLiteral("       175"));
    EXPECT_EQ(PaddedIntegerText(-42), QStringLiteral("       -42"));
    EXPECT_EQ(PaddedIntegerText(1234567890), QStringLiteral("1234567890"));
    // Longer numbers are not cut, so 11 digits give 11 characters.
    EXPECT_EQ(PaddedIntegerText(12345678901LL), QStringLiteral("12345678901"));
    // Space padding makes text order match numeric order for non-negative values of up to ten
    // digits.
    EXPECT_LT(PaddedIntegerText(99), PaddedIntegerText(100));
}

}  // namespace
