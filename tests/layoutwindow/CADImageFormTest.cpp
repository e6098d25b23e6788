// The layout window with a fake main window: full redraws, the partner window, the scroll bars,
// the navigation commands, and what the window refuses to do.
#include "layoutdb/ReferenceGraph.h"
#include "layoutdb/SpatialIndex.h"
#include "layoutdb/StructurePasses.h"
#include "FakeHost.h"
#include "layoutwindow/CADImageForm.h"
#include "layoutwindow/ConfirmMessage.h"
#include "tests/support/GdsBuilder.h"
#include "tests/support/ReadBytes.h"

#include <QLabel>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// One solid box covering 0..1000 x 0..600.
QByteArray WideBox()
{
    GdsBuilder b;
    b.Begin().Structure("TOP");
    b.BoundaryElement(1, {{0, 0}, {1000, 0}, {1000, 600}, {0, 600}, {0, 0}});
    b.EndStr().EndLib();
    return b.Bytes();
}

struct TWindowFixture {
    TFakeHost Host;
    std::unique_ptr<TCADImageForm> Window;

    explicit TWindowFixture(int width = 400, int height = 300)
    {
        Load(Host.Data->GDS2Stream[0], WideBox());
        Host.Data->AxisLineMode = 0;
        Host.Data->IsDrawGrid = false;
        Window = std::make_unique<TCADImageForm>(Host, 0);
        Window->PanelMainCilent->setFixedSize(width, height);
        Window->resize(width + 40, height + 40);
        Window->adjustSize();
        Host.Windows[0] = Window.get();
    }
    void Fit()
    {
        Window->View.DisplayPointMin = {0, 0};
        Window->View.DisplayPointMax = {1000, 600};
        Window->DrawStructure(0);
    }
};

}  // namespace

TEST(CADImageForm, FullRedrawComposesTheStructureAndSetsTheBars)
{
    TWindowFixture f;
    EXPECT_FALSE(f.Window->ImageScrollEnable);
    f.Fit();
    EXPECT_EQ(f.Window->StructureIndex, 0);
    EXPECT_TRUE(f.Window->ImageScrollEnable);
    EXPECT_EQ(f.Host.Compositions, 1);
    EXPECT_TRUE(f.Host.StatusTexts[2].startsWith("Draw: "));
    EXPECT_TRUE(f.Host.StatusTexts[2].endsWith("mSec"));
    EXPECT_EQ(f.Window->HorizontalBar.PageSize, 1000);
    EXPECT_EQ(f.Window->HorizontalBar.Position, -500);
    EXPECT_EQ(f.Window->ScrollBarCADImageH->value(), -500);
    // The box's outline runs along the margin.
    const QImage& picture = f.Window->CADImage.Image();
    const TPoint corner = CADToCanvasPoint(f.Window->View, {0, 0});
    EXPECT_NE(picture.pixel(corner.X, corner.Y), qRgb(0, 0, 0));

    // An empty structure index clears the window.
    f.Window->DrawStructure(-1);
    EXPECT_EQ(f.Window->StructureIndex, -1);
}

TEST(CADImageForm, TilesNeverRenderedShowTheBackground)
{
    // 801 pixels: the centre tiles cover 800 columns; with the outer ring off the last column
    // comes from a tile never rendered.
    TWindowFixture f(801, 300);
    f.Host.Data->UseOuterImage = false;
    f.Host.Data->DisplayMargin = 0;
    f.Host.LayerTable[0].PatternIndex = 1;
    f.Fit();
    const QImage& picture = f.Window->CADImage.Image();
    ASSERT_EQ(picture.width(), 801);
    EXPECT_EQ(f.Window->DevidedBitmapWidth, 200);
    for (int y = 0; y < 300; y += 7)
        ASSERT_EQ(picture.pixel(800, y), qRgb(0, 0, 0)) << y;
    EXPECT_NE(picture.pixel(400, 150), qRgb(0, 0, 0));  // the solid box elsewhere
}

TEST(CADImageForm, ARedrawAskedForDuringARedrawIsIgnored)
{
    TWindowFixture f;
    f.Fit();
    int nested = 0;
    f.Host.OnComposition = [&] {
        ++nested;
        f.Window->DrawStructure(0);
    };
    f.Window->CADMenu_FittoScreenClick();
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(f.Host.Compositions, 2);
    EXPECT_TRUE(f.Window->ImageScrollEnable);
}

