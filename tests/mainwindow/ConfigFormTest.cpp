// The configuration dialog inside the running program: what it shows, what Apply and OK store,
// Enter in a field, the text-skip preview and Cancel, Initialize, and the shortcut page.
#include "mainwindow/ApplicationWindows.h"
#include "mainwindow/Config.h"
#include "mainwindow/ImageButton.h"
#include "mainwindow/Main.h"
#include "mainwindow/VirtualKey.h"
#include "layoutwindow/CADImageForm.h"
#include "tests/support/GdsBuilder.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Each test builds the application windows afresh and starts the main window with an executable
// path inside a fresh temporary directory. It then works on the global ConfigForm. Messages are
// collected in Messages instead of being shown, so a test can count and read them.
class ConfigFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CreateApplicationWindows();
        const QString executable = Dir.filePath(QStringLiteral("quillane"));
        MainForm->InitApplication(executable, QStringList{executable});
        Form = ConfigForm;
        Form->ShowMessage = [this](const QString& text) { Messages << text; };
    }
    void TearDown() override
    {
        // The locale goes back to C before the windows are destroyed, so a German test cannot
        // change how later tests format numbers.
        QLocale::setDefault(QLocale::c());
        DestroyApplicationWindows();
    }
    // The field enum indexes the form's Fields array directly.
    QLineEdit* Field(TConfigField field) const { return Form->Fields[static_cast<size_t>(field)]; }

    QTemporaryDir Dir;
    TConfigForm* Form = nullptr;
    QStringList Messages;
};

TEST_F(ConfigFormTest, GermanLocaleShowsAndStoresWithAPoint)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    MainForm->MinorGrid = 0.5;
    MainForm->TextSkipLimitOfZoomRatio = 0.5;
    Form->show();
    // The German locale would write 0,5, but the dialog keeps a point. The zoom-ratio field shows
    // 0.001 divided by the stored limit: 0.001 / 0.5 = 0.002.
    EXPECT_EQ(Field(TConfigField::MinorGrid)->text(), QStringLiteral("0.5"));
    EXPECT_EQ(Field(TConfigField::TextSkipZoomRatio)->text(), QStringLiteral("0.002"));
    // Changing the stored grid after the dialog is shown proves that Apply stores the field texts,
    // not the live values: 3.0 goes back to 0.5.
    MainForm->MinorGrid = 3.0;
    Form->ButtonApplyClick();
    EXPECT_TRUE(Messages.isEmpty());
    EXPECT_DOUBLE_EQ(MainForm->MinorGrid, 0.5);
    EXPECT_DOUBLE_EQ(MainForm->TextSkipLimitOfZoomRatio, 0.5);
}

TEST_F(ConfigFormTest, BadFieldIsNamedStoresNothingAndOkKeepsTheDialogOpen)
{
    Form->show();
    Field(TConfigField::MajorGrid)->setText(QStringLiteral("20"));
    Field(TConfigField::SnapCoefficientOfCursor)->setText(QStringLiteral(""));
    Form->MemoDisplaySkipStrings->setPlainText(QStringLiteral("VSS"));
    Form->ButtonOKClick();
    ASSERT_EQ(Messages.size(), 1);
    // The empty cursor field fails as not a whole number, and the message uses the field's label,
    // not its enum name.
    EXPECT_EQ(Messages[0], QStringLiteral("Cursor: must be a whole number"));
    EXPECT_TRUE(Form->isVisible());
    // A failed OK stores none of the fields, not even the valid major grid or the skip strings.
    EXPECT_EQ(MainForm->MajorGrid, 10);
    EXPECT_TRUE(MainForm->DisplaySkipStrings[0].isEmpty());

    Field(TConfigField::SnapCoefficientOfCursor)->setText(QStringLiteral("6"));
    Form->ButtonOKClick();
    // With every field valid, OK stores all three values and closes the dialog.
    EXPECT_FALSE(Form->isVisible());
    EXPECT_EQ(MainForm->MajorGrid, 20);
    EXPECT_EQ(MainForm->SnapCoefficientOfCursor, 6);
    EXPECT_EQ(MainForm->DisplaySkipStrings[0], QStringLiteral("VSS"));
}

