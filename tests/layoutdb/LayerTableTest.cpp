/*
 * Checks the layer table's colour palette, its startup values and its 8×8 hatch bitmaps. The
 * palette is expected to hold 216 colours whose channels are steps of 51, and PaletteColorIndex
 * and RoundColorToPalette map any colour onto it. SetStartupLayerValues fills every slot from that
 * palette. MakePatternBitmap and MakeLayerPatternBitmaps draw each hatch pattern in a layer's
 * colour on a black or white background. DotsOf turns a bitmap back into eight row bytes, so
 * patterns can be compared as plain bits.
 */
#include "layoutdb/LayerTable.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// The pattern's rows read back from a bitmap: a bit for every pixel that is not the background.
std::array<uint8_t, 8> DotsOf(const QImage& bitmap, QRgb background)
{
    // Bit 0x80 stands for column 0, so a row read as 0x81 has dots at x = 0 and x = 7; only the
    // top-left 8×8 pixels are read.
    std::array<uint8_t, 8> rows{};
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            if (bitmap.pixel(x, y) != background)
                rows[y] |= static_cast<uint8_t>(0x80 >> x);
        }
    }
    return rows;
}

} // namespace

TEST(LayerTableTest, PaletteRunsThroughTheHueRingsThenGreys)
{
    // Expected order: the full-strength hue ring first, running from red at entry 0 round to (255,
    // 0, 51) at 29, then further rings, greys at 210 and 213, white at 214 and black at 215.
    const struct {
        int index;
        TColor color;
    } cases[] = {
        {0, MakeTColor(255, 0, 0)},    {1, MakeTColor(255, 51, 0)},   {5, MakeTColor(255, 255, 0)},  {10, MakeTColor(0, 255, 0)},
        {15, MakeTColor(0, 255, 255)}, {20, MakeTColor(0, 0, 255)},   {25, MakeTColor(255, 0, 255)}, {29, MakeTColor(255, 0, 51)},
        {30, MakeTColor(255, 51, 51)}, {39, MakeTColor(51, 255, 102)}, {54, MakeTColor(255, 102, 102)}, {90, MakeTColor(204, 0, 0)},  {150, MakeTColor(153, 0, 0)},
        {186, MakeTColor(102, 0, 0)},  {204, MakeTColor(51, 0, 0)},   {209, MakeTColor(51, 0, 51)},  {210, MakeTColor(204, 204, 204)},
        {213, MakeTColor(51, 51, 51)}, {214, MakeTColor(255, 255, 255)}, {215, MakeTColor(0, 0, 0)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ColorPaletteRGB[c.index], c.color) << "entry " << c.index;

    // Every colour of the cube exactly once.
    std::set<uint8_t> cubeIndices;
    // Each entry must round to itself and get its own index, and 216 distinct indices mean the
    // index maps the palette one-to-one onto 0–215.
    for (TColor color : ColorPaletteRGB) {
        EXPECT_EQ(RoundColorToPalette(color), color);
        cubeIndices.insert(PaletteColorIndex(color));
    }
    EXPECT_EQ(cubeIndices.size(), 216u);
}

TEST(LayerTableTest, ColorIndexAndRounding)
{
    // The expected indices fit red step + 6 × green step + 36 × blue step, with a step of 51:
    // (255, 102, 0) gives 5 + 6 × 2 = 17, and white gives 5 + 30 + 180 = 215. The index order is
    // not the table order, since red is entry 0 but index 5.
    EXPECT_EQ(PaletteColorIndex(MakeTColor(255, 0, 0)), 5);
    EXPECT_EQ(PaletteColorIndex(MakeTColor(255, 102, 0)), 17);
    EXPECT_EQ(PaletteColorIndex(MakeTColor(204, 0, 0)), 4);
    EXPECT_EQ(PaletteColorIndex(MakeTColor(255, 255, 255)), 215);

    // Each channel goes to the nearest multiple of 51: 86 (≈ 1.69 steps) becomes 102, 25 (≈ 0.49)
    // falls to 0 while 26 (≈ 0.51) rises to 51. The last case sets the top byte, which must not
    // change the result: (1, 2, 3) still rounds to black.
    const struct {
        TColor in;
        TColor out;
    } cases[] = {
        {MakeTColor(86, 52, 18), MakeTColor(102, 51, 0)},
        {MakeTColor(25, 26, 255), MakeTColor(0, 51, 255)},
        {MakeTColor(229, 230, 128), MakeTColor(204, 255, 153)},
        {0xFF000000u | MakeTColor(1, 2, 3), MakeTColor(0, 0, 0)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoundColorToPalette(c.in), c.out) << std::hex << c.in;
}

TEST(LayerTableTest, StartupValues)
{
    TLayerTable layers;
    SetStartupLayerValues(layers);
    // Slot n takes palette entry n mod 216, so slot 216 starts again at red and slot 255 gets
    // entry 39.
    for (int slot = 0; slot < LayerSlotCount; ++slot) {
        const TLAYER& layer = layers[slot];
        SCOPED_TRACE(slot);
        EXPECT_EQ(layer.Color, ColorPaletteRGB[slot % 216]);
        EXPECT_EQ(layer.ColorIndex, PaletteColorIndex(layer.Color));
        EXPECT_EQ(layer.DisplayOrder, slot);
        EXPECT_TRUE(layer.Visible && layer.DataUsing && layer.CompareEnable && layer.FlatBottom);
        EXPECT_EQ(layer.Depth, 1000);
        EXPECT_EQ(layer.PatternIndex, 0);
        EXPECT_EQ(layer.PatternBitmapBkBlack.size(), QSize(8, 8));
        EXPECT_EQ(layer.PatternBitmapBkWhite.format(), QImage::Format_RGB32);
    }
    EXPECT_EQ(layers[216].Color, MakeTColor(255, 0, 0));
    EXPECT_EQ(layers[255].Color, ColorPaletteRGB[39]);
}

TEST(LayerTableTest, HatchPatternBits)
{
    const struct {
        int patternIndex;
        bool white;
        std::array<uint8_t, 8> rows;
    } cases[] = {
        {2, false, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00}},
        {7, true, {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}},
        {14, false, {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA}},
        {14, true, {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}},
        {37, true, {0x63, 0x03, 0x30, 0x36, 0xC6, 0xC0, 0x0C, 0x6C}},
        {54, false, {0x40, 0xE0, 0xF1, 0xFB, 0xF1, 0xE0, 0x40, 0x00}},
    };
    const TColor color = MakeTColor(51, 153, 255);
    for (const auto& c : cases) {
        // PatternIndex values are 2 higher than the bitmap numbers MakePatternBitmap takes, so
        // pattern 2 is bitmap 0. Pattern 14 is a checkerboard whose phase flips with the
        // background, 0x55 on black and 0xAA on white.
        const QImage bitmap = MakePatternBitmap(c.patternIndex - 2, color, c.white);
        EXPECT_EQ(DotsOf(bitmap, c.white ? qRgb(255, 255, 255) : qRgb(0, 0, 0)), c.rows) << c.patternIndex;
        // Dots carry the layer colour itself.
        for (int y = 0; y < 8; ++y) {
            // Only rows with a dot in column 0 (bit 0x80) are checked for the exact layer colour.
            if (c.rows[y] & 0x80) {
                EXPECT_EQ(bitmap.pixel(0, y), qRgb(51, 153, 255)) << c.patternIndex << " row " << y;
            }
        }
    }
}

TEST(LayerTableTest, AllPatternBitmapsDifferAndOnlyTheCheckerboardChangesWithBackground)
{
    const TColor color = MakeTColor(255, 204, 0);
    std::set<std::array<uint8_t, 8>> onBlack;
    std::set<std::array<uint8_t, 8>> onWhite;
    // Bitmap 12 (PatternIndex 14) is the only one whose dots differ between backgrounds; every
    // other pattern must draw the same bits on both.
    for (int pattern = 0; pattern < HatchPatternCount; ++pattern) {
        const QImage black = MakePatternBitmap(pattern, color, false);
        const QImage white = MakePatternBitmap(pattern, color, true);
        const auto blackDots = DotsOf(black, qRgb(0, 0, 0));
        const auto whiteDots = DotsOf(white, qRgb(255, 255, 255));
        onBlack.insert(blackDots);
        onWhite.insert(whiteDots);
        EXPECT_EQ(blackDots == whiteDots, pattern != 12) << pattern;
        // Each pixel is either the colour or the background.
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                EXPECT_TRUE(black.pixel(x, y) == qRgb(0, 0, 0) || black.pixel(x, y) == qRgb(255, 204, 0));
                EXPECT_TRUE(white.pixel(x, y) == qRgb(255, 255, 255) || white.pixel(x, y) == qRgb(255, 204, 0));
            }
        }
    }
    // 53 distinct dot sets on each background mean no two patterns draw the same bits.
    EXPECT_EQ(onBlack.size(), 53u);
    EXPECT_EQ(onWhite.size(), 53u);
}

