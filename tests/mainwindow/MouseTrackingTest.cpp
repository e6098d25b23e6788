// Layout window 0 of the running program after the steps that take the mouse or the keyboard away
// from its picture: the cursor follows the mouse, and the layer under the press is no longer solid,
// once a double-click's release went to the menu of the structures under the cursor; the main
// window's keys work once the mouse is back from the bird's-eye window. Input goes through the
// platform queue, so the open menu takes the mouse as it does on screen.
#include "layoutwindow/CADImageForm.h"
#include "common/Color.h"
#include "layoutdb/StructurePasses.h"
#include "layoutwindow/CursorMarker.h"
#include "mainwindow/ApplicationWindows.h"
#include "mainwindow/Main.h"
#include "tests/support/DueTimers.h"
#include "tests/support/GdsBuilder.h"
#include "tests/support/KeyStrokes.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// TOP: a wide box and CELL (a 100 x 100 square) placed at (2000, 0).
GdsBuilder Layout()
{
    const std::vector<GdsBuilder::Point> square{{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};
    GdsBuilder b;
    b.Begin().Structure("CELL").BoundaryElement(2, square).EndStr();
    b.Structure("TOP").SrefElement("CELL", {2000, 0});
    b.BoundaryElement(1, {{0, 0}, {4000, 0}, {4000, 1000}, {0, 1000}, {0, 0}}).EndStr().EndLib();
    return b;
}

// The structure a layout window shows each time its picture is painted, while the log lives.
class TPaintLog : public QObject {
public:
    explicit TPaintLog(const TCADImageForm& window) : Window_(window) { Window_.PanelMainCilent->installEventFilter(this); }
    ~TPaintLog() override { Window_.PanelMainCilent->removeEventFilter(this); }
    std::vector<int32_t> Shown;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            Shown.push_back(Window_.StructureIndex);
        return false;
    }

private:
    const TCADImageForm& Window_;
};

class MouseTrackingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CreateApplicationWindows();
        MainForm->StartDetachedProcess = [](const QString&, const QStringList&) { return true; };
        const QString executable = Dir.filePath(QStringLiteral("quillane"));
        const QString layout = Dir.filePath(QStringLiteral("chip.gds"));
        ASSERT_TRUE(Layout().Save(layout));
        MainForm->InitApplication(executable, {executable, layout});
        MainForm->show();
        QApplication::setActiveWindow(MainForm);
        ASSERT_EQ(QGuiApplication::applicationState(), Qt::ApplicationActive);
        ASSERT_GE(Window()->StructureIndex, 0);
        MainForm->SnapGrid = 0.001;  // one database unit: the cursor stays on the mouse's pixel
    }
    void TearDown() override { DestroyApplicationWindows(); }

    static TCADImageForm* Window() { return MainForm->CADImages[0]; }
    static QWidget* Picture() { return Window()->PanelMainCilent; }
    // A picture pixel in the coordinates of the main window, where the platform delivers it.
    static QPoint OnPicture(TPoint p) { return Picture()->mapTo(MainForm, QPoint(p.X, p.Y)); }
    static std::string PositionText() { return MainForm->StatusBarPanels[1]->text().toStdString(); }
    static int32_t Shown(const char* name) { return StructureNameToIndex(MainForm->GDS2Stream[0], QString::fromLatin1(name)); }

    // The status bar names the mouse's point, and the cursor's upright line stands in its column.
    static void ExpectTracked(TPoint mouse)
    {
        const TCADImageForm& w = *Window();
        const TPoint at = CADToCanvasPoint(w.View, w.CursorCADPoint);
        EXPECT_LE(std::abs(at.X - mouse.X), 1);
        EXPECT_LE(std::abs(at.Y - mouse.Y), 1);
        EXPECT_EQ(PositionText(), CursorStatusText(w.CursorCADPoint, MainForm->GDS2Stream[0].GDSHeader.UnitSecond).toStdString());
        int crossPixels = 0;
        for (int y = 0; y < w.CADImage.Height(); ++y)
            crossPixels += w.CADImage.Image().pixelColor(w.CursorPoint.X, y) == TColorToQColor(MainForm->CrossCursorColor) ? 1 : 0;
        EXPECT_GT(crossPixels, w.CADImage.Height() * 3 / 4) << "the cursor's upright line";
    }

    // The share of the picture pixels in rect (structure coordinates) drawn in a layer's colour:
    // 1 where the layer is drawn solid, none inside its outline otherwise.
    static double LayerColourShare(TPoint min, TPoint max, int slot)
    {
        const TCADImageForm& w = *Window();
        const TPoint a = CADToCanvasPoint(w.View, min), b = CADToCanvasPoint(w.View, max);
        const QRgb colour = TColorToQRgb(MainForm->Layers[static_cast<size_t>(slot)].Color);
        int inColour = 0, all = 0;
        for (int y = std::min(a.Y, b.Y); y <= std::max(a.Y, b.Y); ++y)
            for (int x = std::min(a.X, b.X); x <= std::max(a.X, b.X); ++x, ++all)
                inColour += (w.CADImage.Image().pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF) ? 1 : 0;
        return all == 0 ? 0.0 : static_cast<double>(inColour) / all;
    }
    // Keys as the platform sends them: to the focused widget of the active window.
    static void ShiftV()
    {
        SendKeys(QApplication::focusWidget(), {Down(Qt::Key_Shift, Qt::ShiftModifier), Down(Qt::Key_V, Qt::ShiftModifier),
                                               Up(Qt::Key_V, Qt::ShiftModifier), Up(Qt::Key_Shift)});
    }

    QTemporaryDir Dir;
};

