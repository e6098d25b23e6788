// The main window's commands on a small layout: turn and mirrors, display depth, font steps, the
// tool exclusions, the timers, key dispatch through the key preview, menu states and the settings
// file's shortcut strings.
#include "common/BusyGuard.h"
#include "common/IniFile.h"
#include "common/Numbers.h"
#include "layoutwindow/CADImageForm.h"
#include "mainwindow/ApplicationWindows.h"
#include "mainwindow/Config.h"
#include "mainwindow/LayerListView.h"
#include "mainwindow/Main.h"
#include "mainwindow/StructureListView.h"
#include "mainwindow/ToolIcons.h"
#include "mainwindow/VirtualKey.h"
#include "tests/support/FileBytes.h"
#include "tests/support/GdsBuilder.h"
#include "tests/support/KeyStrokes.h"
#include "tests/support/MessageBoxCapture.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QScreen>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QWheelEvent>

#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

namespace {

// Builds a two-structure library. A holds one 100 by 100 square on layer 2. TOP places A at (200,
// 0) and adds the same square on layer 1 and a VDD label at the square's centre (50, 50). Each
// square repeats its first point to close it, so it has five points.
GdsBuilder SmallLayout()
{
    const std::vector<GdsBuilder::Point> square{{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};
    GdsBuilder b;
    b.Begin().Structure("A").BoundaryElement(2, square).EndStr();
    b.Structure("TOP").SrefElement("A", {200, 0}).BoundaryElement(1, square).TextElement("VDD", {50, 50}).EndStr().EndLib();
    return b;
}

// Each test gets freshly created application windows and its own temporary directory. TearDown
// destroys the windows before the fixture's destructor removes Dir, so anything written at
// teardown still has a place to go.
class MainCommandsTest : public ::testing::Test {
protected:
    void SetUp() override { Start(); }
    void TearDown() override { DestroyApplicationWindows(); }

    // The detached-process starter is replaced by a stub that only reports success, so no test
    // launches a real second process. The executable path lies inside the temporary directory and
    // is passed both as the program and as the only argument.
    void Start()
    {
        CreateApplicationWindows();
        // This is assigned before InitApplication, so even a launch made during initialisation
        // goes to the stub.
        MainForm->StartDetachedProcess = [](const QString&, const QStringList&) { return true; };
        const QString executable = Dir.filePath(QStringLiteral("quillane"));
        MainForm->InitApplication(executable, QStringList{executable});
    }
    // Destroying and then starting again makes the new windows read back whatever the old ones
    // wrote when they were destroyed; the settings-file tests below depend on this.
    void Restart()
    {
        DestroyApplicationWindows();
        Start();
    }
    // The ASSERTs here end only this helper, not the calling test. A failed save or an empty
    // window 0 is reported, but the caller keeps running with whatever state it has.
    void OpenLayout()
    {
        const QString path = Dir.filePath(QStringLiteral("small.gds"));
        ASSERT_TRUE(SmallLayout().Save(path));
        MainForm->OpenDataFile(path);
        ASSERT_GE(Window(0)->StructureIndex, 0);
    }
    // Indexes CADImages with operator[], so there is no bounds check. The tests treat index 0 as
    // the main layout window and index 2 as the bird's-eye window.
    TCADImageForm* Window(int i) const { return MainForm->CADImages[static_cast<size_t>(i)]; }
    // The TTool value, cast to an index, selects the button from ToolButtons.
    QToolButton* Tool(TTool tool) const { return MainForm->ToolButtons[static_cast<size_t>(tool)]; }
    // What a click on a tool button does, whatever its enabled state.
    void Click(TTool tool, bool down) const
    {
        Tool(tool)->setChecked(down);
        Q_EMIT Tool(tool)->clicked(down);
    }
    // A key typed on a widget: press, then release, through the application.
    static void Type(QWidget* on, int key, Qt::KeyboardModifiers modifiers)
    {
        // Both events are built on the stack and sent synchronously through QApplication.
        // Application-level filters therefore see them before the widget does.
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers);
        QApplication::sendEvent(on, &press);
        QApplication::sendEvent(on, &release);
    }
    // Gives `widget` the keyboard, as a click into it would.
    static void Focus(QWidget* widget)
    {
        // In an inactive window, setFocus alone would leave hasFocus() false, so the main window
        // is made active first. The ASSERT ends only this helper.
        QApplication::setActiveWindow(MainForm);
        widget->setFocus();
        ASSERT_TRUE(widget->hasFocus());
    }
    // Icons are compared by rendering each at 32 by 32. QImage equality then compares the pixels,
    // not the icon objects.
    static QImage IconImage(const QIcon& icon) { return icon.pixmap(QSize(32, 32)).toImage(); }
    // The key text of every item of `menu` and its submenus (what follows the tab) by caption; of
    // the main window's menus without one.
    static std::map<QString, QString> MenuKeyTexts(const QMenu* menu = nullptr)
    {
        std::map<QString, QString> keys;
        // A std::function is needed so the lambda can call itself on submenus. Only leaf actions
        // are recorded, and a caption seen twice keeps its last key text.
        const std::function<void(const QMenu*)> collect = [&](const QMenu* from) {
            for (const QAction* action : from->actions()) {
                if (action->menu() != nullptr) {
                    collect(action->menu());
                    continue;
                }
                // An action without a tab maps to an empty key text. A separator has empty text,
                // so it is stored under an empty caption.
                const QStringList parts = action->text().split(QLatin1Char('\t'));
                keys[parts[0]] = parts.size() > 1 ? parts[1] : QString();
            }
        };
        if (menu != nullptr) {
            collect(menu);
        } else {
            // Each top-level menu-bar action is passed straight to collect without a null check,
            // so every one of them is taken to own a menu.
            for (const QAction* action : MainForm->menuBar()->actions())
                collect(action->menu());
        }
        return keys;
    }

    QTemporaryDir Dir;
};

TEST_F(MainCommandsTest, MirrorsAndTurnReturnToTheStart)
{
    OpenLayout();
    // Mirroring about Y is held as a mirror plus a half turn. All three windows get MirrorMode,
    // XMirrorMode and angle 180, and it is the button named ToolButtonXMirror that goes down.
    MainForm->RunCommand(TCommand::MirrortoYAxis);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(Window(i)->XMirrorMode);
        EXPECT_TRUE(Window(i)->View.MirrorMode);
        EXPECT_EQ(Window(i)->View.RotationAngle, 180);
    }
    EXPECT_TRUE(MainForm->ToolButtonXMirror->isChecked());
    EXPECT_FALSE(MainForm->ToolButtonRotate->isEnabled());
    EXPECT_FALSE(MainForm->ToolButtonYMirror->isEnabled());
    // Turning and mirroring about X are refused while mirrored about Y.
    MainForm->RunCommand(TCommand::Rotate);
    MainForm->RunCommand(TCommand::MirrorToXAxis);
    EXPECT_EQ(Window(0)->View.RotationAngle, 180);
    EXPECT_TRUE(Window(0)->View.MirrorMode);

