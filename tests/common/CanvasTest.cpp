/*
 * Tests TCanvas, a pixel picture drawn through a pen, a brush and a font, by drawing on small
 * pictures and checking single pixels or the list of pixels that differ from a cleared background.
 * Most tests first call Clear and then set the pen, brush and mode fields, because those fields
 * decide what the next drawing call writes and how it is combined with the pixels already there.
 * Marked then gives the changed pixels, so an expected result can be written as a short list of
 * points. A few tests compare whole images instead, to check tiling, clipping and drawing on
 * several threads.
 */
#include "common/Canvas.h"
#include "common/ParallelFor.h"
#include "tests/support/BrushFill.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <vector>

namespace {

// Colours hold red in the lowest byte and blue in the highest, so Yellow (red plus green) is
// 0x00FFFF; the mode tests rely on this, as in Yellow & Cyan = 0x00FF00 = Green.
constexpr TColor White = 0xFFFFFF;
constexpr TColor Black = 0x000000;
constexpr TColor Red = 0x0000FF;
constexpr TColor Green = 0x00FF00;
constexpr TColor Blue = 0xFF0000;
constexpr TColor Yellow = 0x00FFFF;
constexpr TColor Cyan = 0xFFFF00;

void Clear(TCanvas& canvas, TColor color)
{
    // The style is set to Solid because a test may have left it Clear or hatched. FillRect is used
    // because it copies whatever the pen mode is (see
    // PenModeAppliesToLinesButFillRectAlwaysCopies).
    canvas.Brush.Style = TBrushStyle::Solid;
    canvas.Brush.Color = color;
    canvas.FillRect(0, 0, canvas.Width(), canvas.Height());
}

// Pixels that differ from the background colour.
std::vector<TPoint> Marked(const TCanvas& canvas, TColor background)
{
    // Rows are the outer loop, so the list is ordered by y, then x, and expected vectors are
    // written in that order.
    std::vector<TPoint> marked;
    for (int y = 0; y < canvas.Height(); ++y)
        for (int x = 0; x < canvas.Width(); ++x)
            if (canvas.Pixel(x, y) != background)
                marked.push_back({x, y});
    return marked;
}

TEST(Canvas, RectangleCoversLeftTopButNotRightBottomEdges)
{
    TCanvas canvas(12, 12);
    Clear(canvas, White);
    canvas.Pen.Color = Black;
    canvas.Brush.Color = Red;
    canvas.Rectangle(2, 3, 7, 9);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            // Rectangle(2, 3, 7, 9) covers columns 2 to 6 and rows 3 to 8: the pen sets the outer
            // ring of those cells and the brush fills the 3 by 4 cells inside.
            const bool inside = x >= 2 && x <= 6 && y >= 3 && y <= 8;
            const bool border = inside && (x == 2 || x == 6 || y == 3 || y == 8);
            const TColor expected = border ? Black : inside ? Red : White;
            ASSERT_EQ(canvas.Pixel(x, y), expected) << x << "," << y;
        }
}

TEST(Canvas, RectangleWithClearPenFillsExactlyItsCellsAndInvertedDrawsNothing)
{
    TCanvas canvas(8, 8);
    Clear(canvas, White);
    canvas.Pen.Style = TPenStyle::Clear;
    canvas.Brush.Color = Blue;
    canvas.Rectangle(1, 1, 4, 3);
    canvas.Rectangle(6, 5, 5, 7);  // right left of left
    canvas.Rectangle(5, 5, 7, 5);  // no rows
    // Only the first call marks pixels: with a clear pen the fill is exactly x 1 to 3 and y 1 to
    // 2, and the two empty rectangles add nothing.
    EXPECT_EQ(Marked(canvas, White), (std::vector<TPoint>{{1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}}));
}

