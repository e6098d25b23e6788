// The memo window, the move-to fields, the preset panel, the placements and the welcome text as
// the running main window shows them.
#include "common/BusyGuard.h"
#include "layoutwindow/CADImageForm.h"
#include "mainwindow/ApplicationWindows.h"
#include "mainwindow/GDSMemo.h"
#include "mainwindow/GDSMemoEdit.h"
#include "mainwindow/Main.h"
#include "mainwindow/StructureListView.h"
#include "tests/support/FileBytes.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/GdsBuilder.h"
#include "tests/support/MessageBoxCapture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Closed 100 by 100 outline whose fifth point repeats the first; structures A and B, and TOP's
// small box, all use it.
const std::vector<GdsBuilder::Point> Square{{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};

// TOP (the largest) holds a wide box and places A and B.
GdsBuilder Layout()
{
    GdsBuilder b;
    b.Begin().Structure("A").BoundaryElement(2, Square).EndStr();
    b.Structure("B").BoundaryElement(3, Square).EndStr();
    b.Structure("TOP").SrefElement("A", {0, 0}).SrefElement("B", {500, 0});
    // This box runs from (-1000, -500) to (3000, 2500). The points the move tests centre on all
    // lie inside it: (2400, 1900), (-750, 2250) and (2000, 1000).
    b.BoundaryElement(1, {{-1000, -500}, {3000, -500}, {3000, 2500}, {-1000, 2500}, {-1000, -500}});
    b.BoundaryElement(1, Square).EndStr().EndLib();
    return b;
}

// Each test runs against the global windows (MainForm, GDSMemoForm, GDSMemoEditForm) that
// CreateApplicationWindows builds. TearDown destroys them again, including windows rebuilt by
// Restart.
class MemoAndMoveToWindowTest : public ::testing::Test {
protected:
    // Every test starts with chip.gds open. Tests that need an empty window 0 call Restart(false)
    // first.
    void SetUp() override { Start(true); }
    void TearDown() override { DestroyApplicationWindows(); }

    // The hooks are replaced before InitApplication, so startup already goes through them. No
    // external process is started, each CSV file request is logged in Asked and answered with
    // Chosen, and the screens are two fixed work areas.
    void Start(bool withLayout)
    {
        CreateApplicationWindows();
        MainForm->StartDetachedProcess = [](const QString&, const QStringList&) { return true; };
        MainForm->CsvFileChooser = [this](QWidget*, TFileChoice choice, const QString& folder) {
            Asked.push_back({choice, folder});
            return Chosen;
        };
        // The first screen's work area is 1920 by 1040 at the origin; the second is 1280 by 996
        // starting at (1920, 28). The placement and clamping tests derive their expected
        // rectangles from these numbers.
        MainForm->ScreenWorkAreas = [] { return std::vector<QRect>{{0, 0, 1920, 1040}, {1920, 28, 1280, 996}}; };
        // The executable path lies in Dir, and the tests that write quillane.ini into Dir expect
        // the next Start to read it. Dir outlives Restart, so what one set of windows leaves there
        // is seen by the next.
        const QString executable = Dir.filePath(QStringLiteral("quillane"));
        QStringList arguments{executable};
        if (withLayout) {
            const QString chip = Dir.filePath(QStringLiteral("chip.gds"));
            // A failed save is reported but does not stop the start; the later assertions then
            // fail on the missing structures.
            EXPECT_TRUE(Layout().Save(chip));
            arguments << chip;
        }
        MainForm->InitApplication(executable, arguments);
        // Lets the show and layout events queued by InitApplication run before the test inspects
        // geometry.
        QCoreApplication::processEvents();
    }
    void Restart(bool withLayout)
    {
        DestroyApplicationWindows();
        Start(withLayout);
    }

    // After a restore from maximised: the platform's own geometry first (no timer runs meanwhile),
    // then the remembered bounds, when their timer is fired.
    static void SettleRestoredWindow()
    {
        // Timers are excluded so the pending bounds timer cannot fire on its own. The test fires
        // it exactly once below, after the platform geometry has been applied.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::X11ExcludeTimers);
        ASSERT_TRUE(MainForm->TimerRestoreBounds->isActive());
        // The timer is stopped before its handler is called directly; otherwise the event loop
        // would run the handler a second time later.
        MainForm->TimerRestoreBounds->stop();
        MainForm->TimerRestoreBoundsTimer();
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::X11ExcludeTimers);
    }

    // Linear search of data set 0 by name, returning -1 when absent. The result is the
    // StructureIndex that memos and layout windows store.
    int IndexOf(const char* name) const
    {
        const auto& structures = MainForm->GDS2Stream[0].Structures;
        for (size_t i = 0; i < structures.size(); ++i)
            if (structures[i].StructureName == QLatin1String(name))
                return static_cast<int>(i);
        return -1;
    }
    TGDSMemo& Slot(int i) { return MainForm->GDSMemo[static_cast<size_t>(i)]; }
    // Marks the slot as in use and fills its place and text. Checked and Active keep whatever the
    // slot held before.
    void SetMemo(int slot, int structure, TPoint xy, const QString& text)
    {
        Slot(slot).Using = true;
        Slot(slot).StructureIndex = structure;
        Slot(slot).XY = xy;
        Slot(slot).Memo = text;
    }
    // Column 0 shows the slot number plus one, so slot 0 is listed as "1" and slot 6 as "7".
    QStringList ListedNumbers() const
    {
        QStringList numbers;
        for (int i = 0; i < GDSMemoForm->ListView1->topLevelItemCount(); ++i)
            numbers << GDSMemoForm->ListView1->topLevelItem(i)->text(0);
        return numbers;
    }
    // Returns the mark column of structure list 0 for the named row. "(no row)" differs from the
    // empty mark, so a missing row never passes as an unmarked one.
    QString Mark(const char* name) const
    {
        const TStructureListView* list = MainForm->StructureLists[0];
        for (int i = 0; i < list->RowCount(); ++i)
            if (list->Row(i)->text(TStructureListView::NameColumn) == QLatin1String(name))
                return list->Row(i)->text(TStructureListView::MarkColumn);
        return QStringLiteral("(no row)");
    }
    // How far from the picture's centre a structure point is drawn, in pixels (larger axis).
    int DistanceFromCentre(TPoint p) const
    {
        const TCADImageForm* window = MainForm->CADImages[0];
        const TPoint pixel = CADToCanvasPoint(window->View, p);
        return std::max(std::abs(pixel.X - window->CADImage.Width() / 2), std::abs(pixel.Y - window->CADImage.Height() / 2));
    }
    // Fitting after setting mirror and angle gives each orientation the same fitted starting view.
    // In that view the memo point lies more than 50 pixels from the centre, which the move test
    // asserts.
    void SetView(bool mirror, int angle)
    {
        TCADImageForm* window = MainForm->CADImages[0];
        window->View.MirrorMode = mirror;
        window->View.RotationAngle = angle;
        window->CADMenu_FittoScreenClick();
    }

    QTemporaryDir Dir;
    // What the fake file chooser returns. It is empty until a test sets it.
    QString Chosen;
    // One entry per chooser call, holding the kind of choice and the folder it was offered.
    std::vector<std::pair<TFileChoice, QString>> Asked;
};

}  // namespace

