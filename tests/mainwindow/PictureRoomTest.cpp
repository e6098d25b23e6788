// The room of the layout pictures: in every state of the main window, and after every change
// between states, each shown layout window fills its image panel, its picture fills the window
// less the fixed-ruler strips and the scroll bars, the panels of the main window leave no gap,
// and the drawn image is the picture's size once the redraw it waits for has run.
#include "layoutwindow/CADImageForm.h"
#include "layoutwindow/RulerLayout.h"
#include "mainwindow/ApplicationWindows.h"
#include "mainwindow/CompareProgressPanel.h"
#include "mainwindow/Config.h"
#include "mainwindow/Main.h"
#include "tests/support/FileBytes.h"
#include "tests/support/GdsBuilder.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QScrollBar>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

GdsBuilder Layout()
{
    GdsBuilder b;
    b.Begin().Structure("TOP");
    b.BoundaryElement(1, {{0, 0}, {4000, 0}, {4000, 1000}, {0, 1000}, {0, 0}});
    b.BoundaryElement(2, {{0, 2000}, {1000, 2000}, {1000, 3000}, {0, 3000}, {0, 2000}});
    b.EndStr().EndLib();
    return b;
}

class PictureRoomTest : public ::testing::Test {
protected:
    void TearDown() override { DestroyApplicationWindows(); }

    // One run at the default 1024 x 800 with the layout open in window 0 (and in window 1 once
    // two-window mode is on).
    void Start(const QByteArray& settings = {})
    {
        if (!settings.isEmpty())
            WriteBytes(Dir.filePath(QStringLiteral("quillane.ini")), settings);
        ASSERT_TRUE(Layout().Save(Dir.filePath(QStringLiteral("chip.gds"))));
        CreateApplicationWindows();
        MainForm->StartDetachedProcess = [](const QString&, const QStringList&) { return true; };
        MainForm->ScreenWorkAreas = [] { return std::vector<QRect>{{0, 0, 1280, 1024}}; };
        const QString executable = Dir.filePath(QStringLiteral("quillane"));
        MainForm->InitApplication(executable, {executable, Dir.filePath(QStringLiteral("chip.gds"))});
        Settle();
        ASSERT_EQ(MainForm->size(), QSize(1024, 800));
        ASSERT_GE(MainForm->CADImages[0]->StructureIndex, 0);
    }

    // The events a change posts, then the redraws that wait for a resize to settle, until no
    // redraw waits any more.
    static void Settle()
    {
        for (int round = 0; round < 5; ++round) {
            QCoreApplication::processEvents();
            bool redrawn = false;
            for (TCADImageForm* window : MainForm->CADImages) {
                if (window->TimerCADImageDraw->isActive()) {
                    window->TimerCADImageDraw->stop();
                    window->DrawStructure(window->StructureIndex);
                    redrawn = true;
                }
            }
            if (MainForm->TimerResizeRedraw->isActive()) {
                MainForm->TimerResizeRedraw->stop();
                QMetaObject::invokeMethod(MainForm->TimerResizeRedraw, "timeout");
                redrawn = true;
            }
            if (!redrawn)
                return;
        }
        FAIL() << "the redraws never settle";
    }

    static void SetFixedRulersInConfig(bool shown)
    {
        ConfigForm->show();
        ConfigForm->CheckBoxDisplayFixedRuler->setChecked(shown);
        ConfigForm->ButtonOKClick();
    }

    QTemporaryDir Dir;
};

// Rectangles and sizes as text, so that a failure shows their numbers.
std::string Box(const QRect& r)
{
    return std::to_string(r.width()) + " x " + std::to_string(r.height()) + " at " + std::to_string(r.x()) + ", " + std::to_string(r.y());
}
std::string Box(const QSize& s) { return std::to_string(s.width()) + " x " + std::to_string(s.height()); }

// The panels of a splitter stand one after the other, separated by the visible handles, and
// end at its far edge: no grey strip is left between or after them.
void ExpectSplitterFilled(const QSplitter& splitter)
{
    const bool across = splitter.orientation() == Qt::Horizontal;
    int expected = 0;
    for (int i = 0; i < splitter.count(); ++i) {
        const QWidget* panel = splitter.widget(i);
        if (!panel->isVisibleTo(&splitter))
            continue;
        if (expected > 0 && splitter.handle(i)->isVisibleTo(&splitter))
            expected += splitter.handleWidth();
        EXPECT_EQ(across ? panel->x() : panel->y(), expected) << "panel " << i;
        expected += across ? panel->width() : panel->height();
    }
    EXPECT_EQ(expected, across ? splitter.width() : splitter.height());
}