// The skip-string memo as the user leaves it: emptied, it keeps the strings; with one empty line
// (Enter in the emptied memo) it clears them.
TEST_F(ConfigFormTest, AnEmptiedSkipStringMemoKeepsTheStringsAnEmptyLineClearsThem)
{
    MainForm->DisplaySkipStrings[0] = QStringLiteral("VDD");
    MainForm->DisplaySkipStrings[1] = QStringLiteral("VSS");
    Form->show();
    // The memo shows the stored skip strings one per line.
    ASSERT_EQ(Form->MemoDisplaySkipStrings->toPlainText(), QStringLiteral("VDD\nVSS"));
    Form->MemoDisplaySkipStrings->selectAll();
    QTest::keyClick(Form->MemoDisplaySkipStrings, Qt::Key_Delete);
    ASSERT_TRUE(Form->MemoDisplaySkipStrings->toPlainText().isEmpty());
    // An empty memo has no line at all, and Apply leaves the stored strings alone.
    Form->ButtonApplyClick();
    EXPECT_EQ(MainForm->DisplaySkipStrings[0], QStringLiteral("VDD"));
    EXPECT_EQ(MainForm->DisplaySkipStrings[1], QStringLiteral("VSS"));

    // Return in the empty memo makes one empty line, which Apply takes as clearing every string.
    QTest::keyClick(Form->MemoDisplaySkipStrings, Qt::Key_Return);
    Form->ButtonApplyClick();
    EXPECT_TRUE(MainForm->DisplaySkipStrings[0].isEmpty());
    EXPECT_TRUE(MainForm->DisplaySkipStrings[1].isEmpty());
}

TEST_F(ConfigFormTest, EnterInAFieldPressesNoButton)
{
    Form->show();
    Field(TConfigField::MinorGrid)->setText(QStringLiteral("2"));
    // Return in a field neither closes the dialog nor stores the value, so MinorGrid keeps 1.0.
    QTest::keyClick(Field(TConfigField::MinorGrid), Qt::Key_Return);
    EXPECT_TRUE(Form->isVisible());
    EXPECT_DOUBLE_EQ(MainForm->MinorGrid, 1.0);
    // No push button may be default or auto-default, because a dialog sends Enter in a field to
    // such a button.
    for (QPushButton* button : Form->findChildren<QPushButton*>()) {
        EXPECT_FALSE(button->isDefault()) << button->text().toStdString();
        EXPECT_FALSE(button->autoDefault()) << button->text().toStdString();
    }
}

TEST_F(ConfigFormTest, TextSkipPreviewIsUndoneByCancelButKeptByApply)
{
    Form->show();
    // Button 1 of the auto-skip group enables the zoom-ratio field.
    Form->RadioGroupAutoSkipMode->button(1)->click();
    QLineEdit* skip = Field(TConfigField::TextSkipZoomRatio);
    ASSERT_TRUE(skip->isEnabled());
    skip->setText(QStringLiteral("0.0005"));
    // The preview raises 0.0005 to 0.001 in the field and stores 0.001 / 0.001 = 1.0 at once.
    ASSERT_TRUE(Form->PreviewTextSkip());
    EXPECT_EQ(skip->text(), QStringLiteral("0.001"));
    EXPECT_DOUBLE_EQ(MainForm->TextSkipLimitOfZoomRatio, 1.0);
    skip->setText(QStringLiteral("0.002"));
    ASSERT_TRUE(Form->PreviewTextSkip());
    EXPECT_DOUBLE_EQ(MainForm->TextSkipLimitOfZoomRatio, 0.5);
    // Cancel undoes both previews and puts back the limit held before them, 0.001 here.
    Form->ButtonCancelClick();
    EXPECT_DOUBLE_EQ(MainForm->TextSkipLimitOfZoomRatio, 0.001);

    Form->show();
    Field(TConfigField::TextSkipZoomRatio)->setText(QStringLiteral("0.004"));
    EXPECT_TRUE(Form->PreviewTextSkip());
    // Apply makes the previewed 0.004, stored as 0.25, the value a later Cancel returns to.
    Form->ButtonApplyClick();
    Form->ButtonCancelClick();
    EXPECT_DOUBLE_EQ(MainForm->TextSkipLimitOfZoomRatio, 0.25);

    Form->show();
    Field(TConfigField::TextSkipZoomRatio)->setText(QString());
    // An empty field fails the preview with a message under the field's label, and nothing is
    // stored.
    EXPECT_FALSE(Form->PreviewTextSkip());
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].startsWith(QStringLiteral("by Zoom Ratio:")));
    EXPECT_DOUBLE_EQ(MainForm->TextSkipLimitOfZoomRatio, 0.25);
}

