// The drag preview (dead zone, axis lock, tiles moved and rendered, the uncovered margin) and the
// held-key panning steps (totals, message, redraw, the pixel shift kept by recompositions).
#include "DrawFixture.h"
#include "layoutwindow/ScrollBuffer.h"
#include "layoutwindow/TileLimits.h"
#include "tests/support/GdsBuilder.h"

#include <gtest/gtest.h>

namespace {

// A 1000 x 600 box on layer 1 with a 200 x 200 hole-free square on layer 2 at the left.
QByteArray TwoLayers()
{
    GdsBuilder b;
    b.Begin().Structure("TOP");
    b.BoundaryElement(1, {{0, 0}, {1000, 0}, {1000, 600}, {0, 600}, {0, 0}});
    b.BoundaryElement(2, {{0, 0}, {200, 0}, {200, 200}, {0, 200}, {0, 0}});
    b.EndStr().EndLib();
    return b.Bytes();
}

struct TPreviewFixture : TDrawFixture {
    int32_t Top = -1;
    TPreviewFixture()
    {
        Load(TwoLayers());
        SetLayer(0, 0x0000FF, 1);  // solid red
        SetLayer(1, 0x00FF00, 1);  // solid green
        Top = Index("TOP");
        EXPECT_TRUE(Show(Top, {0, 0}, {1000, 600}, 320, 240));
    }
};

}  // namespace

TEST(DragPreviewOffset, DeadZoneAndAxisLock)
{
    struct Case {
        TPoint d, shown;
        bool moves;
        TPoint expected;
    };
    const Case cases[] = {
        {{10, 12}, {0, 0}, false, {}},       // within the dead zone
        {{15, -15}, {0, 0}, false, {}},      // 15 px is still inside
        {{16, 0}, {0, 0}, true, {16, 0}},    // 16 px jumps
        {{0, -16}, {0, 0}, true, {0, -16}},
        {{300, 20}, {0, 0}, true, {300, 0}}, // 20 x 11.43 < 300: horizontal only
        {{20, 300}, {0, 0}, true, {0, 300}},
        {{300, 30}, {0, 0}, true, {300, 30}}, // 30 x 11.43 > 300: both axes
        {{40, 40}, {40, 40}, false, {}},     // the offset already shown
        {{45, 40}, {30, 40}, false, {}},     // 15 px from the shown offset
        {{46, 40}, {30, 40}, true, {46, 40}},
    };
    for (const Case& c : cases) {
        const std::optional<TPoint> got = DragPreviewOffset(c.d, c.shown);
        ASSERT_EQ(got.has_value(), c.moves) << c.d.X << "," << c.d.Y;
        if (c.moves) {
            EXPECT_EQ(*got, c.expected) << c.d.X << "," << c.d.Y;
        }
    }
}

TEST(DragPreview, TilesFollowTheMouseAndTheMarginIsBackground)
{
    TPreviewFixture f;
    const QImage before = f.Draw(false);
    const TRenderContext context = f.Context();
    const TDragPreviewWindow window{f.Image.get(), &context};
    const int rendered = DrawDraggingTiles({&window, 1}, {40, 24}, false, *f.Data);
    EXPECT_EQ(rendered, 0);
    const QImage& after = f.Image->CADImage.Image();
    for (int y = 24; y < after.height(); y += 7)
        for (int x = 40; x < after.width(); x += 7)
            ASSERT_EQ(after.pixel(x, y), before.pixel(x - 40, y - 24)) << x << "," << y;
    // Without the outer ring nothing is rendered: the strips uncovered are background.
    for (int y = 0; y < after.height(); y += 5)
        EXPECT_EQ(after.pixel(10, y), qRgb(0, 0, 0));
    for (int x = 0; x < after.width(); x += 5)
        EXPECT_EQ(after.pixel(x, 5), qRgb(0, 0, 0));
}

TEST(DragPreview, MissingTilesRenderedOnceLikeTheOuterRing)
{
    // Window A has only its centre tiles: the preview renders the ones that come into view with
    // the redraw's context. Window B has the whole ring and renders nothing. Both show the same.
    TPreviewFixture a;
    a.Draw(false);
    TPreviewFixture b;
    b.Draw(true);
    const TRenderContext ca = a.Context();
    const TRenderContext cb = b.Context();
    const TDragPreviewWindow wa{a.Image.get(), &ca};
    const TDragPreviewWindow wb{b.Image.get(), &cb};
    const TPoint d{-150, 90};
    const int renderedA = DrawDraggingTiles({&wa, 1}, d, true, *a.Data);
    const int renderedB = DrawDraggingTiles({&wb, 1}, d, true, *b.Data);
    EXPECT_GT(renderedA, 0);
    EXPECT_EQ(renderedB, 0);
    EXPECT_EQ(a.Image->CADImage.Image(), b.Image->CADImage.Image());
    // A second move over the same area renders nothing more.
    EXPECT_EQ(DrawDraggingTiles({&wa, 1}, d, true, *a.Data), 0);
    EXPECT_GT(CountPixels(a.Image->CADImage.Image(), qRgb(255, 0, 0)), 0);
}

