/*
 * Runs the configuration dialog's shortcut page on working copies of the four shortcut tables, so
 * edits reach TMainFormData only through CopyBackShortcutKeys. MakeShortcutWorkingCopy fills the
 * copies. ShortcutListRows flattens them into one list in main, layout-window, pan, wheel order,
 * and ShortcutListRowOf maps a table row back to its position in that list. A mouse position
 * becomes a cell through ShortcutAlternativeAt and LocateShortcutCell. The wheel panel's lists and
 * Delete then edit the copy and return the list cells whose text changed, for the widget to
 * redraw.
 */
#include "mainwindow/ShortcutPage.h"

#include "mainwindow/ShortcutKeyTables.h"

#include <algorithm>
#include <span>

namespace {

constexpr int AlternativeCount = 3;

// Copies the wheel flags of every row, plus the strings, modifiers and key codes of the first
// `alternatives` alternatives. Later alternatives of `to` keep what they held, and the name moves
// only when copyName is set.
template <size_t N>
void CopyRows(const std::array<TShortcutKey, N>& from, std::array<TShortcutKey, N>& to, int alternatives, bool copyName)
{
    for (size_t r = 0; r < N; ++r) {
        if (copyName)
            to[r].MenuString = from[r].MenuString;
        to[r].MouseWheelUp = from[r].MouseWheelUp;
        to[r].MouseWheelDown = from[r].MouseWheelDown;
        for (int a = 0; a < alternatives; ++a) {
            to[r].ShortcutKeyString[a] = from[r].ShortcutKeyString[a];
            SetModifiers(to[r], a, ModifiersOf(from[r], a));
            to[r].Key[a] = from[r].Key[a];
        }
    }
}

// An unknown type gives an empty span, so loops over it see no rows and ShortcutRow returns
// nullptr.
std::span<TShortcutKey> Table(TShortcutTables& tables, int type)
{
    switch (type) {
    case ShortcutTableMain: return tables.tmpShortcutKeys;
    case ShortcutTableCAD: return tables.tmpCADShortcutKeys;
    case ShortcutTableMove: return tables.tmpCADMoveShortcutKeys;
    case ShortcutTableWheel: return tables.tmpCADWheelShortcutKeys;
    default: return {};
    }
}

std::span<const TShortcutKey> Table(const TShortcutTables& tables, int type)
{
    // Reuses the mutable overload; the span it returns is read-only, so nothing is written through
    // it.
    return Table(const_cast<TShortcutTables&>(tables), type);
}

// Key code 0 plus the wheel flags, so the text shows only the modifiers and the wheel direction.
QString WheelRowText(const TShortcutKey& row)
{
    const TKeyModifiers m = ModifiersOf(row, 0);
    return EncodeShortcurKeyString(m.Shift, m.Control, m.Alt, m.Cmd, row.MouseWheelUp, row.MouseWheelDown, 0);
}

bool ValidWheelRow(int row) { return row >= 0 && row < CADWheelShortcutKeyCount; }

}  // namespace

void MakeShortcutWorkingCopy(const TMainFormData& data, TShortcutTables& tables)
{
    CopyRows(data.ShortcutKeys, tables.tmpShortcutKeys, AlternativeCount, true);
    CopyRows(data.CADShortcutKeys, tables.tmpCADShortcutKeys, AlternativeCount, true);
    CopyRows(data.CADMoveShortcutKeys, tables.tmpCADMoveShortcutKeys, AlternativeCount, true);
    CopyRows(data.CADWheelShortcutKeys, tables.tmpCADWheelShortcutKeys, 1, true);
}

std::vector<TShortcutListRow> ShortcutListRows(const TShortcutTables& tables)
{
    std::vector<TShortcutListRow> rows;
    rows.reserve(ShortcutListRowCount);
    // ShortcutListRowOf's offsets assume the tables come in this order; reordering one needs the
    // same change in the other.
    for (int type = ShortcutTableMain; type <= ShortcutTableWheel; ++type) {
        for (const TShortcutKey& key : Table(tables, type)) {
            TShortcutListRow row{key.MenuString, {key.ShortcutKeyString[0]}};
            // A wheel row gets a single cell; the others get three.
            if (type != ShortcutTableWheel)
                row.Cells << key.ShortcutKeyString[1] << key.ShortcutKeyString[2];
            rows.push_back(row);
        }
    }
    return rows;
}

