// Every window of the program opens inside the work area of its screen, opened as the user
// opens it with the mouse at the screen's far corner: the dialogs by the cursor, the windows
// without a place of their own centred on the main window. Every window but the main window
// belongs to it, so that it stays in front of it; message boxes are centred on the window they
// are about and carry the program's name; the "Select Window" dialog takes the keyboard.
#include "analysis/CompareItemSearch.h"
#include "analysis/CrossSectionForm.h"
#include "layoutdb/Ruler.h"
#include "layoutwindow/CADImageForm.h"
#include "layoutwindow/ConfirmMessage.h"
#include "mainwindow/About.h"
#include "mainwindow/ApplicationWindows.h"
#include "mainwindow/Config.h"
#include "mainwindow/FileErrorMessage.h"
#include "mainwindow/GDSMemo.h"
#include "mainwindow/GDSMemoEdit.h"
#include "mainwindow/LayerListView.h"
#include "mainwindow/LayerSetting.h"
#include "mainwindow/LoadFile.h"
#include "mainwindow/Main.h"
#include "mainwindow/SelectWindow.h"
#include "mainwindow/ShortcutKeyTables.h"
#include "mainwindow/VirtualKey.h"
#include "tests/support/FileBytes.h"
#include "tests/support/GdsBuilder.h"
#include "tests/support/KeyStrokes.h"
#include "tests/support/MessageBoxCapture.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QLineEdit>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Formats a rectangle as width x height at x, y for failure messages.
std::string Box(const QRect& r)
{
    return std::to_string(r.width()) + " x " + std::to_string(r.height()) + " at " + std::to_string(r.x()) + ", " + std::to_string(r.y());
}

// Each call builds the same one-structure layout, so a.gds, b.gds and c.gds hold equal content.
GdsBuilder Layout()
{
    GdsBuilder b;
    b.Begin().Structure("TOP").BoundaryElement(1, {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}}).EndStr().EndLib();
    return b;
}

// SetUp puts the cursor near the primary screen's far corner and opens a.gds. TearDown destroys
// the windows. The helper checks compare frames with the work area and the main window.
class WindowOpeningTest : public ::testing::Test {
protected:
    // With the cursor at the bottom-right of the work area, any window placed at the cursor must
    // be pushed back inside. Platforms that can't move the cursor skip the test.
    void SetUp() override
    {
        Area = QGuiApplication::primaryScreen()->availableGeometry();
        // Five pixels in from the inclusive bottom-right pixel keeps the point inside the work
        // area.
        Corner = Area.bottomRight() - QPoint(5, 5);
        QCursor::setPos(Corner);
        if (QCursor::pos() != Corner)
            GTEST_SKIP() << "this platform does not move the cursor";
        CreateApplicationWindows();
        MainForm->StartDetachedProcess = [](const QString&, const QStringList&) { return true; };
        const QString executable = Dir.filePath(QStringLiteral("quillane"));
        ASSERT_TRUE(Layout().Save(Dir.filePath(QStringLiteral("a.gds"))));
        ASSERT_TRUE(Layout().Save(Dir.filePath(QStringLiteral("b.gds"))));
        // Only a.gds is opened at start; b.gds is left for the tests that open a second layout.
        MainForm->InitApplication(executable, {executable, Dir.filePath(QStringLiteral("a.gds"))});
        QCoreApplication::processEvents();
    }
    void TearDown() override { DestroyApplicationWindows(); }

    // The whole frame inside the work area; a window wider than it keeps its left edge on it.
    void ExpectInsideWorkArea(const QWidget& window) const
    {
        // frameGeometry includes the title bar and borders, so the check covers the whole window
        // as drawn.
        const QRect frame = window.frameGeometry();
        if (frame.width() > Area.width()) {
            EXPECT_EQ(frame.left(), Area.left()) << Box(frame);
            EXPECT_TRUE(frame.top() >= Area.top() && frame.bottom() <= Area.bottom()) << Box(frame);
        } else {
            EXPECT_TRUE(Area.contains(frame)) << Box(frame) << " in " << Box(Area);
        }
    }
    // The centres may differ by one pixel in all across x and y. For example, a width difference
    // of 101 can't split evenly on both sides.
    static void ExpectCentredOnTheMainWindow(const QWidget& window)
    {
        const QPoint offset = window.frameGeometry().center() - MainForm->frameGeometry().center();
        EXPECT_LE(offset.manhattanLength(), 1) << Box(window.frameGeometry()) << " on " << Box(MainForm->frameGeometry());
    }
    static void ExpectOwnedByTheMainWindow(const QWidget& window)
    {
        ASSERT_NE(window.windowHandle(), nullptr);
        // The window handle's transient parent is what ties it to the main window at the
        // window-system level.
        EXPECT_EQ(window.windowHandle()->transientParent(), MainForm->windowHandle());
        EXPECT_EQ(window.windowType(), Qt::Dialog) << "a dialog is kept above the window it belongs to";
    }

