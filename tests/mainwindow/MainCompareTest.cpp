// The main window's compare mode: the switch between one and two layout windows, a compare run
// from the commands, the layer list's counts and the result dialog's opener.
#include "analysis/CompareItemSearch.h"
#include "common/BusyGuard.h"
#include "layoutwindow/CADImageForm.h"
#include "layoutwindow/CursorMarker.h"
#include "mainwindow/ApplicationWindows.h"
#include "mainwindow/CompareProgressPanel.h"
#include "mainwindow/LayerListView.h"
#include "mainwindow/Main.h"
#include "mainwindow/SelectWindow.h"
#include "mainwindow/ShortcutKeyTables.h"
#include "mainwindow/StructureListView.h"
#include "tests/support/BrushFill.h"
#include "tests/support/CountPixels.h"
#include "tests/support/GdsBuilder.h"
#include "tests/support/KeyStrokes.h"
#include "tests/support/MouseGesture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSlider>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>

#include <array>
#include <functional>

namespace {

// TOP: a square on layer 1 at x = shift and a fixed square on layer 2.
GdsBuilder Layout(int32_t shift)
{
    GdsBuilder b;
    b.Begin().Structure("TOP");
    b.BoundaryElement(1, {{shift, 0}, {shift + 1000, 0}, {shift + 1000, 1000}, {shift, 1000}, {shift, 0}});
    b.BoundaryElement(2, {{0, 2000}, {1000, 2000}, {1000, 3000}, {0, 3000}, {0, 2000}});
    b.EndStr().EndLib();
    return b;
}

// TOP of data set 1 for the dialog's totals: the square of layer 1 moved by 100 and cut into two
// halves, so a simple compare reports 2 (window 0) and 1 (window 1) differences and a Boolean one
// the two strips, 1 and 1.
GdsBuilder MovedHalves()
{
    GdsBuilder b;
    b.Begin().Structure("TOP");
    b.BoundaryElement(1, {{100, 0}, {600, 0}, {600, 1000}, {100, 1000}, {100, 0}});
    b.BoundaryElement(1, {{600, 0}, {1100, 0}, {1100, 1000}, {600, 1000}, {600, 0}});
    b.BoundaryElement(2, {{0, 2000}, {1000, 2000}, {1000, 3000}, {0, 3000}, {0, 2000}});
    b.EndStr().EndLib();
    return b;
}

// The brushes of the search dialog's brush box, in its order (see BrushFillPhase).
constexpr char HighlightBrushes[] = {'#', ' ', '/', '\\', '+', 'x', '-', '|'};

class MainCompareTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CreateApplicationWindows();
        MainForm->StartDetachedProcess = [](const QString&, const QStringList&) { return true; };
        const QString executable = Dir.filePath(QStringLiteral("quillane"));
        MainForm->InitApplication(executable, {executable});
    }
    void TearDown() override { DestroyApplicationWindows(); }
    QString Write(const QString& name, const GdsBuilder& layout)
    {
        const QString path = Dir.filePath(name);
        EXPECT_TRUE(layout.Save(path));
        return path;
    }
    void SwitchMode()
    {
        MainForm->ToolButtonCompareWindow->click();
    }
    // Both files open in two-window mode.
    void OpenPair(int32_t shift)
    {
        MainForm->OpenDataFile(Write(QStringLiteral("a.gds"), Layout(0)));
        SwitchMode();
        MainForm->OpenDataFile(Write(QStringLiteral("b.gds"), Layout(shift)));
        ASSERT_GE(MainForm->CADImages[0]->StructureIndex, 0);
        ASSERT_GE(MainForm->CADImages[1]->StructureIndex, 0);
    }
    // The program on screen and in front, as the user has it.
    static void ShowActive()
    {
        MainForm->resize(1024, 800);
        MainForm->show();
        QApplication::setActiveWindow(MainForm);
        MainForm->MouseButtonsNow = [] { return Qt::MouseButtons(Qt::NoButton); };
    }
    // The pointer moves onto a point of layout window `window`'s picture, through the platform.
    static void MovePointer(int window, QPoint to)
    {
        const QWidget* picture = MainForm->CADImages[static_cast<size_t>(window)]->PanelMainCilent;
        QTest::mouseMove(MainForm->windowHandle(), picture->mapTo(MainForm, to));
    }
    // Key events as the platform sends them: each to the widget that has the keyboard then, or to
    // the main window when none has.
    static void Type(const std::vector<TKeyStep>& steps)
    {
        for (const TKeyStep& step : steps) {
            QWidget* focus = QApplication::focusWidget();
            SendKeys(focus != nullptr ? focus : MainForm, {step});
        }
    }
    QString CountText(int slot, int column) const
    {
        for (int i = 0; i < MainForm->ListViewLayer->topLevelItemCount(); ++i) {
            QTreeWidgetItem* row = MainForm->ListViewLayer->topLevelItem(i);
            if (TLayerListView::RowSlot(row) == slot)
                return row->text(column);
        }
        return {};
    }
    QTemporaryDir Dir;
};

} // namespace