TEST_F(MemoAndMoveToWindowTest, TheListShowsWindow0sStructureAndTheStructureListMarksEveryStructureWithMemos)
{
    // Window 0 must show TOP, since only memos of the structure that window 0 shows are listed.
    const int top = IndexOf("TOP");
    ASSERT_EQ(MainForm->CADImages[0]->StructureIndex, top);
    SetMemo(0, top, {1, 2}, QStringLiteral("first"));
    // Slot 4 belongs to A. It is not listed, yet it marks A in the structure list.
    SetMemo(4, IndexOf("A"), {0, 0}, QStringLiteral("in A"));
    SetMemo(6, top, {3, 4}, QStringLiteral("second"));
    // Indexes 999 and -1 name no structure: they are neither listed nor marked, and deleting
    // listed memos never touches them.
    SetMemo(7, 999, {0, 0}, QStringLiteral("outside"));
    SetMemo(8, -1, {0, 0}, QStringLiteral("negative"));
    MainForm->MakeGDSMemoList();
    EXPECT_EQ(ListedNumbers(), QStringList({QStringLiteral("1"), QStringLiteral("7")}));
    // The second listed row is slot 6, so rows follow slot order.
    EXPECT_EQ(GDSMemoForm->ListView1->topLevelItem(1)->text(1), QStringLiteral("second"));
    EXPECT_EQ(Mark("TOP"), QStringLiteral("M"));
    EXPECT_EQ(Mark("A"), QStringLiteral("M"));
    EXPECT_EQ(Mark("B"), QString());

    // A rebuild (every composition makes one) keeps the selected memo selected.
    ASSERT_TRUE(GDSMemoForm->SelectMemoRow(6));
    EXPECT_TRUE(GDSMemoForm->ButtonDeleteMemo->isEnabled());
    MainForm->CADImages[0]->DrawStructure(top);
    EXPECT_EQ(GDSMemoForm->SelectedMemoIndex(), 6);

    // Deleting the structure's memos one by one: the mark goes with the last.
    GDSMemoForm->ButtonDeleteMemoClick();
    EXPECT_FALSE(Slot(6).Using);
    EXPECT_EQ(Mark("TOP"), QStringLiteral("M"));
    ASSERT_TRUE(GDSMemoForm->SelectMemoRow(0));
    GDSMemoForm->ButtonDeleteMemoClick();
    EXPECT_TRUE(ListedNumbers().isEmpty());
    EXPECT_EQ(Mark("TOP"), QString());
    EXPECT_EQ(Mark("A"), QStringLiteral("M"));
    EXPECT_TRUE(Slot(7).Using) << "memos outside the data set are kept";
    // With no memo left in the list, nothing is selected and Delete is disabled.
    EXPECT_FALSE(GDSMemoForm->ButtonDeleteMemo->isEnabled());
}

TEST_F(MemoAndMoveToWindowTest, NoMemoIsListedWhileWindow0IsEmpty)
{
    // Without a layout, window 0 shows no structure, so even a memo of structure 0 is not listed.
    Restart(false);
    SetMemo(0, 0, {1, 2}, QStringLiteral("memo of structure 0"));
    MainForm->MakeGDSMemoList();
    EXPECT_TRUE(ListedNumbers().isEmpty());
}

TEST_F(MemoAndMoveToWindowTest, TicksAndPicksFollowTheList)
{
    const int top = IndexOf("TOP");
    SetMemo(0, top, {1, 2}, QStringLiteral("a"));
    SetMemo(1, top, {3, 4}, QStringLiteral("b"));
    // Slot 0 starts as the active memo, so the click below must move that flag to slot 1.
    Slot(0).Active = true;
    MainForm->MakeGDSMemoList();
    QTreeWidgetItem* second = GDSMemoForm->ListView1->topLevelItem(1);
    GDSMemoForm->ListView1->setCurrentItem(second);
    GDSMemoForm->ListView1->setFocus();
    // Space on the current row toggles its check box, and the tick must reach slot 1's Checked
    // flag, not only the widget.
    QTest::keyClick(GDSMemoForm->ListView1, Qt::Key_Space);
    ASSERT_EQ(second->checkState(0), Qt::Checked);
    EXPECT_TRUE(Slot(1).Checked) << "a tick from the keyboard";
    GDSMemoForm->SelectMemoRow(1);
    // Clicking the selected row makes slot 1 active and clears slot 0. A click does not untick a
    // row that the keyboard has ticked.
    GDSMemoForm->ListView1Click();
    EXPECT_TRUE(Slot(1).Checked);
    EXPECT_TRUE(Slot(1).Active);
    EXPECT_FALSE(Slot(0).Active);
    GDSMemoForm->ListView1ColumnClick(1);
    EXPECT_FALSE(Slot(0).Checked) << "only the first column ticks all";
    // Slot 0 was never ticked, so this shows the first column's header ticks every row, including
    // unticked ones.
    GDSMemoForm->ListView1ColumnClick(0);
    EXPECT_TRUE(Slot(0).Checked);
    EXPECT_EQ(GDSMemoForm->ListView1->topLevelItem(0)->checkState(0), Qt::Checked);
}

