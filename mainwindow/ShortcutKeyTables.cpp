/*
 * Builds the four shortcut tables of TMainFormData from built-in default rows, and converts
 * between each row's key strings and its key codes and modifier flags. InitializeShortcurKey fills
 * the names and default strings and clears every code, so DecodeShortcurKey must run after it
 * before any row can fire. EncodeShortcurKey goes the other way, rewriting the strings from the
 * codes. MainShortcutCommands pairs each main-table row, by position, with the command it runs,
 * and FirstShortcutText uses that pairing to find the text a menu shows. Wheel rows differ
 * throughout: they work by the modifiers and wheel direction of their first alternative only.
 */
#include "mainwindow/ShortcutKeyTables.h"

#include <initializer_list>

namespace {

// One default row: the command name and up to three default key strings, where nullptr (or {} for
// all three) means no default.
struct TDefaultRow {
    const char* MenuString;
    const char* Keys[3];
};

// `defaults` alternatives of each row take their default (an absent one an empty string); the
// others keep what they hold.
template <size_t N>
void LoadRows(std::array<TShortcutKey, N>& table, int defaults, std::initializer_list<TDefaultRow> rows)
{
    // Rows fill the table from index 0 in list order. Table entries past the last row are left as
    // they are, so the caller can fill them afterwards.
    size_t i = 0;
    for (const TDefaultRow& row : rows) {
        TShortcutKey& key = table.at(i++);  // a row too many is a programming error
        key.MenuString = QString::fromUtf8(row.MenuString);
        // Only the first `defaults` alternatives are written: with 2, a main row's third string
        // survives; with 1, a pan or wheel row keeps its second and third.
        for (int n = 0; n < defaults; ++n)
            key.ShortcutKeyString[static_cast<size_t>(n)] = row.Keys[n] ? QString::fromUtf8(row.Keys[n]) : QString();
    }
}

// Resets every row's key codes, modifier flags and wheel flags. Names and key strings stay, so the
// table describes keys that it cannot fire until they are decoded.
template <size_t N>
void ClearCodes(std::array<TShortcutKey, N>& table)
{
    for (TShortcutKey& row : table) {
        row.Key = {};
        row.ShiftKeyPressed = {};
        row.ControlKeyPressed = {};
        row.AltKeyPressed = {};
        row.CmdKeyPressed = {};
        row.MouseWheelUp = false;
        row.MouseWheelDown = false;
    }
}

template <size_t N>
void DecodeKeyRows(std::array<TShortcutKey, N>& table)
{
    for (TShortcutKey& row : table) {
        for (int j = 0; j < 3; ++j) {
            // Each string is decoded on its own. The result holds its code and modifiers in its
            // first alternative, and these are moved into alternative j.
            const TShortcutKey decoded = DecodeShortcurKeyString(row.ShortcutKeyString[static_cast<size_t>(j)]);
            row.Key[static_cast<size_t>(j)] = decoded.Key[0];
            SetModifiers(row, j, ModifiersOf(decoded, 0));
        }
    }
}

// Alternative j of a key row as the key string of its code and flags.
QString AlternativeKeyText(const TShortcutKey& row, int j)
{
    const TKeyModifiers m = ModifiersOf(row, j);
    // The wheel flags are passed as false, so a key row's text never carries a wheel word, even
    // when the row's wheel flags are set.
    return EncodeShortcurKeyString(m.Shift, m.Control, m.Alt, m.Cmd, false, false, row.Key[static_cast<size_t>(j)]);
}

template <size_t N>
void EncodeKeyRows(std::array<TShortcutKey, N>& table)
{
    for (TShortcutKey& row : table) {
        for (int j = 0; j < 3; ++j)
            row.ShortcutKeyString[static_cast<size_t>(j)] = AlternativeKeyText(row, j);
    }
}

// What the first alternative of a row fires on; empty when it names no key and so never fires.
QString FiringKeyText(const TShortcutKey& row) { return row.Key[0] == 0 ? QString() : AlternativeKeyText(row, 0); }

}  // namespace