TEST_F(MainCompareTest, ModeSwitchShowsBothWindowsAndHidesTheBirdsEye)
{
    MainForm->CADImages[2]->show();
    MainForm->ToolButtonBirdseyeView->setChecked(true);
    SwitchMode();
    EXPECT_FALSE(MainForm->IsSingleImage);
    EXPECT_FALSE(MainForm->ToolButtonBirdseyeView->isChecked());
    EXPECT_FALSE(MainForm->ToolButtonWireTrace->isEnabled());
    EXPECT_FALSE(MainForm->ToolButtonMemo->isEnabled());
    EXPECT_TRUE(MainForm->PanelCADImage1->isVisibleTo(MainForm));
    EXPECT_TRUE(MainForm->StructureLists[1]->isVisibleTo(MainForm));
    EXPECT_FALSE(MainForm->CADImages[2]->isVisible());
    EXPECT_EQ(MainForm->SplitterCADImageCenter->orientation(), Qt::Horizontal);
    SwitchMode();
    EXPECT_TRUE(MainForm->IsSingleImage);
    EXPECT_TRUE(MainForm->ToolButtonWireTrace->isEnabled());
    EXPECT_FALSE(MainForm->PanelCADImage1->isVisibleTo(MainForm));
    EXPECT_FALSE(MainForm->StructureLists[1]->isVisibleTo(MainForm));

    MainForm->MultiImageVertical = false;
    SwitchMode();
    EXPECT_EQ(MainForm->SplitterCADImageCenter->orientation(), Qt::Vertical);
    EXPECT_EQ(MainForm->SplitterCADImageCenter->handleWidth(), 8);
}

// Back in one window, the commands that act on the window last used act on the one shown, not on
// window 1, which the mouse left last but is now hidden.
TEST_F(MainCompareTest, BackInOneWindowTheCommandsActOnTheShownWindow)
{
    OpenPair(0);
    TCADImageForm* shown = MainForm->CADImages[0];
    TCADImageForm* hidden = MainForm->CADImages[1];
    hidden->CADImageMouseMove(Qt::NoButton, hidden->PanelMainCilent->width() / 2, hidden->PanelMainCilent->height() / 2);
    ASSERT_EQ(MainForm->ActiveImageIndex, 1);
    SwitchMode();
    ASSERT_TRUE(MainForm->IsSingleImage);
    EXPECT_EQ(MainForm->ActiveImageIndex, 0);
    EXPECT_EQ(MainForm->ActiveDataIndex, 0);

    const TPoint fittedMin = shown->View.DisplayPointMin;
    const TPoint fittedMax = shown->View.DisplayPointMax;
    shown->View.DisplayPointMin = {fittedMin.X + 10, fittedMin.Y + 10};
    shown->View.DisplayPointMax = {fittedMin.X + 20, fittedMin.Y + 20};
    MainForm->Action_FitToScreenExecute();
    EXPECT_EQ(shown->View.DisplayPointMin, fittedMin);
    EXPECT_EQ(shown->View.DisplayPointMax, fittedMax);
}

TEST_F(MainCompareTest, AllLayerCompareSwitchesOnlyInTwoWindowMode)
{
    MainForm->Action_AllLayerNotCompareExecute();
    EXPECT_TRUE(MainForm->Layers[0].CompareEnable);
    SwitchMode();
    MainForm->Action_AllLayerNotCompareExecute();
    EXPECT_FALSE(MainForm->Layers[0].CompareEnable);
    EXPECT_FALSE(MainForm->Layers[255].CompareEnable);
    MainForm->Action_AllLayerCompareExecute();
    EXPECT_TRUE(MainForm->Layers[7].CompareEnable);
}

