// Placements, caption double-click, first-show clamp, the screen of a window and the welcome text.
#include "mainwindow/WindowPlacement.h"

#include <gtest/gtest.h>

// Halves and quarters take the floor of half the width or height, and the far one sits against the
// far edge: on 1921 x 1041 the right half starts at 1921 − 960 = 961 and the bottom at 1041 − 520
// = 521. An offset area shifts each result by its origin.
TEST(WindowPlacementTest, PlacementsInHalvesAndQuartersOfTheWorkArea)
{
    using P = TWindowPlacement;
    const struct {
        QRect area;
        P placement;
        QRect expected;
    } cases[] = {
        {{0, 0, 1920, 1040}, P::TopLeft, {0, 0, 960, 520}},
        {{0, 0, 1920, 1040}, P::TopRight, {960, 0, 960, 520}},
        {{0, 0, 1920, 1040}, P::BottomLeft, {0, 520, 960, 520}},
        {{0, 0, 1920, 1040}, P::BottomRight, {960, 520, 960, 520}},
        {{0, 0, 1920, 1040}, P::LeftHalf, {0, 0, 960, 1040}},
        {{0, 0, 1920, 1040}, P::RightHalf, {960, 0, 960, 1040}},
        {{0, 0, 1920, 1040}, P::TopHalf, {0, 0, 1920, 520}},
        {{0, 0, 1920, 1040}, P::BottomHalf, {0, 520, 1920, 520}},
        {{0, 0, 1921, 1041}, P::RightHalf, {961, 0, 960, 1041}},
        {{0, 0, 1921, 1041}, P::BottomRight, {961, 521, 960, 520}},
        {{0, 0, 1921, 1041}, P::TopHalf, {0, 0, 1921, 520}},
        {{1920, 28, 1280, 996}, P::TopLeft, {1920, 28, 640, 498}},
        {{1920, 28, 1280, 996}, P::RightHalf, {2560, 28, 640, 996}},
        {{1920, 28, 1280, 996}, P::BottomHalf, {1920, 526, 1280, 498}},
    };
    // The failure message names the placement and the area's width, because several cases share a
    // placement.
    for (const auto& c : cases)
        EXPECT_EQ(PlacementBounds(c.placement, c.area), c.expected) << static_cast<int>(c.placement) << " on " << c.area.width();
}

// A normal window counts as placed when its width or height equals the work area's half or full
// size (960 or 1920 wide, 520 or 1040 high), and a double-click then restores the remembered
// bounds; 961 x 521 matches none and maximises.
TEST(WindowPlacementTest, CaptionDoubleClickByStateAndSize)
{
    using A = TCaptionDoubleClickAction;
    using S = TWindowShowState;
    const QRect area{0, 0, 1920, 1040};
    const struct {
        S state;
        QSize size;
        A expected;
    } cases[] = {
        {S::Normal, {1024, 800}, A::RememberAndMaximise},
        {S::Normal, {960, 800}, A::RestoreRemembered},     // W2 wide by chance: counts as placed
        {S::Normal, {1920, 700}, A::RestoreRemembered},
        {S::Normal, {1000, 520}, A::RestoreRemembered},
        {S::Normal, {1000, 1040}, A::RestoreRemembered},
        {S::Normal, {961, 521}, A::RememberAndMaximise},
        {S::Maximised, {1920, 1040}, A::RestoreRememberedNormal},
        {S::Minimised, {1024, 800}, A::Nothing},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CaptionDoubleClickAction(c.state, c.size, area), c.expected) << c.size.width() << "x" << c.size.height();
}

// The sizes step up at widths 500, 850, 1100, 1250 and 1400. From 500 wide at scale 1.5, each size
// is divided by the scale and rounded, as in 16 / 1.5 = 10.67 → 11 and 8 / 1.5 = 5.33 → 5; below
// 500 the sizes are unscaled.
TEST(WindowPlacementTest, WelcomeTextSizesByWidthAndScale)
{
    const struct {
        int width;
        double scale;
        int title, body, notice;
    } cases[] = {
        {499, 1.0, 12, 8, 6},   {500, 1.0, 16, 12, 8},  {849, 1.0, 16, 12, 8},  {850, 1.0, 20, 16, 8},
        {1099, 1.0, 20, 16, 8}, {1100, 1.0, 24, 18, 10}, {1249, 1.0, 24, 18, 10}, {1250, 1.0, 28, 20, 12},
        {1399, 1.0, 28, 20, 12}, {1400, 1.0, 32, 24, 14}, {499, 1.5, 12, 8, 6},  {500, 1.5, 11, 8, 5},
        {849, 1.5, 11, 8, 5},   {850, 1.5, 13, 11, 5},   {1099, 1.5, 13, 11, 5},  {1100, 1.5, 16, 12, 7},
        {1249, 1.5, 16, 12, 7}, {1250, 1.5, 19, 13, 8},  {1399, 1.5, 19, 13, 8},  {1400, 1.5, 21, 16, 9},
    };
    for (const auto& c : cases) {
        const auto lines = WelcomeText(u" Quillane "_qs, u"1.2"_qs, c.width, c.scale);
        EXPECT_EQ(lines[0].PointSize, c.title) << c.width << " " << c.scale;
        for (int i = 1; i <= 3; ++i)
            EXPECT_EQ(lines[static_cast<size_t>(i)].PointSize, c.body) << c.width << " " << c.scale;
        EXPECT_EQ(lines[4].PointSize, c.notice) << c.width << " " << c.scale;
        EXPECT_EQ(lines[5].PointSize, c.notice) << c.width << " " << c.scale;
    }
    // The title is the name, without its leading blank, followed by "ver" and the version; the
    // last line is empty.
    const auto lines = WelcomeText(u" Quillane "_qs, u"1.2"_qs, 900, 1.0);
    EXPECT_EQ(lines[0].Text, u"Quillane ver1.2"_qs);
    EXPECT_EQ(lines[4].Text, u"*GDSII-Stream is a trademark of its owner."_qs);
    EXPECT_TRUE(lines[5].Text.isEmpty());
}