int ShortcutColumnLeft(int alternative, const std::array<int, 4>& columnWidths, int scroll)
{
    // For example, widths {100, 60, 60, 60}, scroll 10 and alternative 2 give 100 - 10 + 60 + 60 =
    // 210. Alternatives outside 0..2 are clamped.
    int left = columnWidths[0] - scroll;
    for (int a = 0; a < std::clamp(alternative, 0, AlternativeCount - 1); ++a)
        left += columnWidths[static_cast<size_t>(a + 1)];
    return left;
}

std::optional<int> ShortcutAlternativeAt(int x, const std::array<int, 4>& columnWidths, int scroll)
{
    for (int a = 0; a < AlternativeCount; ++a) {
        const int left = ShortcutColumnLeft(a, columnWidths, scroll);
        // The strict bounds leave borders unclaimed. With the widths above, x = 150 is both the
        // right border of alternative 0 and the left border of alternative 1, so it returns
        // nothing, while x = 151 returns 1.
        if (x > left && x < left + columnWidths[static_cast<size_t>(a + 1)])
            return a;
    }
    return std::nullopt;
}

TShortcutCell LocateShortcutCell(const TShortcutTables& tables, const QString& caption, std::optional<int> alternative)
{
    for (int type = ShortcutTableMain; type <= ShortcutTableWheel; ++type) {
        const std::span<const TShortcutKey> table = Table(tables, type);
        for (size_t r = 0; r < table.size(); ++r) {
            // Captions are compared exactly, and the first match in list order wins.
            if (table[r].MenuString == caption)
                return {type, static_cast<int>(r), type == ShortcutTableWheel ? 0 : alternative.value_or(0)};
        }
    }
    // The default cell has type ShortcutTableNone.
    return {};
}

QString ModifierEntryCaption(int entry)
{
    static const char* const captions[ModifierEntryCount] = {"",           "Shift+",     "Ctrl+",      "Alt+ ",
                                                             "Cmd+",       "Shift+Ctrl+", "Shift+Alt+", "Shift+Cmd+",
                                                             "Ctrl+ALt+", "Ctrl+Cmd+",  "Alt+Cmd+"};
    // Indexes outside 0..10 give an empty caption.
    return entry >= 0 && entry < ModifierEntryCount ? QString::fromLatin1(captions[entry]) : QString();
}

TKeyModifiers ModifierEntryFlags(int entry)
{
    // Shift, Ctrl, Alt, Cmd of each entry.
    static constexpr TKeyModifiers flags[ModifierEntryCount] = {
        {false, false, false, false}, {true, false, false, false}, {false, true, false, false}, {false, false, true, false},
        {false, false, false, true},  {true, true, false, false},  {true, false, true, false},  {true, false, false, true},
        {false, true, true, false},   {false, true, false, true},  {false, false, true, true},
    };
    // Entry i of these flags matches caption i of ModifierEntryCaption. Outside the range, all
    // four flags are false.
    return entry >= 0 && entry < ModifierEntryCount ? flags[entry] : TKeyModifiers{};
}

int ModifierEntryOf(TKeyModifiers modifiers)
{
    // A linear search over ModifierEntryFlags. Three or four modifiers together match no entry,
    // which gives -1.
    for (int entry = 0; entry < ModifierEntryCount; ++entry) {
        if (ModifierEntryFlags(entry) == modifiers)
            return entry;
    }
    return -1;
}

// A row with both flags set reports up.
int WheelDirectionEntryOf(const TShortcutKey& row) { return row.MouseWheelUp ? 1 : row.MouseWheelDown ? 2 : 0; }

int ShortcutListRowOf(int shortcutKeyType, int menuIndex)
{
    // Indexed by table type, with the leading 0 as padding for ShortcutTableNone. For example,
    // type 3 (pan) and row 2 give MainShortcutKeyCount + CADShortcutKeyCount + 2.
    static constexpr int firstRow[] = {0, 0, MainShortcutKeyCount, MainShortcutKeyCount + CADShortcutKeyCount,
                                       MainShortcutKeyCount + CADShortcutKeyCount + CADMoveShortcutKeyCount};
    // Type 0 or a type above 4 gives -1. menuIndex is not checked against the table's size.
    return shortcutKeyType >= ShortcutTableMain && shortcutKeyType <= ShortcutTableWheel ? firstRow[shortcutKeyType] + menuIndex : -1;
}

std::vector<TShortcutCellText> SetWheelRowModifiers(TShortcutTables& tables, int wheelRow, int entry)
{
    // Out-of-range input changes nothing and reports no changed cell.
    if (!ValidWheelRow(wheelRow) || entry < 0 || entry >= ModifierEntryCount)
        return {};
    TShortcutKey& row = tables.tmpCADWheelShortcutKeys[static_cast<size_t>(wheelRow)];
    SetModifiers(row, 0, ModifierEntryFlags(entry));
    // The key string is rebuilt at once, so the list and a later CopyBackShortcutKeys agree with
    // the new flags.
    row.ShortcutKeyString[0] = WheelRowText(row);
    return {{ShortcutListRowOf(ShortcutTableWheel, wheelRow), 0, row.ShortcutKeyString[0]}};
}