TEST_F(MainCompareTest, OneWindowToolsCompareItemsAndCountColumnsFollowTheMode)
{
    // The Layer menu and the layer list's popup share the two items; each sets them as it opens,
    // whatever state they were left in.
    auto compareItemsOn = [](QMenu* menu, bool leftOn) {
        QAction* const items[] = {MainForm->Action_AllLayerCompare, MainForm->Action_AllLayerNotCompare};
        for (QAction* item : items)
            item->setEnabled(leftOn);
        Q_EMIT menu->aboutToShow();
        return items[0]->isEnabled() && items[1]->isEnabled();
    };
    const std::initializer_list<QMenu*> layerMenus = {MainForm->MainMenu_Layer, MainForm->PopupMenu_LayerList};
    auto expectSingleWindowState = [&] {
        EXPECT_FALSE(MainForm->ToolButtonCompareStructure->isEnabled());
        EXPECT_TRUE(MainForm->ToolButtonBirdseyeView->isEnabled());
        for (QMenu* menu : layerMenus)
            EXPECT_FALSE(compareItemsOn(menu, true));
        EXPECT_TRUE(MainForm->ListViewLayer->isColumnHidden(TLayerListView::Compare0Column));
        EXPECT_TRUE(MainForm->ListViewLayer->isColumnHidden(TLayerListView::Compare1Column));
    };
    expectSingleWindowState();

    OpenPair(100);
    EXPECT_TRUE(MainForm->ToolButtonCompareStructure->isEnabled());
    EXPECT_FALSE(MainForm->ToolButtonBirdseyeView->isEnabled());
    MainForm->RunCommand(TCommand::BirdseyeViewWindow);  // Shift+V: the bird's-eye window stays closed
    EXPECT_FALSE(MainForm->CADImages[2]->isVisible());
    EXPECT_FALSE(MainForm->ToolButtonBirdseyeView->isChecked());
    for (QMenu* menu : layerMenus)
        EXPECT_TRUE(compareItemsOn(menu, false));
    EXPECT_FALSE(MainForm->ListViewLayer->isColumnHidden(TLayerListView::Compare0Column));
    EXPECT_FALSE(MainForm->ListViewLayer->isColumnHidden(TLayerListView::Compare1Column));
    // Compare needs a selected row in both structure lists.
    MainForm->StructureLists[1]->clearSelection();
    MainForm->CADImages[0]->DrawStructure(MainForm->CADImages[0]->StructureIndex);
    EXPECT_FALSE(MainForm->ToolButtonCompareStructure->isEnabled());

    SwitchMode();
    expectSingleWindowState();
    MainForm->RunCommand(TCommand::BirdseyeViewWindow);
    EXPECT_TRUE(MainForm->CADImages[2]->isVisible());
}

TEST_F(MainCompareTest, CompareFillsCountsAndTheDialogStepsThroughThem)
{
    OpenPair(100);
    MainForm->CompareWithMode(0);
    EXPECT_EQ(MainForm->Layers[0].Compare0, 1);
    EXPECT_EQ(MainForm->Layers[0].Compare1, 1);
    EXPECT_EQ(MainForm->Layers[1].Compare0, 0);
    EXPECT_EQ(CountText(0, TLayerListView::Compare0Column), QStringLiteral("1"));
    // Window 0 shows the moved square of data set 1.
    ASSERT_EQ(MainForm->CADImages[0]->TotalLayerCompareCount[0], 1);
    EXPECT_EQ(MainForm->CADImages[0]->CompareElements[0][0].PointMin, (TPoint{100, 0}));
    EXPECT_FALSE(MainForm->PanelProgress->isVisible());
    EXPECT_TRUE(MainForm->ToolButtonCompareWindow->isEnabled());

    // Mode 2: strips of 100 x 1000 each way (above the snap grid squared, 250 x 250).
    MainForm->CompareWithMode(2);
    ASSERT_EQ(MainForm->CADImages[1]->TotalLayerCompareCount[0], 1);
    EXPECT_EQ(MainForm->CADImages[1]->CompareElements[0][0].PointMax, (TPoint{100, 1000}));
    EXPECT_FALSE(MainForm->Layers[0].SimpleCompare);

    auto* dialog = CompareItemSearchForm;
    const int beyond = 10000;
    EXPECT_TRUE(MainForm->ListViewLayerDblClick(1, beyond));  // no differences: nothing opens
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(MainForm->ListViewLayerDblClick(0, 0));      // on the name: not the compare branch
    EXPECT_TRUE(MainForm->ListViewLayerDblClick(0, beyond));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->LabelCompare1TotalCount->text(), QStringLiteral("/ 1"));
    dialog->SpeedButtonCompare1CountUpClick();
    EXPECT_TRUE(MainForm->CADImages[1]->CompareElements[0][0].HighLight);
    EXPECT_EQ(MainForm->CADImages[1]->View.DisplayPointMin, (TPoint{0, 0}));

    // A new structure selection drops the results and zeroes the counts.
    MainForm->SelectAndDrawStructure();
    EXPECT_EQ(MainForm->Layers[0].Compare0, 0);
    EXPECT_FALSE(MainForm->CADImages[0]->HasDifferences());
}