TEST_F(MemoAndMoveToWindowTest, TheNumberColumnShowsMemo200WholeAndItsHeaderTicksEveryMemo)
{
    const int top = IndexOf("TOP");
    // These give listed numbers of one to three digits; slot 199 shows "200".
    const int slots[] = {0, 9, 99, 199};
    for (const int slot : slots)
        SetMemo(slot, top, {slot, 0}, QStringLiteral("memo"));
    MainForm->MakeGDSMemoList();
    GDSMemoForm->show();
    QTreeWidget* list = GDSMemoForm->ListView1;
    ASSERT_EQ(ListedNumbers(), QStringList({QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("100"), QStringLiteral("200")}));
    // What the list itself needs for its widest number with the check box.
    const int width = list->columnWidth(0);
    list->resizeColumnToContents(0);
    // The column must be at least as wide as Qt's own fit, so "200" and its check box are not cut
    // off.
    EXPECT_GE(width, list->columnWidth(0));

    QHeaderView* header = list->header();
    // Clicks 5 pixels inside the left edge of column 0's header, halfway down, as a user would.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        EXPECT_EQ(list->topLevelItem(row)->checkState(0), Qt::Checked) << row;
    for (const int slot : slots)
        EXPECT_TRUE(Slot(slot).Checked) << slot;
}

TEST_F(MemoAndMoveToWindowTest, MoveToMarkerAndTypedMoveToCentreThePointInEveryOrientation)
{
    const int top = IndexOf("TOP");
    // The point lies inside TOP's wide box, away from the fitted centre in all eight views.
    const TPoint memoPoint{2400, 1900};
    SetMemo(3, top, memoPoint, QStringLiteral("here"));
    // Two mirror states times four angles: eight views, each checked for both kinds of move.
    for (bool mirror : {false, true}) {
        for (int angle : {0, 90, 180, 270}) {
            SetView(mirror, angle);
            ASSERT_GT(DistanceFromCentre(memoPoint), 50) << "the point starts away from the centre";
            // The list is rebuilt because SetView redraws. The row for slot 3 is then selected
            // again before moving.
            MainForm->MakeGDSMemoList();
            ASSERT_TRUE(GDSMemoForm->SelectMemoRow(3));
            GDSMemoForm->MoveToMarkerClick();
            EXPECT_LE(DistanceFromCentre(memoPoint), 1) << "memo, mirror " << mirror << " angle " << angle;
            // Moving to a marker keeps that memo selected.
            EXPECT_EQ(GDSMemoForm->SelectedMemoIndex(), 3);

            SetView(mirror, angle);
            // The typed fields are scaled by a thousand to CAD units: -0.75 and 2.25 must land on
            // (-750, 2250).
            MainForm->EditMoveToX->setText(QStringLiteral("-0.75"));
            MainForm->EditMoveToY->setText(QStringLiteral("2.25"));
            // Releasing Return in the X field starts the move, with no button press.
            QTest::keyRelease(MainForm->EditMoveToX, Qt::Key_Return);
            EXPECT_LE(DistanceFromCentre({-750, 2250}), 1) << "typed, mirror " << mirror << " angle " << angle;
        }
    }
}

TEST_F(MemoAndMoveToWindowTest, TypedMovesThatAreNotNumbersOrComeWhileBusyDoNothing)
{
    SetView(false, 0);
    const TViewGeometry before = MainForm->CADImages[0]->View;
    // A comma decimal, letters, a trailing space and "inf" are each refused. The view's minimum
    // point stays where the fit left it.
    for (const char* text : {"1,5", "abc", "0.5 ", "inf"}) {
        MainForm->EditMoveToX->setText(QString::fromUtf8(text));
        MainForm->ButtonMoveClick();
        EXPECT_EQ(MainForm->CADImages[0]->View.ScreenPointMin, before.ScreenPointMin) << text;
    }
    // A preset field keeps what was typed, and its move refuses "1,5" as the typed field does.
    MainForm->EditPresetMoveToX[4]->clear();
    // Typed key by key so the field's own input handling runs. The text must stay "1,5", not be
    // rewritten.
    QTest::keyClicks(MainForm->EditPresetMoveToX[4], QStringLiteral("1,5"));
    EXPECT_EQ(MainForm->EditPresetMoveToX[4]->text(), QStringLiteral("1,5"));
    MainForm->ButtonPresetMoveClick(4);
    EXPECT_EQ(MainForm->CADImages[0]->View.ScreenPointMin, before.ScreenPointMin);

    MainForm->EditPresetMoveToX[4]->setText(QStringLiteral("2"));
    MainForm->EditPresetMoveToY[4]->setText(QStringLiteral("1"));
    {
        // While the guard lives, a valid preset move is ignored; the same click after the scope
        // centres (2000, 1000).
        BusyGuard busy;
        MainForm->ButtonPresetMoveClick(4);
        EXPECT_EQ(MainForm->CADImages[0]->View.ScreenPointMin, before.ScreenPointMin);
    }
    MainForm->ButtonPresetMoveClick(4);
    EXPECT_LE(DistanceFromCentre({2000, 1000}), 1);
}

