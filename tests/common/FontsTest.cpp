/*
 * Checks the font helpers. A size index maps to a point size clamped to the table's ends, and
 * points become pixels at 96 per inch. MakeDisplayFont combines a face, an index and a turn into a
 * canvas font, and MeasureText gives extents that grow with the text and the size and equal what
 * the canvas's TextExtent reports.
 */
#include "common/Canvas.h"
#include "common/Fonts.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(Fonts, SizeIndexGivesPointSizeAndIsClamped)
{
    // Indices below 0 give the smallest size, 6, and indices above 17 give the largest, 72, even
    // for values as far out as -100000 and 1 << 30.
    const std::vector<std::pair<int, int>> cases = {
        {0, 6}, {1, 7}, {4, 10}, {7, 14}, {10, 20}, {14, 28}, {15, 36}, {16, 48}, {17, 72},
        {-1, 6}, {-100000, 6}, {18, 72}, {1 << 30, 72}};
    for (auto [index, points] : cases)
        EXPECT_EQ(FontPointSize(index), points) << index;
}

TEST(Fonts, PointSizesBecomePixelsAt96DotsPerInch)
{
    // Pixels are points times 96/72, rounded to nearest: 7 points is 9.33 so 9, 8 is 10.67 so 11,
    // and 20 is 26.67 so 27.
    const std::vector<std::pair<int, int>> cases = {{6, 8}, {7, 9}, {8, 11}, {10, 13}, {20, 27}, {36, 48}, {72, 96}};
    for (auto [points, pixels] : cases)
        EXPECT_EQ(FontPixelSize(points), pixels) << points;
}

TEST(Fonts, DisplayFontCarriesFaceSizeAndTurn)
{
    // Index 10 is 20 points, so the pixel size is compared with FontPixelSize(20), and 2700 comes
    // back unchanged as Orientation.
    const TCanvasFont font = MakeDisplayFont(QStringLiteral("DejaVu Sans"), 10, 2700);
    EXPECT_EQ(font.Font.family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(font.Font.pixelSize(), FontPixelSize(20));
    EXPECT_EQ(font.Orientation, 2700);
    // Index 99 is past the table and clamps to 72 points.
    EXPECT_EQ(MakeDisplayFont(QStringLiteral("DejaVu Sans"), 99).Font.pixelSize(), FontPixelSize(72));
}

TEST(Fonts, MeasuringGrowsWithTextAndSizeAndAgreesWithTheCanvas)
{
    const QFont small = MakeDisplayFont(QStringLiteral("DejaVu Sans"), 2).Font;
    const QFont large = MakeDisplayFont(QStringLiteral("DejaVu Sans"), 12).Font;
    const TSize shortText = MeasureText(small, QStringLiteral("VIA1"));
    const TSize longText = MeasureText(small, QStringLiteral("VIA1 VIA1"));
    const TSize largeText = MeasureText(large, QStringLiteral("VIA1"));
    EXPECT_GT(shortText.cx, 0);
    EXPECT_GT(longText.cx, shortText.cx);
    // Both strings use one font, so the longer text is wider but has the same line height.
    EXPECT_EQ(longText.cy, shortText.cy);
    EXPECT_GT(largeText.cx, shortText.cx);
    EXPECT_GT(largeText.cy, shortText.cy);
    EXPECT_EQ(MeasureText(small, QString()).cx, 0);

    // The canvas measures with the same function on a picture of any size.
    TCanvas canvas(5, 5);
    canvas.Font.Font = large;
    EXPECT_EQ(canvas.TextExtent(QStringLiteral("VIA1")), largeText);
}

}  // namespace