TEST_F(MainCompareTest, ASearchCentresTheDifferenceAtTheClosestZoomAllowed)
{
    // Data set 1 has the square of layer 1 moved by 50 (strips 50 x 1000) and a 60 x 60 square
    // of layer 3 more; with a snap grid of 0.01 both are reported.
    GdsBuilder extra;
    extra.Begin().Structure("TOP");
    extra.BoundaryElement(1, {{50, 0}, {1050, 0}, {1050, 1000}, {50, 1000}, {50, 0}});
    extra.BoundaryElement(2, {{0, 2000}, {1000, 2000}, {1000, 3000}, {0, 3000}, {0, 2000}});
    extra.BoundaryElement(3, {{3000, 3000}, {3060, 3000}, {3060, 3060}, {3000, 3060}, {3000, 3000}});
    extra.EndStr().EndLib();
    // The default window size: two pictures wide enough for their margins.
    MainForm->resize(1024, 800);
    MainForm->OpenDataFile(Write(QStringLiteral("a.gds"), Layout(0)));
    SwitchMode();
    MainForm->OpenDataFile(Write(QStringLiteral("b.gds"), extra));
    MainForm->SnapGrid = 0.01;
    MainForm->CompareWithMode(2);
    TCADImageForm* window = MainForm->CADImages[0];
    ASSERT_EQ(window->TotalLayerCompareCount[0], 1);
    ASSERT_EQ(window->TotalLayerCompareCount[2], 1);
    auto* dialog = CompareItemSearchForm;

    struct TCase {
        int Slot;
        int Zoom;  // zoom bar position: 20 = 100 %, 19 = 80 %, 18 = 65 %
        TPoint Min, Max;
        bool AtTheMinimum;  // the difference is under 100 units both ways at this zoom
    } cases[] = {
        {0, 20, {1000, 0}, {1050, 1000}, false}, {0, 19, {1000, 0}, {1050, 1000}, false},
        {0, 18, {1000, 0}, {1050, 1000}, false}, {2, 20, {3000, 3000}, {3060, 3060}, true},
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(testing::Message() << "layer " << t.Slot + 1 << " zoom " << t.Zoom);
        MainForm->ListViewLayerDblClick(t.Slot, 10000);
        ASSERT_TRUE(dialog->isVisible());
        window->View.DisplayPointMin = {0, 0};  // the whole structure first
        window->View.DisplayPointMax = {3060, 3060};
        window->DrawStructure(window->StructureIndex);
        dialog->TrackBarZoom->setValue(t.Zoom);
        dialog->SpeedButtonCompare0CountUpClick();
        EXPECT_TRUE(window->CompareElements[static_cast<size_t>(t.Slot)][0].HighLight);

        // The difference sits in the middle of the picture, whole.
        const TViewGeometry& view = window->View;
        const TPoint centre = CADToCanvasPoint(view, {(t.Min.X + t.Max.X) / 2, (t.Min.Y + t.Max.Y) / 2});
        EXPECT_LE(std::abs(centre.X - view.ImageWidth / 2), 1);
        EXPECT_LE(std::abs(centre.Y - view.ImageHeight / 2), 1);
        const TPoint low = CADToCanvasPoint(view, t.Min), high = CADToCanvasPoint(view, t.Max);
        EXPECT_TRUE(low.X >= 0 && high.X <= view.ImageWidth && high.Y >= 0 && low.Y <= view.ImageHeight);
        // The picture never shows less than 100 units; a small difference is shown at that limit.
        const double across = std::min(view.ImageWidth, view.ImageHeight) - 2.0 * view.DisplayMargin;
        EXPECT_GE(across / view.DisplayZoomRatio, 100.0 - 1e-3);
        if (t.AtTheMinimum) {
            EXPECT_LE(across / view.DisplayZoomRatio, 100.0 + 1e-3);
        }
    }
}

// The window is live while a compare runs, so the layer list shows each layer's counts as soon
// as the layer is done, not the counts of before.
TEST_F(MainCompareTest, TheLayerListShowsEachLayerWhenItIsDone)
{
    OpenPair(100);
    QStringList seen;
    QObject::connect(MainForm->PanelProgress, &TCompareProgressPanel::LayerDone, MainForm, [&](int slot) {
        if (slot == 0)
            seen << CountText(0, TLayerListView::Compare0Column) << CountText(0, TLayerListView::Compare1Column);
    });
    MainForm->CompareWithMode(0);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("1"), QStringLiteral("1")}));
}

TEST_F(MainCompareTest, DuringACompareOpeningAndComparingWait)
{
    OpenPair(100);
    MainForm->ToolButtonClearRuler->setEnabled(false);
    const QString other = Write(QStringLiteral("c.gds"), Layout(300));
    bool fileOpenEnabled = true;
    // Runs in the compare's first message pass.
    QTimer::singleShot(0, MainForm, [&] {
        fileOpenEnabled = MainForm->ToolButtonGDSFileOpen->isEnabled();
        MainForm->OpenDataFile(other);
        MainForm->CompareWithMode(2);
        MainForm->ToolButtonCompareWindow->click();
    });
    MainForm->CompareWithMode(0);
    EXPECT_FALSE(fileOpenEnabled);
    EXPECT_NE(MainForm->DataFileName[1], other);
    EXPECT_TRUE(MainForm->Layers[0].SimpleCompare);  // the mode-2 compare did not run
    EXPECT_EQ(MainForm->Layers[0].Compare0, 1);
    EXPECT_FALSE(MainForm->IsSingleImage);
    EXPECT_TRUE(MainForm->ToolButtonGDSFileOpen->isEnabled());
    EXPECT_FALSE(MainForm->ToolButtonClearRuler->isEnabled());  // kept as it was
}