TEST(DragPreview, ATileThatWasNotFinishedSaysSoWhileInView)
{
    TPreviewFixture f;
    f.Draw(true);
    const TRenderContext context = f.Context();
    const TDragPreviewWindow window{f.Image.get(), &context};
    const TPoint d{40, 24};
    DrawDraggingTiles({&window, 1}, d, true, *f.Data);
    const QImage plain = f.Image->CADImage.Image().copy();
    // Column 5, row 5 lies in the picture, column 0, row 0 far outside it.
    for (const bool inView : {true, false}) {
        TDevidedBitmap& tile = inView ? f.Image->DevidedBitmaps[5][5] : f.Image->DevidedBitmaps[0][0];
        tile.Unfinished = TileLimitPlacements;
        DrawDraggingTiles({&window, 1}, d, true, *f.Data);
        tile.Unfinished = 0;
        if (inView)
            EXPECT_NE(f.Image->CADImage.Image(), plain);
        else
            EXPECT_EQ(f.Image->CADImage.Image(), plain);
    }
}

TEST(DragPreview, BeyondTheTileRingTheWholePictureIsBackground)
{
    TPreviewFixture f;
    f.Data->BackGroundColor = 0x00FFFF;  // yellow
    f.Draw(true);
    const TRenderContext context = f.Context();
    const TDragPreviewWindow window{f.Image.get(), &context};
    for (const TPoint d : {TPoint{5000, 0}, TPoint{0, -5000}, TPoint{INT32_MAX, INT32_MIN}}) {
        f.Image->CADImage.Image().fill(qRgb(1, 2, 3));
        EXPECT_EQ(DrawDraggingTiles({&window, 1}, d, true, *f.Data), 0);
        const QImage& picture = f.Image->CADImage.Image();
        EXPECT_EQ(CountPixels(picture, qRgb(255, 255, 0)), picture.width() * picture.height()) << d.X << "," << d.Y;
    }
}

TEST(FillDraggingMargin, FillsOnlyOutsideTheRectangle)
{
    TCanvas canvas(50, 40);
    canvas.Image().fill(qRgb(9, 9, 9));
    FillDraggingMargin(canvas, {10, 5}, {30, 35}, 0xFFFFFF);
    EXPECT_EQ(canvas.Pixel(9, 20), 0xFFFFFFu);
    EXPECT_EQ(canvas.Pixel(10, 5), QRgbToTColor(qRgb(9, 9, 9)));
    EXPECT_EQ(canvas.Pixel(29, 34), QRgbToTColor(qRgb(9, 9, 9)));
    EXPECT_EQ(canvas.Pixel(30, 20), 0xFFFFFFu);
    EXPECT_EQ(canvas.Pixel(20, 35), 0xFFFFFFu);
    EXPECT_EQ(canvas.Pixel(20, 4), 0xFFFFFFu);
}

TEST(ShiftImageStep, TotalsMessageAndRedraw)
{
    // A view of 1000 x 600 units over a larger structure: steps of a quarter and an eighth.
    struct Step {
        double sx, sy;
        TShiftImageOutcome outcome;
        double totalX;
        int32_t drawX;
    };
    const std::vector<Step> steps = {
        {0.25, 0, TShiftImageOutcome::Composed, 0.25, 250},
        {0.25, 0, TShiftImageOutcome::Composed, 0.5, 500},
        {0.25, 0, TShiftImageOutcome::Composed, 0.75, 750},
        {0.125, 0, TShiftImageOutcome::ComposedAtLimit, 0.875, 875},  // from 0.8 the message
        {-0.125, 0, TShiftImageOutcome::Composed, 0.75, 750},
        {0.5, 0, TShiftImageOutcome::Redraw, 0.0, 0},  // past 1.0: redraw, totals reset
    };
    TViewGeometry view = FittedView({0, 0}, {1000, 600}, 500, 300);
    TScrollShift shift;
    int32_t left = 0;
    for (const Step& s : steps) {
        const int32_t before = view.DisplayPointMin.X;
        EXPECT_EQ(ShiftImageStep(view, shift, {-100000, -100000}, {100000, 100000}, s.sx, s.sy), s.outcome) << s.totalX;
        EXPECT_DOUBLE_EQ(shift.TotalShiftX, s.totalX);
        EXPECT_EQ(shift.TotalDrawShiftX, s.drawX);
        if (s.outcome == TShiftImageOutcome::Redraw)
            EXPECT_EQ(view.DisplayPointMin.X, before) << "the step that passes a whole view drops its own shift";
        else
            EXPECT_EQ(view.PixelShift.X, RoundToInt32(-s.drawX * 0.5)) << "zoom 0.5: the tiles move by half the units, rounded";
        left = view.DisplayPointMin.X;
    }
    EXPECT_EQ(left, 750);
}