    QTemporaryDir Dir;
    QRect Area;
    QPoint Corner;
};

// AtCursor windows are only checked to lie inside the work area; Centred ones must also sit on the
// main window's centre.
enum class TRule { AtCursor, Centred };

struct TOpening {
    const char* Name;
    std::function<QWidget*()> Open;  // opens the window as the user does and returns it
    TRule Rule;
};

TEST_F(WindowOpeningTest, EveryWindowOpensInsideTheWorkArea)
{
    // Each entry opens its window through the call the user's action makes. The loop then checks
    // it, hides it and moves the cursor back to the corner before the next one.
    const std::vector<TOpening> openings = {
        {"configuration", [] { MainForm->Action_ConfigExecute(); return static_cast<QWidget*>(ConfigForm); }, TRule::AtCursor},
        {"layer setup", [] { MainForm->ToolButtonLayerSettingClick(); return static_cast<QWidget*>(LayerSettingForm); }, TRule::AtCursor},
        {"layer setup on a layer",
         [] {
             QTreeWidgetItem* row = MainForm->ListViewLayer->topLevelItem(0);
             MainForm->ListViewLayer->setCurrentItem(row);
             MainForm->ListViewLayerDblClickLayerSetup(TLayerListView::RowSlot(row));
             return static_cast<QWidget*>(LayerSettingForm);
         },
         TRule::AtCursor},
        {"reference errors",
         [] {
             FileErrorMessageForm->ShowMessages({QStringLiteral("Structure[TOP]")});
             return static_cast<QWidget*>(FileErrorMessageForm);
         },
         TRule::AtCursor},
        {"ruler delete confirmation",
         [] {
             // The confirmation is given the current cursor position, the corner set by SetUp.
             ConfirmMessageForm->AskDeleteRuler(MainForm->CADImages[0], 0, TRuler{}, QCursor::pos());
             return static_cast<QWidget*>(ConfirmMessageForm);
         },
         TRule::AtCursor},
        {"virtual keyboard",
         [] {
             // The shortcut tables are filled first, so the configuration's shortcut list has rows
             // to pick from.
             InitializeShortcutTables(*MainForm);
             MainForm->Action_ConfigExecute();
             // Page 2 holds the shortcut list. Row 71 is selected, and the double-click falls 10
             // pixels past the first two columns.
             ConfigForm->PageControl1->setCurrentIndex(2);
             QTreeWidget* list = ConfigForm->ListViewShortcutKey;
             list->setCurrentItem(list->topLevelItem(71));
             ConfigForm->ListViewShortcutKeyDblClick(list->columnWidth(0) + list->columnWidth(1) + 10);
             return static_cast<QWidget*>(VirtualKeyForm);
         },
         TRule::AtCursor},
        {"about", [] { MainForm->Action_AboutExecute(); return static_cast<QWidget*>(AboutForm); }, TRule::Centred},
        {"cross section", [] { MainForm->ShowCrossSection(TCrossSectionModel{}); return static_cast<QWidget*>(CrossSectionForm); },
         TRule::Centred},
        {"memo window", [] { MainForm->SetGDSMemoFormShown(true); return static_cast<QWidget*>(GDSMemoForm); }, TRule::Centred},
        {"bird's-eye window", [] { MainForm->Action_BirdseyeViewWindowExecute(); return static_cast<QWidget*>(MainForm->CADImages[2]); },
         TRule::Centred},
    };
    for (const TOpening& opening : openings) {
        SCOPED_TRACE(opening.Name);
        QWidget* window = opening.Open();
        // Events are processed so that any placement done after show has taken effect before the
        // frame is read.
        QCoreApplication::processEvents();
        ASSERT_TRUE(window->isVisible());
        ExpectInsideWorkArea(*window);
        if (opening.Rule == TRule::Centred)
            ExpectCentredOnTheMainWindow(*window);
        // Hiding each window and restoring the cursor keeps one opening from changing where the
        // next appears.
        window->hide();
        QCursor::setPos(Corner);
    }
}