TEST_F(MainCompareTest, CommandsWaitWhileBusy)
{
    OpenPair(50);
    {
        const BusyGuard busy;
        MainForm->CompareWithMode(0);
        SwitchMode();
    }
    EXPECT_EQ(MainForm->Layers[0].Compare0, 0);
    EXPECT_FALSE(MainForm->IsSingleImage);
    EXPECT_TRUE(MainForm->ToolButtonCompareWindow->isChecked());
}

TEST_F(MainCompareTest, DifferencesKeepBlinkingAfterAPanOrAClickThatDrawsNothing)
{
    // The blink tick recomposes visible windows, and overlays are drawn while the program is active.
    MainForm->show();
    QApplication::setActiveWindow(MainForm);
    MainForm->MouseButtonsNow = [] { return Qt::MouseButtons(Qt::NoButton); };
    MainForm->SnapCursorToShape = false;
    OpenPair(100);
    MainForm->CompareWithMode(0);
    TCADImageForm* window = MainForm->CADImages[0];
    ASSERT_TRUE(window->HasDifferences());
    const QRgb layerColour = TColorToQRgb(MainForm->Layers[0].Color);
    const struct {
        const char* Gesture;
        QPoint Move;
    } cases[] = {{"pan", {80, 0}}, {"click", {0, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Gesture);
        ASSERT_TRUE(MainForm->TimerBlink->isActive());
        const QPoint from(window->CADImage.Width() / 2, window->CADImage.Height() / 2);
        // The press stops the blink; whatever the release draws, the blink goes on.
        LeftGesture(window->PanelMainCilent, from, from + c.Move);
        ASSERT_TRUE(MainForm->TimerBlink->isActive());
        int layerPixels[2] = {};
        for (int tick = 0; tick < 2; ++tick) {
            MainForm->TimerBlinkTimer();
            layerPixels[MainForm->BlinkPhase] = CountPixels(window->CADImage.Image(), layerColour);
        }
        // The differences are outlined in the layer colour in phase 0 only.
        EXPECT_GT(layerPixels[0], layerPixels[1]);
    }
}

// A blink tick at rest lays the differences kept for the view over the picture: it visits none of
// them. A new view visits those it shows.
TEST_F(MainCompareTest, ABlinkTickAtRestVisitsNoDifference)
{
    MainForm->resize(1024, 800);
    MainForm->show();
    QApplication::setActiveWindow(MainForm);
    MainForm->MouseButtonsNow = [] { return Qt::MouseButtons(Qt::NoButton); };
    // 30 x 30 squares on layer 1, moved by 100 in the second file: 900 differences a window.
    auto grid = [](int32_t shift) {
        GdsBuilder b;
        b.Begin().Structure("TOP");
        for (int32_t row = 0; row < 30; ++row)
            for (int32_t column = 0; column < 30; ++column) {
                const int32_t x = column * 2000 + shift, y = row * 2000;
                b.BoundaryElement(1, {{x, y}, {x + 1000, y}, {x + 1000, y + 1000}, {x, y + 1000}, {x, y}});
            }
        b.EndStr().EndLib();
        return b;
    };
    MainForm->OpenDataFile(Write(QStringLiteral("a.gds"), grid(0)));
    SwitchMode();
    MainForm->OpenDataFile(Write(QStringLiteral("b.gds"), grid(100)));
    MainForm->CompareWithMode(0);
    TCADImageForm* window = MainForm->CADImages[0];
    ASSERT_EQ(window->TotalLayerCompareCount[0], 900);
    ASSERT_TRUE(MainForm->TimerBlink->isActive());
    const QRgb layerColour = TColorToQRgb(MainForm->Layers[0].Color);
    auto ticks = [&](int count) {
        std::array<int, 2> layerPixels{};
        for (int tick = 0; tick < count; ++tick) {
            MainForm->TimerBlinkTimer();
            layerPixels[static_cast<size_t>(MainForm->BlinkPhase)] = CountPixels(window->CADImage.Image(), layerColour);
        }
        return layerPixels;
    };
    ticks(2);
    const int64_t visited = window->CompareOverlay.ElementsVisited();
    ASSERT_GE(visited, 900) << "the view shows every difference";
    const std::array<int, 2> atRest = ticks(6);
    EXPECT_EQ(window->CompareOverlay.ElementsVisited(), visited);
    EXPECT_GT(atRest[0], atRest[1]) << "the differences still blink";

    for (int step = 0; step < 4; ++step)
        window->DrawZoomAt(QPoint(window->CADImage.Width() / 2, window->CADImage.Height() / 2), true);
    const std::array<int, 2> zoomed = ticks(2);
    const int64_t visitedForTheView = window->CompareOverlay.ElementsVisited() - visited;
    EXPECT_GT(visitedForTheView, 0);
    EXPECT_LT(visitedForTheView, 900 / 2) << "only the differences near the view";
    EXPECT_GT(zoomed[0], zoomed[1]);
}

// The highlighted difference is filled with the brush chosen in the search dialog, in the chosen
// colour, over what the picture shows, and blinks with the other differences.
TEST_F(MainCompareTest, TheHighlightIsFilledWithTheChosenBrushAndBlinks)
{
    MainForm->resize(1024, 800);
    OpenPair(100);
    MainForm->CompareWithMode(0);
    TCADImageForm* window = MainForm->CADImages[0];
    ASSERT_EQ(window->TotalLayerCompareCount[0], 1);
    ASSERT_TRUE(MainForm->ListViewLayerDblClick(0, 10000));
    auto* dialog = CompareItemSearchForm;
    EXPECT_EQ(dialog->ComboBoxHighlightBrush->currentText(), QStringLiteral("bsDiagCross"));  // the default
    dialog->TrackBarZoom->setValue(17);  // the difference takes half the view
    dialog->SpeedButtonCompare0CountUpClick();
    const TCompareElement& shown = window->CompareElements[0][0];
    ASSERT_TRUE(shown.HighLight);
    dialog->ColorBoxHighlightPen->setCurrentIndex(dialog->ColorBoxHighlightPen->findText(QStringLiteral("Lime")));
    const QRgb lime = qRgb(0, 255, 0);
    // Inside the 2-pixel outline.
    const TPoint a = CADToCanvasPoint(window->View, shown.PointMin), b = CADToCanvasPoint(window->View, shown.PointMax);
    const QRect inside = QRect(QPoint(std::min(a.X, b.X), std::min(a.Y, b.Y)), QPoint(std::max(a.X, b.X), std::max(a.Y, b.Y))).adjusted(3, 3, -3, -3);
    ASSERT_GT(inside.width(), 40);
    ASSERT_GT(inside.height(), 40);
    ASSERT_TRUE(QRect(0, 0, window->CADImage.Width(), window->CADImage.Height()).contains(inside));
    auto picture = [&](int phase) {
        MainForm->BlinkPhase = phase;
        window->CADImageRefresh();
        return window->CADImage.Image().copy();
    };
    const QImage withoutDifferences = picture(1);
    ASSERT_EQ(dialog->ComboBoxHighlightBrush->count(), 8);
    for (int item = 0; item < 8; ++item) {
        SCOPED_TRACE(dialog->ComboBoxHighlightBrush->itemText(item).toStdString());
        dialog->ComboBoxHighlightBrush->setCurrentIndex(item);
        const QImage shownPhase = picture(0);
        EXPECT_TRUE(BrushFillPhase(shownPhase, withoutDifferences, inside, lime, HighlightBrushes[item]));
        EXPECT_EQ(CountPixels(shownPhase.copy(inside), lime) > 0, item != 1);
        EXPECT_EQ(picture(1), withoutDifferences) << "blink phase 1 shows no difference";
    }
}

// The zoom chosen in the search dialog stays for the whole run: the dialog opened again, on the
// same or another layer, searches at that zoom.
TEST_F(MainCompareTest, TheSearchDialogKeepsItsZoom)
{
    MainForm->resize(1024, 800);
    OpenPair(100);
    MainForm->CompareWithMode(0);
    auto* dialog = CompareItemSearchForm;
    ASSERT_TRUE(MainForm->ListViewLayerDblClick(0, 10000));
    dialog->TrackBarZoom->setValue(17);
    dialog->SpeedButtonCompare0CountUpClick();
    EXPECT_EQ(dialog->LabelZoom->text(), QStringLiteral(" Zoom: 50% "));
    dialog->close();
    ASSERT_TRUE(MainForm->ListViewLayerDblClick(0, 10000));
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->TrackBarZoom->value(), 17);
    dialog->SpeedButtonCompare1CountUpClick();
    EXPECT_EQ(dialog->LabelZoom->text(), QStringLiteral(" Zoom: 50% "));
    // Window 1 shows twice the 1000-unit square across its narrower side.
    const TViewGeometry& view = MainForm->CADImages[1]->View;
    const double across = std::min(view.ImageWidth, view.ImageHeight) - 2.0 * view.DisplayMargin;
    EXPECT_NEAR(across / view.DisplayZoomRatio, 2000.0, 20.0);
}

