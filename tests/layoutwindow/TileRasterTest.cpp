// Tile arithmetic of a redraw, the byte raster with its line routine, and the fills.
#include "common/Color.h"
#include "layoutwindow/ByteRaster.h"
#include "layoutwindow/TileFill.h"
#include "layoutwindow/TileGrid.h"
#include "tests/support/CountPixels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>

TEST(TileGrid, TileSizesAreAQuarterRaisedToMultiplesOfEight)
{
    const std::pair<int, int> cases[] = {{801, 200}, {800, 200}, {100, 32}, {1200, 304}, {900, 232}, {7, 8}, {0, 0}};
    for (const auto& [picture, tile] : cases)
        EXPECT_EQ(DevidedBitmapSizeFor(picture), tile) << picture;
}

TEST(TileGrid, LimitsAndTextSwitch)
{
    const TDrawLimits limits = CalcDrawLimits(0.5f, 0.6f, 30);
    EXPECT_EQ(limits.SizeLimitInCADSize, 1);
    EXPECT_EQ(limits.PixellLimitInCADSize, 2);
    EXPECT_EQ(limits.HatchSizeLimitInCADSize, 4);
    EXPECT_EQ(limits.MaxStringCADSize, 60);
    EXPECT_EQ(limits.Widening, 2);

    const float z = 0.001f;
    EXPECT_FALSE(CalcTextEnable(true, 1, z, static_cast<double>(z), 0));  // at the limit: skipped
    EXPECT_TRUE(CalcTextEnable(true, 1, z, static_cast<double>(z) * 0.999, 0));
    EXPECT_TRUE(CalcTextEnable(true, 2, z, static_cast<double>(z), 0));
    EXPECT_FALSE(CalcTextEnable(true, 0, 1.0f, 0.001, 2));  // never in the bird's-eye window
    EXPECT_FALSE(CalcTextEnable(false, 0, 1.0f, 0.001, 0));

    EXPECT_EQ(CalcRulerStep(0.004f, 1e-9).RulerAxisStep, 1000);
    EXPECT_EQ(CalcRulerStep(0.6f, 1e-9).RulerAxisStep, 1);
}

TEST(TileGrid, TileBoxesCoverTheirPixelsInEveryOrientation)
{
    for (const bool mirror : {false, true}) {
        for (const int angle : {0, 90, 180, 270}) {
            TViewGeometry view;
            view.MirrorMode = mirror;
            view.RotationAngle = angle;
            view.DisplayPointMin = {-7000, 1000};
            view.DisplayPointMax = {13000, 9000};
            view.ImageWidth = 801;
            view.ImageHeight = 600;
            view.DisplayMargin = 40;
            CalcStructureRotate(view);
            ASSERT_TRUE(CalcZoomRatioAndOrigin(view));
            const int w = DevidedBitmapSizeFor(801), h = DevidedBitmapSizeFor(600);
            const TDrawLimits limits = CalcDrawLimits(view.DisplayZoomRatio, 0.6f, 0);
            for (const auto& [i, j] : {std::pair{4, 4}, std::pair{7, 5}, std::pair{0, 11}}) {
                TDevidedBitmap tile;
                SetTileGeometry(view, w, h, limits.Widening, i, j, tile);
                EXPECT_EQ(tile.X, (i - 4) * w);
                EXPECT_EQ(tile.Y, (j - 4) * h);
                for (const TPoint pixel : {TPoint{tile.X, tile.Y}, TPoint{tile.X + w - 1, tile.Y + h - 1}, TPoint{tile.X + 5, tile.Y + h - 3}}) {
                    const TPoint p = CanvasToCADPoint(view, pixel);
                    TPoint v, unused;
                    RectangleToView(view, p, p, v, unused);
                    EXPECT_TRUE(v.X >= tile.ScreenPointMin.X && v.X <= tile.ScreenPointMax.X && v.Y >= tile.ScreenPointMin.Y
                                && v.Y <= tile.ScreenPointMax.Y)
                        << mirror << " " << angle << " tile " << i << "," << j;
                }
            }
        }
    }
}

namespace {

std::set<std::pair<int, int>> Marked(const TByteRaster& raster)
{
    std::set<std::pair<int, int>> marks;
    for (int y = 0; y < raster.Height(); ++y)
        for (int x = 0; x < raster.Width(); ++x)
            if (raster.At(x, y) != 0)
                marks.insert({x, y});
    return marks;
}

}  // namespace

TEST(ByteRaster, LinesMarkOnlyTheirPixelsInsideTheTile)
{
    struct TCase {
        int64_t X0, Y0, X1, Y1;
        std::set<std::pair<int, int>> Expected;
    };
    const TCase cases[] = {
        {-5, 2, 3, 2, {{0, 2}, {1, 2}, {2, 2}, {3, 2}}},     // horizontal, cut at the left edge
        {4, 9, 4, 6, {{4, 6}, {4, 7}}},                        // vertical, cut at the bottom
        {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},       // diagonal
        {0, 0, 2, 6, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 5}, {2, 6}}},  // steep: x = y / 3
        {-3, -1, 9, -7, {}},                                   // wholly above
        {2, 2, 2, 2, {}},                                      // a point
        {-5, 3, 3, -5, {}},                                    // passes the corner outside the tile
    };
    for (const TCase& c : cases) {
        TByteRaster raster(8, 8);
        raster.MarkLine(c.X0, c.Y0, c.X1, c.Y1, 7);
        EXPECT_EQ(Marked(raster), c.Expected) << c.X0 << "," << c.Y0 << " - " << c.X1 << "," << c.Y1;
    }
}