TEST(LayerTableTest, MakeLayerPatternBitmapsRebuildsOnlyHatchedLayers)
{
    TLayerTable layers;
    SetStartupLayerValues(layers);
    // PatternIndex 0 and 1 are not hatched, so their bitmaps must stay as they were: layer 0 keeps
    // its black startup pixel on the white-background bitmap and layer 1 keeps its painted fill.
    layers[0].PatternIndex = 0;
    layers[1].PatternIndex = 1;
    layers[2].PatternIndex = 2;
    layers[3].PatternIndex = 54;
    layers[4].PatternIndex = 200;  // beyond the table: the last pattern, never out of bounds
    layers[1].PatternBitmapBkBlack.fill(qRgb(1, 2, 3));
    MakeLayerPatternBitmaps(layers);

    EXPECT_EQ(layers[0].PatternBitmapBkWhite.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(layers[1].PatternBitmapBkBlack.pixel(0, 0), qRgb(1, 2, 3));
    EXPECT_EQ(layers[2].PatternBitmapBkBlack, MakePatternBitmap(0, layers[2].Color, false));
    EXPECT_EQ(layers[2].PatternBitmapBkWhite, MakePatternBitmap(0, layers[2].Color, true));
    // Pattern 54 maps to bitmap 52, the last one, and layer 4's 200 must land on that same bitmap.
    EXPECT_EQ(layers[3].PatternBitmapBkWhite, MakePatternBitmap(52, layers[3].Color, true));
    EXPECT_EQ(layers[4].PatternBitmapBkBlack, MakePatternBitmap(52, layers[4].Color, false));
}