TEST_F(MemoAndMoveToWindowTest, EditingWritesTheSlotTheEditWasOpenedFor)
{
    const int top = IndexOf("TOP");
    SetMemo(0, top, {1, 2}, QStringLiteral("one"));
    SetMemo(1, top, {3, 4}, QStringLiteral("two"));
    MainForm->MakeGDSMemoList();
    GDSMemoForm->SelectMemoRow(0);
    // Runs inside the modal edit window that ListView1DblClick opens. The double-click call
    // returns only after OK or reject closes it.
    QTimer::singleShot(0, [] {
        ASSERT_TRUE(GDSMemoEditForm->isVisible());
        EXPECT_EQ(GDSMemoEditForm->Memo1->toPlainText(), QStringLiteral("one"));
        // The list changes its selection while the edit window is open.
        GDSMemoForm->SelectMemoRow(1);
        GDSMemoEditForm->Memo1->setPlainText(QStringLiteral("edited\nline"));
        GDSMemoEditForm->Button1->click();
    });
    GDSMemoForm->ListView1DblClick();
    // A newline typed in the edit box is stored as CR LF.
    EXPECT_EQ(Slot(0).Memo, QStringLiteral("edited\r\nline"));
    EXPECT_EQ(Slot(1).Memo, QStringLiteral("two"));

    // Closed without OK: nothing changes.
    QTimer::singleShot(0, [] {
        GDSMemoEditForm->Memo1->setPlainText(QStringLiteral("discarded"));
        GDSMemoEditForm->reject();
    });
    GDSMemoForm->ListView1DblClick();
    EXPECT_EQ(Slot(1).Memo, QStringLiteral("two"));
}

// A memo of two lines shows both in its row, whether it was read from a memo file or edited to
// two lines, and whatever the row above it holds; a memo of one line keeps a row one line high.
TEST_F(MemoAndMoveToWindowTest, EveryRowShowsAllLinesOfItsMemoHoweverTheMemoGotThem)
{
    const QString top = QString::number(IndexOf("TOP"));
    // Each case puts the one-line memo and the two-line file memo in a different order, so a row's
    // height cannot depend on the row above it.
    struct TCase {
        const char* Name;
        QStringList FileTexts;  // the memos of the file, in their order
    };
    const TCase cases[] = {
        {"one line first", {QStringLiteral("single"), QStringLiteral("file one<BR>file two"), QStringLiteral("typed")}},
        {"two lines first", {QStringLiteral("file one<BR>file two"), QStringLiteral("single"), QStringLiteral("typed")}},
    };
    GDSMemoForm->show();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each line of the memo file has six fields: structure index, name, check state, x, y and
        // text. Inside the text, <BR> separates the memo's lines.
        QByteArray file("GDS Memofile.\r\n");
        for (const QString& text : c.FileTexts)
            file += (top + QStringLiteral(",TOP,Not Checked,0,0,") + text + QStringLiteral("\r\n")).toUtf8();
        const QString path = Dir.filePath(QStringLiteral("memos.csv"));
        WriteBytes(path, file);
        // Loading fills the slots from 0 in file order, so the memo read third lands in slot 2.
        GDSMemoForm->LoadMemoFromCsv(path);
        // The third memo is edited to two lines in the edit window.
        ASSERT_TRUE(GDSMemoForm->SelectMemoRow(2));
        QTimer::singleShot(0, [] {
            GDSMemoEditForm->Memo1->setPlainText(QStringLiteral("typed one\ntyped two"));
            GDSMemoEditForm->Button1->click();
        });
        GDSMemoForm->ListView1DblClick();
        ASSERT_EQ(Slot(2).Memo, QStringLiteral("typed one\r\ntyped two"));
        QTreeWidget* list = GDSMemoForm->ListView1;
        // Lets the list lay out its rows before their rectangles are measured.
        QCoreApplication::processEvents();
        // Finds a row by its listed number (slot plus one) and returns its drawn height, or -1
        // when the slot is not listed.
        auto height = [list](int memo) {
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                if (list->topLevelItem(i)->text(0) == QString::number(memo + 1))
                    return list->visualItemRect(list->topLevelItem(i)).height();
            return -1;
        };
        // The indexes in the case's list are the slots the memos were loaded into.
        const int fileRow = c.FileTexts.indexOf(QStringLiteral("file one<BR>file two"));
        const int singleRow = c.FileTexts.indexOf(QStringLiteral("single"));
        EXPECT_EQ(height(2), height(fileRow)) << "the edited memo shows as the one read from the file";
        EXPECT_GE(height(fileRow), height(singleRow) + list->fontMetrics().lineSpacing()) << "two lines, one above the other";
    }
}

TEST_F(MemoAndMoveToWindowTest, SavedMemosReadBackThroughADropOnTheMainWindow)
{
    const int top = IndexOf("TOP");
    // The text holds a comma and a CR LF. It tests that the last field may contain commas and that
    // line breaks are saved as <BR>.
    SetMemo(2, top, {-500, 1500}, QStringLiteral("a,b\r\nc"));
    Slot(2).Checked = true;
    SetMemo(9, IndexOf("A"), {7, 8}, QStringLiteral("日本語"));
    Chosen = Dir.filePath(QStringLiteral("memos.csv"));
    GDSMemoForm->ButtonSaveMemoClick();
    ASSERT_EQ(Asked.size(), 1u);
    EXPECT_EQ(Asked[0].first, TFileChoice::Save);
    // The chooser is offered the layout's folder, with a trailing slash, and is asked once.
    EXPECT_EQ(Asked[0].second, Dir.path() + QLatin1Char('/')) << "the folder of the layout";
    // Rows are written in slot order, and the check state is written out as a word. The comma
    // inside the text is written as is, since the text is the last field.
    EXPECT_EQ(ReadBytes(Chosen), QByteArray("GDS Memofile.\r\n") + QByteArray::number(top) + ",TOP,Checked,-500,1500,a,b<BR>c\r\n"
                                     + QByteArray::number(IndexOf("A")) + ",A,Not Checked,7,8,日本語\r\n");

    // Every slot is cleared, so the drop alone must bring the memos back.
    for (TGDSMemo& memo : MainForm->GDSMemo)
        memo = TGDSMemo{};
    // Dropping a memo file loads it from slot 0, shows the memo window and presses the memo tool.
    // Only slot 0 belongs to TOP, so one row is listed.
    MainForm->DropFile(Chosen);
    EXPECT_TRUE(GDSMemoForm->isVisible());
    EXPECT_TRUE(MainForm->ToolButtonMemo->isChecked());
    EXPECT_EQ(Slot(0).Memo, QStringLiteral("a,b\r\nc"));
    EXPECT_TRUE(Slot(0).Checked);
    EXPECT_EQ(Slot(1).Memo, QStringLiteral("日本語"));
    EXPECT_EQ(ListedNumbers(), QStringList{QStringLiteral("1")});

    // A damaged file names its line and changes nothing.
    const QString bad = Dir.filePath(QStringLiteral("bad.csv"));
    WriteBytes(bad, "GDS Memofile.\r\n0,TOP,Checked,1,2,x\r\n0,TOP,Checked,1.5,2,y\r\n");
    const QString message = MessageShownBy([&] { MainForm->DropFile(bad); });
    EXPECT_TRUE(message.contains(QStringLiteral("Line 3, field 4"))) << message.toStdString();
    EXPECT_EQ(Slot(0).Memo, QStringLiteral("a,b\r\nc"));
    EXPECT_TRUE(Slot(1).Using);

    // Closing the memo window raises the memo tool; the memo command opens it again.
    GDSMemoForm->ButtonCloseClick();
    EXPECT_FALSE(GDSMemoForm->isVisible());
    EXPECT_FALSE(MainForm->ToolIsOn(TTool::Memo));
    MainForm->RunCommand(TCommand::Memo);
    EXPECT_TRUE(GDSMemoForm->isVisible());
    EXPECT_TRUE(MainForm->ToolIsOn(TTool::Memo));
}

