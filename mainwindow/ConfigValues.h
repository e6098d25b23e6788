#pragma once
// What the configuration dialog edits, without widgets: the values loaded when it is shown, the
// validation of its typed fields, the apply step and the "Initialize" defaults.
#include "layoutdb/MainFormData.h"

#include <QString>
#include <QStringList>

#include <array>
#include <variant>

// The twelve colours of one background set that the dialog edits, in its order.
enum class TConfigColor {
    Grid, RulerFont, RulerLine, CrossCursor, Text, Information, Axis, ActiveMemo, SrefName, SrefLine, ArefLine, DragLine
};
constexpr int ConfigColorCount = 12;

// The eight items of the line-colour list, in list order.
constexpr int LineColorItemCount = 8;
TConfigColor LineColorItem(int item);
QString LineColorItemCaption(int item);

enum class TFontKind { Display, Information, Ruler };
constexpr int FontKindCount = 3;

struct TConfigFont {
    int32_t Size = 0;  // index into the font-size list
    QString Name;
    bool Bold = false;
    bool Italic = false;
};

// The typed fields, as the user left them.
enum class TConfigField { MinorGrid, MajorGrid, PixelPerMinorGrid, SnapCoefficientOfRuler, SnapCoefficientOfCursor, TextSkipZoomRatio };
constexpr int ConfigFieldCount = 6;
// The label the dialog shows beside a field, and the settings name the bench verb uses.
QString ConfigFieldLabel(TConfigField field);
QString ConfigFieldName(TConfigField field);

struct TConfigValues {
    int TrackBarSizeLimit = 6;  // 2..10, tenths of XYSizeLimit
    std::array<QString, ConfigFieldCount> Texts;  // by TConfigField
    bool UseOuterImage = true;
    bool DisplayFixRuler = true;
    bool SelectAndBrushSolid = true;
    int CursorStyle = 1;
    int AxisLineMode = 1;
    int BackgroundIndex = 1;   // 0 white, 1 black
    int InformationIndex = 1;  // 0 always full, 1 simple at zooming
    int CompareWindowIndex = 0;  // 0 vertical, 1 horizontal
    int AutoSkipMode = 1;
    QStringList SkipStrings;  // the memo's lines; none for an empty memo

    std::array<TConfigFont, FontKindCount> Fonts;
    TColor BackGround_Color = 0;
    std::array<TColor, ConfigColorCount> ColorsBKBlack{};
    std::array<TColor, ConfigColorCount> ColorsBKWhite{};

    bool FontModified = false;
    bool ColorModified = false;
    bool ShortcutKeyModified = false;

    // The colour of a set chosen by the background choice.
    TColor& Color(TConfigColor color) { return BackgroundIndex == 1 ? ColorsBKBlack[static_cast<size_t>(color)] : ColorsBKWhite[static_cast<size_t>(color)]; }
    // The colour of a font kind for the current background choice.
    TColor& FontColor(TFontKind kind);
};

// The track-bar position of a size limit: the nearest tenth, a half rounding up (0.65 shows 7).
int TrackBarPositionOfSizeLimit(float sizeLimit);
// The number the text-skip field shows for a limit, and the limit of a typed value (values below
// 0.001 count as 0.001).
double TextSkipFieldValue(double textSkipLimitOfZoomRatio);
double TextSkipLimitOfValue(double value);

// The controls' values when the dialog is shown; numbers in the form that reads back unchanged.
TConfigValues LoadConfigValues(const TMainFormData& data);

struct TConfigNumbers {
    double MinorGrid = 1.0;
    int32_t MajorGrid = 10;
    int32_t PixelPerMinorGrid = 5;
    int32_t SnapCoefficientOfRuler = 16;
    int32_t SnapCoefficientOfCursor = 8;
    double TextSkipValue = 0.001;  // already raised to 0.001
};
struct TConfigFieldError {
    TConfigField Field;
    QString Reason;
};
// Every typed field checked before anything is stored: the minor grid a number above 0, the major
// grid and pixel spacing whole numbers of at least 1, the snap coefficients whole numbers of at
// least 0, the text-skip value a number. The first bad field and why otherwise.
std::variant<TConfigNumbers, TConfigFieldError> ValidateConfigTexts(const std::array<QString, ConfigFieldCount>& texts);

// What applying changed, for the window glue to act on.
struct TConfigApplied {
    bool NeedSetBkColor = false;        // fonts, colours or the background changed
    bool DisplayFontChanged = false;    // texts must be measured again
    bool TextSkipFieldRaised = false;   // the field should now show "0.001"
};
// Copies the dialog's values into the main window's data (validated numbers first); the
// shortcut tables are copied back by the caller when ShortcutKeyModified.
TConfigApplied ApplyConfigValues(TMainFormData& data, const TConfigValues& values, const TConfigNumbers& numbers);

// "Initialize": the defaults of the display page (settings, skip strings, colours) or of the
// font page written straight into the main window's data. True when the display font's name or
// size changed.
enum class TConfigPage { DisplaySetting, Font, ShortcutKey };
bool InitializeConfigDefaults(TMainFormData& data, TConfigPage page);

// Validation, then the apply step only when every field is good: all or nothing.
std::variant<TConfigApplied, TConfigFieldError> TryApplyConfig(TMainFormData& data, const TConfigValues& values);
