/*
 * Tests ParseDecimalText and ParseIntegerText, which return an empty optional unless the whole
 * text is a plain number. Leading spaces are accepted but trailing ones are not. The last test
 * checks that text from GeneralNumberText parses back to the value it came from.
 */
#include "common/NumberParse.h"
#include "common/NumberText.h"

#include <QString>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace {

TEST(NumberParse, DecimalTable)
{
    // Only '.' is a decimal point, so '0,5' and '1,000' fail. nan, inf, hex, a full-width digit
    // and 1e999, which overflows a double, are rejected too.
    const std::vector<std::pair<const char*, std::optional<double>>> cases = {
        {"0.5", 0.5},        {"-3", -3.0},         {"1E-5", 1e-5},      {"+2.5e3", 2500.0},
        {"  7", 7.0},        {".25", 0.25},        {"5.", 5.0},         {"0.001", 0.001},
        {"", std::nullopt},  {" ", std::nullopt},  {"0,5", std::nullopt}, {"1,000", std::nullopt},
        {"nan", std::nullopt}, {"inf", std::nullopt}, {"-inf", std::nullopt}, {"1e999", std::nullopt},
        {"5x", std::nullopt}, {"5 ", std::nullopt}, {".", std::nullopt},  {"1e", std::nullopt},
        {"0x10", std::nullopt}, {"--1", std::nullopt}, {"1.2.3", std::nullopt}, {"１", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        const std::optional<double> value = ParseDecimalText(QString::fromUtf8(text));
        // ASSERT ends the test on a mismatch, so the dereferences below run only when both sides
        // hold a value.
        ASSERT_EQ(value.has_value(), expected.has_value());
        if (expected) {
            EXPECT_DOUBLE_EQ(*value, *expected);
        }
    }
}

TEST(NumberParse, IntegerTable)
{
    // The accepted range is exactly int32: -2147483648 is read, while 2147483648, one past the
    // maximum, fails.
    const std::vector<std::pair<const char*, std::optional<int32_t>>> cases = {
        {"0", 0},
        {"-3", -3},
        {"+12", 12},
        {"  42", 42},
        {"2147483647", std::numeric_limits<int32_t>::max()},
        {"-2147483648", std::numeric_limits<int32_t>::min()},
        {"2147483648", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"1.5", std::nullopt},
        {"1 ", std::nullopt},
        {"1,000", std::nullopt},
        {"1e3", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ParseIntegerText(QString::fromUtf8(text)), expected);
    }
}

// What a dialog shows of a number reads back as the same number.
TEST(NumberParse, ShownTextReadsBackAsTheSameValue)
{
    // Values such as 1.0 / 3.0 have more digits than the text can hold, so the check below allows
    // a relative error of 1e-14 rather than exact equality.
    for (const double value : {0.5, 1.0, 0.001, 1e-5, 1.5e15, -0.25, 123.456, 1.0 / 3.0, 0.65, 2e-7, 1e300}) {
        const QString shown = GeneralNumberText(value);
        SCOPED_TRACE(shown.toStdString());
        const std::optional<double> back = ParseDecimalText(shown);
        ASSERT_TRUE(back.has_value());
        // Fifteen significant digits: equal to the last digit the text holds.
        EXPECT_NEAR(*back, value, std::fabs(value) * 1e-14);
        // Formatting the parsed value again must give the same text, so a number shown and read
        // back is stable after one pass.
        EXPECT_EQ(GeneralNumberText(*back), shown);
    }
}

}  // namespace