TEST(Canvas, DashedOutlineStaysOnTheBorderWithGaps)
{
    TCanvas canvas(30, 20);
    Clear(canvas, White);
    canvas.Pen.Color = Black;
    canvas.Pen.Style = TPenStyle::Dash;
    canvas.Brush.Style = TBrushStyle::Clear;
    canvas.Rectangle(2, 3, 28, 17);
    const std::vector<TPoint> marked = Marked(canvas, White);
    for (TPoint p : marked)
        ASSERT_TRUE(p.X == 2 || p.X == 27 || p.Y == 3 || p.Y == 16) << p.X << "," << p.Y;
    // The rectangle spans x 2 to 27 and y 3 to 16, so its border has 2 * 26 + 2 * 12 = 76 pixels;
    // a dashed pen must set more than half of them but not all.
    const size_t ring = 2 * 26 + 2 * 12;
    EXPECT_GT(marked.size(), ring / 2);
    EXPECT_LT(marked.size(), ring);
}

TEST(Canvas, OnePixelRectangleOutlineSetsItsPixel)
{
    TCanvas canvas(4, 4);
    Clear(canvas, White);
    canvas.Pen.Color = Black;
    canvas.Brush.Style = TBrushStyle::Clear;
    // Rectangle(1, 2, 2, 3) spans a single cell, and its outline still sets that one pixel.
    canvas.Rectangle(1, 2, 2, 3);
    EXPECT_EQ(Marked(canvas, White), (std::vector<TPoint>{{1, 2}}));
}

// Pixels lists the expected marks sorted by x, then y, to match the sort applied in the test.
struct LineCase {
    TPoint From, To;
    std::vector<TPoint> Pixels;
};

TEST(Canvas, LinesLeaveOutTheirLastPixel)
{
    // The start pixel is always set and the end left out, whichever the direction: the reversed
    // line sets x 2 to 5, and the anti-diagonal sets (3, 0) but not (0, 3). A line from a point to
    // itself sets nothing.
    const std::vector<LineCase> cases = {
        {{1, 1}, {5, 1}, {{1, 1}, {2, 1}, {3, 1}, {4, 1}}},
        {{5, 1}, {1, 1}, {{2, 1}, {3, 1}, {4, 1}, {5, 1}}},
        {{2, 0}, {2, 3}, {{2, 0}, {2, 1}, {2, 2}}},
        {{0, 0}, {3, 3}, {{0, 0}, {1, 1}, {2, 2}}},
        {{3, 0}, {0, 3}, {{1, 2}, {2, 1}, {3, 0}}},
        {{4, 4}, {4, 4}, {}},
    };
    for (const LineCase& c : cases) {
        TCanvas canvas(8, 8);
        Clear(canvas, White);
        canvas.Pen.Color = Black;
        canvas.MoveTo(c.From.X, c.From.Y);
        canvas.LineTo(c.To.X, c.To.Y);
        std::vector<TPoint> marked = Marked(canvas, White);
        // Sorting by x, then y makes the check independent of the order Marked returns.
        std::sort(marked.begin(), marked.end(), [](TPoint a, TPoint b) { return std::pair(a.X, a.Y) < std::pair(b.X, b.Y); });
        EXPECT_EQ(marked, c.Pixels) << c.From.X << "," << c.From.Y << " -> " << c.To.X << "," << c.To.Y;
        EXPECT_EQ(canvas.PenPos(), c.To);
    }
}

TEST(Canvas, PolylineSetsCornersOnceAndLeavesOutTheEnd)
{
    TCanvas canvas(8, 8);
    Clear(canvas, Black);
    canvas.Pen.Color = 0x404040;
    canvas.Pen.Mode = TPenMode::Merge;
    const std::array<TPoint, 3> points = {{{1, 1}, {4, 1}, {4, 4}}};
    canvas.Polyline(points);
    const std::vector<TPoint> marked = Marked(canvas, Black);
    // The corner (4, 1) appears once and the end (4, 4) not at all: the second segment starts
    // where the first left out its end.
    EXPECT_EQ(marked, (std::vector<TPoint>{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {4, 2}, {4, 3}}));
    for (TPoint p : marked)
        EXPECT_EQ(canvas.Pixel(p.X, p.Y), 0x404040u);
}