TEST_F(MemoAndMoveToWindowTest, PresetPointsSaveLoadAndRefuseOtherFiles)
{
    TPresetPoints rows = MainForm->PresetPoints();
    // The default rows are labelled Preset1 to Preset20, each at "0", "0".
    EXPECT_EQ(rows[19], (TPresetPoint{QStringLiteral("Preset20"), QStringLiteral("0"), QStringLiteral("0")}));
    // A non-numeric coordinate is kept as text and saved as typed, not refused.
    rows[0] = {QStringLiteral("Pad"), QStringLiteral("12.5"), QStringLiteral("not a number")};
    MainForm->SetPresetPoints(rows);
    Chosen = Dir.filePath(QStringLiteral("points.csv"));
    MainForm->ButtonSavePointFileClick();
    // After the header, each row is written as label, x, y with a trailing comma, one row per
    // line.
    EXPECT_TRUE(ReadBytes(Chosen).startsWith("GDS PresetPointFile.\r\nPad,12.5,not a number,\r\nPreset2,0,0,\r\n"));

    MainForm->SetPresetPoints(DefaultPresetPoints());
    MainForm->ButtonLoadPointFileClick();
    EXPECT_EQ(MainForm->PresetPoints(), rows);

    // This file holds a single row. Only row 0 is replaced, and later rows, such as row 5, keep
    // what they held.
    WriteBytes(Chosen, "GDS PresetPointFile.\r\nShort,1,2,\r\n");
    MainForm->EditPresetLabel[5]->setText(QStringLiteral("kept"));
    MainForm->ButtonLoadPointFileClick();
    EXPECT_EQ(MainForm->EditPresetLabel[0]->text(), QStringLiteral("Short"));
    EXPECT_EQ(MainForm->EditPresetLabel[5]->text(), QStringLiteral("kept"));

    WriteBytes(Chosen, "GDS Memofile.\r\nOther,1,2,\r\n");
    // A file with another header is refused with this message, and the rows stay as they were.
    EXPECT_EQ(MessageShownBy([&] { MainForm->ButtonLoadPointFileClick(); }), QStringLiteral("File Format Error!"));
    EXPECT_EQ(MainForm->EditPresetLabel[0]->text(), QStringLiteral("Short"));

    // A typed comma stays as typed; the file, which separates its fields by commas, is then
    // refused with the row named, and the file that was there is kept.
    const QByteArray saved = ReadBytes(Chosen);
    MainForm->EditPresetLabel[1]->clear();
    QTest::keyClicks(MainForm->EditPresetLabel[1], QStringLiteral("Pt,comma"));
    EXPECT_EQ(MainForm->EditPresetLabel[1]->text(), QStringLiteral("Pt,comma"));
    const QString message = MessageShownBy([] { MainForm->ButtonSavePointFileClick(); });
    // The message quotes the label and numbers rows from 1, so index 1 is "row 2".
    EXPECT_TRUE(message.contains(QLatin1String("\"Pt,comma\"")) && message.contains(QLatin1String("row 2"))) << qPrintable(message);
    // The refused save writes nothing, so the file loaded before is left byte for byte.
    EXPECT_EQ(ReadBytes(Chosen), saved);
}

TEST_F(MemoAndMoveToWindowTest, SnapGridOnEnterRelease)
{
    // Each case gives the text entered, the grid it must leave in force, and what the field must
    // show afterwards.
    const struct {
        const char* typed;
        double grid;
        const char* shown;
    } cases[] = {{"0", 0.001, "0.001"}, {"-1", 0.001, "0.001"}, {"0.001", 0.001, "0.001"}, {"0.5", 0.5, "0.5"},
                 // A refused value gives way to the grid in force.
                 {"abc", 0.5, "0.5"},   {"2000", 0.5, "0.5"}, {"1e308", 0.5, "0.5"}, {"0.75abc", 0.5, "0.5"}};
    for (const auto& c : cases) {
        MainForm->EditSnapgrid->setText(QString::fromUtf8(c.typed));
        // Releasing Return in the field applies the grid; zero and negative values end at 0.001.
        QTest::keyRelease(MainForm->EditSnapgrid, Qt::Key_Return);
        EXPECT_EQ(MainForm->SnapGrid, c.grid) << c.typed;
        EXPECT_EQ(MainForm->EditSnapgrid->text(), QString::fromUtf8(c.shown)) << c.typed;
    }

    // Leaving the field without Enter leaves the grid, and the field shows it again.
    QApplication::setActiveWindow(MainForm);
    MainForm->EditSnapgrid->setFocus();
    ASSERT_TRUE(MainForm->EditSnapgrid->hasFocus());
    for (const char* typed : {"0.75", "abc"}) {
        MainForm->EditSnapgrid->setText(QString::fromUtf8(typed));
        // Moving focus away without Enter leaves the grid at 0.5. The field is reset to show it,
        // whether the typed text was valid or not.
        MainForm->EditMoveToX->setFocus();
        ASSERT_FALSE(MainForm->EditSnapgrid->hasFocus());
        EXPECT_EQ(MainForm->SnapGrid, 0.5) << typed;
        EXPECT_EQ(MainForm->EditSnapgrid->text(), QStringLiteral("0.5")) << typed;
        MainForm->EditSnapgrid->setFocus();
    }
}