    // A second Y mirror undoes both the mirror and the half turn in every window, and turning is
    // allowed again.
    MainForm->RunCommand(TCommand::MirrortoYAxis);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(Window(i)->View.MirrorMode);
        EXPECT_EQ(Window(i)->View.RotationAngle, 0);
    }
    EXPECT_FALSE(MainForm->ToolButtonXMirror->isChecked());
    EXPECT_FALSE(MainForm->ToolButtonYMirror->isChecked());
    EXPECT_TRUE(MainForm->ToolButtonRotate->isEnabled());

    const int angles[] = {90, 180, 270, 0};
    // Four quarter turns step the angle 90, 180, 270 and back to 0. The rotate button's icon is
    // redrawn for each angle, and window 2 follows window 0.
    for (int angle : angles) {
        MainForm->RunCommand(TCommand::Rotate);
        EXPECT_EQ(Window(0)->View.RotationAngle, angle);
        EXPECT_EQ(Window(2)->View.RotationAngle, angle);
        EXPECT_EQ(IconImage(MainForm->ToolButtonRotate->icon()), IconImage(ToolIcon(TToolIcon::Rotate, angle)));
    }

    // Mirror about X: windows reset apart all take window 0's new state.
    Window(1)->View.MirrorMode = true;
    MainForm->RunCommand(TCommand::MirrorToXAxis);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Window(i)->View.MirrorMode) << i;
    // The X-axis command puts down the button named ToolButtonYMirror, the mirror image of the
    // Y-axis command checked earlier.
    EXPECT_TRUE(MainForm->ToolButtonYMirror->isChecked());
}

TEST_F(MainCommandsTest, ChoosingAStructureResetsTurnMirrorsAndTools)
{
    OpenLayout();
    MainForm->RunCommand(TCommand::MirrortoYAxis);
    // The tools, the highlighter and the blink timer are set directly, without their handlers. The
    // reset on choosing a structure must clear them however they were set.
    Tool(TTool::Ruler)->setChecked(true);
    Tool(TTool::CrossSection)->setChecked(true);
    MainForm->PanelHighlighter->show();
    MainForm->TimerBlink->start();
    TStructureListView* list = MainForm->StructureLists[0];
    const int32_t before = Window(0)->StructureIndex;
    // The row that holds the current structure is not known, so rows are tried in turn until
    // window 0's StructureIndex changes. The ASSERT below fails if no row changes it.
    for (int row = 0; row < list->RowCount(); ++row) {
        list->clearSelection();
        list->Row(row)->setSelected(true);
        MainForm->StructureListViewClick(0);
        if (Window(0)->StructureIndex != before)
            break;
    }
    ASSERT_NE(Window(0)->StructureIndex, before);
    EXPECT_FALSE(Window(0)->XMirrorMode);
    EXPECT_FALSE(Window(0)->View.MirrorMode);
    EXPECT_EQ(Window(0)->View.RotationAngle, 0);
    EXPECT_FALSE(MainForm->ToolButtonXMirror->isChecked());
    EXPECT_TRUE(MainForm->ToolButtonRotate->isEnabled());
    // The X-mirror icon must return to its unturned picture, the one for angle 0.
    EXPECT_EQ(IconImage(MainForm->ToolButtonXMirror->icon()), IconImage(ToolIcon(TToolIcon::XMirror, 0)));
    EXPECT_FALSE(Tool(TTool::Ruler)->isChecked());
    EXPECT_FALSE(Tool(TTool::CrossSection)->isChecked());
    // Visibility is checked relative to window 0, so the result does not depend on window 0 being
    // shown on screen.
    EXPECT_FALSE(MainForm->PanelHighlighter->isVisibleTo(Window(0)));
    EXPECT_FALSE(MainForm->TimerBlink->isActive());
    // Turning works again on the new structure.
    MainForm->RunCommand(TCommand::Rotate);
    EXPECT_EQ(Window(0)->View.RotationAngle, 90);
}

TEST_F(MainCommandsTest, DisplayDepthFontStepsAndSwitches)
{
    OpenLayout();
    MainForm->RunCommand(TCommand::DisplayHierarchy3);
    // Depth 3 draws the SREF-inside icon for level 3.
    EXPECT_EQ(MainForm->DisplayHierarchy, 3);
    EXPECT_EQ(IconImage(MainForm->ToolButtonDrawSrefInside->icon()), IconImage(ToolIcon(TToolIcon::SrefInside, 3)));
    MainForm->RunCommand(TCommand::DisplayHierarchy0);
    EXPECT_EQ(MainForm->DisplayHierarchy, 0);
    EXPECT_FALSE(MainForm->ToolButtonDrawSrefInside->isChecked());
    // A second DisplayHierarchy0 at depth 0 switches to 1023 and puts the button down, so this
    // command toggles between the two.
    MainForm->RunCommand(TCommand::DisplayHierarchy0);
    EXPECT_EQ(MainForm->DisplayHierarchy, 1023);
    EXPECT_TRUE(MainForm->ToolButtonDrawSrefInside->isChecked());
    // The picture shows all levels, as the SREF-inside command draws it.
    const QImage allLevels = IconImage(MainForm->ToolButtonDrawSrefInside->icon());
    MainForm->RunCommand(TCommand::HideSrefInside);
    // Hiding changes the icon, and showing restores exactly the all-levels picture.
    EXPECT_NE(IconImage(MainForm->ToolButtonDrawSrefInside->icon()), allLevels);
    MainForm->RunCommand(TCommand::ShowSrefInside);
    EXPECT_EQ(IconImage(MainForm->ToolButtonDrawSrefInside->icon()), allLevels);

    MainForm->DisplayFontSize = 10;
    // Ten steps up from 10 stop at 17, so the last three do nothing. At the other end, a step down
    // from 0 leaves the ruler font at 0.
    for (int i = 0; i < 10; ++i)
        MainForm->RunCommand(TCommand::DisplayFontSizeUp);
    EXPECT_EQ(MainForm->DisplayFontSize, 17);
    MainForm->RulerFontSize = 0;
    MainForm->RunCommand(TCommand::RulerFontSizeDown);
    EXPECT_EQ(MainForm->RulerFontSize, 0);

    // Switches follow their buttons; the snap-cursor command moves its button too.
    const bool text = MainForm->TextVisible;
    MainForm->RunCommand(TCommand::DrawText);
    EXPECT_EQ(MainForm->TextVisible, !text);
    EXPECT_EQ(MainForm->ToolButtonShowText->isChecked(), !text);
    const bool snap = MainForm->SnapCursorToShape;
    MainForm->RunCommand(TCommand::CursorSnapToShape);
    EXPECT_EQ(MainForm->SnapCursorToShape, !snap);
    EXPECT_EQ(MainForm->ToolButtonSnapCursor->isChecked(), !snap);
    const bool array = MainForm->DisplayFullArray;
    // Only the field is checked for the full-array switch; no button is compared here.
    MainForm->RunCommand(TCommand::DrawArefInside);
    EXPECT_EQ(MainForm->DisplayFullArray, !array);
}