TEST(CADImageForm, NavigationNeedsAShownStructureAndAFinishedRedraw)
{
    TWindowFixture f;
    f.Window->DrawZoomAt({100, 100}, true);
    f.Window->ShiftImageByWheel(0.5, 0.0);
    f.Window->CADMenu_FittoScreenClick();
    EXPECT_EQ(f.Host.Compositions, 0);

    f.Fit();
    const TPoint cursor{150, 120};
    const TPoint under = CanvasToCADPoint(f.Window->View, cursor);
    f.Window->DrawZoomAt({cursor.X, cursor.Y}, true);
    const TPoint after = CADToCanvasPoint(f.Window->View, under);
    EXPECT_LE(std::abs(after.X - cursor.X), 1);
    EXPECT_LE(std::abs(after.Y - cursor.Y), 1);
    EXPECT_EQ(f.Window->View.DisplayPointMax.X - f.Window->View.DisplayPointMin.X, 600);

    // The horizontal bar moves the view along the structure: 100 per mille of the structure's
    // 1000 units move the sum of the view's ends by 100, its centre by 50.
    const TPoint before = f.Window->View.DisplayPointMin;
    f.Window->ScrollBarCADImageH->setValue(f.Window->ScrollBarCADImageH->value() + 100);
    EXPECT_EQ(f.Window->View.DisplayPointMin.X, before.X + 50);
    EXPECT_EQ(f.Window->View.DisplayPointMin.Y, before.Y);

    f.Window->MoveToXY(500, 300);
    EXPECT_EQ((f.Window->View.ScreenPointMin.X + f.Window->View.ScreenPointMax.X) / 2, 500);
}

TEST(CADImageForm, TheMinimumViewCountsWhatThePictureShows)
{
    // 400 x 300 pixels, margins of 40: 320 x 220 inside. A request 40 units wide and 400 high
    // fills the picture's height and shows far more than 100 units across.
    TWindowFixture f;
    f.Fit();
    const QPoint centre{200, 150};
    const auto shortSide = [&] { return 220.0 / f.Window->View.DisplayZoomRatio; };
    f.Window->View.DisplayPointMin = {380, 100};
    f.Window->View.DisplayPointMax = {420, 500};
    f.Window->DrawStructure(0);
    EXPECT_FLOAT_EQ(f.Window->View.DisplayZoomRatio, 220.0f / 400.0f);
    const TPoint middle = CADToCanvasPoint(f.Window->View, {400, 300});
    EXPECT_LE(std::abs(middle.X - centre.x()) + std::abs(middle.Y - centre.y()), 2);

    // Zooming in goes on until one more step would show less than 100 units up the picture.
    float last = f.Window->View.DisplayZoomRatio;
    int steps = 0;
    for (; steps < 20; ++steps) {
        f.Window->DrawZoomAt(centre, true);
        if (f.Window->View.DisplayZoomRatio == last)
            break;
        last = f.Window->View.DisplayZoomRatio;
        EXPECT_GE(shortSide(), 100.0);
    }
    EXPECT_EQ(steps, 2);
    EXPECT_LT(shortSide(), 100.0 / 0.6);

    // The refused step leaves the request as drawn, so zooming out shows more, not less.
    const TPoint drawnMin = f.Window->View.DisplayPointMin, drawnMax = f.Window->View.DisplayPointMax;
    f.Window->DrawZoomAt(centre, true);
    EXPECT_EQ(f.Window->View.DisplayPointMin, drawnMin);
    EXPECT_EQ(f.Window->View.DisplayPointMax, drawnMax);
    f.Window->DrawZoomAt(centre, false);
    EXPECT_LT(f.Window->View.DisplayZoomRatio, last);
}

