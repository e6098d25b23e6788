#pragma once
// The shortcut page of the configuration dialog without widgets: its working copies of the four
// shortcut tables, the list it shows, which cell the mouse is over, the wheel-row panel, Delete,
// the on-screen keyboard's result and the copy back into the main window.
#include "common/ShortcutKey.h"
#include "layoutdb/MainFormData.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

struct TShortcutTables {
    std::array<TShortcutKey, MainShortcutKeyCount> tmpShortcutKeys;
    std::array<TShortcutKey, CADShortcutKeyCount> tmpCADShortcutKeys;
    std::array<TShortcutKey, CADMoveShortcutKeyCount> tmpCADMoveShortcutKeys;
    std::array<TShortcutKey, CADWheelShortcutKeyCount> tmpCADWheelShortcutKeys;
};

// ShortcutKeyType: the table of a row.
enum TShortcutTableType { ShortcutTableNone = 0, ShortcutTableMain = 1, ShortcutTableCAD = 2, ShortcutTableMove = 3, ShortcutTableWheel = 4 };
constexpr int ShortcutListRowCount = MainShortcutKeyCount + CADShortcutKeyCount + CADMoveShortcutKeyCount + CADWheelShortcutKeyCount;

// The cell being edited: table, row within it, alternative.
struct TShortcutCell {
    int ShortcutKeyType = ShortcutTableNone;
    int MenuIndex = 0;
    int StringsIndex = 0;
};

// Fills the working copies from the main window's tables. Wheel rows take alternative 0 only;
// their alternatives 1 and 2 keep what the working copy held.
void MakeShortcutWorkingCopy(const TMainFormData& data, TShortcutTables& tables);

// The list: one row per table row in table order, the command name and its key strings (a wheel
// row shows its first alternative only).
struct TShortcutListRow {
    QString Caption;
    QStringList Cells;
};
std::vector<TShortcutListRow> ShortcutListRows(const TShortcutTables& tables);

// The alternative whose column holds x (strictly inside its borders), given the four column
// widths and the horizontal scroll offset; nothing over the name column, a border or past the
// last column.
std::optional<int> ShortcutAlternativeAt(int x, const std::array<int, 4>& columnWidths, int scroll);
// The left border of the column of an alternative, in the same coordinates as x.
int ShortcutColumnLeft(int alternative, const std::array<int, 4>& columnWidths, int scroll);

// The row named caption (main, layout-window, pan, then wheel table, first match) and the
// alternative under the mouse (0 when not over a key column). A wheel row has one working
// alternative, so its cell is always alternative 0. Type 0 when no row has the caption.
TShortcutCell LocateShortcutCell(const TShortcutTables& tables, const QString& caption, std::optional<int> alternative);

// The modifier list of the wheel panel: entry 0 none, then "Shift+", "Ctrl+", "Alt+ ", "Cmd+",
// "Shift+Ctrl+", "Shift+Alt+", "Shift+Cmd+", "Ctrl+ALt+", "Ctrl+Cmd+", "Alt+Cmd+".
constexpr int ModifierEntryCount = 11;
QString ModifierEntryCaption(int entry);
TKeyModifiers ModifierEntryFlags(int entry);
// The entry of a set of modifiers; -1 for three or four together.
int ModifierEntryOf(TKeyModifiers modifiers);
// The wheel-direction entry of a row: 1 up, 2 down, 0 none.
int WheelDirectionEntryOf(const TShortcutKey& row);

// A changed list cell: its list row (0..80) and alternative, and the text it shows now.
struct TShortcutCellText {
    int ListRow = 0;
    int Alternative = 0;
    QString Text;
};
// The list row of a table row.
int ShortcutListRowOf(int shortcutKeyType, int menuIndex);

// The wheel panel's modifier list chose entry: alternative 0 of the wheel row takes its flags.
std::vector<TShortcutCellText> SetWheelRowModifiers(TShortcutTables& tables, int wheelRow, int entry);
// The wheel panel's direction list chose entry (0 none, 1 up, 2 down): the row takes the
// direction and its partner row (Zoom In / Zoom Out, Up / Down, Left / Right) the other one; both
// rows' key strings and cells are rewritten.
std::vector<TShortcutCellText> SetWheelRowDirection(TShortcutTables& tables, int wheelRow, int entry);

// Delete over a cell: that alternative emptied (a wheel row also loses its direction).
TShortcutCellText DeleteShortcutAlternative(TShortcutTables& tables, const TShortcutCell& cell);

// Row index of table type (1 main .. 4 wheel) of the working copies; nullptr when there is none.
TShortcutKey* ShortcutRow(TShortcutTables& tables, int shortcutKeyType, int menuIndex);

// Apply: every row's wheel flags and its alternatives' strings, flags and keys go back into the
// main window's tables (command names stay).
void CopyBackShortcutKeys(const TShortcutTables& tables, TMainFormData& data);

// The page's "Initialize": the default tables in the main window at once, decoded.
void InitializeShortcutTables(TMainFormData& data);
