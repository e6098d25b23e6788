// The shortcut page's working copies: the list, the cell under the mouse, the wheel panel,
// Delete, the on-screen keyboard's result, the copy back and the page's "Initialize".
#include "mainwindow/ShortcutKeyTables.h"
#include "mainwindow/ShortcutPage.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class ShortcutPageTest : public ::testing::Test {
protected:
    // Data gets the decoded defaults first, and the page then works on a copy of them in Tables.
    // Nothing written to Tables reaches Data until CopyBackShortcutKeys.
    void SetUp() override
    {
        InitializeShortcutTables(*Data);
        MakeShortcutWorkingCopy(*Data, *Tables);
    }
    std::unique_ptr<TMainFormData> Data = std::make_unique<TMainFormData>();
    std::unique_ptr<TShortcutTables> Tables = std::make_unique<TShortcutTables>();
};

TEST_F(ShortcutPageTest, EightyOneRowsInTableOrderWheelRowsShowOneCell)
{
    // Rows follow the order main, layout, move, wheel, so the layout table starts at 35, move at
    // 71 and wheel at 75. Each wheel row shows one cell because only its first alternative is
    // used.
    const std::vector<TShortcutListRow> rows = ShortcutListRows(*Tables);
    ASSERT_EQ(rows.size(), 81u);
    EXPECT_EQ(rows[0].Caption, QStringLiteral("FileOpen..."));
    EXPECT_EQ(rows[0].Cells, (QStringList{"Ctrl+O", "", ""}));
    // Row 36 is layout row 1 (35 + 1).
    EXPECT_EQ(rows[36].Cells, (QStringList{"Ctrl+Z", "Num+", ";"}));  // layout-window "Zoom In"
    EXPECT_EQ(rows[71].Caption, QStringLiteral("Move - Up"));
    EXPECT_EQ(rows[75].Caption, QStringLiteral("(MouseWheel)Zoom In"));
    EXPECT_EQ(rows[75].Cells, QStringList{"Ctrl+MouseWheelUp"});
    // The page finds rows by caption, so captions must be unique, and a single "Move - Up" shows
    // no other table repeats it.
    int moveUp = 0;
    for (const TShortcutListRow& row : rows)
        moveUp += row.Caption == QStringLiteral("Move - Up");
    EXPECT_EQ(moveUp, 1);
    // Wheel row 5 maps to 75 + 5 = 80, the last list row.
    EXPECT_EQ(ShortcutListRowOf(ShortcutTableMove, 0), 71);
    EXPECT_EQ(ShortcutListRowOf(ShortcutTableWheel, 5), 80);
}

TEST_F(ShortcutPageTest, CellUnderTheMouseAtBordersAndScrolled)
{
    // Column 0 holds the caption and is 250 wide; each alternative is 260. The borders at x = 250,
    // 510, 770 and 1030 belong to no alternative, so 251..509 is alternative 0, 511..769 is 1,
    // 771..1029 is 2, and anything past 1030 is none. A scroll of 100 moves every border left by
    // 100, so 150 is a border and 411 falls in alternative 1.
    const std::array<int, 4> widths{250, 260, 260, 260};
    const std::vector<std::tuple<int, int, std::optional<int>>> cases = {
        {100, 0, std::nullopt}, {250, 0, std::nullopt}, {251, 0, 0},  {509, 0, 0},
        {510, 0, std::nullopt}, {511, 0, 1},            {770, 0, std::nullopt}, {771, 0, 2},
        {1029, 0, 2},           {1030, 0, std::nullopt}, {1200, 0, std::nullopt},
        {150, 100, std::nullopt}, {151, 100, 0},        {411, 100, 1},
    };
    for (const auto& [x, scroll, expected] : cases) {
        SCOPED_TRACE(testing::Message() << "x " << x << " scroll " << scroll);
        EXPECT_EQ(ShortcutAlternativeAt(x, widths, scroll), expected);
    }
    // The left edge of alternative 1 is 250 + 260 - 100 = 410.
    EXPECT_EQ(ShortcutColumnLeft(1, widths, 100), 410);

    // A cell is found by caption and alternative, and it returns the table type and the row index
    // within that table.
    const TShortcutCell pan = LocateShortcutCell(*Tables, QStringLiteral("Move - Up"), 2);
    EXPECT_EQ(pan.ShortcutKeyType, ShortcutTableMove);
    EXPECT_EQ(pan.MenuIndex, 0);
    EXPECT_EQ(pan.StringsIndex, 2);
    // The "Menu" column edits the first alternative; a wheel row has only that one.
    EXPECT_EQ(LocateShortcutCell(*Tables, QStringLiteral("Redraw"), std::nullopt).StringsIndex, 0);
    // Any column of a wheel row maps to StringsIndex 0; "(MouseWheel)Move - Left" is wheel row 4.
    const TShortcutCell wheel = LocateShortcutCell(*Tables, QStringLiteral("(MouseWheel)Move - Left"), 2);
    EXPECT_EQ(wheel.ShortcutKeyType, ShortcutTableWheel);
    EXPECT_EQ(wheel.MenuIndex, 4);
    EXPECT_EQ(wheel.StringsIndex, 0);
    // An unknown caption gives ShortcutTableNone.
    EXPECT_EQ(LocateShortcutCell(*Tables, QStringLiteral("No such"), 1).ShortcutKeyType, ShortcutTableNone);
}