TEST(Canvas, MergeOrsAndMaskAndsFillsWithThePicture)
{
    struct Case {
        TPenMode Mode;
        TColor Background, First, Second, Overlap;
    };
    // Merge ORs the colour into the picture, Mask ANDs it and Copy replaces it; at the overlap
    // pixel (5, 1) Mask gives Yellow & Cyan = Green and Copy leaves the second shape's Cyan.
    const std::vector<Case> cases = {
        {TPenMode::Merge, Black, Red, Blue, Red | Blue},
        {TPenMode::Mask, White, Yellow, Cyan, Green},
        {TPenMode::Copy, White, Yellow, Cyan, Cyan},
    };
    for (const Case& c : cases) {
        TCanvas canvas(10, 4);
        Clear(canvas, c.Background);
        canvas.Pen.Style = TPenStyle::Clear;
        canvas.Pen.Mode = c.Mode;
        canvas.Brush.Color = c.First;
        canvas.Rectangle(0, 0, 6, 4);
        canvas.Brush.Color = c.Second;
        const std::array<TPoint, 4> square = {{{4, 0}, {10, 0}, {10, 4}, {4, 4}}};
        canvas.Polygon(square);
        EXPECT_EQ(canvas.Pixel(1, 1), c.First);
        EXPECT_EQ(canvas.Pixel(5, 1), c.Overlap);
        EXPECT_EQ(canvas.Pixel(8, 1), c.Second);
    }
}

TEST(Canvas, PenModeAppliesToLinesButFillRectAlwaysCopies)
{
    TCanvas canvas(6, 6);
    Clear(canvas, Yellow);
    canvas.Pen.Color = Cyan;
    canvas.Pen.Mode = TPenMode::Mask;
    canvas.MoveTo(0, 0);
    canvas.LineTo(6, 0);
    canvas.Brush.Color = Cyan;
    canvas.FillRect(0, 2, 6, 3);
    // The masked line turns Yellow into Green, while FillRect in the same mode writes plain Cyan.
    EXPECT_EQ(canvas.Pixel(3, 0), Green);
    EXPECT_EQ(canvas.Pixel(3, 2), Cyan);
}