void InitializeShortcurKey(TMainFormData& data)
{
    // The main table takes two default alternatives. The order of these rows must match
    // MainShortcutCommands index for index, since FirstShortcutText pairs them by position.
    LoadRows(data.ShortcutKeys, 2, {
        {"FileOpen...", {"Ctrl+O", nullptr, nullptr}},
        {"SapShot", {"Ctrl+C", nullptr, nullptr}},
        {"Load Technology File...", {}},
        {"Layer Setup...", {}},
        {"Initialize Layer Setting", {}},
        {"All Layer Visible", {}},
        {"All Layer Not Visible", {}},
        {"Initialize LayerList Width", {}},
        {"All Layer Compare", {}},
        {"All Layer Not Compare", {}},
        {"Hide LayerList", {}},
        {"Copy StructureName", {}},
        {"Copy All StructureName", {}},
        {"StructureList Sort by Name", {}},
        {"StructureList Sort by Hierarchy", {}},
        {"StructureList Sort by ElementCount", {}},
        {"Initialize StructureList Width", {}},
        {"Hide StructureList", {}},
        {"Bird's-eye View Window", {"Shift+V", nullptr, nullptr}},
        {"Compare Window", {}},
        {"Config...", {}},
        {"Display Font Size Up", {"Ctrl+Num+", "Ctrl+;", nullptr}},
        {"Display Font Size Down", {"Ctrl+Num-", "Ctrl+-", nullptr}},
        {"Information Font Size Up", {"Shift+Ctrl+Num+", "Shift+Ctrl+;", nullptr}},
        {"Information Font Size Down", {"Shift+Ctrl+Num-", "Shift+Ctrl+-", nullptr}},
        {"Ruler Font Size Up", {"Shift+Num+", "Shift+;", nullptr}},
        {"Ruler Font Size Down", {"Shift+Num-", "Shift+-", nullptr}},
        {"Window Alignment - TopLeft", {}},
        {"Window Alignment - TopRight", {}},
        {"Window Alignment - BottomLeft", {}},
        {"Window Alignment - BottomRight", {}},
        {"Window Alignment - LeftHalf", {}},
        {"Window Alignment - RigthHalf", {}},
        {"Window Alignment - TopHalft", {}},
        {"Window Alignment - BottomHalf", {}},
    });

    // These are rows 0 to 25 of the layout-window table; rows 26 onward are the hierarchy rows
    // that the loop below fills.
    LoadRows(data.CADShortcutKeys, 3, {
        {"Fit to Screen", {"F", nullptr, nullptr}},
        {"Zoom In", {"Ctrl+Z", "Num+", ";"}},
        {"Zoom Out", {"Shift+Z", "Num-", "-"}},
        {"Rotate", {}},
        {"Mirror to X-Axis", {}},
        {"Mirror to Y-Axis", {}},
        {"Draw Information", {}},
        {"Draw SREF Inside", {"Shift+F", nullptr, nullptr}},
        {"Hide SREF Inside", {"Ctrl+F", nullptr, nullptr}},
        {"Draw Text Data", {}},
        {"Draw Grid", {}},
        {"Draw Hatch Btush", {}},
        {"Draw Aref Inside", {}},
        {"Ascend Hierarchy", {"Shift+B", nullptr, nullptr}},
        {"Redraw", {"Ctrl+R", nullptr, nullptr}},
        {"Ruler", {"K", nullptr, nullptr}},
        {"Clear All Ruler", {"Shift+K", nullptr, nullptr}},
        {"AutoRuler", {"H", nullptr, nullptr}},
        {"Simple Compare", {}},
        {"Compare and Boolean [< 1000 diff]", {}},
        {"Compare and Boolean [no Limit]", {}},
        {"Wire Trace", {}},
        {"Get Polygon Data", {}},
        {"Memo", {}},
        {"Crosssection View", {}},
        {"Move To", {}},
    });
    // Fills ten rows at indexes 26 to 35. For d = 3 the row is named "Display Hierarchy 3" with
    // the alternatives "Num3" and "3", and its third alternative is emptied.
    for (int d = 0; d <= 9; ++d) {
        TShortcutKey& key = data.CADShortcutKeys[static_cast<size_t>(26 + d)];
        key.MenuString = QStringLiteral("Display Hierarchy %1").arg(d);
        key.ShortcutKeyString[0] = QStringLiteral("Num%1").arg(d);
        key.ShortcutKeyString[1] = QString::number(d);
        key.ShortcutKeyString[2].clear();
    }

    // Pan rows take one default; their other alternatives keep what they held.
    LoadRows(data.CADMoveShortcutKeys, 1, {
        {"Move - Up", {"(Arrow)Up", nullptr, nullptr}},
        {"Move - Down", {"(Arrow)Down", nullptr, nullptr}},
        {"Move - Left", {"(Arrow)Left", nullptr, nullptr}},
        {"Move - Right", {"(Arrow)Right", nullptr, nullptr}},
    });

    // Wheel rows also take one default, which is the only alternative they use.
    LoadRows(data.CADWheelShortcutKeys, 1, {
        {"(MouseWheel)Zoom In", {"Ctrl+MouseWheelUp", nullptr, nullptr}},
        {"(MouseWheel)Zoom Out", {"Ctrl+MouseWheelDown", nullptr, nullptr}},
        {"(MouseWheel)Move - Up", {"MouseWheelDown", nullptr, nullptr}},
        {"(MouseWheel)Move - Down", {"MouseWheelUp", nullptr, nullptr}},
        {"(MouseWheel)Move - Left", {"Shift+MouseWheelUp", nullptr, nullptr}},
        {"(MouseWheel)Move - Right", {"Shift+MouseWheelDown", nullptr, nullptr}},
    });

    // Codes are cleared after all the strings are in place; the strings become codes only in
    // DecodeShortcurKey.
    ClearCodes(data.ShortcutKeys);
    ClearCodes(data.CADShortcutKeys);
    ClearCodes(data.CADMoveShortcutKeys);
    ClearCodes(data.CADWheelShortcutKeys);
}