TEST_F(ConfigFormTest, LineColourForTheChosenBackgroundAndInitialize)
{
    Form->show();
    Form->RadioGroupBackgroundColor->button(0)->click();  // white
    Form->ListBoxLineColor->setCurrentRow(3);              // "Ruler Line"
    const TColor black = MainForm->RulerLineColor_BKBlack;
    // Releasing swatch 10 selects it, and tag 10 is stored by Apply as ColorPaletteRGB[9].
    Q_EMIT Form->ImageBrushColor[10]->Released(10);
    EXPECT_EQ(Form->PanelLineColorTag, 10);
    Form->ButtonApplyClick();
    EXPECT_EQ(MainForm->RulerLineColor_BKWhite, ColorPaletteRGB[9]);
    EXPECT_EQ(MainForm->RulerLineColor_BKBlack, black);
    // Choosing the white background changes only the white set of the ruler colour, and Apply also
    // sets the white background colour at once.
    EXPECT_FALSE(MainForm->IsBkColorBlack);
    EXPECT_EQ(MainForm->BackGroundColor, 0xFFFFFFu);  // SetBkColor ran

    // A colour that is no palette colour selects the swatch of the nearest one.
    MainForm->GridColor_BKWhite = MakeTColor(10, 10, 10);
    // FormShow reloads the dialog from the main window, so the new grid colour is seen.
    Form->FormShow();
    Form->ListBoxLineColor->setCurrentRow(4);
    Form->ShowLineColor();
    EXPECT_EQ(Form->PanelLineColorTag, 216);  // black

    MainForm->SnapGrid = 2.0;
    MainForm->MinorGrid = 9.0;
    Form->PageControl1->setCurrentIndex(0);
    // Reset on page 0 puts the display defaults back into the main window, into its snap-grid
    // field and into the dialog's own fields.
    Form->ButtonResetClick();
    EXPECT_DOUBLE_EQ(MainForm->MinorGrid, 1.0);
    EXPECT_EQ(MainForm->EditSnapgrid->text(), QStringLiteral("0.25"));
    EXPECT_EQ(Field(TConfigField::MinorGrid)->text(), QStringLiteral("1"));
    EXPECT_TRUE(MainForm->IsBkColorBlack);
}