// An 8 x 8 pattern whose every pixel differs from its neighbours', so any shift shows.
QImage TestPattern()
{
    // Each colour channel grows with x or y, so no two neighbouring pixels share a colour.
    QImage pattern(8, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            pattern.setPixel(x, y, qRgb(x * 30, y * 30, (x * 8 + y) * 3));
    return pattern;
}

TEST(Canvas, PatternBrushIsAnchoredAtThePictureOriginSoTilesJoin)
{
    const QImage pattern = TestPattern();
    // One wide picture against two tiles of 16 pixels placed side by side, each filled from an
    // odd position, in merge mode on black.
    TCanvas whole(32, 16);
    Clear(whole, Black);
    whole.Pen.Style = TPenStyle::Clear;
    whole.Pen.Mode = TPenMode::Merge;
    whole.Brush.Bitmap = pattern;
    whole.Rectangle(3, 5, 32, 16);
    for (int y = 5; y < 16; ++y)
        for (int x = 3; x < 32; ++x)
            ASSERT_EQ(whole.Pixel(x, y), QRgbToTColor(pattern.pixel(x % 8, y % 8))) << x << "," << y;
    EXPECT_EQ(whole.Pixel(2, 5), Black);

    for (int tile = 0; tile < 2; ++tile) {
        TCanvas part(16, 16);
        Clear(part, Black);
        part.Pen.Style = TPenStyle::Clear;
        part.Pen.Mode = TPenMode::Merge;
        part.Brush.Bitmap = pattern;
        const int left = tile == 0 ? 3 : 0;
        part.Rectangle(left, 5, 16, 16);
        // The right tile matches the whole picture's columns 16 to 31 because 16 is a multiple of
        // the pattern's 8 pixels, so x % 8 is the same in both pictures.
        EXPECT_EQ(part.Image(), whole.Image().copy(tile * 16, 0, 16, 16)) << "tile " << tile;
    }
}

// A hatch brush sets the lines of its pattern in the brush colour, combined with the picture by the
// pen mode, and leaves the pixels between the lines as they were. The lines repeat from the
// picture's pixel (0, 0): shapes anywhere (Rectangle, Polygon, FillRect) continue one hatch.
TEST(Canvas, HatchBrushesSetTheirLinesOverThePicture)
{
    const struct {
        TBrushStyle Style;
        char Pattern;
    } hatches[] = {{TBrushStyle::BDiagonal, '/'}, {TBrushStyle::FDiagonal, '\\'}, {TBrushStyle::Cross, '+'},
                   {TBrushStyle::DiagCross, 'x'}, {TBrushStyle::Horizontal, '-'}, {TBrushStyle::Vertical, '|'}};
    // Every pixel of the picture under the shapes has its own colour.
    TCanvas base(48, 40);
    // Each base pixel takes its colour from its position, with blue held at 0x80, so a pixel the
    // hatch sets can be told from an untouched one in every mode.
    for (int y = 0; y < base.Height(); ++y)
        for (int x = 0; x < base.Width(); ++x)
            base.SetPixel(x, y, MakeTColor(x * 5, y * 6, 0x80));
    for (const auto& hatch : hatches)
        for (TPenMode mode : {TPenMode::Copy, TPenMode::Merge, TPenMode::Mask}) {
            SCOPED_TRACE(testing::Message() << hatch.Pattern << " mode " << static_cast<int>(mode));
            TCanvas canvas(base.Width(), base.Height());
            canvas.Draw(0, 0, base.Image());
            canvas.Pen.Style = TPenStyle::Clear;
            canvas.Pen.Mode = mode;
            canvas.Brush = {Cyan, hatch.Style, {}};
            canvas.Rectangle(3, 5, 19, 21);
            const TPoint triangle[] = {{21, 2}, {46, 2}, {46, 27}};
            canvas.Polygon(triangle);
            canvas.FillRect(5, 30, 40, 38);
            const QRgb cyan = TColorToQRgb(Cyan);
            // The triangle is sampled in a 7 by 7 square at (38, 4), well inside its slanted side
            // y = x - 19. No mode is passed for the FillRect sample, in line with FillRect copying
            // in the earlier test.
            const auto inRectangle = BrushFillPhase(canvas.Image(), base.Image(), QRect(3, 5, 16, 16), cyan, hatch.Pattern, mode);
            const auto inTriangle = BrushFillPhase(canvas.Image(), base.Image(), QRect(38, 4, 7, 7), cyan, hatch.Pattern, mode);
            const auto inFillRect = BrushFillPhase(canvas.Image(), base.Image(), QRect(5, 30, 35, 8), cyan, hatch.Pattern);
            ASSERT_TRUE(inRectangle && inTriangle && inFillRect);
            EXPECT_EQ(*inTriangle, *inRectangle);
            EXPECT_EQ(*inFillRect, *inRectangle);
            // Nothing around the shapes changes.
            for (const QRect around : {QRect(0, 0, 48, 2), QRect(0, 21, 20, 9), QRect(0, 38, 48, 2)})
                EXPECT_EQ(canvas.Image().copy(around), base.Image().copy(around));
        }
}

TEST(Canvas, MaskModeAndsThePatternWithThePicture)
{
    TCanvas canvas(8, 8);
    Clear(canvas, Yellow);
    canvas.Pen.Style = TPenStyle::Clear;
    canvas.Pen.Mode = TPenMode::Mask;
    QImage pattern(8, 8, QImage::Format_RGB32);
    pattern.fill(qRgb(255, 255, 255));
    pattern.setPixel(2, 3, qRgb(0, 255, 255));  // cyan
    canvas.Brush.Bitmap = pattern;
    canvas.Rectangle(0, 0, 8, 8);
    // The white pattern pixels leave the yellow picture as it was under Mask; only the cyan pixel
    // at (2, 3) ANDs it down to Green.
    EXPECT_EQ(canvas.Pixel(2, 3), Green);
    EXPECT_EQ(canvas.Pixel(3, 3), Yellow);
}

TEST(Canvas, HugeCoordinatesDrawWhatLiesOnThePicture)
{
    // Far lies near the int limit, so the span between the two ends, 2 * Far, does not fit in an
    // int; only the part of each shape on the picture must be drawn.
    constexpr int Far = std::numeric_limits<int>::max() - 5;
    TCanvas canvas(20, 10);
    Clear(canvas, White);
    canvas.Pen.Color = Black;
    canvas.MoveTo(-Far, 4);
    canvas.LineTo(Far, 4);
    for (int x = 0; x < 20; ++x)
        ASSERT_EQ(canvas.Pixel(x, 4), Black) << x;
    // The line sets the whole of row 4 and nothing else.
    EXPECT_EQ(Marked(canvas, White).size(), 20u);

    canvas.Pen.Style = TPenStyle::Clear;
    canvas.Brush.Color = Red;
    const std::array<TPoint, 3> triangle = {{{-Far, -Far}, {Far, Far}, {-Far, Far}}};  // y >= x
    canvas.Polygon(triangle);
    // The pixels with y >= x are filled: (0, 9) and (2, 9) lie on that side, (19, 0) and (12, 9)
    // on the other.
    EXPECT_EQ(canvas.Pixel(0, 9), Red);
    EXPECT_EQ(canvas.Pixel(2, 9), Red);
    EXPECT_EQ(canvas.Pixel(19, 0), White);
    EXPECT_EQ(canvas.Pixel(12, 9), White);

    Clear(canvas, White);
    canvas.Brush.Color = Blue;
    // The top lies far above and the right far beyond the picture, so rows 0 to 2 of columns 5 to
    // 19 are filled; row 3, the bottom edge, is left out as usual.
    canvas.Rectangle(5, -Far, Far, 3);
    EXPECT_EQ(canvas.Pixel(4, 0), White);
    EXPECT_EQ(canvas.Pixel(5, 0), Blue);
    EXPECT_EQ(canvas.Pixel(19, 2), Blue);
    EXPECT_EQ(canvas.Pixel(19, 3), White);
}

// A line of slope 3/4 through the origin sets the pixels of y = 3x / 4 rounded halves up, whether
// it is short or runs billions of pixels each way (where its steps need more than 64 bits).
TEST(Canvas, ASlopedLineSetsTheSamePixelsHoweverFarItsEndsLie)
{
    for (const int far : {20, 2000000000}) {
        SCOPED_TRACE(far);
        TCanvas canvas(20, 16);
        Clear(canvas, White);
        canvas.Pen.Color = Black;
        // Dividing before multiplying keeps both coordinates within int: for 2000000000 the y is
        // 500000000 * 3 = 1500000000, and the slope stays exactly 3/4.
        canvas.MoveTo(-far, -far / 4 * 3);
        canvas.LineTo(far, far / 4 * 3);
        // Rounding 3x / 4 with halves up is (3x + 2) / 4: x = 2 gives 8 / 4 = 2, and x = 1 gives 5
        // / 4 = 1.
        std::vector<TPoint> expected;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 20; ++x)
                if (y == (3 * x + 2) / 4)
                    expected.push_back({x, y});
        EXPECT_EQ(Marked(canvas, White), expected);
    }
}