// Which tools are down after turning one on with every other tool down.
TEST_F(MainCommandsTest, TurningAToolOnTurnsOthersOff)
{
    OpenLayout();
    MainForm->ListViewLayer->topLevelItem(0)->setSelected(true);  // the polygon-data tool asks for a layer
    using T = TTool;
    // Each case gives the tools left down after one is turned on. Ruler and AutoRuler each drop
    // the other, PolygonData and CrossSection drop everything else, and Memo drops only the
    // exclusive ones.
    const struct {
        TTool On;
        std::vector<TTool> StillDown;
    } cases[] = {
        {T::Ruler, {T::Ruler, T::WireTrace, T::Memo}},
        {T::AutoRuler, {T::AutoRuler, T::WireTrace, T::Memo}},
        {T::PolygonData, {T::PolygonData}},
        {T::Memo, {T::Memo, T::Ruler, T::AutoRuler, T::WireTrace}},
        {T::CrossSection, {T::CrossSection}},
    };
    const TTool tools[] = {T::Ruler, T::AutoRuler, T::WireTrace, T::PolygonData, T::Memo, T::CrossSection};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.On));
        // All six buttons go down and the panel is shown again on every round, so each case starts
        // from the same state.
        for (TTool tool : tools)
            Tool(tool)->setChecked(true);
        MainForm->PanelGetPolygonData->show();
        // Handlers run on clicked(), as a click or a layout window's popup item does.
        Click(c.On, true);
        for (TTool tool : tools) {
            const bool down = std::find(c.StillDown.begin(), c.StillDown.end(), tool) != c.StillDown.end();
            EXPECT_EQ(Tool(tool)->isChecked(), down) << static_cast<int>(tool);
        }
        // The polygon-data tool cleaned up when another turned it off.
        EXPECT_EQ(MainForm->PanelGetPolygonData->isVisibleTo(Window(0)), c.On == T::PolygonData);
    }
    // Setting a button without its handler turns nothing else off.
    MainForm->SetToolButton(T::BirdseyeView, true, false);
    EXPECT_TRUE(MainForm->ToolButtonBirdseyeView->isChecked());
    EXPECT_FALSE(Window(2)->isVisible());
}

TEST_F(MainCommandsTest, RefusedToolsLeaveTheirButtonUpAndTurningOffAlwaysCleansUp)
{
    OpenLayout();
    MainForm->ListViewLayer->topLevelItem(0)->setSelected(true);
    // No first-metal role, or a first-metal layer without shapes (the message says which), or a
    // trace that cannot be set up: the button goes up.
    MainForm->MetalLayerIndex[0] = 0;
    // The click is compared with the text MessageShownBy returns for it. In both cases the
    // wire-trace button must end up, with no highlighter left visible.
    EXPECT_EQ(MessageShownBy([this] { Click(TTool::WireTrace, true); }),
              QStringLiteral("Wire setting wrong. No technology file is loaded.\nNo layer in use has the first-metal role (ME1)."));
    EXPECT_FALSE(Tool(TTool::WireTrace)->isChecked());
    MainForm->MetalLayerIndex[0] = 10;
    EXPECT_EQ(MessageShownBy([this] { Click(TTool::WireTrace, true); }),
              QStringLiteral("Wire setting wrong. No technology file is loaded.\nThe structure TOP has no shape on a metal layer (ME1 layer 10)."));
    EXPECT_FALSE(Tool(TTool::WireTrace)->isChecked());
    EXPECT_FALSE(MainForm->PanelHighlighter->isVisibleTo(Window(0)));

    // Polygon data refused while the bird's-eye window is the active one, changing nothing else.
    MainForm->ActiveImageIndex = 2;
    Tool(TTool::Ruler)->setChecked(true);
    Click(TTool::PolygonData, true);
    EXPECT_FALSE(Tool(TTool::PolygonData)->isChecked());
    EXPECT_TRUE(Tool(TTool::Ruler)->isChecked());
    EXPECT_FALSE(MainForm->PanelGetPolygonData->isVisibleTo(Window(0)));
    // Turned on in window 0, then off after the bird's-eye window was used: the panel goes.
    MainForm->ActiveImageIndex = 0;
    Click(TTool::PolygonData, true);
    EXPECT_TRUE(Tool(TTool::PolygonData)->isChecked());
    EXPECT_TRUE(MainForm->PanelGetPolygonData->isVisibleTo(Window(0)));
    MainForm->ActiveImageIndex = 2;
    // Turning the tool off with its handler while window 2 is active still hides window 0's panel,
    // so the cleanup does not depend on which window is active.
    MainForm->SetToolButton(TTool::PolygonData, false, true);
    EXPECT_FALSE(MainForm->PanelGetPolygonData->isVisibleTo(Window(0)));
    // The highlighter and the blink timer are started directly, and turning the wire trace off
    // with its handler must stop both.
    MainForm->PanelHighlighter->show();
    MainForm->TimerBlink->start();
    MainForm->SetToolButton(TTool::WireTrace, false, true);
    EXPECT_FALSE(MainForm->PanelHighlighter->isVisibleTo(Window(0)));
    EXPECT_FALSE(MainForm->TimerBlink->isActive());
}

TEST_F(MainCommandsTest, BirdsEyeWindowShowsWindowZerosStructureOrNothing)
{
    // Nothing shown in window 0: the bird's-eye window stays empty.
    MainForm->RunCommand(TCommand::BirdseyeViewWindow);
    EXPECT_TRUE(Window(2)->isVisible());
    EXPECT_EQ(Window(2)->StructureIndex, -1);
    MainForm->RunCommand(TCommand::BirdseyeViewWindow);
    EXPECT_FALSE(Window(2)->isVisible());

    OpenLayout();
    // Window 2's own mirror and a down ruler are set first. Opening the bird's-eye window must
    // clear both, show window 0's structure and start the blink timer.
    Window(2)->View.MirrorMode = true;
    Tool(TTool::Ruler)->setChecked(true);
    MainForm->RunCommand(TCommand::BirdseyeViewWindow);
    EXPECT_TRUE(MainForm->ToolButtonBirdseyeView->isChecked());
    EXPECT_EQ(Window(2)->StructureIndex, Window(0)->StructureIndex);
    EXPECT_FALSE(Window(2)->View.MirrorMode);
    EXPECT_FALSE(Tool(TTool::Ruler)->isChecked());
    EXPECT_TRUE(MainForm->TimerBlink->isActive());
}