TEST(CADImageForm, PartnerWindowFollowsInTwoWindowMode)
{
    TWindowFixture f;
    Load(f.Host.Data->GDS2Stream[1], WideBox());
    auto partner = std::make_unique<TCADImageForm>(f.Host, 1);
    partner->PanelMainCilent->setFixedSize(400, 300);
    partner->adjustSize();
    f.Host.Windows[1] = partner.get();
    f.Host.Data->IsSingleImage = false;
    partner->View.DisplayPointMin = {0, 0};
    partner->View.DisplayPointMax = {1000, 600};
    partner->DrawStructure(0);
    const int compositions = f.Host.Compositions;

    f.Window->View.DisplayPointMin = {100, 100};
    f.Window->View.DisplayPointMax = {400, 300};
    f.Window->DrawStructure(0);
    EXPECT_EQ(partner->View.DisplayPointMin, (TPoint{100, 100}));
    EXPECT_EQ(partner->View.DisplayPointMax, (TPoint{400, 300}));
    EXPECT_EQ(partner->View.DisplayZoomRatio, f.Window->View.DisplayZoomRatio);
    EXPECT_EQ(f.Host.Compositions, compositions + 2);
    f.Host.Windows[1] = nullptr;
}

namespace {

TRuler HorizontalRuler(int32_t y)
{
    TRuler r;
    r.BeginPoint = {100, y};
    r.EndPoint = {900, y};
    r.RulerLength = 0.8;
    r.Using = true;
    return r;
}

}  // namespace

TEST(CADImageFormMeasure, RulersAreComposedAndADeletedRulerDisappearsAtOnce)
{
    TWindowFixture f;
    f.Host.Data->RulerLineColor = 0x00FF00;
    f.Fit();
    TCADImageForm& w = *f.Window;
    const TPoint mid = CADToCanvasPoint(w.View, {500, 300});
    const QRgb green = qRgb(0, 255, 0);
    EXPECT_NE(w.CADImage.Image().pixel(mid.X, mid.Y), green);
    ASSERT_EQ(w.RulerStore.AddRuler(HorizontalRuler(300)), 0);
    w.CADImageRefresh();
    EXPECT_EQ(w.CADImage.Image().pixel(mid.X, mid.Y), green);
    EXPECT_TRUE(f.Host.ClearRulerEnabled);

    w.RulerStore.SelectedRulerIndex = 0;
    w.DeleteRuler();
    EXPECT_NE(w.CADImage.Image().pixel(mid.X, mid.Y), green);
    EXPECT_FALSE(f.Host.ClearRulerEnabled);
}

TEST(CADImageFormMeasure, ConfirmationDeletesTheRulerItWasAskedAbout)
{
    TWindowFixture f;
    f.Fit();
    TCADImageForm& w = *f.Window;
    TConfirmMessageForm dialog;
    w.RulerStore.AddRuler(HorizontalRuler(300));
    w.RulerStore.AddRuler(HorizontalRuler(200));
    dialog.AskDeleteRuler(&w, 1, w.RulerStore.Rulers[1], {0, 0});
    EXPECT_EQ(dialog.Label1->text(), QStringLiteral("Delete This Ruler?"));
    w.RulerStore.SelectedRulerIndex = 0;  // the mouse moved on to another ruler
    dialog.Button1Click();
    EXPECT_TRUE(w.RulerStore.Rulers[0].Using);
    EXPECT_FALSE(w.RulerStore.Rulers[1].Using);

    // The ruler asked about was replaced in the meantime: OK deletes nothing.
    dialog.AskDeleteRuler(&w, 0, w.RulerStore.Rulers[0], {0, 0});
    w.RulerStore.ClearRulers();
    w.RulerStore.AddRuler(HorizontalRuler(100));
    dialog.Button1Click();
    EXPECT_TRUE(w.RulerStore.Rulers[0].Using);
    dialog.AskDeleteRuler(&w, 0, w.RulerStore.Rulers[0], {0, 0});
    dialog.Button2Click();
    EXPECT_TRUE(w.RulerStore.Rulers[0].Using);
}