std::vector<TShortcutCellText> SetWheelRowDirection(TShortcutTables& tables, int wheelRow, int entry)
{
    if (!ValidWheelRow(wheelRow) || entry < 0 || entry > 2)
        return {};
    TShortcutKey& row = tables.tmpCADWheelShortcutKeys[static_cast<size_t>(wheelRow)];
    // XOR pairs rows 0 and 1, 2 and 3, and 4 and 5: the Zoom In / Zoom Out, Up / Down and Left /
    // Right rows of the default wheel table. For example, wheelRow 3 gives partner 2, and 2 gives
    // 3.
    const int partnerRow = wheelRow ^ 1;
    TShortcutKey& partner = tables.tmpCADWheelShortcutKeys[static_cast<size_t>(partnerRow)];
    // The row's key codes are dropped, since a wheel row fires on its direction, not on a key.
    row.Key = {};
    row.MouseWheelUp = entry == 1;
    row.MouseWheelDown = entry == 2;
    row.ShortcutKeyString[0] = WheelRowText(row);
    std::vector<TShortcutCellText> cells{{ShortcutListRowOf(ShortcutTableWheel, wheelRow), 0, row.ShortcutKeyString[0]}};
    // Choosing none leaves the partner as it is. Otherwise the partner takes the opposite
    // direction: setting row 3 to up (1) makes row 2 down. The partner's modifiers are kept.
    if (entry != 0) {
        partner.MouseWheelUp = entry == 2;
        partner.MouseWheelDown = entry == 1;
        partner.ShortcutKeyString[0] = WheelRowText(partner);
        cells.push_back({ShortcutListRowOf(ShortcutTableWheel, partnerRow), 0, partner.ShortcutKeyString[0]});
    }
    return cells;
}

TShortcutCellText DeleteShortcutAlternative(TShortcutTables& tables, const TShortcutCell& cell)
{
    TShortcutKey* found = ShortcutRow(tables, cell.ShortcutKeyType, cell.MenuIndex);
    // No such row; list row -1 tells the caller that nothing changed.
    if (found == nullptr)
        return {-1, 0, QString()};
    TShortcutKey& row = *found;
    // A wheel row has only alternative 0; other rows clamp the index into 0..2.
    const int a = cell.ShortcutKeyType == ShortcutTableWheel ? 0 : std::clamp(cell.StringsIndex, 0, AlternativeCount - 1);
    row.Key[static_cast<size_t>(a)] = 0;
    SetModifiers(row, a, TKeyModifiers{});
    row.ShortcutKeyString[static_cast<size_t>(a)].clear();
    if (cell.ShortcutKeyType == ShortcutTableWheel) {
        row.MouseWheelUp = false;
        row.MouseWheelDown = false;
    }
    return {ShortcutListRowOf(cell.ShortcutKeyType, cell.MenuIndex), a, QString()};
}

TShortcutKey* ShortcutRow(TShortcutTables& tables, int shortcutKeyType, int menuIndex)
{
    const std::span<TShortcutKey> table = Table(tables, shortcutKeyType);
    // An out-of-range menuIndex or an unknown type yields nullptr.
    return menuIndex >= 0 && static_cast<size_t>(menuIndex) < table.size() ? &table[static_cast<size_t>(menuIndex)] : nullptr;
}

void CopyBackShortcutKeys(const TShortcutTables& tables, TMainFormData& data)
{
    // With false, the names stay as the main window holds them.
    CopyRows(tables.tmpShortcutKeys, data.ShortcutKeys, AlternativeCount, false);
    CopyRows(tables.tmpCADShortcutKeys, data.CADShortcutKeys, AlternativeCount, false);
    CopyRows(tables.tmpCADMoveShortcutKeys, data.CADMoveShortcutKeys, AlternativeCount, false);
    CopyRows(tables.tmpCADWheelShortcutKeys, data.CADWheelShortcutKeys, AlternativeCount, false);
}

void InitializeShortcutTables(TMainFormData& data)
{
    // Loads the defaults and clears the codes, then decodes. Without the second call, the rows
    // would show default strings but fire on nothing. The working copies are not touched here;
    // MakeShortcutWorkingCopy must run again for the page to show the defaults.
    InitializeShortcurKey(data);
    DecodeShortcurKey(data);
}
