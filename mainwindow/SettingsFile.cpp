/*
 * Reads and writes the program's settings file between a TIniFile and TMainFormData plus
 * TWindowSettings. Most scalar keys are rows in TSettingKey tables. Each row's member pointer and
 * optional range let one generic reader and one writer handle strings, flags, integers and
 * floating values. The window section, colours, shortcut tables, recent lists and skip strings
 * each have their own routines. On load, a key that is missing, unreadable or outside its range
 * takes the value held by a default-constructed TMainFormData. Saving loads the existing file
 * first, so the recent lists other instances wrote there can be read back and merged.
 */
#include "mainwindow/SettingsFile.h"

#include "common/FileNameText.h"
#include "common/IniFile.h"
#include "common/NumberParse.h"
#include "common/NumberText.h"
#include "common/Numbers.h"
#include "layoutdb/LayerTable.h"
#include "mainwindow/RecentFiles.h"
#include "mainwindow/SettingRanges.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <limits>
#include <variant>

namespace {

// One key of the file bound to a data field and to the range its value may take. A value read
// outside the range gives the key's default, so a hand-edited file cannot push an index past its
// table or a size below what the window can show.
using TFieldRef = std::variant<int32_t TMainFormData::*, int16_t TMainFormData::*, bool TMainFormData::*,
                               float TMainFormData::*, double TMainFormData::*, QString TMainFormData::*>;
using TKeyRange = std::variant<std::monostate, TIntegerRange, TNumberRange>;
// Range is monostate when a key has none. Integer keys then accept any 32-bit value, and floating
// keys accept any value whose magnitude fits their type. A range of the other kind is also
// ignored, because each reading path looks only for its own kind.
struct TSettingKey {
    const char* Section;
    const char* Key;
    TFieldRef Field;
    TKeyRange Range = {};
};

using D = TMainFormData;
namespace R = SettingRange;

// Only the size keys carry a range, since they index the table of point sizes; font names and
// style flags are taken as read.
const TSettingKey FontKeys[] = {
    {"Font", "DisplayFont_Name", &D::DisplayFontName},
    {"Font", "DisplayFont_Size", &D::DisplayFontSize, R::FontSizeIndex},
    {"Font", "DisplayFontBold", &D::DisplayFontBold},
    {"Font", "DisplayFontItalic", &D::DisplayFontItalic},
    {"Font", "InformationFont_Name", &D::InformationFontName},
    {"Font", "InformationFont_Size", &D::InformationFontSize, R::FontSizeIndex},
    {"Font", "InformationFontBold", &D::InformationFontBold},
    {"Font", "InformationFontItalic", &D::InformationFontItalic},
    {"Font", "RulerFont_Name", &D::RulerFontName},
    {"Font", "RulerFont_Size", &D::RulerFontSize, R::FontSizeIndex},
    {"Font", "RulerFontBold", &D::RulerFontBold},
    {"Font", "RulerFontItalic", &D::RulerFontItalic},
};

// Keys are read and written in this row order. A row without a range takes any value its field's
// type allows.
const TSettingKey CADImageKeys[] = {
    {"CADImage", "SizeLimit", &D::XYSizeLimit, R::SizeLimit},
    {"CADImage", "MinorGrid", &D::MinorGrid, R::MinorGrid},
    {"CADImage", "MajorGrid", &D::MajorGrid, R::MajorGrid},
    {"CADImage", "SnapGrid", &D::SnapGrid, R::SnapGrid},
    {"CADImage", "PixelPerMinorGrid", &D::PixelPerMinorGrid, R::PixelPerMinorGrid},
    {"CADImage", "RulerDirection", &D::Direction, R::RulerDirection},
    {"CADImage", "SnapCursorToShape", &D::SnapCursorToShape},
    {"CADImage", "TextSkipLimitOfZoomRatio", &D::TextSkipLimitOfZoomRatio, R::TextSkipLimitOfZoomRatio},
    {"CADImage", "ElementCountLimitToMakeAddressIndex", &D::ElementCountLimitToMakeAddressIndex, R::ElementCountLimit},
    {"CADImage", "ElementCountLimitToMakeAreaIndex", &D::ElementCountLimitToMakeAreaIndex, R::ElementCountLimit},
    {"CADImage", "DisplayHierarchy", &D::DisplayHierarchy, R::DisplayHierarchy},
    {"CADImage", "DisplayMargin", &D::DisplayMargin, R::DisplayMargin},
    {"CADImage", "DrawGrid", &D::IsDrawGrid},
    {"CADImage", "TextVisible", &D::TextVisible},
    {"CADImage", "HatchEnable", &D::HatchEnable},
    {"CADImage", "ThumbnailWidth", &D::ThumbnailWidth, R::ThumbnailSize},
    {"CADImage", "ThumbnailHeight", &D::ThumbnailHeight, R::ThumbnailSize},
    {"CADImage", "AxisLine", &D::AxisLineMode, R::AxisLine},
    {"CADImage", "CursorStyle", &D::CursorStyle, R::CursorStyle},
    {"CADImage", "IsBkColorBlack", &D::IsBkColorBlack},
    {"CADImage", "DisplayFixRuler", &D::DisplayFixRuler},
    {"CADImage", "DisplayFullInformation", &D::DisplayFullInformation},
    {"CADImage", "TextSkipMode", &D::TextSkipMode, R::TextSkipMode},
    {"CADImage", "DisplayFullArray", &D::DisplayFullArray},
    {"CADImage", "UseOuterImage", &D::UseOuterImage},
    {"CADImage", "SelectAndBrushSolid", &D::SelectAndBrushSolid},
    {"CADImage", "SnapCoefficientOfRuler", &D::SnapCoefficientOfRuler, R::SnapCoefficient},
    {"CADImage", "SnapCoefficientOfCursor", &D::SnapCoefficientOfCursor, R::SnapCoefficient},
};

// The ones after the layer list's column width in the file.
const TSettingKey ListAndTraceKeys[] = {
    {"StructureList", "ListViewSort", &D::ListViewSort, R::ListViewSort},
    {"WireTrace", "TraceLimitAreaCount", &D::TraceLimitAreaCount, R::TraceLimitAreaCount},
    {"WireTrace", "TraceLimitDistance", &D::TraceLimitDistance, R::TraceLimitDistance},
};

// One key name used in two sections: the Black member goes to Color_BackgroundBlack and the White
// member to Color_BackgroundWhite.
struct TColorKey {
    const char* Key;
    TColor TMainFormData::*Black;
    TColor TMainFormData::*White;
};

const TColorKey ColorKeys[] = {
    {"GridColor", &D::GridColor_BKBlack, &D::GridColor_BKWhite},
    {"TextColor", &D::TextColor_BKBlack, &D::TextColor_BKWhite},
    {"InformationColor", &D::InformationColor_BKBlack, &D::InformationColor_BKWhite},
    {"RulerFontColor", &D::RulerFontColor_BKBlack, &D::RulerFontColor_BKWhite},
    {"RulerLineColor", &D::RulerLineColor_BKBlack, &D::RulerLineColor_BKWhite},
    {"CrossCursorColor", &D::CrossCursorColor_BKBlack, &D::CrossCursorColor_BKWhite},
    {"AxisColor", &D::AxisColor_BKBlack, &D::AxisColor_BKWhite},
    {"ActiveMemoColor", &D::ActiveMemoColor_BKBlack, &D::ActiveMemoColor_BKWhite},
    {"NonActiveMemoColor", &D::NonActiveMemoColor_BKBlack, &D::NonActiveMemoColor_BKWhite},
    {"SrefNameColor", &D::SrefNameColor_BKBlack, &D::SrefNameColor_BKWhite},
    {"SrefLineColor", &D::SrefLineColor_BKBlack, &D::SrefLineColor_BKWhite},
    {"ArefLineColor", &D::ArefLineColor_BKBlack, &D::ArefLineColor_BKWhite},
    {"DragLineColor", &D::DragLineColor_BKBlack, &D::DragLineColor_BKWhite},
};

// Each stem gets _Visible, _Left and _Top appended to make three keys, so panel 2 uses
// ToolbarTool_Visible, ToolbarTool_Left and ToolbarTool_Top. The default arrays below are indexed
// by the same panel number.
const char* const ToolbarKeyStems[ToolbarPanelCount] = {
    "Toolbar_File", "Toolbar_Compare", "ToolbarTool", "Toolbar_View", "Toolbar_OnOff", "Toolbar_Window",
};
constexpr bool ToolbarVisibleDefaults[ToolbarPanelCount] = {true, true, true, true, true, false};
// These are left-edge defaults for large and small tool buttons, and ReadWindowSettings picks a
// set by largeToolButtons. For example, Toolbar_Compare defaults to 118 with large buttons and to
// 633 with small ones.
constexpr int32_t ToolbarLeftDefaultsLarge[ToolbarPanelCount] = {11, 118, 253, 523, 700, 928};
constexpr int32_t ToolbarLeftDefaultsSmall[ToolbarPanelCount] = {11, 633, 98, 306, 449, 752};
constexpr int32_t ToolbarTopDefault = 2;

// The start values of the data struct are the file's defaults.
const TMainFormData& Defaults()
{
    // Built on the first call and shared by every later read, so every fallback comes from the
    // same start values.
    static const TMainFormData defaults;
    return defaults;
}

QString Name(const char* text) { return QString::fromLatin1(text); }

// Key names carry a zero-based index, so HistoryKey(3) is History3. ShortcutKeyName counts from
// one, so slot 0 of a row whose MenuString is Open is Open[1].
QString HistoryKey(int i) { return QStringLiteral("History%1").arg(i); }
QString SkipStringKey(int i) { return QStringLiteral("SkipString%1").arg(i); }
QString ShortcutKeyName(const TShortcutKey& row, int n) { return row.MenuString + QStringLiteral("[%1]").arg(n + 1); }

// A number as text: "." as decimal separator whatever the locale, at most 15 significant digits.
QString TextNumber(double value) { return GeneralNumberText(value); }

// Text numbers are read without the locale; text that is not a finite number gives the default.
double ReadTextNumber(const TIniFile& ini, const QString& section, const QString& key, double defaultValue)
{
    // A missing key returns the default without any parsing. A present key is trimmed first, so
    // blanks around a number in a hand-edited file still read.
    const std::optional<QString> text = ini.Value(section, key);
    if (!text)
        return defaultValue;
    const std::optional<double> value = ParseDecimalText(text->trimmed());
    return value ? *value : defaultValue;
}

// An integer key; one outside its range gives the default.
int32_t ReadIntegerInRange(const TIniFile& ini, const QString& section, const QString& key, int32_t defaultValue,
                           const TIntegerRange& range)
{
    // ReadInteger is handed the default for its own fallback, and the range check then also
    // replaces a value that was read. Example: Width=200 fails Contains for MainFormSize {300,
    // 32767}, so it gives the scaled default.
    const int32_t value = ini.ReadInteger(section, key, defaultValue);
    return range.Contains(value) ? value : defaultValue;
}

// The visitor picks the reading path at compile time from the member's type. Strings and flags are
// read with the default as fallback. Floating values are read as text and checked against a range
// or their type. Everything else is read as an integer and checked against a range or the whole
// 32-bit span.
void ReadKey(const TIniFile& ini, TMainFormData& data, const TSettingKey& key)
{
    const QString section = Name(key.Section);
    const QString name = Name(key.Key);
    const TMainFormData& defaults = Defaults();
    std::visit(
        [&](auto member) {
            using T = std::remove_reference_t<decltype(data.*member)>;
            if constexpr (std::is_same_v<T, QString>) {
                data.*member = ini.ReadString(section, name, defaults.*member);
            } else if constexpr (std::is_same_v<T, bool>) {
                data.*member = ini.ReadBool(section, name, defaults.*member);
            } else if constexpr (std::is_floating_point_v<T>) {
                const double value = ReadTextNumber(ini, section, name, defaults.*member);
                const auto* range = std::get_if<TNumberRange>(&key.Range);
                // Without a TNumberRange, a float field refuses a value beyond its type's largest,
                // such as 1e40, so the cast below stays finite. Not-a-number compares false both
                // here and in Contains, so it also falls back.
                const bool usable = range != nullptr ? range->Contains(value)
                                                     : std::fabs(value) <= static_cast<double>(std::numeric_limits<T>::max());
                data.*member = usable ? static_cast<T>(value) : defaults.*member;
            } else {
                const auto* range = std::get_if<TIntegerRange>(&key.Range);
                // No integer range means the full int32 span, so every value read passes and only
                // a missing key takes the default.
                constexpr TIntegerRange any{std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
                data.*member = static_cast<T>(ReadIntegerInRange(ini, section, name, defaults.*member, range != nullptr ? *range : any));
            }
        },
        key.Field);
}

// Writes each key the way ReadKey reads it, but without range checks. Floating fields, float
// included, are widened to double and stored as text, which is why they are read back through
// ReadTextNumber.
void WriteKey(TIniFile& ini, const TMainFormData& data, const TSettingKey& key)
{
    const QString section = Name(key.Section);
    const QString name = Name(key.Key);
    std::visit(
        [&](auto member) {
            using T = std::remove_cvref_t<decltype(data.*member)>;
            if constexpr (std::is_same_v<T, QString>)
                ini.WriteString(section, name, data.*member);
            else if constexpr (std::is_same_v<T, bool>)
                ini.WriteBool(section, name, data.*member);
            else if constexpr (std::is_floating_point_v<T>)
                ini.WriteString(section, name, TextNumber(static_cast<double>(data.*member)));
            else
                ini.WriteInteger(section, name, data.*member);
        },
        key.Field);
}

// Tables are taken as array references, so N is deduced from each table and rows are visited in
// declared order.
template <size_t N>
void ReadKeys(const TIniFile& ini, TMainFormData& data, const TSettingKey (&keys)[N])
{
    for (const TSettingKey& key : keys)
        ReadKey(ini, data, key);
}

template <size_t N>
void WriteKeys(TIniFile& ini, const TMainFormData& data, const TSettingKey (&keys)[N])
{
    for (const TSettingKey& key : keys)
        WriteKey(ini, data, key);
}

// Each row has three slots, all under section ShortcutKey. The row's current strings are passed as
// defaults, so a slot with no key keeps what the table held before loading.
template <size_t N>
void ReadShortcutTable(const TIniFile& ini, std::array<TShortcutKey, N>& table)
{
    for (TShortcutKey& row : table)
        for (int n = 0; n < 3; ++n)
            row.ShortcutKeyString[n] =
                ini.ReadString(QStringLiteral("ShortcutKey"), ShortcutKeyName(row, n), row.ShortcutKeyString[n]);
}

// All three slots of every row are written, including empty ones.
template <size_t N>
void WriteShortcutTable(TIniFile& ini, const std::array<TShortcutKey, N>& table)
{
    for (const TShortcutKey& row : table)
        for (int n = 0; n < 3; ++n)
            ini.WriteString(QStringLiteral("ShortcutKey"), ShortcutKeyName(row, n), row.ShortcutKeyString[n]);
}

// A recent entry is kept at its own index only while its file exists, so gaps stay. A relative
// entry names a file in the current folder, and is kept absolute from then on.
void ReadRecentFiles(const TIniFile& ini, const QString& section, std::array<QString, RecentFileCount>& files)
{
    // A missing or empty key, or a name that is not an existing file (a folder also fails isFile),
    // leaves files[i] as it was. Only entries that pass are replaced, and they are stored as
    // absolute paths.
    for (int i = 0; i < RecentFileCount; ++i) {
        const QString name = ini.ReadString(section, HistoryKey(i), QString());
        if (!name.isEmpty() && QFileInfo(name).isFile())
            files[i] = AbsoluteFilePath(name);
    }
}

// Every slot is written, including empty ones, so a dropped entry overwrites its old key instead
// of leaving it in the file.
void WriteRecentFiles(TIniFile& ini, const QString& section, const std::array<QString, RecentFileCount>& files)
{
    for (int i = 0; i < RecentFileCount; ++i)
        ini.WriteString(section, HistoryKey(i), files[i]);
}

// Width and height defaults scale 1024 by 800 by data.DisplayScale, which has to be set before
// loading; at 1.5 they become 1536 and 1200. The panel widths default to the start values and
// State defaults to 0.
void ReadWindowSettings(const TIniFile& ini, TMainFormData& data, TWindowSettings& window, bool largeToolButtons)
{
    const QString section = QStringLiteral("MainWindow");
    const auto read = [&](const QString& key, int32_t defaultValue, const TIntegerRange& range) {
        return ReadIntegerInRange(ini, section, key, defaultValue, range);
    };
    data.MainFormWidth = read(QStringLiteral("Width"), RoundToInt32(1024.0 * data.DisplayScale), R::MainFormSize);
    data.MainFormHeight = read(QStringLiteral("Height"), RoundToInt32(800.0 * data.DisplayScale), R::MainFormSize);
    data.PanelLeftWidth = read(QStringLiteral("PanelLeftWidth"), Defaults().PanelLeftWidth, R::PanelWidth);
    data.PanelRightWidth = read(QStringLiteral("PanelRightWidth"), Defaults().PanelRightWidth, R::PanelWidth);
    window.State = read(QStringLiteral("State"), 0, R::WindowState);
    // The set of left-edge defaults follows largeToolButtons, but a left edge read from the file
    // is kept whatever the button size.
    const int32_t* lefts = largeToolButtons ? ToolbarLeftDefaultsLarge : ToolbarLeftDefaultsSmall;
    for (int i = 0; i < ToolbarPanelCount; ++i)
        window.Toolbars[i].Visible =
            ini.ReadBool(section, Name(ToolbarKeyStems[i]) + QStringLiteral("_Visible"), ToolbarVisibleDefaults[i]);
    for (int i = 0; i < ToolbarPanelCount; ++i)
        window.Toolbars[i].Left = read(Name(ToolbarKeyStems[i]) + QStringLiteral("_Left"), lefts[i], R::ToolbarLeft);
    for (int i = 0; i < ToolbarPanelCount; ++i)
        window.Toolbars[i].Top = read(Name(ToolbarKeyStems[i]) + QStringLiteral("_Top"), ToolbarTopDefault, R::ToolbarTop);
}

// Writes back the same keys ReadWindowSettings reads, with no range checks; ranges apply only when
// the file is read.
void WriteWindowSettings(TIniFile& ini, const TMainFormData& data, const TWindowSettings& window)
{
    const QString section = QStringLiteral("MainWindow");
    ini.WriteInteger(section, QStringLiteral("Width"), data.MainFormWidth);
    ini.WriteInteger(section, QStringLiteral("Height"), data.MainFormHeight);
    ini.WriteInteger(section, QStringLiteral("PanelLeftWidth"), data.PanelLeftWidth);
    ini.WriteInteger(section, QStringLiteral("PanelRightWidth"), data.PanelRightWidth);
    ini.WriteInteger(section, QStringLiteral("State"), window.State);
    for (int i = 0; i < ToolbarPanelCount; ++i)
        ini.WriteBool(section, Name(ToolbarKeyStems[i]) + QStringLiteral("_Visible"), window.Toolbars[i].Visible);
    for (int i = 0; i < ToolbarPanelCount; ++i)
        ini.WriteInteger(section, Name(ToolbarKeyStems[i]) + QStringLiteral("_Left"), window.Toolbars[i].Left);
    for (int i = 0; i < ToolbarPanelCount; ++i)
        ini.WriteInteger(section, Name(ToolbarKeyStems[i]) + QStringLiteral("_Top"), window.Toolbars[i].Top);
}

// Every colour, defaults included, passes through RoundColorToPalette after reading. The
// black-background section is read in full before the white one, and each key's default comes from
// the matching member.
void ReadColors(const TIniFile& ini, TMainFormData& data)
{
    const QString black = QStringLiteral("Color_BackgroundBlack");
    const QString white = QStringLiteral("Color_BackgroundWhite");
    // A colour is an integer holding 0x00BBGGRR; the bit pattern of a negative one is kept too.
    for (const TColorKey& key : ColorKeys)
        data.*key.Black = RoundColorToPalette(static_cast<TColor>(
            ini.ReadInteger(black, Name(key.Key), static_cast<int32_t>(Defaults().*key.Black))));
    for (const TColorKey& key : ColorKeys)
        data.*key.White = RoundColorToPalette(static_cast<TColor>(
            ini.ReadInteger(white, Name(key.Key), static_cast<int32_t>(Defaults().*key.White))));
}

// Colours are written as plain integers to the same sections and keys that ReadColors reads.
void WriteColors(TIniFile& ini, const TMainFormData& data)
{
    for (const TColorKey& key : ColorKeys)
        ini.WriteInteger(QStringLiteral("Color_BackgroundBlack"), Name(key.Key), data.*key.Black);
    for (const TColorKey& key : ColorKeys)
        ini.WriteInteger(QStringLiteral("Color_BackgroundWhite"), Name(key.Key), data.*key.White);
}

}  // namespace

// Only the file name is used, with its last suffix replaced. A program at tools/q.v2.exe gives
// q.v2.ini, with no folder, so the result is a relative name.
QString IniFileNameOf(const QString& applicationFilePath)
{
    return QFileInfo(applicationFilePath).completeBaseName() + QStringLiteral(".ini");
}

// Gives the program's absolute folder, normalized by cleanPath so that "." and ".." segments are
// removed.
QString ApplicationDirOf(const QString& applicationFilePath)
{
    return QDir::cleanPath(QFileInfo(applicationFilePath).absolutePath());
}

// Reads the sections in a fixed order into structs that already hold values, and any field not
// read here keeps its value. The window section uses data.DisplayScale, so that has to be set
// first. The layer-list column width goes into window, and its default comes from a fresh
// TWindowSettings.
void LoadIniFile(TMainFormData& data, TWindowSettings& window, const QString& path, bool largeToolButtons)
{
    TIniFile ini;
    ini.LoadFromFile(path);
    ReadWindowSettings(ini, data, window, largeToolButtons);
    ReadKeys(ini, data, FontKeys);
    ReadColors(ini, data);
    ReadKeys(ini, data, CADImageKeys);
    window.LayerListNameColumnWidth = ReadIntegerInRange(ini, QStringLiteral("LayerList"), QStringLiteral("ColumnNameWidth"),
                                                         TWindowSettings{}.LayerListNameColumnWidth, R::ColumnWidth);
    ReadKeys(ini, data, ListAndTraceKeys);
    ReadShortcutTable(ini, data.ShortcutKeys);
    ReadShortcutTable(ini, data.CADShortcutKeys);
    ReadShortcutTable(ini, data.CADMoveShortcutKeys);
    ReadShortcutTable(ini, data.CADWheelShortcutKeys);
    data.TecFileDir = AbsoluteFilePath(ini.ReadString(QStringLiteral("Technology"), QStringLiteral("FileDir"), QString()));
    // The two lists are filtered separately, each by whether its own name is an existing file. So
    // a layout entry can stay while the technology entry at its index is dropped, or the other way
    // round.
    ReadRecentFiles(ini, QStringLiteral("File"), data.RecentFiles);
    ReadRecentFiles(ini, QStringLiteral("TecFile"), data.RecentTecFiles);
    // Skip strings are packed. If only SkipString0, SkipString2 and SkipString5 hold text, they
    // fill slots 0, 1 and 2, and the later slots keep what data held.
    int packed = 0;
    for (int i = 0; i < DisplaySkipStringCount; ++i) {
        const QString text = ini.ReadString(QStringLiteral("DisplaySetting"), SkipStringKey(i), QString());
        if (!text.isEmpty())
            data.DisplaySkipStrings[packed++] = text;
    }
}

// The file is loaded before anything is written, so the recent lists other instances saved there
// can be read back below.
void SaveIniFile(const TMainFormData& data, const TWindowSettings& window, const QString& path)
{
    TIniFile ini;
    ini.LoadFromFile(path);
    WriteWindowSettings(ini, data, window);
    WriteKeys(ini, data, FontKeys);
    WriteColors(ini, data);
    WriteKeys(ini, data, CADImageKeys);
    ini.WriteInteger(QStringLiteral("LayerList"), QStringLiteral("ColumnNameWidth"), window.LayerListNameColumnWidth);
    WriteKeys(ini, data, ListAndTraceKeys);
    WriteShortcutTable(ini, data.ShortcutKeys);
    WriteShortcutTable(ini, data.CADShortcutKeys);
    WriteShortcutTable(ini, data.CADMoveShortcutKeys);
    WriteShortcutTable(ini, data.CADWheelShortcutKeys);
    ini.WriteString(QStringLiteral("Technology"), QStringLiteral("FileDir"), data.TecFileDir);
    // Another instance may have ended since this one started: what it recorded stays too.
    TRecentFileLists written;
    ReadRecentFiles(ini, QStringLiteral("File"), written.Files);
    ReadRecentFiles(ini, QStringLiteral("TecFile"), written.TecFiles);
    // The read-back lists are filtered as on load, so entries whose files are gone are dropped
    // before the merge.
    const TRecentFileLists merged = MergedRecentFiles(data, written);
    WriteRecentFiles(ini, QStringLiteral("File"), merged.Files);
    WriteRecentFiles(ini, QStringLiteral("TecFile"), merged.TecFiles);
    // All slots are written, including empty ones, and the packing in LoadIniFile closes the gaps
    // on the next start.
    for (int i = 0; i < DisplaySkipStringCount; ++i)
        ini.WriteString(QStringLiteral("DisplaySetting"), SkipStringKey(i), data.DisplaySkipStrings[i]);
    ini.SaveToFile(path);
}

// A window flagged both minimized and maximized counts as minimized, because that flag is tested
// first. The results are exactly the values WindowState allows.
int32_t WindowStateToSetting(Qt::WindowStates state)
{
    if (state & Qt::WindowMinimized)
        return 1;
    if (state & Qt::WindowMaximized)
        return 2;
    return 0;
}

// The inverse of WindowStateToSetting; a number outside 0 to 2 gives an empty result instead of a
// state.
std::optional<Qt::WindowState> WindowStateFromSetting(int32_t state)
{
    switch (state) {
    case 0:
        return Qt::WindowNoState;
    case 1:
        return Qt::WindowMinimized;
    case 2:
        return Qt::WindowMaximized;
    default:
        return std::nullopt;
    }
}

// Sets S only for the listed Kind values, with 3 and 10 sharing one text; any other Kind leaves S
// as it was passed.
void GetVersionInfo(uint8_t Kind, QString& S)
{
    switch (Kind) {
    case 3:
    case 10:
        // QStringLiteral needs a string literal, so QUILLANE_VERSION must expand to one when this
        // file is compiled.
        S = QStringLiteral(QUILLANE_VERSION);
        break;
    case 5:
        S = QStringLiteral("Copyright (C) the Quillane authors");
        break;
    case 9:
        S = QStringLiteral("Quillane");
        break;
    default:
        break;
    }
}