TEST_F(WindowOpeningTest, EveryWindowButTheMainWindowBelongsToItAndIsKeptInFrontOfIt)
{
    const struct {
        const char* Name;
        std::function<QWidget*()> Show;
    } windows[] = {
        {"memo list (by the memo tool)", [] { MainForm->ToolButtonMemo->click(); return static_cast<QWidget*>(GDSMemoForm); }},
        {"memo edit", [] { GDSMemoEditForm->show(); return static_cast<QWidget*>(GDSMemoEditForm); }},
        {"cross-section", [] { CrossSectionForm->show(); return static_cast<QWidget*>(CrossSectionForm); }},
        {"bird's-eye", [] { MainForm->Action_BirdseyeViewWindowExecute(); return static_cast<QWidget*>(MainForm->CADImages[2]); }},
        {"configuration", [] { MainForm->Action_ConfigExecute(); return static_cast<QWidget*>(ConfigForm); }},
        {"layer setup", [] { MainForm->ToolButtonLayerSettingClick(); return static_cast<QWidget*>(LayerSettingForm); }},
        {"virtual keyboard", [] { VirtualKeyForm->show(); return static_cast<QWidget*>(VirtualKeyForm); }},
        {"reference errors", [] { FileErrorMessageForm->ShowMessages({QStringLiteral("x")}); return static_cast<QWidget*>(FileErrorMessageForm); }},
        {"compare search", [] { CompareItemSearchForm->show(); return static_cast<QWidget*>(CompareItemSearchForm); }},
        {"loading", [] { LoadFileForm->show(); return static_cast<QWidget*>(LoadFileForm); }},
        {"ruler delete confirmation", [] { ConfirmMessageForm->show(); return static_cast<QWidget*>(ConfirmMessageForm); }},
        {"select window", [] { SelectWindowForm->show(); return static_cast<QWidget*>(SelectWindowForm); }},
        {"about", [] { MainForm->Action_AboutExecute(); return static_cast<QWidget*>(AboutForm); }},
        {"snapshot", [] { SnapshotSettingForm->show(); return SnapshotSettingForm; }},
    };
    // Each window must be visible, a top-level window, and a Qt child of the main window, and its
    // window handle must have the main window's handle as transient parent.
    for (const auto& entry : windows) {
        SCOPED_TRACE(entry.Name);
        QWidget* window = entry.Show();
        QCoreApplication::processEvents();
        ASSERT_TRUE(window->isVisible());
        EXPECT_TRUE(window->isWindow());
        EXPECT_EQ(window->parentWidget(), MainForm);
        ExpectOwnedByTheMainWindow(*window);
        window->hide();
    }
}