void DecodeShortcurKey(TMainFormData& data)
{
    DecodeKeyRows(data.ShortcutKeys);
    DecodeKeyRows(data.CADShortcutKeys);
    DecodeKeyRows(data.CADMoveShortcutKeys);
    // A wheel row works by its first alternative's modifiers and wheel word; its key stays 0.
    for (TShortcutKey& row : data.CADWheelShortcutKeys) {
        // Only the first alternative is decoded, so strings in alternatives 1 and 2 have no effect
        // on a wheel row.
        const TShortcutKey decoded = DecodeShortcurKeyString(row.ShortcutKeyString[0]);
        SetModifiers(row, 0, ModifiersOf(decoded, 0));
        row.MouseWheelUp = decoded.MouseWheelUp;
        row.MouseWheelDown = decoded.MouseWheelDown;
    }
}

void EncodeShortcurKey(TMainFormData& data)
{
    EncodeKeyRows(data.ShortcutKeys);
    EncodeKeyRows(data.CADShortcutKeys);
    EncodeKeyRows(data.CADMoveShortcutKeys);
    for (TShortcutKey& row : data.CADWheelShortcutKeys) {
        const TKeyModifiers m = ModifiersOf(row, 0);
        // Key code 0 with the wheel flags makes the text name the modifiers and wheel direction
        // instead of a key. Alternatives 1 and 2 are emptied because a wheel row never uses them.
        row.ShortcutKeyString[0] = EncodeShortcurKeyString(m.Shift, m.Control, m.Alt, m.Cmd, row.MouseWheelUp, row.MouseWheelDown, 0);
        row.ShortcutKeyString[1].clear();
        row.ShortcutKeyString[2].clear();
    }
}

// Entry r is the command of main-table row r as InitializeShortcurKey loads it; for example, entry
// 1 runs the row named "SapShot". Inserting or moving a row there needs the same change here.
const std::array<TCommand, MainShortcutKeyCount> MainShortcutCommands = {
    TCommand::FileOpen,
    TCommand::SnapShot,
    TCommand::LoadTechnologyFile,
    TCommand::LayerSetup,
    TCommand::InitializeLayerSetting,
    TCommand::AllLayerVisible,
    TCommand::AllLayerNotVisible,
    TCommand::InitializeLayerListWidth,
    TCommand::AllLayerCompare,
    TCommand::AllLayerNotCompare,
    TCommand::HideLayerList,
    TCommand::CopyStructureName,
    TCommand::CopyAllStrictureName,
    TCommand::StructureListSortbyName,
    TCommand::StructureListSortbyHierarchy,
    TCommand::StructureListSortbyElementCount,
    TCommand::InitializeStructureListWidth,
    TCommand::HideStructureList,
    TCommand::BirdseyeViewWindow,
    TCommand::CompareWindow,
    TCommand::Config,
    TCommand::DisplayFontSizeUp,
    TCommand::DisplayFontSizeDown,
    TCommand::InformationFontSizeUp,
    TCommand::InformationFontSizeDown,
    TCommand::RulerFontSizeUp,
    TCommand::RulerFontSizeDown,
    TCommand::WindowAlignment_TopLeft,
    TCommand::WindowAlignment_TopRight,
    TCommand::WindowAlignment_BottomLeft,
    TCommand::WindowAlignment_BottomRight,
    TCommand::WindowAlignment_LeftHarf,
    TCommand::WindowAlignment_RighttHarf,
    TCommand::WindowAlignment_TopHarf,
    TCommand::WindowAlignment_BottomHarf,
};

QString FirstShortcutText(const TMainFormData& data, TCommand command)
{
    // The main table is searched first, so if a command appears in both tables, the main row's
    // text is returned.
    for (size_t r = 0; r < MainShortcutCommands.size(); ++r) {
        if (MainShortcutCommands[r] == command)
            return FiringKeyText(data.ShortcutKeys[r]);
    }
    // CADShortcutCommands pairs the layout-window rows with commands in the same way. Pan and
    // wheel rows are not searched, so their commands get an empty text.
    for (size_t r = 0; r < CADShortcutCommands.size(); ++r) {
        if (CADShortcutCommands[r] == command)
            return FiringKeyText(data.CADShortcutKeys[r]);
    }
    // No row runs the command.
    return {};
}