TEST(Canvas, PicturesDrawnOnWorkerThreadsEqualThoseDrawnSerially)
{
    // Each index draws a different picture: a pattern fill from column index, plus text whose font
    // size and orientation change with the index, so any difference between the two runs shows up
    // at that index.
    auto draw = [](TCanvas& canvas, int index) {
        canvas.SetSize(64, 64);
        Clear(canvas, Black);
        canvas.Pen.Style = TPenStyle::Clear;
        canvas.Pen.Mode = TPenMode::Merge;
        canvas.Brush.Bitmap = TestPattern();
        canvas.Rectangle(index, 0, 64, 40);
        canvas.Brush.Style = TBrushStyle::Clear;
        canvas.Font = MakeDisplayFont(QStringLiteral("DejaVu Sans"), index % 6, (index % 4) * 900);
        canvas.Font.Color = White;
        canvas.TextOut(32, 32, QStringLiteral("M%1").arg(index));
    };
    constexpr int Count = 24;
    std::vector<TCanvas> serial(Count), parallel(Count);
    {
        // Inside this scope the loop's iterations run on one thread; the second loop, outside it,
        // may spread them over several threads.
        const TParallelForSerialScope oneThread;
        ParallelFor(0, Count - 1, [&](int i) { draw(serial[static_cast<size_t>(i)], i); });
    }
    ParallelFor(0, Count - 1, [&](int i) { draw(parallel[static_cast<size_t>(i)], i); });
    for (size_t i = 0; i < Count; ++i)
        EXPECT_EQ(serial[i].Image(), parallel[i].Image()) << i;
}