TEST_F(MouseTrackingTest, TheCursorFollowsTheMouseAsSoonAsTheStructureChosenInTheDoubleClickMenuIsShown)
{
    QWindow* screenWindow = MainForm->windowHandle();
    const TPoint onCell = CADToCanvasPoint(Window()->View, {2050, 50});
    QTest::mouseMove(screenWindow, OnPicture(onCell));
    // Press, release, press (the platform's double-click), and the release the menu takes.
    QTest::mouseDClick(screenWindow, Qt::LeftButton, {}, OnPicture(onCell));
    QMenu* menu = Window()->PopupMenu_StructuresUnderCursor;
    ASSERT_TRUE(menu->isVisible());
    ASSERT_EQ(menu->actions().size(), 1);
    // The user moves onto the entry and clicks it.
    const QPoint entry = menu->actionGeometry(menu->actions()[0]).center();
    for (int step = 8; step >= 0; --step)
        QTest::mouseMove(menu->windowHandle(), entry + QPoint(step, 0));
    QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {}, entry);
    ASSERT_FALSE(menu->isVisible());
    ASSERT_EQ(Window()->StructureIndex, Shown("CELL"));

    const std::string atDoubleClick = PositionText();
    // Away from the square's edges, where nothing snaps.
    const int w = Window()->CADImage.Width(), h = Window()->CADImage.Height();
    for (const TPoint mouse : {TPoint{w / 3, h / 2}, TPoint{w / 2, h / 2 + w / 8}}) {
        SCOPED_TRACE(mouse.X);
        QTest::mouseMove(screenWindow, OnPicture(mouse));
        EXPECT_NE(PositionText(), atDoubleClick);
        ExpectTracked(mouse);
    }
}

TEST_F(MouseTrackingTest, MainWindowKeysReachTheMainWindowAsSoonAsTheMouseIsBackFromTheBirdseyeWindow)
{
    QWindow* screenWindow = MainForm->windowHandle();
    const int w = Window()->CADImage.Width(), h = Window()->CADImage.Height();
    QTest::mouseMove(screenWindow, OnPicture({w / 2, h / 2}));
    ShiftV();
    TCADImageForm* birdseye = MainForm->CADImages[2];
    ASSERT_TRUE(birdseye->isVisible());
    QCoreApplication::processEvents();  // the platform's activation comes through the event loop
    ASSERT_TRUE(birdseye->isActiveWindow()) << "the bird's-eye window takes the keyboard";
    // The mouse comes back onto the main window's picture.
    for (const TPoint mouse : {TPoint{w / 4, h / 4}, TPoint{w / 4 + 5, h / 4 + 5}})
        QTest::mouseMove(screenWindow, OnPicture(mouse));
    QCoreApplication::processEvents();
    EXPECT_TRUE(MainForm->isActiveWindow());
    ShiftV();
    EXPECT_FALSE(birdseye->isVisible()) << "Shift+V closes the bird's-eye window";
}