// A layout window fills what holds it, and its picture the window less the strips and bars;
// the image drawn last is as large as the picture.
void ExpectPictureFillsWindow(const TCADImageForm& window, bool rulers)
{
    if (!window.isWindow()) {
        EXPECT_EQ(Box(window.geometry()), Box(window.parentWidget()->rect()));
    }
    const int strip = rulers ? FixRulerStripSize : 0;
    const QRect room(QPoint(strip, strip), QPoint(window.width() - window.ScrollBarCADImageV->width() - 1,
                                                  window.height() - window.ScrollBarCADImageH->height() - 1));
    EXPECT_EQ(Box(window.PanelMainCilent->geometry()), Box(room));
    EXPECT_EQ(window.PanelTopRuler->isVisible(), rulers);
    EXPECT_EQ(window.PanelLeftRuler->isVisible(), rulers);
    EXPECT_EQ(Box(window.CADImage.Image().size()), Box(room.size()));
}

void ExpectMainWindowFilled(bool rulers)
{
    ExpectSplitterFilled(*MainForm->MainSplitter);
    ExpectPictureFillsWindow(*MainForm->CADImages[0], rulers);
    if (!MainForm->IsSingleImage) {
        ExpectSplitterFilled(*MainForm->SplitterCADImageCenter);
        ExpectPictureFillsWindow(*MainForm->CADImages[1], rulers);
    }
    // The right panel is never cut: it ends at the window's edge and has its whole room.
    const QWidget* right = MainForm->PanelMainRight;
    EXPECT_EQ(right->mapTo(MainForm, QPoint(right->width(), 0)).x(), MainForm->width());
    EXPECT_GE(right->width(), right->minimumSizeHint().width());
    // The status bar gives the size of window 0's picture, with or without the rulers.
    const QWidget* picture = MainForm->CADImages[0]->PanelMainCilent;
    EXPECT_EQ(MainForm->StatusBarPanels[0]->text().toStdString(),
              QStringLiteral("Image: %1, %2").arg(picture->width()).arg(picture->height()).toStdString());
}

int ImageWidthInStatusBar()
{
    return MainForm->StatusBarPanels[0]->text().section(QLatin1Char(' '), 1, 1).chopped(1).toInt();
}

struct TRoomStep {
    const char* Name;
    std::function<void()> Change;
    bool Rulers;
    bool PictureWidens = false;  // a folded list's room goes to the picture
};

TEST_F(PictureRoomTest, ThePictureFillsItsRoomInEveryStateAndAfterEveryChange)
{
    Start();
    const auto click = [](QToolButton* button) { return [button] { button->click(); }; };
    const std::vector<TRoomStep> steps = {
        {"start", [] {}, true},
        {"fixed rulers ticked off", [] { SetFixedRulersInConfig(false); }, false},
        {"resized", [] { MainForm->resize(900, 700); }, false},
        {"resized back", [] { MainForm->resize(1024, 800); }, false},
        {"fixed rulers ticked on", [] { SetFixedRulersInConfig(true); }, true},
        {"layer list folded", click(MainForm->SpeedButtonLayersListisible), true, true},
        {"layer list unfolded", click(MainForm->SpeedButtonLayersListisible), true},
        {"structure list folded", click(MainForm->SpeedButtonStructureListVisible), true, true},
        {"structure list unfolded", click(MainForm->SpeedButtonStructureListVisible), true},
        {"two-window mode", click(MainForm->ToolButtonCompareWindow), true},
        {"two windows without rulers", [] { SetFixedRulersInConfig(false); }, false},
        {"two windows resized", [] { MainForm->resize(1100, 760); }, false},
        {"single-window mode", click(MainForm->ToolButtonCompareWindow), false},
        {"layer list folded again", click(MainForm->SpeedButtonLayersListisible), false, true},
        {"two-window mode with the list folded", click(MainForm->ToolButtonCompareWindow), false},
        {"single-window mode with the list folded", click(MainForm->ToolButtonCompareWindow), false},
        {"layer list unfolded again", click(MainForm->SpeedButtonLayersListisible), false},
        {"maximised", [] { MainForm->showMaximized(); }, false},
        {"restored", [] { MainForm->showNormal(); }, false},
    };
    for (const TRoomStep& step : steps) {
        SCOPED_TRACE(step.Name);
        const int widthBefore = ImageWidthInStatusBar();
        step.Change();
        Settle();
        ExpectMainWindowFilled(step.Rulers);
        if (step.PictureWidens) {
            EXPECT_GT(ImageWidthInStatusBar(), widthBefore + 100) << "the picture takes the folded list's room";
        }
    }
}