TEST(Canvas, DrawCopiesTheVisiblePartAndStretchDrawMirrorsInvertedRectangles)
{
    QImage source(3, 2, QImage::Format_RGB32);
    source.fill(TColorToQRgb(Red));
    source.setPixel(0, 0, TColorToQRgb(Blue));
    TCanvas canvas(4, 4);
    Clear(canvas, White);
    canvas.Pen.Mode = TPenMode::Merge;  // copying ignores the pen mode
    canvas.Draw(-1, 3, source);
    // The source lands at x -1, so only its red columns 1 and 2 of row 0 reach (0, 3) and (1, 3);
    // the blue corner falls off the left and row 1 falls below the picture.
    EXPECT_EQ(Marked(canvas, White), (std::vector<TPoint>{{0, 3}, {1, 3}}));
    EXPECT_EQ(canvas.Pixel(0, 3), Red);
    canvas.Draw(std::numeric_limits<int>::min(), 0, source);
    // At the int minimum the whole source lies off the picture, so the count stays at 2.
    EXPECT_EQ(Marked(canvas, White).size(), 2u);

    Clear(canvas, White);
    canvas.CopyRect(QRect(2, 1, 2, 2), source, QRect(-1, 0, 2, 2));  // only source column 0 exists
    // Source column -1 would go to column 2 and leaves it white; source column 0 goes to column 3,
    // blue in row 1 and red in row 2.
    EXPECT_EQ(Marked(canvas, White), (std::vector<TPoint>{{3, 1}, {3, 2}}));
    EXPECT_EQ(canvas.Pixel(3, 1), Blue);
    canvas.CopyRect(QRect(0, 0, 6, 2), source, QRect(0, 0, 3, 1));  // scaled twice as wide
    // Three source pixels are stretched over six columns: columns 0 and 1 come from the blue (0,
    // 0), column 2 from the red (1, 0).
    EXPECT_EQ(canvas.Pixel(1, 1), Blue);
    EXPECT_EQ(canvas.Pixel(2, 1), Red);

    Clear(canvas, White);
    canvas.StretchDraw(3, 2, 0, 0, source);  // mirrored on both axes
    // The corners (3, 2) and (0, 0) are swapped, so the source lands mirrored in x 0 to 2 and y 0
    // to 1: its blue (0, 0) goes to (2, 1), and column 3 stays white.
    EXPECT_EQ(canvas.Pixel(2, 1), Blue);
    EXPECT_EQ(canvas.Pixel(0, 0), Red);
    EXPECT_EQ(canvas.Pixel(3, 0), White);
}