TEST_F(MemoAndMoveToWindowTest, ThePresetPanelFollowsMoveToVisibleAndStandsAgainstWindow0sPicture)
{
    // The command shows the panel, sets MoveToVisible and presses the tool button, all together.
    MainForm->Action_MoveToExecute();
    EXPECT_TRUE(MainForm->MoveToVisible);
    EXPECT_TRUE(MainForm->PanelPresetMoveTo->isVisible());
    EXPECT_TRUE(MainForm->ToolButtonMoveTo->isChecked());
    const QWidget* picture = MainForm->CADImages[0]->PanelMainCilent;
    const QPoint pictureTopRight = picture->mapTo(MainForm, QPoint(picture->width(), 0));
    const QRect panel = QRect(MainForm->PanelPresetMoveTo->mapTo(MainForm, QPoint(0, 0)), MainForm->PanelPresetMoveTo->size());
    // The panel's right edge meets window 0's picture's right edge, and their tops are level.
    EXPECT_EQ(panel.x() + panel.width(), pictureTopRight.x());
    EXPECT_EQ(panel.y(), pictureTopRight.y());
    EXPECT_EQ(panel.height(), 582);

    MainForm->ButtonClosePresetMoveToClick();
    EXPECT_FALSE(MainForm->PanelPresetMoveTo->isVisible());
    EXPECT_FALSE(MainForm->ToolButtonMoveTo->isChecked()) << "the button never stays down with the panel hidden";
    // A double-click on the Move X label shows the panel again and presses the button.
    MainForm->Label_MoveXDblClick();
    EXPECT_TRUE(MainForm->PanelPresetMoveTo->isVisible());
    EXPECT_TRUE(MainForm->ToolButtonMoveTo->isChecked());
}

TEST_F(MemoAndMoveToWindowTest, PlacementsUseTheWorkAreaAndLeaveTheRememberedSize)
{
    MainForm->resize(1000, 700);
    MainForm->move(100, 50);
    QCoreApplication::processEvents();
    EXPECT_EQ(MainForm->MainFormWidth, 1000);
    EXPECT_EQ(MainForm->MainFormHeight, 700);
    // Set by hand, because a move alone is not recorded as the remembered position.
    MainForm->MainFormLeft = 100;
    MainForm->MainFormTop = 50;

    MainForm->RunCommand(TCommand::WindowAlignment_RighttHarf);
    QCoreApplication::processEvents();
    // Right half of the first work area: x from 1920 / 2 = 960, full height 1040.
    EXPECT_EQ(MainForm->frameGeometry(), QRect(960, 0, 960, 1040));
    MainForm->ButtonWindowBottomLeftClick();
    QCoreApplication::processEvents();
    // Bottom-left quarter: 960 by 1040 / 2 = 520, starting at y 520.
    EXPECT_EQ(MainForm->frameGeometry(), QRect(0, 520, 960, 520));
    // Placements change the frame but not the remembered free-floating size.
    EXPECT_EQ(MainForm->MainFormWidth, 1000);
    EXPECT_EQ(MainForm->MainFormHeight, 700);

    // Placed on the second screen, whose work area starts at (1920, 28).
    MainForm->move(2000, 100);
    QCoreApplication::processEvents();
    MainForm->ButtonWindowTopHalfClick();
    QCoreApplication::processEvents();
    // The window now lies on the second screen. Top half of that screen's work area: from (1920,
    // 28), 1280 wide and 996 / 2 = 498 high.
    EXPECT_EQ(MainForm->frameGeometry(), QRect(1920, 28, 1280, 498));

    // The settings file keeps the free-floating size.
    Restart(false);
    EXPECT_EQ(MainForm->MainFormWidth, 1000);
    EXPECT_EQ(MainForm->MainFormHeight, 700);
}

TEST_F(MemoAndMoveToWindowTest, ATooTallWindowIsClampedIntoTheWorkAreaAtFirstShowing)
{
    DestroyApplicationWindows();
    // The saved height of 3000 is larger than the 1040-high work area.
    WriteBytes(Dir.filePath(QStringLiteral("quillane.ini")), "[MainWindow]\r\nWidth=900\r\nHeight=3000\r\n");
    Start(false);
    // The frame is cut to exactly the work area's height and kept within rows 0 to 1039.
    EXPECT_EQ(MainForm->frameGeometry().height(), 1040);
    EXPECT_GE(MainForm->frameGeometry().top(), 0);
    EXPECT_LE(MainForm->frameGeometry().bottom(), 1039);
}

TEST_F(MemoAndMoveToWindowTest, TheWelcomeTextIsCentredAndFollowsWindow0sSize)
{
    Restart(false);
    const TCADImageForm* window = MainForm->CADImages[0];
    // The bounding box of every pixel that differs from the top-left pixel, taken as the
    // background.
    const auto textBox = [&] {
        const QImage& image = window->CADImage.Image();
        const QRgb background = image.pixel(0, 0);
        QRect box;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != background)
                    box |= QRect(x, y, 1, 1);
        return box;
    };
    const QRect small = textBox();
    ASSERT_FALSE(small.isEmpty()) << "window 0 shows the welcome text";
    EXPECT_LE(std::abs(small.center().x() - window->CADImage.Width() / 2), 3);
    // Vertically the text may sit up to an eighth of the image height from the centre;
    // horizontally, at most 3 pixels.
    EXPECT_LE(std::abs(small.center().y() - window->CADImage.Height() / 2), window->CADImage.Height() / 8);

    MainForm->resize(1900, 1000);
    QCoreApplication::processEvents();
    // Checks that the resize really widened the picture, so the width comparison below means
    // something.
    ASSERT_GE(window->PanelMainCilent->width(), 1400);
    const QRect large = textBox();
    EXPECT_LE(std::abs(large.center().x() - window->CADImage.Width() / 2), 3);
    EXPECT_GT(large.width(), small.width()) << "larger type on a wider window";
    // Status panel 0 reports the picture panel's current size as "Image: width, height".
    EXPECT_EQ(MainForm->StatusBarPanels[0]->text(),
              QStringLiteral("Image: %1, %2").arg(window->PanelMainCilent->width()).arg(window->PanelMainCilent->height()));
}