TEST_F(MainCommandsTest, BlinkTickSkipsDragsAndEmptyWindows)
{
    OpenLayout();
    MainForm->BlinkPhase = 0;
    // MouseButtonsNow is replaced so the tick sees a drag in progress. With the left button down
    // the phase stays 0; with no button, one tick advances it to 1.
    MainForm->MouseButtonsNow = [] { return Qt::MouseButtons(Qt::LeftButton); };
    MainForm->TimerBlinkTimer();
    EXPECT_EQ(MainForm->BlinkPhase, 0);
    MainForm->MouseButtonsNow = [] { return Qt::MouseButtons(Qt::NoButton); };
    MainForm->TimerBlinkTimer();
    EXPECT_EQ(MainForm->BlinkPhase, 1);

    // A visible window that shows nothing keeps its empty picture, whatever its old view held.
    Window(2)->show();
    Window(2)->StructureIndex = -1;
    Window(2)->CanvasClear();
    // copy() takes a deep copy, so later drawing into the window's image cannot change `before`
    // through shared data.
    const QImage before = Window(2)->CADImage.Image().copy();
    MainForm->TimerBlinkTimer();
    EXPECT_EQ(Window(2)->CADImage.Image(), before);
}

TEST_F(MainCommandsTest, KeyPollingZoomsOnceAndForgetsKeysOnFocusLoss)
{
    OpenLayout();
    const TPoint viewMin = Window(0)->View.DisplayPointMin;
    MainForm->HeldKeys.Press(90, {false, true, false, false});  // Z went down with Ctrl
    // One polling tick runs the zoom and then stops the polling, so the view changes once. The
    // held keys are cleared afterwards so Z does not act in the next part.
    MainForm->StartKeyPolling();
    MainForm->TimerGetKeyStateTimer();
    EXPECT_FALSE(MainForm->KeyPollingRunning());
    const TPoint zoomed = Window(0)->View.DisplayPointMin;
    EXPECT_NE(zoomed, viewMin);
    MainForm->HeldKeys.Clear();

    // A held move key starts its axis's scroll-buffer totals from zero.
    Window(0)->TotalShiftX = 0.5;
    Window(0)->TotalDrawShiftX = 7;
    MainForm->HeldKeys.Press(38, {});
    MainForm->TimerGetKeyStateTimer();
    EXPECT_EQ(Window(0)->TotalShiftX, 0.0);
    EXPECT_EQ(Window(0)->TotalDrawShiftX, 0);

    // Deactivating the application forgets every held key, so a key released while another program
    // had focus is not left held.
    QApplicationStateChangeEvent inactive(Qt::ApplicationInactive);
    QApplication::sendEvent(qApp, &inactive);
    EXPECT_TRUE(MainForm->HeldKeys.Empty());
}