// The menu closes with the release of the double-click's press still owed to the picture, before
// or after the press's redraw timer has shown the layer solid. A structure chosen is drawn without
// the shown one being drawn again first; a dismissed menu redraws the shown one without the solid
// layer. Either way the timer is stopped: it would draw once more when due.
TEST_F(MouseTrackingTest, TheLayerUnderThePressIsNotLeftSolidOnceTheDoubleClickMenuTookTheRelease)
{
    QWindow* screenWindow = MainForm->windowHandle();
    QMenu* menu = Window()->PopupMenu_StructuresUnderCursor;
    QTimer* redrawTimer = Window()->TimerCADImageDraw;
    const auto choose = [menu] {
        const QPoint entry = menu->actionGeometry(menu->actions()[0]).center();
        QTest::mouseMove(menu->windowHandle(), entry);
        QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {}, entry);
    };
    const auto escape = [menu] { QTest::keyClick(menu, Qt::Key_Escape); };
    const auto clickBeside = [screenWindow] {
        const int w = Window()->CADImage.Width(), h = Window()->CADImage.Height();
        QTest::mouseClick(screenWindow, Qt::LeftButton, {}, OnPicture({w / 8, h / 8}));
    };
    struct TEnding {
        const char* Name;
        bool SolidShown;  // the timer was due while the menu was open
        std::function<void()> Close;
        const char* Shown;
        TPoint SquareMin, SquareMax;  // inside CELL's square, in the shown structure
    };
    const TEnding endings[] = {
        {"the structure chosen once the layer is solid", true, choose, "CELL", {20, 20}, {80, 80}},
        {"the structure chosen at once", false, choose, "CELL", {20, 20}, {80, 80}},
        {"the menu closed with Escape once the layer is solid", true, escape, "TOP", {2020, 20}, {2080, 80}},
        {"the menu closed with Escape at once", false, escape, "TOP", {2020, 20}, {2080, 80}},
        {"the menu closed by a click beside it once the layer is solid", true, clickBeside, "TOP", {2020, 20}, {2080, 80}},
    };
    for (const TEnding& e : endings) {
        SCOPED_TRACE(e.Name);
        // Just inside the left edge of CELL's square: the cursor snaps to that edge of layer 2.
        const TPoint onEdge = CADToCanvasPoint(Window()->View, {2010, 50});
        QTest::mouseMove(screenWindow, OnPicture(onEdge));
        ASSERT_EQ(Window()->CursorLayer, 1);
        QTest::mouseDClick(screenWindow, Qt::LeftButton, {}, OnPicture(onEdge));
        ASSERT_TRUE(menu->isVisible());
        // The press of the double-click shows the layer solid once the timer is due.
        ASSERT_TRUE(redrawTimer->isActive());
        if (e.SolidShown) {
            ASSERT_EQ(DeliverDueTimers(redrawTimer), 1);
            ASSERT_GT(LayerColourShare({2020, 20}, {2080, 80}, 1), 0.9);
        }
        TPaintLog painted(*Window());
        e.Close();
        QCoreApplication::processEvents();
        ASSERT_FALSE(menu->isVisible());
        ASSERT_EQ(Window()->StructureIndex, Shown(e.Shown));
        EXPECT_LT(LayerColourShare(e.SquareMin, e.SquareMax, 1), 0.1) << "as the menu closes";
        ASSERT_FALSE(painted.Shown.empty());
        if (Shown(e.Shown) != Shown("TOP")) {
            EXPECT_EQ(std::count(painted.Shown.begin(), painted.Shown.end(), Shown("TOP")), 0) << "TOP drawn again on the way";
        }
        EXPECT_FALSE(redrawTimer->isActive());
        EXPECT_EQ(DeliverDueTimers(redrawTimer), 0) << "a redraw due later";
        const int w = Window()->CADImage.Width(), h = Window()->CADImage.Height();
        QTest::mouseMove(screenWindow, OnPicture({w / 3, h / 2}));
        EXPECT_LT(LayerColourShare(e.SquareMin, e.SquareMax, 1), 0.1) << "after a move";
        EXPECT_FALSE(Window()->MouseLeftDragging) << "the press has ended";
        if (Window()->StructureIndex != Shown("TOP")) {
            Window()->AscendHierarchy();
            EXPECT_LT(LayerColourShare({2020, 20}, {2080, 80}, 1), 0.1) << "back up";
        }
    }
}

}  // namespace