TEST(ByteRaster, FarOffEndsAtHighZoomCostNothing)
{
    TByteRaster raster(256, 256);
    // A diagonal y = x + 5 with ends a trillion pixels away on both sides: stepping along the
    // whole line would not end, clipping it to the raster first ends at once.
    raster.MarkLine(-1000000000000, -1000000000000 + 5, 1000000000000, 1000000000000 + 5, 9);
    raster.MarkLine(-3000000000, 100, 3000000000, 101, 9);
    EXPECT_EQ(raster.At(0, 5), 9);
    EXPECT_EQ(raster.At(200, 205), 9);
    EXPECT_EQ(raster.At(200, 200), 0);
    EXPECT_EQ(raster.At(128, 101), 9);  // y = 100.5 + 128 / 6e9 rounds up
}

TEST(ByteRaster, BoxOutlines)
{
    struct TCase {
        int Xl, Xr, Yt, Yb;
        size_t Marks;
        bool CentreMarked;
    };
    const TCase cases[] = {
        {2, 2, 3, 3, 1, true},    // one pixel
        {2, 3, 3, 4, 4, true},    // 2 x 2: all four
        {2, 4, 3, 5, 8, false},   // 3 x 3: the border only
        {-1, -1, 3, 3, 0, false}, // 1 x 1 left of the tile
        {-1, 8, -1, 8, 0, false}, // a ring wholly outside an 8 x 8 tile
        {-1, 4, 2, 8, 5 + 5, false},
    };
    for (const TCase& c : cases) {
        TByteRaster raster(8, 8);
        raster.MarkBoxOutline(c.Xl, c.Xr, c.Yt, c.Yb, 3);
        const auto marks = Marked(raster);
        EXPECT_EQ(marks.size(), c.Marks) << c.Xl << " " << c.Xr << " " << c.Yt << " " << c.Yb;
        if (c.Marks > 0) {
            EXPECT_EQ(marks.count({(c.Xl + c.Xr) / 2, (c.Yt + c.Yb) / 2}) == 1, c.CentreMarked);
        }
    }
}

TEST(ByteRaster, MergeWritesPaletteColoursOverMarkedPixelsOnly)
{
    // Red 255, green 102, blue 0 is colour index 0 x 36 + 2 x 6 + 5 = 17.
    EXPECT_EQ(ColorIndexToRgb(17), qRgb(255, 102, 0));
    EXPECT_EQ(ColorIndexToRgb(215), qRgb(255, 255, 255));
    TByteRaster raster(4, 2);
    raster.Mark(1, 1, 17);
    raster.Mark(9, 9, 17);  // outside: ignored
    QImage image(4, 2, QImage::Format_RGB32);
    image.fill(qRgb(1, 2, 3));
    raster.MergeInto(image);
    EXPECT_EQ(image.pixel(1, 1), qRgb(255, 102, 0));
    EXPECT_EQ(image.pixel(0, 0), qRgb(1, 2, 3));
}

TEST(TileFill, MergeOnBlackAndMaskOnWhite)
{
    QImage black(4, 4, QImage::Format_RGB32);
    black.fill(qRgb(0, 0, 0));
    TTileFill merge(black, true);
    merge.FillRect(0, 0, 2, 2, TFillPattern::Solid(qRgb(255, 0, 0)));
    merge.FillRect(1, 1, 3, 3, TFillPattern::Solid(qRgb(0, 0, 255)));
    EXPECT_EQ(black.pixel(1, 1), qRgb(255, 0, 255));  // red OR blue
    EXPECT_EQ(black.pixel(3, 3), qRgb(0, 0, 255));

    QImage white(4, 4, QImage::Format_RGB32);
    white.fill(qRgb(255, 255, 255));
    TTileFill mask(white, false);
    mask.FillRect(0, 0, 2, 2, TFillPattern::Solid(qRgb(255, 255, 0)));
    mask.FillRect(1, 1, 3, 3, TFillPattern::Solid(qRgb(0, 255, 255)));
    EXPECT_EQ(white.pixel(1, 1), qRgb(0, 255, 0));  // yellow AND cyan
}

