#include "common/Color.h"

#include <gtest/gtest.h>

namespace {

TEST(Color, RedIsTheLowByteBothWays)
{
    const TColor orange = 0x0066FF;  // red 255, green 102, blue 0
    EXPECT_EQ(TColorToQColor(orange), QColor(255, 102, 0));
    EXPECT_EQ(QColorToTColor(QColor(255, 102, 0)), orange);
    EXPECT_EQ(TColorToQRgb(orange), qRgb(255, 102, 0));
    EXPECT_EQ(QRgbToTColor(qRgb(1, 2, 3)), 0x030201u);
    EXPECT_EQ(QRgbToTColor(qRgba(1, 2, 3, 0)), 0x030201u);  // alpha is not part of a TColor
    EXPECT_EQ(TColorToQRgb(0xFF000000u | orange), qRgb(255, 102, 0));
}

}  // namespace