TEST_F(MainCommandsTest, KeysRunMainRowsOnReleaseExceptWhileTyping)
{
    OpenLayout();
    QWidget* list = MainForm->ListViewLayer;
    MainForm->DisplayFontSize = 5;
    Type(list, Qt::Key_Semicolon, Qt::ControlModifier);  // Ctrl+; is display font up
    EXPECT_EQ(MainForm->DisplayFontSize, 6);

    // Ctrl let go before the key still counts.
    QKeyEvent ctrlDown(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    QKeyEvent semicolonDown(QEvent::KeyPress, Qt::Key_Semicolon, Qt::ControlModifier);
    QKeyEvent ctrlUp(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
    QKeyEvent semicolonUp(QEvent::KeyRelease, Qt::Key_Semicolon, Qt::NoModifier);
    for (QKeyEvent* event : {&ctrlDown, &semicolonDown, &ctrlUp})
        QApplication::sendEvent(list, event);
    EXPECT_EQ(MainForm->DisplayFontSize, 6);  // nothing on press, nothing for Ctrl itself
    QApplication::sendEvent(list, &semicolonUp);
    EXPECT_EQ(MainForm->DisplayFontSize, 7);

    // Auto-repeat releases are ignored.
    QKeyEvent repeat(QEvent::KeyRelease, Qt::Key_Semicolon, Qt::ControlModifier, QString(), true);
    QApplication::sendEvent(list, &repeat);
    EXPECT_EQ(MainForm->DisplayFontSize, 7);

    // One combination in two rows runs both, lower row first; equal alternatives run twice.
    MainForm->ShortcutKeys[21].Key[2] = 120;  // font up, F9
    MainForm->ShortcutKeys[22].Key[2] = 120;  // font down, F9
    MainForm->DisplayFontSize = 17;
    Type(list, Qt::Key_F9, Qt::NoModifier);
    EXPECT_EQ(MainForm->DisplayFontSize, 16);  // up (held at 17), then down
    // Row 21 now has Ctrl+; as both its default and its third alternative, so one Ctrl+; runs the
    // row twice.
    MainForm->ShortcutKeys[21].Key[2] = 187;
    MainForm->ShortcutKeys[21].ControlKeyPressed[2] = true;
    Type(list, Qt::Key_Semicolon, Qt::ControlModifier);
    EXPECT_EQ(MainForm->DisplayFontSize, 17);  // 16 + 1 + 1, held at 17
    // Starting below the cap shows both runs: 3 becomes 5.
    MainForm->DisplayFontSize = 3;
    Type(list, Qt::Key_Semicolon, Qt::ControlModifier);
    EXPECT_EQ(MainForm->DisplayFontSize, 5);

    // In a text box typing runs no row (Shift+V is the bird's-eye window); Ctrl+; still does.
    QLineEdit* search = MainForm->EditStructureSearch;
    Type(search, Qt::Key_V, Qt::ShiftModifier);
    EXPECT_FALSE(Window(2)->isVisible());
    MainForm->ShortcutKeys[21].Key[2] = 67;  // font up also on Ctrl+C: copying in the box wins
    MainForm->ShortcutKeys[21].ControlKeyPressed[2] = true;
    Type(search, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(MainForm->DisplayFontSize, 5);
    Type(search, Qt::Key_Semicolon, Qt::ControlModifier);
    EXPECT_EQ(MainForm->DisplayFontSize, 6);
    Type(list, Qt::Key_V, Qt::ShiftModifier);
    EXPECT_TRUE(Window(2)->isVisible());

    // Keys from the platform reach the focused control through its window: Shift+V there hides
    // the bird's-eye window again.
    MainForm->activateWindow();
    // QTest::keyClick on the window handle hands the key to the window, which passes it to the
    // application's focus widget. The ASSERT therefore makes sure that widget is the layer list.
    QApplication::setActiveWindow(MainForm);
    list->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), list);
    QTest::keyClick(MainForm->windowHandle(), Qt::Key_V, Qt::ShiftModifier);
    EXPECT_FALSE(Window(2)->isVisible());

    // Keys in layout window 0 reach the main rows too.
    Type(Window(0)->PanelMainCilent, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(MainForm->DisplayFontSize, 5);
}

TEST_F(MainCommandsTest, KeysRunTheirRowsOnceWithTheModifiersOfTheirPress)
{
    OpenLayout();
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier, pad = Qt::KeypadModifier;
    // One row per key sequence. The three sizes must move by the given steps from 5, and the view
    // must either shrink once by a zoom in or keep its width.
    struct TCase {
        const char* Name;
        bool OverThePicture;  // else over the layer list
        std::vector<TKeyStep> Steps;
        int Display, Information, Ruler;  // font-size steps the main rows made
        bool ZoomedIn;                     // the layout window's "Zoom In" ran once; else the view kept
    };
    const TCase cases[] = {
        {"Ctrl+; typed together: Ctrl comes up first", false,
         {Down(Qt::Key_Control, ctrl), Down(Qt::Key_Semicolon, ctrl), Up(Qt::Key_Control), Up(Qt::Key_Semicolon)}, 1, 0, 0, false},
        {"Ctrl+;, Ctrl let go last", false,
         {Down(Qt::Key_Control, ctrl), Down(Qt::Key_Semicolon, ctrl), Up(Qt::Key_Semicolon, ctrl), Up(Qt::Key_Control)}, 1, 0, 0, false},
        {"Shift+Ctrl+Num+, Shift let go first", false,
         {Down(Qt::Key_Shift, shift), Down(Qt::Key_Control, shift | ctrl), Down(Qt::Key_Plus, shift | ctrl | pad), Up(Qt::Key_Shift, ctrl),
          Up(Qt::Key_Control), Up(Qt::Key_Plus, pad)},
         0, 1, 0, false},
        {"Shift+Num+ overlapping Ctrl+-", false,
         {Down(Qt::Key_Shift, shift), Down(Qt::Key_Plus, shift | pad), Up(Qt::Key_Shift), Down(Qt::Key_Control, ctrl), Down(Qt::Key_Minus, ctrl),
          Up(Qt::Key_Plus, ctrl | pad), Up(Qt::Key_Minus, ctrl), Up(Qt::Key_Control)},
         -1, 0, 1, false},
        {"auto-repeat pairs of Ctrl+;", false,
         {Down(Qt::Key_Control, ctrl), Down(Qt::Key_Semicolon, ctrl), RepeatUp(Qt::Key_Semicolon, ctrl), RepeatDown(Qt::Key_Semicolon, ctrl),
          RepeatUp(Qt::Key_Semicolon, ctrl), RepeatDown(Qt::Key_Semicolon, ctrl), Up(Qt::Key_Semicolon, ctrl), Up(Qt::Key_Control)},
         1, 0, 0, false},
        {"releases without a press", false, {Up(Qt::Key_Semicolon, ctrl), Up(Qt::Key_Plus, shift | ctrl | pad)}, 0, 0, 0, false},
        {"Ctrl+Z typed together over the picture", true,
         {Down(Qt::Key_Control, ctrl), Down(Qt::Key_Z, ctrl), Up(Qt::Key_Control), Up(Qt::Key_Z)}, 0, 0, 0, true},
        {"Ctrl+- typed together over the picture: no plain - row", true,
         {Down(Qt::Key_Control, ctrl), Down(Qt::Key_Minus, ctrl), Up(Qt::Key_Control), Up(Qt::Key_Minus)}, -1, 0, 0, false},
        {"Shift+Ctrl+Num+ over the picture: no plain Num+ row", true,
         {Down(Qt::Key_Shift, shift), Down(Qt::Key_Control, shift | ctrl), Down(Qt::Key_Plus, shift | ctrl | pad), Up(Qt::Key_Control, shift),
          Up(Qt::Key_Shift), Up(Qt::Key_Plus, pad)},
         0, 1, 0, false},
    };
    for (const TCase& c : cases) {
        // The chained assignment sets all three sizes to 5.
        MainForm->DisplayFontSize = MainForm->InformationFontSize = MainForm->RulerFontSize = 5;
        // Fitting to screen before each case gives every case the same starting view. `before` is
        // taken after the fit.
        MainForm->RunCommand(TCommand::FitToScreen);
        const TViewGeometry before = Window(0)->View;
        // The cast gives both branches of the conditional the common type QWidget*.
        QWidget* target = c.OverThePicture ? static_cast<QWidget*>(Window(0)->PanelMainCilent) : MainForm->ListViewLayer;
        Focus(target);
        SendKeys(target, c.Steps);
        EXPECT_EQ(MainForm->DisplayFontSize, 5 + c.Display) << c.Name;
        EXPECT_EQ(MainForm->InformationFontSize, 5 + c.Information) << c.Name;
        EXPECT_EQ(MainForm->RulerFontSize, 5 + c.Ruler) << c.Name;
        const double width = Window(0)->View.DisplayPointMax.X - Window(0)->View.DisplayPointMin.X;
        const double widthBefore = before.DisplayPointMax.X - before.DisplayPointMin.X;
        // A zoom in must leave 0.6 of the width within 2 units. For example, a width of 500 must
        // become 298 to 302; otherwise the width must stay within 2 of the old one.
        EXPECT_NEAR(width, c.ZoomedIn ? widthBefore * 0.6 : widthBefore, 2.0) << c.Name;
    }
}

TEST_F(MainCommandsTest, AfterAltAMenuAndEscThePlainWheelStillPans)
{
    OpenLayout();
    QWidget* picture = Window(0)->PanelMainCilent;
    Focus(picture);
    // The assignment's value is true, so rulerMode holds true, the state an Esc over the picture
    // would end.
    const bool rulerMode = Window(0)->RulerStore.RulerMode = true;  // an Esc over the picture would end it
    // Alt+F: Alt goes down over the picture, then the File menu takes the keyboard; Esc closes it.
    SendKeys(picture, {Down(Qt::Key_Alt, Qt::AltModifier)});
    MainForm->MainMenu_File->popup(picture->mapToGlobal(QPoint(5, 5)));
    SendKeys(MainForm->MainMenu_File, {Up(Qt::Key_F, Qt::AltModifier), Up(Qt::Key_Alt), Down(Qt::Key_Escape)});
    ASSERT_FALSE(MainForm->MainMenu_File->isVisible());
    Focus(picture);
    // The Esc release comes without its press, which went to the menu, so it must run nothing over
    // the picture.
    SendKeys(picture, {Up(Qt::Key_Escape)});
    EXPECT_EQ(Window(0)->RulerStore.RulerMode, rulerMode) << "the menu's Esc is not the picture's";
    const TViewGeometry before = Window(0)->View;
    const QPointF at(100, 100);
    // The angle delta of (0, -120) is one standard wheel notch. There is no pixel delta and no
    // modifier, so the turn must pan along Y only, leaving X unchanged.
    QWheelEvent turn(at, picture->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(picture, &turn);
    EXPECT_NE(Window(0)->View.DisplayPointMin.Y, before.DisplayPointMin.Y) << "the plain wheel pans";
    EXPECT_EQ(Window(0)->View.DisplayPointMin.X, before.DisplayPointMin.X);
}

TEST_F(MainCommandsTest, AKeyThatOpensADialogRunsOnceAndTheDialogsKeysRunNothing)
{
    OpenLayout();  // data set 0 is in use: a file chosen now opens in a second process
    QStringList started;
    MainForm->StartDetachedProcess = [&](const QString&, const QStringList& arguments) {
        started << arguments;
        return true;
    };
    const QString chosen = Dir.filePath(QStringLiteral("small.gds"));
    QWidget* list = MainForm->ListViewLayer;
    // The first round cancels the Open dialog with Esc. The second chooses the file and confirms
    // with Return. Only the second may start a process.
    for (const int closingKey : {Qt::Key_Escape, Qt::Key_Return}) {
        Focus(list);
        // Each Open dialog that appears is answered with a key pressed in it.
        int dialogs = 0;
        // A zero-interval timer fires inside the dialog's own modal loop. The dialog can therefore
        // be answered while SendKeys is blocked in it.
        QTimer answer;
        answer.setInterval(0);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr)
                return;
            ++dialogs;
            if (closingKey == Qt::Key_Return)
                dialog->selectFile(chosen);
            SendKeys(dialog, {Down(closingKey)});
            // If the key leaves the dialog open, rejecting it keeps the test from waiting forever
            // inside the modal loop.
            if (dialog->isVisible())
                dialog->reject();  // the key was not taken: end the dialog all the same
        });
        answer.start();
        SendKeys(list, {Down(Qt::Key_Control, Qt::ControlModifier), Down(Qt::Key_O, Qt::ControlModifier), Up(Qt::Key_Control), Up(Qt::Key_O)});
        // The timer is stopped before the closing key's release, so a second dialog opened by that
        // release would go unanswered and show up as a hang rather than a count.
        answer.stop();
        // The dialog's key comes up in the main window.
        Focus(list);
        SendKeys(list, {Up(closingKey)});
        // The count must be 1 in each round: Ctrl+O opened one dialog, and the Esc or Enter
        // release in the main window opened none.
        EXPECT_EQ(dialogs, 1) << (closingKey == Qt::Key_Escape ? "Esc" : "Enter");
    }
    // Joining with '|' makes any extra launch or extra argument visible. The only launch must
    // carry just the chosen path.
    EXPECT_EQ(started.join(QLatin1Char('|')).toStdString(), chosen.toStdString()) << "the chosen file opened once";
}