TEST(TileFill, PatternPhaseJoinsAcrossTiles)
{
    QImage dots(8, 8, QImage::Format_RGB32);
    dots.fill(qRgb(0, 0, 0));
    dots.setPixel(1, 0, qRgb(0, 255, 0));
    dots.setPixel(6, 3, qRgb(0, 255, 0));
    const TFillPattern pattern = TFillPattern::FromImage(dots);
    // One polygon filled in a 32-pixel picture and in two 16-pixel tiles side by side.
    const std::vector<std::vector<TPoint64>> wide{{{2, 1}, {30, 3}, {25, 20}, {3, 15}}};
    QImage whole(32, 24, QImage::Format_RGB32);
    whole.fill(0xFF000000u);
    TTileFill(whole, true).FillPolygon(wide, pattern);
    for (int tile = 0; tile < 2; ++tile) {
        QImage part(16, 24, QImage::Format_RGB32);
        part.fill(0xFF000000u);
        std::vector<std::vector<TPoint64>> shifted = wide;
        for (TPoint64& p : shifted[0])
            p.X -= 16 * tile;
        TTileFill(part, true).FillPolygon(shifted, pattern);
        EXPECT_EQ(part, whole.copy(16 * tile, 0, 16, 24)) << tile;
    }
    // The dots repeat every 8 pixels from the picture's top-left pixel.
    QImage filled(16, 16, QImage::Format_RGB32);
    filled.fill(0xFF000000u);
    TTileFill(filled, true).FillRect(0, 0, 15, 15, pattern);
    EXPECT_EQ(filled.pixel(9, 0), qRgb(0, 255, 0));
    EXPECT_EQ(filled.pixel(14, 11), qRgb(0, 255, 0));
    EXPECT_EQ(filled.pixel(8, 0), qRgb(0, 0, 0));
}

TEST(TileFill, PolygonsFarLargerThanTheTileFillItExactly)
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(0xFF000000u);
    // A triangle with corners millions of pixels away whose edge crosses the tile diagonally.
    TTileFill(image, true).FillPolygon({{{-4000000, -4000000}, {4000000, 4000000}, {-4000000, 4000000}}}, TFillPattern::Solid(qRgb(255, 255, 255)));
    EXPECT_EQ(image.pixel(2, 10), qRgb(255, 255, 255));  // below the diagonal
    EXPECT_EQ(image.pixel(10, 2), qRgb(0, 0, 0));        // above it
}

TEST(TileFill, PolygonFillsThePixelsWhoseCentreIsInsideAndCostsItsCrossings)
{
    // Rings of random points (crossing themselves and each other, some far outside) against a
    // pixel-by-pixel count of the edges left of each pixel centre: odd is inside.
    std::mt19937 random(25);
    std::uniform_int_distribution<int> near(-8, 48);
    std::uniform_int_distribution<int> far(-100000, 100000);
    for (int round = 0; round < 200; ++round) {
        std::vector<std::vector<TPoint64>> rings(1 + round % 3);
        for (auto& ring : rings) {
            const int points = 3 + static_cast<int>(random() % 9);
            for (int k = 0; k < points; ++k)
                ring.push_back(k == 0 && round % 7 == 0 ? TPoint64{far(random), far(random)} : TPoint64{near(random), near(random)});
        }
        QImage image(40, 40, QImage::Format_RGB32);
        image.fill(0xFF000000u);
        TTileFill(image, true).FillPolygon(rings, TFillPattern::Solid(qRgb(255, 255, 255)));
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 40; ++x) {
                const double xc = x + 0.5, yc = y + 0.5;
                int left = 0;
                for (const auto& ring : rings)
                    for (size_t k = 0; k < ring.size(); ++k) {
                        const TPoint64 a = ring[k], b = ring[(k + 1) % ring.size()];
                        const double ya = static_cast<double>(a.Y), yb = static_cast<double>(b.Y);
                        if (a.Y == b.Y || yc < std::min(ya, yb) || yc >= std::max(ya, yb))
                            continue;
                        left += static_cast<double>(a.X) + (yc - ya) * static_cast<double>(b.X - a.X) / (yb - ya) <= xc ? 1 : 0;
                    }
                ASSERT_EQ(image.pixel(x, y), left % 2 == 1 ? qRgb(255, 255, 255) : qRgb(0, 0, 0)) << round << ": " << x << "," << y;
            }
        }
    }
    // A ring of 2000 points across a 64 x 64 tile costs its points, the crossings of its rows
    // (four per row) and the pixels it fills, not its points times its rows.
    std::vector<TPoint64> ring;
    for (int k = 0; k < 1000; ++k)
        ring.push_back({RoundToInt64(32 + 40 * std::cos(k * 2 * M_PI / 1000)), RoundToInt64(32 + 40 * std::sin(k * 2 * M_PI / 1000))});
    for (int k = 999; k >= 0; --k)
        ring.push_back({RoundToInt64(32 + 30 * std::cos(k * 2 * M_PI / 1000)), RoundToInt64(32 + 30 * std::sin(k * 2 * M_PI / 1000))});
    QImage tile(64, 64, QImage::Format_RGB32);
    tile.fill(0xFF000000u);
    const int64_t work = TTileFill(tile, true).FillPolygon({ring}, TFillPattern::Solid(qRgb(255, 255, 255)));
    const int filled = CountPixels(tile, qRgb(255, 255, 255));
    EXPECT_GT(filled, 1000);
    EXPECT_GE(work, 2000 + filled);
    EXPECT_LE(work, 2000 + 64 * 4 + filled);
}