TEST_F(WindowOpeningTest, EveryMessageBoxIsCentredOnItsWindowWithTheProgramsName)
{
    // Bad inputs are prepared up front: a folder with a layout's extension, a text file, a layout
    // with no structures, a point file of the wrong kind and a memo file with a refused row.
    const QString folderNamedLikeALayout = Dir.filePath(QStringLiteral("folder.gds"));
    ASSERT_TRUE(QDir().mkpath(folderNamedLikeALayout));
    const QString notALayout = Dir.filePath(QStringLiteral("text.gds"));
    WriteBytes(notALayout, "not a layout");
    const QString noStructure = Dir.filePath(QStringLiteral("empty.gds"));
    GdsBuilder empty;
    empty.Begin().EndLib();
    ASSERT_TRUE(empty.Save(noStructure));
    const QString points = Dir.filePath(QStringLiteral("points.csv"));
    WriteBytes(points, "not a point file\r\n");
    // The point-file button gets the prepared file from this chooser instead of a file dialog.
    MainForm->CsvFileChooser = [points](QWidget*, TFileChoice, const QString&) { return points; };
    const QString badMemos = Dir.filePath(QStringLiteral("memos.csv"));
    WriteBytes(badMemos, "GDS Memofile.\r\n0,TOP,Checked,1.5,2,y\r\n");
    // A caption as long as a user's: two layouts and a technology file.
    MainForm->setWindowTitle(QStringLiteral("GDS II: [a_long_layout_name.gds, another_long_layout_name.gds], Technology: [x.tec]"));

    // Owner runs first and returns the window the message must be centred on. Show then triggers
    // the message inside MessageBoxShownBy, which reports the count, caption, owner and frames of
    // the boxes.
    const struct {
        const char* Name;
        std::function<QWidget*()> Owner;  // opens it and returns the window the message is about
        std::function<void()> Show;
    } paths[] = {
        {"the polygon-data tool without a layer", [] { return MainForm; }, [] { MainForm->ToolButtonGetPolygonData->click(); }},
        {"the wire-trace tool without a first-metal role", [] { return MainForm; },
         [] {
             MainForm->ListViewLayer->topLevelItem(0)->setSelected(true);
             MainForm->MetalLayerIndex[0] = 0;
             MainForm->ToolButtonWireTrace->click();
         }},
        // (Data set 0 in use: a replace reads the file; it leaves data set 0 free.)
        {"a file that is not a layout", [] { return MainForm; }, [&] { MainForm->ReplaceDataSet(0, notALayout); }},
        {"a file that cannot be opened (an error no handler takes)", [] { return MainForm; },
         [&] {
             // Any exception from opening the folder is handed to ShowUnhandledError, and its box
             // is the one counted.
             try {
                 MainForm->OpenDataFile(folderNamedLikeALayout);
             } catch (const std::exception& error) {
                 ShowUnhandledError(error);
             }
         }},
        {"a layout without structures", [] { return MainForm; }, [&] { MainForm->ReplaceDataSet(0, noStructure); }},
        {"a layout window's message", [] { return MainForm; }, [] { MainForm->ShowMessageBox(QStringLiteral("refused")); }},
        {"a preset file of another kind", [] { return MainForm; }, [] { MainForm->ButtonLoadPointFileClick(); }},
        {"a damaged memo file",
         [] {
             MainForm->ToolButtonMemo->click();
             return static_cast<QWidget*>(GDSMemoForm);
         },
         [&] { GDSMemoForm->LoadMemoFromCsv(badMemos); }},
        {"a configuration field that is not a number",
         [] {
             MainForm->Action_ConfigExecute();
             return static_cast<QWidget*>(ConfigForm);
         },
         [] {
             ConfigForm->Fields[static_cast<size_t>(TConfigField::MajorGrid)]->setText(QStringLiteral("x"));
             ConfigForm->ButtonApplyClick();
         }},
        {"a wire role without a layer",
         [] {
             MainForm->ToolButtonLayerSettingClick();
             return static_cast<QWidget*>(LayerSettingForm);
         },
         [] { LayerSettingForm->ImageShapeClick(1); }},
        {"the settings file cannot be written at exit", [] { return MainForm; },
         [&] {
             // A folder with the settings file's name is created before DestroyApplicationWindows,
             // so writing that file fails. This entry destroys the windows, so it must stay last.
             ASSERT_TRUE(QDir().mkpath(Dir.filePath(QStringLiteral("quillane.ini"))));
             DestroyApplicationWindows();
         }},
    };
    for (const auto& path : paths) {
        SCOPED_TRACE(path.Name);
        // MainForm is checked each round, since the last path destroys the windows.
        ASSERT_NE(MainForm, nullptr);
        const QWidget* owner = path.Owner();
        QCoreApplication::processEvents();
        const TShownMessage shown = MessageBoxShownBy(path.Show);
        // Exactly one box per path; the streamed text shows what appeared when the count is wrong.
        ASSERT_EQ(shown.Count, 1) << qPrintable(shown.Text);
        EXPECT_EQ(shown.Caption, QCoreApplication::applicationName()) << qPrintable(shown.Caption);
        EXPECT_EQ(shown.Owner, owner);
        const QPoint offset = shown.Frame.center() - shown.OwnerFrame.center();
        EXPECT_LE(offset.manhattanLength(), 1) << Box(shown.Frame) << " on " << Box(shown.OwnerFrame);
    }
    CreateApplicationWindows();  // for the fixture's tear-down
}