// An open search dialog follows a new compare: its layer's new totals, both sides from the start,
// the step buttons within the new totals; a compare that leaves the layer without differences
// closes it.
TEST_F(MainCompareTest, TheSearchDialogShowsTheTotalsOfANewCompare)
{
    MainForm->OpenDataFile(Write(QStringLiteral("a.gds"), Layout(0)));
    SwitchMode();
    MainForm->OpenDataFile(Write(QStringLiteral("b.gds"), MovedHalves()));
    MainForm->CompareWithMode(0);
    auto* dialog = CompareItemSearchForm;
    ASSERT_TRUE(MainForm->ListViewLayerDblClick(0, 10000));
    EXPECT_EQ(dialog->LabelCompare0TotalCount->text(), QStringLiteral("/ 2"));
    EXPECT_EQ(dialog->LabelCompare1TotalCount->text(), QStringLiteral("/ 1"));
    dialog->SpeedButtonCompare0CountUpClick();
    dialog->SpeedButtonCompare0CountUpClick();
    EXPECT_EQ(dialog->Compare0, 2);

    MainForm->CompareWithMode(2);
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->LabelCompare0TotalCount->text(), QStringLiteral("/ 1"));
    EXPECT_EQ(dialog->LabelCompare1TotalCount->text(), QStringLiteral("/ 1"));
    EXPECT_EQ(dialog->EditSearchItem0->text(), QStringLiteral("0"));
    for (int k = 0; k < 3; ++k)
        dialog->SpeedButtonCompare0CountUpClick();
    EXPECT_EQ(dialog->Compare0, 1);
    EXPECT_EQ(dialog->EditSearchItem0->text(), QStringLiteral("1"));
    EXPECT_TRUE(MainForm->CADImages[0]->CompareElements[0][0].HighLight);

    // Both strips below the snap grid squared: every count 0.
    MainForm->SnapGrid = 1.0;
    MainForm->CompareWithMode(2);
    EXPECT_EQ(MainForm->Layers[0].Compare0, 0);
    EXPECT_EQ(MainForm->Layers[0].Compare1, 0);
    EXPECT_FALSE(dialog->isVisible());
}