TEST(CADImageFormMeasure, PolygonDataNeedsALayerRowAndFillsTheClipboard)
{
    TWindowFixture f;
    f.Fit();
    TCADImageForm& w = *f.Window;
    const TPoint pixel = CADToCanvasPoint(w.View, {500, 300});
    w.GetPolygonData(pixel);
    EXPECT_EQ(f.Host.ClipboardText, QStringLiteral("before"));
    EXPECT_TRUE(f.Host.Data->PolygonDataText.isEmpty());

    f.Host.LayerRow = 1;
    w.GetPolygonData(pixel);
    const QString once = f.Host.ClipboardText;
    EXPECT_TRUE(once.startsWith(QStringLiteral("Layer=1\r\n0, 0\r\n1, 0\r\n1, 0.6\r\n"))) << once.toStdString();
    EXPECT_TRUE(once.endsWith(QStringLiteral("\r\n\r\n")));
    w.GetPolygonData(pixel);
    EXPECT_EQ(f.Host.ClipboardText, once + once);
    EXPECT_TRUE(w.PolygonDataElements[0].Using);
    EXPECT_FALSE(w.PolygonDataElements[1].Using);
    // An empty spot adds nothing, and the clipboard gets the whole text again.
    f.Host.ClipboardText.clear();
    w.GetPolygonData(CADToCanvasPoint(w.View, {1100, 300}));
    EXPECT_EQ(f.Host.ClipboardText, once + once);
    w.ClearPolygonData();
    EXPECT_FALSE(w.PolygonDataElements[0].Using);
}

TEST(CADImageFormMeasure, AutomaticRulerFillsTheStoreAndDropsAHiddenLayerChoice)
{
    TWindowFixture f;
    f.Fit();
    TCADImageForm& w = *f.Window;
    f.Host.LayerRow = 6;
    f.Host.LayerTable[5].DataUsing = false;
    w.MakeAutoRuler(CADToCanvasPoint(w.View, {500, 300}));
    EXPECT_EQ(f.Host.LayerRow, 0);
    EXPECT_FALSE(w.AutoRulerBusy);
    ASSERT_TRUE(w.RulerStore.Rulers[0].Using);
    ASSERT_TRUE(w.RulerStore.Rulers[1].Using);
    EXPECT_EQ(w.RulerStore.Rulers[0].BeginPoint, (TPoint{0, 300}));
    EXPECT_EQ(w.RulerStore.Rulers[0].EndPoint, (TPoint{1000, 300}));
    EXPECT_EQ(w.RulerStore.Rulers[1].EndPoint, (TPoint{500, 600}));
    EXPECT_EQ(w.RulerStore.RulerCount, 1);
    EXPECT_TRUE(f.Host.ClearRulerEnabled);
}

TEST(CADImageFormMeasure, SnapAndCursorMarker)
{
    TWindowFixture f;
    f.Fit();
    TCADImageForm& w = *f.Window;
    // The box's right edge is within reach of a pixel just inside it.
    const TPoint near = CADToCanvasPoint(w.View, {996, 310});  // reach: 8 x 1 unit
    const TSnapPoint r = w.SnapCursorPoint(near);
    EXPECT_EQ(r.Layer, 0);
    EXPECT_EQ(r.Point.X, 1000);
    EXPECT_TRUE(w.ImageScrollEnable);  // a finished search leaves both switched on
    EXPECT_TRUE(w.ChangeCursorEnable);
    w.CursorCADPoint = r.Point;
    w.CursorPoint = CADToCanvasPoint(w.View, r.Point);
    w.CursorLayer = r.Layer;
    w.DrawCursorMarker();
    EXPECT_EQ(f.Host.StatusTexts[1], QStringLiteral("(1um, 0.25um) "));
}

TEST(CADImageFormMeasure, FixedRulerStripsArePaintedWithTheFullComposition)
{
    TWindowFixture f;
    f.Host.Data->DisplayFixRuler = true;
    f.Fit();
    const TCADImageForm& w = *f.Window;
    ASSERT_EQ(w.ImageTopRuler.Width(), w.CADImage.Width() + 20);
    ASSERT_EQ(w.ImageTopRuler.Height(), 20);
    ASSERT_EQ(w.ImageLeftRuler.Width(), 20);
    ASSERT_EQ(w.ImageLeftRuler.Height(), w.CADImage.Height());
    // Black ticks on the base line of each strip, over the button-face background.
    int topTicks = 0, leftTicks = 0;
    for (int x = 20; x < w.ImageTopRuler.Width(); ++x)
        topTicks += w.ImageTopRuler.Pixel(x, 15) == 0 ? 1 : 0;
    for (int y = 0; y < w.ImageLeftRuler.Height(); ++y)
        leftTicks += w.ImageLeftRuler.Pixel(15, y) == 0 ? 1 : 0;
    EXPECT_GT(topTicks, 5);
    EXPECT_GT(leftTicks, 5);
    EXPECT_NE(w.ImageTopRuler.Pixel(5, 5), 0u);  // the corner above the left strip stays blank
}