TEST_F(MemoAndMoveToWindowTest, RestoringFromMaximisedReturnsToTheBoundsTheWindowFloatedAt)
{
    // Moved first, then resized: only the resize updates the remembered bounds, so the remembered
    // position is not (120, 60).
    MainForm->move(120, 60);
    MainForm->resize(1000, 700);
    QCoreApplication::processEvents();
    // Dragging is not remembered: the position is the one of the last remembered bounds.
    const QPoint remembered(MainForm->MainFormLeft, MainForm->MainFormTop);
    ASSERT_NE(remembered, QPoint(120, 60));
    // Placed, then maximised and restored (what the window manager does on caption double-clicks).
    MainForm->ButtonWindowLeftHalfClick();
    QCoreApplication::processEvents();
    // Maximised from a left-half placement; restoring must give back the remembered bounds, not
    // the half.
    MainForm->setWindowState(Qt::WindowMaximized);
    QCoreApplication::processEvents();
    MainForm->setWindowState(Qt::WindowNoState);
    SettleRestoredWindow();
    EXPECT_EQ(MainForm->pos(), remembered);
    EXPECT_EQ(MainForm->size(), QSize(1000, 700));

    // Maximised straight from free-floating: the bounds it floated at are what it returns to.
    MainForm->move(300, 200);
    MainForm->resize(900, 650);
    QCoreApplication::processEvents();
    // Maximising straight from free-floating records the current position and size as the
    // remembered bounds.
    MainForm->setWindowState(Qt::WindowMaximized);
    QCoreApplication::processEvents();
    EXPECT_EQ(MainForm->MainFormLeft, 300);
    EXPECT_EQ(MainForm->MainFormWidth, 900);
    MainForm->setWindowState(Qt::WindowNoState);
    SettleRestoredWindow();
    EXPECT_EQ(MainForm->pos(), QPoint(300, 200));
    EXPECT_EQ(MainForm->size(), QSize(900, 650));
}

TEST_F(MemoAndMoveToWindowTest, ACaptionDoubleClickFollowsTheStateTheWindowWasIn)
{
    // The window manager answers a caption double-click itself: it maximises a window in the
    // normal state and restores a maximised one. The window then does what the double-click means
    // here, judged by its frame in the normal state.
    const QRect floating(120, 60, 1000, 700);  // the frame's position and the client size
    // Places the window and sets the remembered position to match. Together with the resize, this
    // makes the remembered bounds equal to floating.
    const auto floatAt = [&] {
        MainForm->move(floating.topLeft());
        MainForm->resize(floating.size());
        QCoreApplication::processEvents();
        MainForm->MainFormLeft = floating.x();
        MainForm->MainFormTop = floating.y();
    };
    // Toggles the state as the window manager would on a caption double-click. Timers are
    // excluded, so the bounds timer stays pending for SettleRestoredWindow.
    const auto doubleClick = [] {
        MainForm->setWindowState(MainForm->isMaximized() ? Qt::WindowNoState : Qt::WindowMaximized);
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::X11ExcludeTimers);
    };
    const auto remembered = [] { return QRect(MainForm->MainFormLeft, MainForm->MainFormTop, MainForm->MainFormWidth, MainForm->MainFormHeight); };
    {
        SCOPED_TRACE("free-floating: remembered, then maximised");
        floatAt();
        // A stale remembered x. Maximising from free-floating must overwrite it with 120.
        MainForm->MainFormLeft = 0;  // the position was remembered elsewhere before
        doubleClick();
        EXPECT_TRUE(MainForm->isMaximized());
        EXPECT_EQ(remembered(), floating);
    }
    {
        SCOPED_TRACE("maximised: the remembered bounds, normal");
        doubleClick();
        SettleRestoredWindow();
        EXPECT_EQ(MainForm->windowState(), Qt::WindowNoState);
        EXPECT_EQ(QRect(MainForm->pos(), MainForm->size()), floating);
    }
    // Three placements, a half and two quarters, are each checked the same way.
    for (void (TMainForm::*place)() : {&TMainForm::ButtonWindowLeftHalfClick, &TMainForm::ButtonWindowTopRightClick,
                                        &TMainForm::ButtonWindowBottomHalfClick}) {
        SCOPED_TRACE("placed: the remembered bounds, normal");
        floatAt();
        (MainForm->*place)();
        QCoreApplication::processEvents();
        // Confirms the frame really is a placement size on the first work area before the
        // double-click.
        ASSERT_TRUE(IsPlacementSize(MainForm->frameGeometry().size(), QRect(0, 0, 1920, 1040)));
        // Asks for maximised, yet a placed window stays normal and then returns to its floating
        // bounds.
        doubleClick();
        EXPECT_EQ(MainForm->windowState(), Qt::WindowNoState);
        SettleRestoredWindow();
        EXPECT_EQ(MainForm->windowState(), Qt::WindowNoState);
        EXPECT_EQ(QRect(MainForm->pos(), MainForm->size()), floating);
        EXPECT_EQ(remembered(), floating);
    }
}