TEST_F(ShortcutPageTest, ModifierEntriesOfTheWheelPanel)
{
    // ModifierEntryOf inverts ModifierEntryFlags for every entry of the panel.
    for (int entry = 0; entry < ModifierEntryCount; ++entry)
        EXPECT_EQ(ModifierEntryOf(ModifierEntryFlags(entry)), entry) << entry;
    // Captions are compared as they stand, spacing and case included.
    EXPECT_EQ(ModifierEntryCaption(3), QStringLiteral("Alt+ "));
    EXPECT_EQ(ModifierEntryCaption(8), QStringLiteral("Ctrl+ALt+"));
    EXPECT_EQ(ModifierEntryFlags(8), (TKeyModifiers{false, true, true, false}));
    // Shift+Ctrl+Alt has no panel entry, so the lookup gives -1.
    EXPECT_EQ(ModifierEntryOf(TKeyModifiers{true, true, true, false}), -1);

    // Changing the modifiers of wheel row 2 keeps its direction. Only its own list cell, 75 + 2 =
    // 77, comes back to repaint.
    const std::vector<TShortcutCellText> cells = SetWheelRowModifiers(*Tables, 2, 6);  // Shift+Alt+
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0].ListRow, 77);
    EXPECT_EQ(cells[0].Text, QStringLiteral("Shift+Alt+MouseWheelDown"));
    EXPECT_EQ(Tables->tmpCADWheelShortcutKeys[2].ShortcutKeyString[0], cells[0].Text);
}

// Choosing a direction for one row of a pair gives its partner the other one, and both rows'
// strings and cells are rewritten.
TEST_F(ShortcutPageTest, WheelDirectionSwapsThePartnerWithBothCells)
{
    // Wheel row 1 gets entry 1, wheel up. The changed row's cell comes first and its partner's
    // second.
    std::vector<TShortcutCellText> cells = SetWheelRowDirection(*Tables, 1, 1);  // Zoom Out: wheel up
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(cells[0].ListRow, 76);
    EXPECT_EQ(cells[0].Text, QStringLiteral("Ctrl+MouseWheelUp"));
    EXPECT_EQ(cells[1].ListRow, 75);
    EXPECT_EQ(cells[1].Text, QStringLiteral("Ctrl+MouseWheelDown"));
    // Partner row 0 now holds the opposite direction in both its flags and its string.
    const TShortcutKey& zoomIn = Tables->tmpCADWheelShortcutKeys[0];
    EXPECT_TRUE(zoomIn.MouseWheelDown);
    EXPECT_FALSE(zoomIn.MouseWheelUp);
    EXPECT_EQ(zoomIn.ShortcutKeyString[0], QStringLiteral("Ctrl+MouseWheelDown"));
    EXPECT_EQ(WheelDirectionEntryOf(Tables->tmpCADWheelShortcutKeys[1]), 1);

    // Entry 0 removes row 4's direction but keeps its modifier. With no direction to hand over,
    // only row 4's cell returns, and row 5 keeps "Shift+MouseWheelDown".
    cells = SetWheelRowDirection(*Tables, 4, 0);  // no direction: the partner keeps its own
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0].Text, QStringLiteral("Shift+"));
    EXPECT_EQ(Tables->tmpCADWheelShortcutKeys[5].ShortcutKeyString[0], QStringLiteral("Shift+MouseWheelDown"));
}