TEST(Canvas, TextCellStartsAtTheReferencePointAndTurnsCounterClockwise)
{
    struct Case {
        int Orientation;
        // The cell's expected span relative to the reference point, from the extent (cx, cy).
        int (*Left)(TSize), (*Right)(TSize), (*Top)(TSize), (*Bottom)(TSize);
    };
    // At 900 the text runs upward, so its length cx reaches above the point and its height cy to
    // the right; at 1800 the cell lies to the left and above; at 2700 the text runs down, with its
    // height to the left.
    const std::vector<Case> cases = {
        {0, [](TSize) { return 0; }, [](TSize e) { return e.cx; }, [](TSize) { return 0; }, [](TSize e) { return e.cy; }},
        {900, [](TSize) { return 0; }, [](TSize e) { return e.cy; }, [](TSize e) { return -e.cx; }, [](TSize) { return 0; }},
        {1800, [](TSize e) { return -e.cx; }, [](TSize) { return 0; }, [](TSize e) { return -e.cy; }, [](TSize) { return 0; }},
        {2700, [](TSize e) { return -e.cy; }, [](TSize) { return 0; }, [](TSize) { return 0; }, [](TSize e) { return e.cx; }},
    };
    for (const Case& c : cases) {
        TCanvas canvas(120, 120);
        Clear(canvas, White);
        canvas.Font = MakeDisplayFont(QStringLiteral("DejaVu Sans"), 6, c.Orientation);
        // A clear brush leaves the cell's background unpainted, so only glyph pixels count as
        // marked.
        canvas.Brush.Style = TBrushStyle::Clear;
        const TSize extent = canvas.TextExtent(QStringLiteral("Hgj"));
        canvas.TextOut(60, 60, QStringLiteral("Hgj"));
        const std::vector<TPoint> marked = Marked(canvas, White);
        ASSERT_FALSE(marked.empty()) << c.Orientation;
        for (TPoint p : marked) {
            // One pixel of slack is allowed on the left and top sides of the cell.
            ASSERT_GE(p.X, 60 + c.Left(extent) - 1) << c.Orientation;
            ASSERT_LE(p.X, 60 + c.Right(extent)) << c.Orientation;
            ASSERT_GE(p.Y, 60 + c.Top(extent) - 1) << c.Orientation;
            ASSERT_LE(p.Y, 60 + c.Bottom(extent)) << c.Orientation;
        }
    }
}

TEST(Canvas, TextOnASolidBrushFillsItsCellWithTheBrushColour)
{
    TCanvas canvas(80, 40);
    Clear(canvas, White);
    canvas.Font = MakeDisplayFont(QStringLiteral("DejaVu Sans"), 4);
    canvas.Font.Color = Blue;
    canvas.Brush.Color = Yellow;
    const TSize extent = canvas.TextExtent(QStringLiteral("ab"));
    canvas.TextOut(5, 6, QStringLiteral("ab"));
    // The brush fills the cell from (5, 6) to (5 + cx - 1, 6 + cy - 1), so both corners read
    // yellow, and the pixels just left and right of it stay white.
    EXPECT_EQ(canvas.Pixel(5, 6), Yellow);
    EXPECT_EQ(canvas.Pixel(5 + extent.cx - 1, 6 + extent.cy - 1), Yellow);
    EXPECT_EQ(canvas.Pixel(5 + extent.cx, 6), White);
    EXPECT_EQ(canvas.Pixel(4, 6), White);
}

TEST(Canvas, PixelAccessOutsideThePictureIsHarmless)
{
    TCanvas canvas(3, 3);
    Clear(canvas, White);
    canvas.SetPixel(1, 2, Cyan);
    // Columns 3 and -1 lie outside the 3 by 3 picture: the writes are ignored, and reading there
    // returns InvalidPixelColor.
    canvas.SetPixel(3, 0, Black);
    canvas.SetPixel(-1, 0, Black);
    EXPECT_EQ(canvas.Pixel(1, 2), Cyan);
    EXPECT_EQ(canvas.Pixel(3, 0), InvalidPixelColor);
    EXPECT_EQ(Marked(canvas, White).size(), 1u);

    TCanvas empty;  // a picture of no pixels accepts every call
    empty.Rectangle(0, 0, 5, 5);
    empty.TextOut(0, 0, QStringLiteral("x"));
    empty.LineTo(3, 3);
    EXPECT_EQ(empty.Pixel(0, 0), InvalidPixelColor);
}

TEST(Canvas, ResizingKeepsTheDrawingState)
{
    TCanvas canvas(4, 4);
    canvas.Pen.Color = Red;
    canvas.Pen.Mode = TPenMode::Copy;
    // SetSize changes the picture but keeps the pen colour and mode, so the line drawn after it is
    // red; the line to x 6 sets columns 0 to 5.
    canvas.SetSize(6, 2);
    Clear(canvas, White);
    canvas.MoveTo(0, 1);
    canvas.LineTo(6, 1);
    EXPECT_EQ(canvas.Width(), 6);
    EXPECT_EQ(canvas.Pixel(5, 1), Red);
}

}  // namespace