// The search dialog closes with the results it steps through: after the switch to one window, a
// replaced layout or another structure.
TEST_F(MainCompareTest, TheSearchDialogClosesWhenItsResultsGo)
{
    OpenPair(100);
    auto* dialog = CompareItemSearchForm;
    const struct {
        const char* What;
        std::function<void()> Action;
    } cases[] = {
        {"another structure", [] { MainForm->SelectAndDrawStructure(); }},
        {"one window", [this] { SwitchMode(); }},
        {"a replaced layout", [this] {
             MainForm->OpenDataFile(Write(QStringLiteral("c.gds"), Layout(0)));
             ASSERT_TRUE(SelectWindowForm->isVisible());
             SelectWindowForm->Button3Click();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        if (MainForm->IsSingleImage)
            SwitchMode();
        MainForm->CompareWithMode(0);
        ASSERT_TRUE(MainForm->ListViewLayerDblClick(0, 10000));
        ASSERT_TRUE(dialog->isVisible());
        c.Action();
        EXPECT_FALSE(dialog->isVisible());
    }
    // The replaced layout is identical: nothing to open the dialog on.
    MainForm->CompareWithMode(0);
    EXPECT_TRUE(MainForm->ListViewLayerDblClick(0, 10000));
    EXPECT_FALSE(dialog->isVisible());
}

// Results that go give their memory back, with what the windows drew from them: on a new structure
// selection and on the mode switch.
TEST_F(MainCompareTest, ClearedResultsGiveTheirMemoryBack)
{
    MainForm->show();
    QApplication::setActiveWindow(MainForm);
    MainForm->MouseButtonsNow = [] { return Qt::MouseButtons(Qt::NoButton); };
    const auto room = [](bool drawn) {
        size_t bytes = 0;
        for (int w = 0; w < 2; ++w) {
            const TCADImageForm* window = MainForm->CADImages[static_cast<size_t>(w)];
            for (const auto& list : window->CompareElements)
                bytes += list.capacity();
            if (drawn)
                bytes += window->CompareOverlay.HeldBytes();
        }
        return bytes;
    };
    const auto compare = [] {
        MainForm->CompareWithMode(0);
        MainForm->TimerBlinkTimer();
        MainForm->TimerBlinkTimer();
    };
    OpenPair(100);
    compare();
    ASSERT_GT(room(false), 0u);
    ASSERT_GT(room(true), room(false)) << "the differences were drawn";
    MainForm->SelectAndDrawStructure();
    EXPECT_EQ(room(true), 0u);

    compare();
    ASSERT_GT(room(true), room(false));
    SwitchMode();
    EXPECT_EQ(room(true), 0u);
}

// The status bar names the point under the mouse: a blink tick, which draws the cursor of every
// window again, leaves it with the window the mouse is over.
TEST_F(MainCompareTest, TheStatusBarKeepsThePointOfTheWindowUnderTheMouse)
{
    ShowActive();
    MainForm->SnapGrid = 0.001;  // one database unit: the cursor stays on the mouse's pixel
    OpenPair(100);
    MainForm->CompareWithMode(0);
    ASSERT_TRUE(MainForm->TimerBlink->isActive());
    const TCADImageForm* windows[] = {MainForm->CADImages[0], MainForm->CADImages[1]};
    const int w = windows[0]->CADImage.Width(), h = windows[0]->CADImage.Height();
    auto pointText = [&](int window) {
        return CursorStatusText(windows[window]->CursorCADPoint, MainForm->GDS2Stream[static_cast<size_t>(window)].GDSHeader.UnitSecond).toStdString();
    };
    for (const int under : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "the mouse ends over window " << under);
        const int left = 1 - under;
        MovePointer(left, {w / 4, h / 4});
        MovePointer(under, {w / 2, h / 2});
        ASSERT_NE(pointText(under), pointText(left));
        EXPECT_EQ(MainForm->StatusBarPanels[1]->text().toStdString(), pointText(under));
        for (int tick = 0; tick < 2; ++tick) {
            MainForm->TimerBlinkTimer();
            EXPECT_EQ(MainForm->StatusBarPanels[1]->text().toStdString(), pointText(under)) << "tick " << tick;
        }
    }
}

// Keys reach the layout picture under the pointer right after a mode switch given by key, with
// no mouse move between: the switch hides the panels while it lays them out again.
TEST_F(MainCompareTest, KeysGivenAfterAModeSwitchWorkWithoutAMouseMove)
{
    ShowActive();
    const auto setFirstKey = [](auto& table, const char* command, const char* keys) {
        for (TShortcutKey& row : table)
            if (row.MenuString == QLatin1String(command))
                row.ShortcutKeyString[0] = QLatin1String(keys);
    };
    setFirstKey(MainForm->ShortcutKeys, "Compare Window", "Shift+Ctrl+M");
    setFirstKey(MainForm->CADShortcutKeys, "Simple Compare", "Shift+Ctrl+S");
    DecodeShortcurKey(*MainForm);
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier, shiftCtrl = Qt::ShiftModifier | Qt::ControlModifier;
    const auto shiftCtrlKey = [&](int key) {
        return std::vector<TKeyStep>{Down(Qt::Key_Shift, shift), Down(Qt::Key_Control, shiftCtrl), Down(key, shiftCtrl), Up(key, shiftCtrl),
                                     Up(Qt::Key_Control, shift), Up(Qt::Key_Shift)};
    };
    const auto viewWidth = [] { return MainForm->CADImages[0]->View.DisplayPointMax.X - MainForm->CADImages[0]->View.DisplayPointMin.X; };
    OpenPair(100);
    const struct {
        const char* Name;
        int Under;     // the window under the pointer
        int Switches;  // Shift+Ctrl+M given so often
        std::vector<TKeyStep> Key;
        std::function<bool(int32_t widthBefore)> Ran;
    } cases[] = {
        {"over window 0, out of two windows and back, Simple Compare", 0, 2, shiftCtrlKey(Qt::Key_S),
         [](int32_t) { return MainForm->Layers[0].Compare0 == 1 && MainForm->Layers[0].Compare1 == 1; }},
        {"over window 1, out of two windows, Zoom In in window 0", 1, 1,
         {Down(Qt::Key_Control, Qt::ControlModifier), Down(Qt::Key_Z, Qt::ControlModifier), Up(Qt::Key_Z, Qt::ControlModifier), Up(Qt::Key_Control)},
         [&](int32_t widthBefore) { return viewWidth() < widthBefore; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        if (MainForm->IsSingleImage)
            SwitchMode();
        const TCADImageForm* under = MainForm->CADImages[static_cast<size_t>(c.Under)];
        MovePointer(c.Under, {under->CADImage.Width() / 2, under->CADImage.Height() / 2});
        const bool singleBefore = MainForm->IsSingleImage;
        for (int i = 0; i < c.Switches; ++i)
            Type(shiftCtrlKey(Qt::Key_M));
        ASSERT_EQ(MainForm->IsSingleImage, c.Switches % 2 == 0 ? singleBefore : !singleBefore);
        const int32_t widthBefore = viewWidth();
        Type(c.Key);
        EXPECT_TRUE(c.Ran(widthBefore));
    }
}