TEST_F(ShortcutPageTest, DeleteEmptiesTheAlternativeUnderTheMouse)
{
    // Alternative 2 of "Zoom In" lies in layout row 1, which is list row 36.
    TShortcutCell cell = LocateShortcutCell(*Tables, QStringLiteral("Zoom In"), 2);
    TShortcutCellText cleared = DeleteShortcutAlternative(*Tables, cell);
    EXPECT_EQ(cleared.ListRow, 36);
    EXPECT_EQ(cleared.Alternative, 2);
    const TShortcutKey& zoom = Tables->tmpCADShortcutKeys[1];
    // Delete clears both the string and the decoded code, but only for that alternative.
    EXPECT_TRUE(zoom.ShortcutKeyString[2].isEmpty());
    EXPECT_EQ(zoom.Key[2], 0);
    EXPECT_EQ(zoom.ShortcutKeyString[1], QStringLiteral("Num+"));  // the others stay
    EXPECT_EQ(zoom.Key[1], 107);

    // With no alternative column under the mouse, Delete acts on the first alternative and also
    // clears its Ctrl flag.
    cell = LocateShortcutCell(*Tables, QStringLiteral("Zoom In"), std::nullopt);  // outside the key columns: the first
    DeleteShortcutAlternative(*Tables, cell);
    EXPECT_TRUE(zoom.ShortcutKeyString[0].isEmpty());
    EXPECT_FALSE(zoom.ControlKeyPressed[0]);

    // In a wheel row any column maps to alternative 0, and Delete clears both its direction and
    // its modifier flags.
    cell = LocateShortcutCell(*Tables, QStringLiteral("(MouseWheel)Zoom In"), 1);
    cleared = DeleteShortcutAlternative(*Tables, cell);
    EXPECT_EQ(cleared.Alternative, 0);
    EXPECT_FALSE(Tables->tmpCADWheelShortcutKeys[0].MouseWheelUp);
    EXPECT_FALSE(Tables->tmpCADWheelShortcutKeys[0].ControlKeyPressed[0]);
}

TEST_F(ShortcutPageTest, CopyBackReachesTheMainTables)
{
    // What the on-screen keyboard writes into a working row.
    TShortcutKey* moveUpRow = ShortcutRow(*Tables, ShortcutTableMove, 0);
    // ShortcutRow returns a pointer into the working copy, so writes through it change Tables, not
    // Data.
    ASSERT_NE(moveUpRow, nullptr);
    EXPECT_EQ(moveUpRow->MenuString, QStringLiteral("Move - Up"));
    // An index past the six wheel rows, or the None table, yields nullptr.
    EXPECT_EQ(ShortcutRow(*Tables, ShortcutTableWheel, 6), nullptr);
    EXPECT_EQ(ShortcutRow(*Tables, ShortcutTableNone, 0), nullptr);
    moveUpRow->ShortcutKeyString[1] = QStringLiteral("Ctrl+K");
    moveUpRow->Key[1] = 75;
    moveUpRow->ControlKeyPressed[1] = true;
    // Renaming the working row checks that the copy back leaves Data's menu strings as they were.
    moveUpRow->MenuString = QStringLiteral("renamed");
    // The direction swap also happens only in the working copy, to show that wheel flags are
    // copied back too.
    SetWheelRowDirection(*Tables, 1, 1);

    // Nothing reaches the main window before the copy back.
    EXPECT_TRUE(Data->CADMoveShortcutKeys[0].ShortcutKeyString[1].isEmpty());
    // The copy back carries strings, codes and flags into Data, but not the menu string.
    CopyBackShortcutKeys(*Tables, *Data);
    const TShortcutKey& moveUp = Data->CADMoveShortcutKeys[0];
    EXPECT_EQ(moveUp.MenuString, QStringLiteral("Move - Up"));
    EXPECT_EQ(moveUp.ShortcutKeyString[1], QStringLiteral("Ctrl+K"));
    EXPECT_EQ(moveUp.Key[1], 75);
    EXPECT_TRUE(moveUp.ControlKeyPressed[1]);
    // Alternatives left unwritten keep their decoded codes.
    EXPECT_EQ(moveUp.Key[0], 38);  // the arrow stays
    EXPECT_TRUE(Data->CADWheelShortcutKeys[1].MouseWheelUp);
    EXPECT_TRUE(Data->CADWheelShortcutKeys[0].MouseWheelDown);
}

TEST_F(ShortcutPageTest, InitializeRestoresAndDecodesTheDefaults)
{
    // Both the string and the code of row 0 are changed, and a wheel flag is cleared, so the reset
    // of each one can be seen.
    Data->ShortcutKeys[0].ShortcutKeyString[0] = QStringLiteral("F5");
    Data->ShortcutKeys[0].Key[0] = 116;
    Data->CADWheelShortcutKeys[0].MouseWheelUp = false;
    // This call restores the default strings and also decodes them, unlike InitializeShortcurKey
    // alone, which leaves codes cleared.
    InitializeShortcutTables(*Data);
    EXPECT_EQ(Data->ShortcutKeys[0].ShortcutKeyString[0], QStringLiteral("Ctrl+O"));
    EXPECT_EQ(Data->ShortcutKeys[0].Key[0], 79);
    EXPECT_TRUE(Data->ShortcutKeys[0].ControlKeyPressed[0]);
    EXPECT_TRUE(Data->CADWheelShortcutKeys[0].MouseWheelUp);
    EXPECT_TRUE(Data->CADWheelShortcutKeys[0].ControlKeyPressed[0]);
    // Wheel rows get modifier and direction flags but no key code.
    EXPECT_EQ(Data->CADWheelShortcutKeys[0].Key[0], 0);
    EXPECT_EQ(Data->CADShortcutKeys[26].Key[1], 48);  // "0" of "Display Hierarchy 0"
}

}  // namespace