// Showing the Window tool bar at the default size, maximised and in a left-half placement: the
// window keeps its size and every tool bar lies on it.
TEST_F(PictureRoomTest, ShowingTheWindowToolBarKeepsTheWindowsSize)
{
    Start();
    const std::vector<std::pair<const char*, std::function<void()>>> states = {
        {"default size", [] {}},
        {"maximised", [] { MainForm->showMaximized(); }},
        {"left half", [] {
             MainForm->showNormal();
             MainForm->ButtonWindowLeftHalfClick();
         }},
    };
    for (const auto& [name, enter] : states) {
        SCOPED_TRACE(name);
        enter();
        Settle();
        const QSize size = MainForm->size();
        MainForm->Action_ToolbarExecute(TToolbarPanel::Window);
        Settle();
        EXPECT_EQ(Box(MainForm->size()), Box(size));
        for (const QWidget* panel : MainForm->ToolbarPanels) {
            if (panel->isVisibleTo(MainForm->ControlBar_ToolButton)) {
                EXPECT_LE(panel->geometry().right(), MainForm->ControlBar_ToolButton->width() - 1);
            }
        }
        ExpectMainWindowFilled(true);
        MainForm->Action_ToolbarExecute(TToolbarPanel::Window);
    }
}

TEST_F(PictureRoomTest, FixedRulersOffInTheSettingsFileAreHiddenFromTheStart)
{
    Start("[CADImage]\r\nDisplayFixRuler=0\r\n");
    ASSERT_FALSE(MainForm->DisplayFixRuler);
    ExpectMainWindowFilled(false);
}

TEST_F(PictureRoomTest, TheBirdsEyePictureFillsItsWindow)
{
    Start();
    TCADImageForm& birdsEye = *MainForm->CADImages[2];
    MainForm->Action_BirdseyeViewWindowExecute();
    Settle();
    ASSERT_TRUE(birdsEye.isVisible());
    ExpectPictureFillsWindow(birdsEye, false);
    birdsEye.resize(birdsEye.width() + 150, birdsEye.height() - 60);
    Settle();
    ExpectPictureFillsWindow(birdsEye, false);
}

TEST_F(PictureRoomTest, TwoWindowModeKeepsTheWindowsSizeAndLeavingItRestoresThePanelWidths)
{
    Start();
    const int left = MainForm->PanelLeft->width();
    const int right = MainForm->PanelMainRight->width();
    MainForm->ToolButtonCompareWindow->click();
    Settle();
    EXPECT_EQ(MainForm->size(), QSize(1024, 800));
    EXPECT_GT(MainForm->PanelLeft->width(), left) << "the compare columns widen the layer list";
    EXPECT_EQ(MainForm->PanelMainRight->width(), right);
    ExpectMainWindowFilled(true);

    // The compare's progress panel lies over window 0's picture with its Interrupt button whole.
    TCADImageForm* window = MainForm->CADImages[0];
    MainForm->PanelProgress->ShowOver(window);
    QCoreApplication::processEvents();
    const QToolButton* interrupt = MainForm->PanelProgress->SpeedButtonInterrupt;
    const QRect button(interrupt->mapTo(window, QPoint(0, 0)), interrupt->size());
    EXPECT_TRUE(window->PanelMainCilent->geometry().contains(button)) << "the Interrupt button is not cut";
    EXPECT_GE(interrupt->width(), interrupt->sizeHint().width());
    // The layer label has room for the last layer's number.
    const QLabel* label = MainForm->PanelProgress->LabelProgressLayerNo;
    EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(QStringLiteral("Layer No. 256")));
    MainForm->PanelProgress->hide();

    MainForm->ToolButtonCompareWindow->click();
    Settle();
    EXPECT_EQ(MainForm->size(), QSize(1024, 800));
    EXPECT_EQ(MainForm->PanelLeft->width(), left);
    EXPECT_EQ(MainForm->PanelMainRight->width(), right);
    ExpectMainWindowFilled(true);
}

}  // namespace