// A saved size larger than the screen: the window is brought inside the work area at first
// showing, and a caption double-click, from the normal or the maximised state, never brings back
// the size that did not fit.
TEST_F(MemoAndMoveToWindowTest, ASavedSizeLargerThanTheScreenIsRememberedAsClamped)
{
    const QSize workArea(1920, 1040);
    // State 0 and State 2 start the window in different states. Each is checked with a saved size
    // of 2500 by 1500, larger than the work area.
    for (const char* state : {"0", "2"}) {
        SCOPED_TRACE(std::string("State=") + state);
        DestroyApplicationWindows();
        WriteBytes(Dir.filePath(QStringLiteral("quillane.ini")),
                   QByteArray("[MainWindow]\r\nWidth=2500\r\nHeight=1500\r\nState=") + state + "\r\n");
        Start(false);
        // The remembered size is clamped at start, so a later restore cannot bring back the
        // oversize.
        EXPECT_LE(MainForm->MainFormWidth, workArea.width());
        EXPECT_LE(MainForm->MainFormHeight, workArea.height());
        for (int click = 0; click < 2; ++click) {
            MainForm->setWindowState(MainForm->isMaximized() ? Qt::WindowNoState : Qt::WindowMaximized);
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::X11ExcludeTimers);
            // The restore timer is fired only when a restore left it pending.
            if (MainForm->TimerRestoreBounds->isActive())
                SettleRestoredWindow();
            if (!MainForm->isMaximized()) {
                EXPECT_LE(MainForm->frameGeometry().width(), workArea.width()) << "click " << click;
                EXPECT_LE(MainForm->frameGeometry().height(), workArea.height()) << "click " << click;
            }
        }
    }
}

TEST_F(MemoAndMoveToWindowTest, PanelWidthsAreKeptOnlyWhileUnfoldedAndTwoWindowsShareTheClientArea)
{
    // Folds the left panel. The width it had while unfolded is what PanelLeftWidth must go on
    // holding.
    MainForm->SpeedButtonLayerListVisibleClick();  // fold
    QCoreApplication::processEvents();
    const int kept = MainForm->PanelLeftWidth;
    EXPECT_GT(kept, 16);
    // A window resize while folded must not overwrite the kept width.
    MainForm->resize(MainForm->width() + 50, MainForm->height());
    QCoreApplication::processEvents();
    EXPECT_EQ(MainForm->PanelLeftWidth, kept) << "a folded panel keeps its width for the settings file";

    // Switches to two layout windows sharing the client area.
    MainForm->IsSingleImage = false;
    MainForm->PanelCADImage1->show();
    for (bool sideBySide : {true, false}) {
        // When MultiImageVertical is true, the splitter is horizontal, with the windows side by
        // side.
        MainForm->MultiImageVertical = sideBySide;
        MainForm->PanelMainCilentResize();
        QCoreApplication::processEvents();
        EXPECT_EQ(MainForm->SplitterCADImageCenter->orientation(), sideBySide ? Qt::Horizontal : Qt::Vertical);
        EXPECT_EQ(MainForm->SplitterCADImageCenter->handleWidth(), 8);
        const int across = sideBySide ? MainForm->PanelMainCilent->width() : MainForm->PanelMainCilent->height();
        const QList<int> sizes = MainForm->SplitterCADImageCenter->sizes();
        ASSERT_EQ(sizes.size(), 2);
        // The second window gets half of what the 8-pixel handle leaves: an area 1000 across gives
        // (1000 - 8) / 2 = 496.
        EXPECT_EQ(sizes[1], (across - 8) / 2) << sideBySide;
    }
}

TEST_F(MemoAndMoveToWindowTest, AFailedSaveNamesTheFileAndKeepsTheOldOne)
{
    const int top = IndexOf("TOP");
    // Fills all GDSMemoCount slots with 40-character memos, so the written file outgrows the
    // 4096-byte limit below.
    for (int i = 0; i < GDSMemoCount; ++i)
        SetMemo(i, top, {i, i}, QString(40, QLatin1Char('m')));
    Chosen = Dir.filePath(QStringLiteral("kept.csv"));
    // The existing file holds only the header, the bytes it must still hold after the failed save.
    WriteBytes(Chosen, "GDS Memofile.\r\n");
    // A file-size limit below the file's size makes the write fail part-way, as a full disk would.
    QString message;
    {
        const TFileSizeLimit limit(4096);
        // Asserting that the limit applies keeps the test from passing on a write that never
        // failed.
        ASSERT_TRUE(limit.Applied());
        message = MessageShownBy([&] { GDSMemoForm->ButtonSaveMemoClick(); });
    }
    EXPECT_TRUE(message.contains(Chosen)) << message.toStdString();
    EXPECT_EQ(ReadBytes(Chosen), QByteArray("GDS Memofile.\r\n"));
    // No other CSV file is left in the folder after the failed save.
    EXPECT_EQ(QDir(Dir.path()).entryList({QStringLiteral("*.csv")}, QDir::Files), QStringList{QStringLiteral("kept.csv")});
}

TEST_F(MemoAndMoveToWindowTest, AResizedLayoutWindowIsDrawnAgainAtItsNewSize)
{
    const TCADImageForm* window = MainForm->CADImages[0];
    // Window 0 must show a structure, or there would be no drawing to redraw.
    ASSERT_GE(window->StructureIndex, 0);
    const QSize drawn(window->CADImage.Width(), window->CADImage.Height());
    MainForm->resize(MainForm->width() + 200, MainForm->height() + 100);
    // The resize's events, and no timer: the redraw waits for the resizing to settle.
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::X11ExcludeTimers);
    ASSERT_NE(window->PanelMainCilent->width(), drawn.width());
    ASSERT_TRUE(MainForm->TimerResizeRedraw->isActive());
    EXPECT_EQ(QSize(window->CADImage.Width(), window->CADImage.Height()), drawn) << "not drawn while the resizing goes on";
    // The pending timer is stopped and its handler is run once; the image then matches the picture
    // panel.
    MainForm->TimerResizeRedraw->stop();
    MainForm->TimerResizeRedrawTimer();
    EXPECT_EQ(window->CADImage.Width(), window->PanelMainCilent->width());
    EXPECT_EQ(window->CADImage.Height(), window->PanelMainCilent->height());
}