TEST_F(ConfigFormTest, ShortcutPageEditsReachTheMainWindowOnApply)
{
    InitializeShortcutTables(*MainForm);  // decoded tables, as after start-up
    Form->show();
    Form->PageControl1->setCurrentIndex(2);
    // The shortcut page has no Reset button.
    EXPECT_FALSE(Form->ButtonReset->isVisible());
    QTreeWidget* list = Form->ListViewShortcutKey;
    ASSERT_EQ(list->topLevelItemCount(), 81);

    // A wheel row opens the panel; choosing "Mouse Wheel Up" for Zoom Out swaps Zoom In.
    list->setCurrentItem(list->topLevelItem(76));
    // The x position picks the column: just past column 0 lands in the first key column.
    Form->ListViewShortcutKeyDblClick(list->columnWidth(0) + 20);
    EXPECT_TRUE(Form->PanelShortcutKeyEdit->isVisible());
    EXPECT_EQ(Form->ComboBoxShortcutKey3->currentIndex(), 2);
    // Index 2 is the row's current wheel choice. Index 1 gives this row the wheel-up that row 75
    // had, and row 75 takes the other direction.
    Form->ComboBoxShortcutKey3Change(1);
    EXPECT_EQ(list->topLevelItem(76)->text(1), QStringLiteral("Ctrl+MouseWheelUp"));
    EXPECT_EQ(list->topLevelItem(75)->text(1), QStringLiteral("Ctrl+MouseWheelDown"));

    // Delete over the third key column of "Zoom In" (layout window).
    list->setCurrentItem(list->topLevelItem(36));
    EXPECT_FALSE(Form->PanelShortcutKeyEdit->isVisible());  // a new row hides the panel
    // This x lands in column 3, whose key is ShortcutKeyString[2]. The main window keeps ";" until
    // Apply.
    Form->ListViewShortcutKeyDelete(list->columnWidth(0) + list->columnWidth(1) + list->columnWidth(2) + 10);
    EXPECT_TRUE(list->topLevelItem(36)->text(3).isEmpty());
    EXPECT_EQ(MainForm->CADShortcutKeys[1].ShortcutKeyString[2], QStringLiteral(";"));

    // A pan row opens the on-screen keyboard, preset with the alternative, and its Enter writes
    // into the cell being edited.
    list->setCurrentItem(list->topLevelItem(71));
    // Column 2 on a pan row edits alternative 1 of the move table.
    Form->ListViewShortcutKeyDblClick(list->columnWidth(0) + list->columnWidth(1) + 10);
    EXPECT_EQ(Form->ShortcutCell.ShortcutKeyType, ShortcutTableMove);
    EXPECT_EQ(Form->ShortcutCell.StringsIndex, 1);
    ASSERT_TRUE(VirtualKeyForm->isVisible());
    EXPECT_EQ(VirtualKeyForm->Target, Form);
    EXPECT_FALSE(Form->PanelShortcutKeyEdit->isVisible());
    VirtualKeyForm->State.ClickShift();
    // Shift and the key with code 87 give Shift+W. Enter writes it into column 2 of row 71 and
    // closes the keyboard.
    VirtualKeyForm->State.ClickKeyButton(KeyButtonOfCode(87));
    VirtualKeyForm->SpeedButton_EnterClick();
    EXPECT_EQ(list->topLevelItem(71)->text(2), QStringLiteral("Shift+W"));
    EXPECT_FALSE(VirtualKeyForm->isVisible());

    // Apply stores all three edits: the deleted key becomes an empty string with key code 0, the
    // wheel directions swap, and move row 0 gets Shift+87 as alternative 1.
    Form->ButtonApplyClick();
    EXPECT_TRUE(MainForm->CADShortcutKeys[1].ShortcutKeyString[2].isEmpty());
    EXPECT_EQ(MainForm->CADShortcutKeys[1].Key[2], 0);
    EXPECT_TRUE(MainForm->CADWheelShortcutKeys[1].MouseWheelUp);
    EXPECT_TRUE(MainForm->CADWheelShortcutKeys[0].MouseWheelDown);
    EXPECT_EQ(MainForm->CADMoveShortcutKeys[0].Key[1], 87);
    EXPECT_TRUE(MainForm->CADMoveShortcutKeys[0].ShiftKeyPressed[1]);

    // The page's Initialize writes the defaults into the main window at once.
    Form->ButtonInitializeClick();
    EXPECT_EQ(MainForm->CADShortcutKeys[1].ShortcutKeyString[2], QStringLiteral(";"));
    EXPECT_TRUE(MainForm->CADWheelShortcutKeys[1].MouseWheelDown);
    EXPECT_EQ(list->topLevelItem(36)->text(3), QStringLiteral(";"));
    // Cancel afterwards does not undo Initialize, so the default wheel-up stays.
    Form->ButtonCancelClick();
    EXPECT_TRUE(MainForm->CADWheelShortcutKeys[0].MouseWheelUp);
}

// Apply redraws, 100 ms later and once, every layout window that shows a structure.
TEST_F(ConfigFormTest, ApplyRedrawsTheWindowsThatShowAStructureOnceAfter100ms)
{
    GdsBuilder layout;
    // One structure holding a single 100 by 100 square is enough to give window 0 a structure.
    layout.Begin().Structure("TOP").BoundaryElement(1, {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}}).EndStr().EndLib();
    const QString file = Dir.filePath(QStringLiteral("chip.gds"));
    ASSERT_TRUE(layout.Save(file));
    MainForm->OpenDataFile(file);
    ASSERT_GE(MainForm->CADImages[0]->StructureIndex, 0);
    // Window 1 shows nothing, so Apply must leave it alone.
    ASSERT_LT(MainForm->CADImages[1]->StructureIndex, 0);
    Form->show();
    Form->ButtonApplyClick();
    // Apply only starts the redraw: a single-shot timer of 100 ms on each window that has a
    // structure.
    const QTimer* timer = MainForm->CADImages[0]->TimerCADImageDraw;
    EXPECT_TRUE(timer->isActive());
    EXPECT_TRUE(timer->isSingleShot());
    EXPECT_EQ(timer->interval(), 100);
    EXPECT_FALSE(MainForm->CADImages[1]->TimerCADImageDraw->isActive());
}

}  // namespace