TEST_F(MainCommandsTest, AKeyHeldWhenADialogTakesTheKeyboardComesUpThere)
{
    OpenLayout();
    QWidget* list = MainForm->ListViewLayer;
    Focus(list);
    MainForm->DisplayFontSize = 5;
    SendKeys(list, {Down(Qt::Key_Control, Qt::ControlModifier), Down(Qt::Key_Semicolon, Qt::ControlModifier)});
    // A dialog opens while Ctrl+; is held; both keys come up in it, ; goes down there again, and
    // the dialog is closed by the mouse.
    QDialog dialog(MainForm);
    // The single-shot callback runs inside dialog.exec(). The held keys come up in the dialog, ;
    // goes down there once more, and accept() ends the loop.
    QTimer::singleShot(0, &dialog, [&dialog] {
        SendKeys(&dialog, {Up(Qt::Key_Semicolon, Qt::ControlModifier), Up(Qt::Key_Control), Down(Qt::Key_Semicolon)});
        dialog.accept();
    });
    dialog.exec();
    Focus(list);
    // This ; release belongs to the press made in the dialog, so it runs nothing. The first
    // press's release also went to the dialog, so the size stays 5.
    SendKeys(list, {Up(Qt::Key_Semicolon)});
    EXPECT_EQ(MainForm->DisplayFontSize, 5) << "the ; that came up went down in the dialog";
}

TEST_F(MainCommandsTest, MenuStatesAndShortcutTexts)
{
    // With no file open, the View menu's update disables fitting and turning. Item texts show
    // their first key after the tab, and Rotate has no key by default.
    MainForm->MainMenu_ViewClick();
    EXPECT_FALSE(MainForm->CommandAction(TCommand::FitToScreen)->isEnabled());
    EXPECT_FALSE(MainForm->CommandAction(TCommand::Rotate)->isEnabled());
    EXPECT_EQ(MainForm->CommandAction(TCommand::ZoomIn)->text(), QStringLiteral("Zoom In(&I)\tCtrl+Z"));
    EXPECT_EQ(MainForm->CommandAction(TCommand::BirdseyeViewWindow)->text(), QStringLiteral("Bird's-eye View Window(&B)\tShift+V"));
    EXPECT_EQ(MainForm->CommandAction(TCommand::Rotate)->text(), QStringLiteral("Rotate(&R)"));

    OpenLayout();
    MainForm->MainMenu_ViewClick();
    EXPECT_TRUE(MainForm->CommandAction(TCommand::FitToScreen)->isEnabled());
    EXPECT_TRUE(MainForm->CommandAction(TCommand::Rotate)->isEnabled());
    // While mirrored about Y, the Y item is checked and the X item is refused, matching the
    // buttons in the first test.
    MainForm->RunCommand(TCommand::MirrortoYAxis);
    MainForm->MainMenu_ViewClick();
    EXPECT_TRUE(MainForm->CommandAction(TCommand::MirrortoYAxis)->isChecked());
    EXPECT_FALSE(MainForm->CommandAction(TCommand::MirrorToXAxis)->isEnabled());

    MainForm->RunCommand(TCommand::Toolbar_Window);
    MainForm->PopupMenu_ToolbarPopup();
    // After the command and the popup's update, menu item 5's check mark must match panel 5's
    // visibility.
    EXPECT_EQ(MainForm->ToolbarMenuItems[5]->isChecked(), MainForm->ToolbarPanels[5]->isVisibleTo(MainForm->ControlBar_ToolButton));
    const bool fileVisible = MainForm->ToolbarPanels[0]->isVisibleTo(MainForm->ControlBar_ToolButton);
    // The File toolbar command flips panel 0's visibility, whichever state it started in.
    MainForm->RunCommand(TCommand::Toolbar_File);
    EXPECT_NE(MainForm->ToolbarPanels[0]->isVisibleTo(MainForm->ControlBar_ToolButton), fileVisible);

    MainForm->SnapCursorToShape = true;
    MainForm->MainMenu_ToolClick();
    EXPECT_TRUE(MainForm->CommandAction(TCommand::CursorSnapToShape)->isChecked());
    // The snap item follows the field when the menu opens. The simple compare is refused with one
    // data set loaded.
    EXPECT_FALSE(MainForm->CommandAction(TCommand::SimpleCompare)->isEnabled());
}