TEST(ShiftImageStep, NoShiftBeyondTheStructure)
{
    TViewGeometry view = FittedView({2000, 0}, {3000, 600}, 500, 300);  // wholly right of the structure 0..1000
    TScrollShift shift;
    ShiftImageStep(view, shift, {0, 0}, {1000, 600}, 0.01, 0.0);
    EXPECT_EQ(view.DisplayPointMin.X, 2000);
    EXPECT_EQ(shift.TotalDrawShiftX, 0);
    ShiftImageStep(view, shift, {0, 0}, {1000, 600}, -0.01, 0.0);
    EXPECT_EQ(view.DisplayPointMin.X, 1990);
}

TEST(ShiftImageStep, RecompositionAndMappingsKeepTheShift)
{
    TPreviewFixture f;
    const QImage before = f.Draw(true);
    const TPoint corner = CADToCanvasPoint(f.Image->View, {200, 200});
    TScrollShift shift;
    const TShiftImageOutcome outcome = ShiftImageStep(f.Image->View, shift, {0, 0}, {1000, 600}, 0.1, -0.1);
    ASSERT_EQ(outcome, TShiftImageOutcome::Composed);
    const TPoint moved = f.Image->View.PixelShift;
    EXPECT_LT(moved.X, 0);  // the view moved right and down: the picture moves left and up
    EXPECT_LT(moved.Y, 0);
    // A later recomposition (a blink tick, a mouse move) places the tiles shifted...
    f.Image->ComposeTiles(*f.Data);
    const QImage& after = f.Image->CADImage.Image();
    for (int y = 0; y < after.height(); y += 9)
        for (int x = 0; x < after.width(); x += 9) {
            const int sx = x - moved.X, sy = y - moved.Y;
            if (sx >= 0 && sy >= 0 && sx < before.width() && sy < before.height()) {
                ASSERT_EQ(after.pixel(x, y), before.pixel(sx, sy)) << x << "," << y;
            }
        }
    // ...and a structure point maps to where its pixels now are, both ways.
    const TPoint cornerNow = CADToCanvasPoint(f.Image->View, {200, 200});
    EXPECT_EQ(cornerNow.X, corner.X + moved.X);
    EXPECT_EQ(cornerNow.Y, corner.Y + moved.Y);
    const TPoint back = CanvasToCADPoint(f.Image->View, cornerNow);
    EXPECT_NEAR(back.X, 200, 4);
    EXPECT_NEAR(back.Y, 200, 4);
    // The next full redraw starts without a shift.
    ASSERT_TRUE(f.Image->DrawStructureBitmapInit(f.Top, *f.Data, f.Layers));
    EXPECT_EQ(f.Image->View.PixelShift, TPoint{});
}

TEST(ScrollBufferLimitMessage, CentredOnThePicture)
{
    TCanvas canvas(600, 200);
    canvas.Image().fill(qRgb(0, 0, 255));
    DrawScrollBufferLimitMessage(canvas, QStringLiteral("DejaVu Sans"), 0xFFFFFF, 0x000000);
    const TSize extent = MeasureText(canvas.Font.Font, ScrollBufferLimitMessage());
    const int left = (600 - extent.cx) / 2, top = (200 - extent.cy) / 2;
    // The text cell is on the background colour; outside it the picture is untouched.
    EXPECT_EQ(canvas.Pixel(left + 1, top + 1), 0x000000u);
    EXPECT_EQ(canvas.Pixel(left - 2, top + 1), QRgbToTColor(qRgb(0, 0, 255)));
    EXPECT_GT(CountPixels(canvas.Image(), qRgb(255, 255, 255)), 0);
    EXPECT_EQ(canvas.Font.Font.pixelSize(), FontPixelSize(24));
}

// Whether a column of the picture is still all of one colour: no text cell reaches it.
static bool ColumnIs(const TCanvas& canvas, int x, QRgb colour)
{
    for (int y = 0; y < canvas.Height(); ++y)
        if (canvas.Image().pixel(x, y) != (colour | 0xFF000000u))
            return false;
    return true;
}

// A picture narrower than the 24-point message gets it whole in a smaller size, never cut at
// both edges; a wide one keeps 24 points.
TEST(ScrollBufferLimitMessage, WrittenWholeInANarrowPicture)
{
    for (int width : {900, 520, 300, 200}) {
        SCOPED_TRACE(width);
        TCanvas canvas(width, 120);
        canvas.Image().fill(qRgb(0, 0, 255));
        DrawScrollBufferLimitMessage(canvas, QStringLiteral("DejaVu Sans"), 0xFFFFFF, 0x000000);
        EXPECT_TRUE(ColumnIs(canvas, 0, qRgb(0, 0, 255)));
        EXPECT_TRUE(ColumnIs(canvas, width - 1, qRgb(0, 0, 255)));
        const int cell = CountPixels(canvas.Image(), qRgb(0, 0, 0));
        const int fill = CountPixels(canvas.Image(), qRgb(0, 0, 255));
        EXPECT_GT(width * 120 - cell - fill, 0) << "the glyphs are written";
        if (width == 900) {
            EXPECT_EQ(canvas.Font.Font.pixelSize(), FontPixelSize(24));
        }
    }
}