TEST_F(WindowOpeningTest, TheSelectWindowDialogTakesTheKeyboardAndEscapeClosesIt)
{
    ASSERT_TRUE(Layout().Save(Dir.filePath(QStringLiteral("c.gds"))));
    // With compare mode on, b.gds fills the second data set; opening c.gds while both are in use
    // brings up the Select Window dialog.
    MainForm->ToolButtonCompareWindow->click();
    MainForm->OpenDataFile(Dir.filePath(QStringLiteral("b.gds")));
    ASSERT_FALSE(MainForm->DataFileName[1].isEmpty());
    MainForm->OpenDataFile(Dir.filePath(QStringLiteral("c.gds")));
    QCoreApplication::processEvents();
    ASSERT_TRUE(SelectWindowForm->isVisible());
    EXPECT_EQ(QApplication::activeWindow(), SelectWindowForm);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus->window(), SelectWindowForm);

    // Escape cancels the dialog. Both data sets keep their files, and the layout windows follow
    // the mouse again.
    SendKeys(focus, {Down(Qt::Key_Escape), Up(Qt::Key_Escape)});
    QCoreApplication::processEvents();
    EXPECT_FALSE(SelectWindowForm->isVisible());
    EXPECT_TRUE(MainForm->DataFileName[0].endsWith(QLatin1String("a.gds")));
    EXPECT_TRUE(MainForm->DataFileName[1].endsWith(QLatin1String("b.gds")));
    EXPECT_TRUE(MainForm->MoveFocusEnable) << "the layout windows follow the mouse again";
}

TEST_F(WindowOpeningTest, TheCompareSearchDialogOpensAtTheCursorAndStaysAboveTheMainWindow)
{
    MainForm->ToolButtonCompareWindow->click();
    // Layer 0 gets Compare0 3 and Compare1 2. The double-click must report that it was handled,
    // and the search dialog must then be visible.
    TLAYER& layer = MainForm->Layers[0];
    layer.Compare0 = 3;
    layer.Compare1 = 2;
    ASSERT_TRUE(MainForm->ListViewLayerDblClick(0, 10000));
    QCoreApplication::processEvents();
    ASSERT_TRUE(CompareItemSearchForm->isVisible());
    ExpectInsideWorkArea(*CompareItemSearchForm);
    ExpectOwnedByTheMainWindow(*CompareItemSearchForm);
}

TEST_F(WindowOpeningTest, TheLoadingWindowOpensCentredOnTheMainWindowAndAboveIt)
{
    // What the loading window is like at the moment it is shown, during the open.
    struct TShowWatch : QObject {
        // Records the frame, owner and type when the loading window gets its Show event, since it
        // is hidden again before OpenDataFile returns.
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Show) {
                const auto* window = static_cast<QWidget*>(watched);
                Frame = window->frameGeometry();
                Owner = window->windowHandle() != nullptr ? window->windowHandle()->transientParent() : nullptr;
                Type = window->windowType();
            }
            // Returning false lets the Show event go on to the window.
            return false;
        }
        QRect Frame;
        QWindow* Owner = nullptr;
        // Type starts as Qt::Widget, so a window that was never shown fails the Dialog check.
        Qt::WindowType Type = Qt::Widget;
    } watch;
    LoadFileForm->installEventFilter(&watch);
    MainForm->ToolButtonCompareWindow->click();
    MainForm->OpenDataFile(Dir.filePath(QStringLiteral("b.gds")));
    // A null Frame means no Show event was seen.
    ASSERT_FALSE(watch.Frame.isNull()) << "the loading window was shown";
    EXPECT_LE((watch.Frame.center() - MainForm->frameGeometry().center()).manhattanLength(), 1) << Box(watch.Frame);
    EXPECT_EQ(watch.Owner, MainForm->windowHandle());
    EXPECT_EQ(watch.Type, Qt::Dialog);
    // By the time the open has returned, the loading window is hidden again.
    EXPECT_FALSE(LoadFileForm->isVisible());
}

}  // namespace