TEST_F(MainCommandsTest, MenuItemsShowTheFirstKeyOfTheirCommandAndFollowTheConfiguration)
{
    // Zoom In without a key and Rotate with one, from the settings file; Mirror to X-Axis and Fit
    // to Screen with texts that name no key, which never fire and so are not shown.
    const QString settings = MainForm->SettingsFilePath();
    // Destroying the windows writes the settings file. The edits below then overwrite single keys
    // before Start reads the file again.
    DestroyApplicationWindows();
    {
        TIniFile ini;
        ini.LoadFromFile(settings);
        ini.WriteString(QStringLiteral("ShortcutKey"), QStringLiteral("Zoom In[1]"), QString());
        ini.WriteString(QStringLiteral("ShortcutKey"), QStringLiteral("Rotate[1]"), QStringLiteral("R"));
        ini.WriteString(QStringLiteral("ShortcutKey"), QStringLiteral("Mirror to X-Axis[1]"), QStringLiteral("ctrl+m"));
        ini.WriteString(QStringLiteral("ShortcutKey"), QStringLiteral("Fit to Screen[1]"), QStringLiteral("Shift+"));
        ini.SaveToFile(settings);
    }
    Start();
    // Each row gives a menu caption and the key text after its tab, once as the settings file left
    // it and once after the dialog's Initialize. An empty text means no key is shown.
    const struct {
        const char* Caption;
        const char* Start;    // with the settings above
        const char* Default;  // after the keys are initialised in the configuration dialog
    } mainItems[] = {
        {"FileOpen(&O)...", "Ctrl+O", "Ctrl+O"}, {"Fit to Screen(&F)", "", "F"},      {"Zoom In(&I)", "", "Ctrl+Z"},
        {"Zoom Out(&O)", "Shift+Z", "Shift+Z"},  {"Rotate(&R)", "R", ""},             {"Redraw(&D)", "Ctrl+R", "Ctrl+R"},
        {"Ascend Hierarchy", "Shift+B", "Shift+B"}, {"Ruler(&R)", "K", "K"},          {"Clear All Ruler(&L)", "Shift+K", "Shift+K"},
        {"Bird's-eye View Window(&B)", "Shift+V", "Shift+V"}, {"7", "Num7", "Num7"}, {"Mirror to X-Axis(&X)", "", ""},
    }, popupItems[] = {
        {"File Open...", "Ctrl+O", "Ctrl+O"}, {"Snapshot", "Ctrl+C", "Ctrl+C"}, {"Fit to Screen", "", "F"},
        {"Ruler", "K", "K"}, {"Ruler Cancel", "", ""}, {"AutoRuler", "H", "H"}, {"Clear All Ruler", "Shift+K", "Shift+K"},
        {"Redraw", "Ctrl+R", "Ctrl+R"},
    };
    const auto expectKeys = [&](bool initialised) {
        const std::map<QString, QString> menus = MenuKeyTexts();
        for (const auto& item : mainItems) {
            SCOPED_TRACE(item.Caption);
            ASSERT_EQ(menus.count(QString::fromUtf8(item.Caption)), 1u);
            EXPECT_EQ(menus.at(QString::fromUtf8(item.Caption)), QString::fromUtf8(initialised ? item.Default : item.Start));
        }
        // The same popup items are checked in the popup menu of each of the three layout windows.
        for (int window = 0; window < 3; ++window) {
            const std::map<QString, QString> popup = MenuKeyTexts(Window(window)->PopupMenu_CADImage);
            for (const auto& item : popupItems) {
                SCOPED_TRACE(std::string(item.Caption) + " in the popup of window " + std::to_string(window));
                ASSERT_EQ(popup.count(QString::fromUtf8(item.Caption)), 1u);
                EXPECT_EQ(popup.at(QString::fromUtf8(item.Caption)), QString::fromUtf8(initialised ? item.Default : item.Start));
            }
        }
    };
    {
        SCOPED_TRACE("at start");
        expectKeys(false);
    }
    // Initialize alone, without Apply, must already bring every menu text back to the default
    // keys.
    MainForm->Action_ConfigExecute();
    ConfigForm->ButtonInitializeClick();
    {
        SCOPED_TRACE("after the configuration dialog's Initialize");
        expectKeys(true);
    }
    // A key given on the shortcut page (Rotate, the fourth layout-window row) shows once applied.
    QTreeWidget* list = ConfigForm->ListViewShortcutKey;
    list->setCurrentItem(list->topLevelItem(MainShortcutKeyCount + 3));
    // The x position lies past the first column, so the double-click falls in a later column of
    // the chosen row. It must open the virtual keyboard.
    ConfigForm->ListViewShortcutKeyDblClick(list->columnWidth(0) + 10);
    ASSERT_TRUE(VirtualKeyForm->isVisible());
    // Pressing the T key button and Enter sets the key, and Apply must show it as Rotate's menu
    // text.
    VirtualKeyForm->Button(QStringLiteral("SpeedButton_T"))->click();
    VirtualKeyForm->SpeedButton_EnterClick();
    ConfigForm->ButtonApplyClick();
    EXPECT_EQ(MenuKeyTexts().at(QStringLiteral("Rotate(&R)")), QStringLiteral("T"));
}


// A menu item and its tool button offer their command alike: the snapshot while window 0 shows a
// structure, the bird's-eye window in single-window mode.
TEST_F(MainCommandsTest, MenuItemsAndTheirToolButtonsAreOfferedAlike)
{
    struct TPair {
        const char* Name;
        TCommand Command;
        QToolButton* Button;
        QMenu* Menu;
    };
    const TPair pairs[] = {{"snapshot", TCommand::SnapShot, MainForm->ToolButtonSnapShot, MainForm->MainMenu_File},
                           {"bird's-eye window", TCommand::BirdseyeViewWindow, MainForm->ToolButtonBirdseyeView, MainForm->MainMenu_View}};
    // The menu's aboutToShow runs its state update. After that, the tool button and the menu item
    // must both be enabled or both disabled, as the state requires.
    auto expectOffered = [&](const char* state, bool snapshot, bool birdseye) {
        for (const TPair& pair : pairs) {
            Q_EMIT pair.Menu->aboutToShow();
            const bool offered = pair.Command == TCommand::SnapShot ? snapshot : birdseye;
            EXPECT_EQ(pair.Button->isEnabled(), offered) << state << ": the " << pair.Name << " button";
            EXPECT_EQ(MainForm->CommandAction(pair.Command)->isEnabled(), offered) << state << ": the " << pair.Name << " menu item";
        }
    };
    expectOffered("no file", false, true);
    OpenLayout();
    expectOffered("a structure shown", true, true);
    // The compare button leaves single-window mode, and this must refuse the bird's-eye window. A
    // second click restores it.
    MainForm->ToolButtonCompareWindow->click();
    ASSERT_FALSE(MainForm->IsSingleImage);
    expectOffered("two windows", true, false);
    MainForm->ToolButtonCompareWindow->click();
    expectOffered("one window again", true, true);
    // A file that is not a layout, read into data set 0, leaves window 0 empty.
    const QString junk = Dir.filePath(QStringLiteral("junk.gds"));
    WriteBytes(junk, QByteArray("not a layout"));
    // The shown message must contain the junk file's path. The ASSERT then checks that window 0
    // really was left without a structure.
    EXPECT_TRUE(MessageShownBy([&] { MainForm->ReplaceDataSet(0, junk); }).contains(junk));
    ASSERT_LT(Window(0)->StructureIndex, 0);
    expectOffered("window 0 emptied", false, true);
}

TEST_F(MainCommandsTest, TheVirtualKeyboardIsMadeHiddenAtTheDisplayScale)
{
    ASSERT_NE(VirtualKeyForm, nullptr);
    EXPECT_FALSE(VirtualKeyForm->isVisible());
    // The width scales from 888 and rounds. For example, a DisplayScale of 1.25 gives 1110.
    EXPECT_EQ(VirtualKeyForm->width(), RoundToInt32(888.0 * MainForm->DisplayScale));
    EXPECT_EQ(VirtualKeyForm->windowTitle(), QStringLiteral("Virtual Keyboard"));
}

TEST_F(MainCommandsTest, CommandsWithNoFileOpenChangeNothing)
{
    const TCommand commands[] = {TCommand::FitToScreen, TCommand::ZoomIn, TCommand::ZoomOut, TCommand::Rotate,
                                 TCommand::MirrorToXAxis, TCommand::MirrortoYAxis, TCommand::Redraw, TCommand::Ruler,
                                 TCommand::AutoRuler, TCommand::ClearAllRuler, TCommand::WireTrace, TCommand::GetPolygonData,
                                 TCommand::AscendHierarchy, TCommand::SnapShot};
    // Each command runs with nothing loaded. Every window must stay empty, unmirrored and
    // unturned, and every tool button must stay up.
    for (TCommand command : commands)
        MainForm->RunCommand(command);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Window(i)->StructureIndex, -1);
        EXPECT_FALSE(Window(i)->View.MirrorMode);
        EXPECT_EQ(Window(i)->View.RotationAngle, 0);
    }
    for (int t = 0; t < ToolCount; ++t)
        EXPECT_FALSE(MainForm->ToolButtons[static_cast<size_t>(t)]->isChecked()) << t;
    EXPECT_FALSE(MainForm->ToolButtonXMirror->isChecked());
}

TEST_F(MainCommandsTest, NothingRunsWhileBusy)
{
    OpenLayout();
    const int angle = Window(0)->View.RotationAngle;
    {
        // While the guard lives, Rotate is ignored and a click on the bird's-eye button is put
        // back up without showing window 2. Once the guard leaves scope, the same click works.
        BusyGuard busy;
        MainForm->RunCommand(TCommand::Rotate);
        MainForm->ToolButtonBirdseyeView->click();
        EXPECT_FALSE(MainForm->ToolButtonBirdseyeView->isChecked());  // set back
        EXPECT_FALSE(Window(2)->isVisible());
    }
    EXPECT_EQ(Window(0)->View.RotationAngle, angle);
    MainForm->ToolButtonBirdseyeView->click();
    EXPECT_TRUE(Window(2)->isVisible());
}

TEST_F(MainCommandsTest, ShortcutStringsAreWrittenBackNormalised)
{
    const QString settings = MainForm->SettingsFilePath();
    DestroyApplicationWindows();  // which writes the file
    {
        TIniFile ini;
        ini.LoadFromFile(settings);
        // Four edits are written: a two-modifier key, a lowercase letter, garbage, and a modifier
        // with no key. Each is later checked as it comes back.
        ini.WriteString(QStringLiteral("ShortcutKey"), QStringLiteral("Zoom In[1]"), QStringLiteral("Ctrl+Shift+Z"));
        ini.WriteString(QStringLiteral("ShortcutKey"), QStringLiteral("Ruler[2]"), QStringLiteral("k"));
        ini.WriteString(QStringLiteral("ShortcutKey"), QStringLiteral("Redraw[1]"), QStringLiteral("%%garbage+"));
        ini.WriteString(QStringLiteral("ShortcutKey"), QStringLiteral("(MouseWheel)Zoom In[2]"), QStringLiteral("Alt+"));
        ini.SaveToFile(settings);
    }
    Start();
    // "Ctrl+Shift+Z" is read into row 1's first alternative as key 90 with Shift set.
    EXPECT_EQ(MainForm->CADShortcutKeys[1].Key[0], 90);
    EXPECT_TRUE(MainForm->CADShortcutKeys[1].ShiftKeyPressed[0]);
    EXPECT_EQ(MainForm->CADShortcutKeys[14].Key[0], 0);  // garbage acts as no key
    MainForm->DisplayFontSize = 5;
    MainForm->RunCommand(TCommand::DisplayFontSizeUp);
    // The font change and the normalised keys reach the file only when the windows are destroyed.
    // The check therefore reads the file the new MainForm names.
    Restart();  // the first run writes the file at exit
    TIniFile ini;
    ini.LoadFromFile(MainForm->SettingsFilePath());
    EXPECT_EQ(ini.ReadString(QStringLiteral("ShortcutKey"), QStringLiteral("Zoom In[1]"), QString()), QStringLiteral("Shift+Ctrl+Z"));
    // Using "unset" as the default tells a missing entry from an empty one. Getting an empty
    // string back shows the entry was written with no key.
    EXPECT_EQ(ini.ReadString(QStringLiteral("ShortcutKey"), QStringLiteral("Ruler[2]"), QStringLiteral("unset")), QString());
    EXPECT_EQ(ini.ReadString(QStringLiteral("ShortcutKey"), QStringLiteral("Redraw[1]"), QStringLiteral("unset")), QString());
    EXPECT_EQ(ini.ReadString(QStringLiteral("ShortcutKey"), QStringLiteral("(MouseWheel)Zoom In[2]"), QStringLiteral("unset")), QString());
    // An entry the test never touched is written with its default key text.
    EXPECT_EQ(ini.ReadString(QStringLiteral("ShortcutKey"), QStringLiteral("Zoom Out[3]"), QString()), QStringLiteral("-"));
    // The font step made before the restart, 5 up to 6, was saved under the Font section.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Font"), QStringLiteral("DisplayFont_Size"), -1), 6);
}

}  // namespace

namespace {

TEST(PlaceDialogByCursor, KeepsTheDialogOnTheScreenUnderTheCursor)
{
    // The cursor is moved 5 pixels in from the primary screen's bottom-right corner, where a 300
    // by 200 dialog placed at the cursor would run off the screen.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QWidget dialog(nullptr, Qt::Window);
    dialog.resize(300, 200);
    QCursor::setPos(screen.right() - 5, screen.bottom() - 5);
    // Some platforms ignore setPos. The test is skipped there because the placement could not be
    // checked.
    if (QCursor::pos() != QPoint(screen.right() - 5, screen.bottom() - 5))
        GTEST_SKIP() << "this platform does not move the cursor";
    TMainForm::PlaceDialogByCursor(&dialog);
    // The dialog's position is combined with the frame size, so the title bar and borders must
    // also fit on the screen.
    const QRect placed(dialog.pos(), dialog.frameGeometry().size());
    EXPECT_TRUE(screen.contains(placed)) << placed.x() << "," << placed.y();
    EXPECT_LT(placed.right(), screen.right() - 5);  // left of the cursor in the right half
}

}  // namespace
