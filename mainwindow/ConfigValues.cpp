/*
 * Converts between the main window's data and the dialog's widget-free values. LoadConfigValues
 * turns TMainFormData into TConfigValues: text for each typed field, clamped choice indexes, and
 * both background colour sets. TryApplyConfig runs ValidateConfigTexts and, only when every field
 * passes, ApplyConfigValues writes the values back and reports what changed so the window can
 * redraw. The pointer-to-member tables ColorMembers and FontMembers let loading, applying and the
 * font defaults loop over the data's fields by TConfigColor and TFontKind, so their row order must
 * match those enums. InitializeConfigDefaults skips the working values and writes defaults
 * straight into the data.
 */
#include "mainwindow/ConfigValues.h"

#include "common/NumberParse.h"
#include "common/NumberText.h"
#include "common/Numbers.h"
#include "layoutdb/LayerTable.h"
#include "mainwindow/SettingRanges.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace {

using D = TMainFormData;

// The black-background and white-background members of one edited colour; the row index is the
// TConfigColor value.
struct TColorMembers {
    TColor D::*Black;
    TColor D::*White;
};

// By TConfigColor.
constexpr TColorMembers ColorMembers[ConfigColorCount] = {
    {&D::GridColor_BKBlack, &D::GridColor_BKWhite},
    {&D::RulerFontColor_BKBlack, &D::RulerFontColor_BKWhite},
    {&D::RulerLineColor_BKBlack, &D::RulerLineColor_BKWhite},
    {&D::CrossCursorColor_BKBlack, &D::CrossCursorColor_BKWhite},
    {&D::TextColor_BKBlack, &D::TextColor_BKWhite},
    {&D::InformationColor_BKBlack, &D::InformationColor_BKWhite},
    {&D::AxisColor_BKBlack, &D::AxisColor_BKWhite},
    {&D::ActiveMemoColor_BKBlack, &D::ActiveMemoColor_BKWhite},
    {&D::SrefNameColor_BKBlack, &D::SrefNameColor_BKWhite},
    {&D::SrefLineColor_BKBlack, &D::SrefLineColor_BKWhite},
    {&D::ArefLineColor_BKBlack, &D::ArefLineColor_BKWhite},
    {&D::DragLineColor_BKBlack, &D::DragLineColor_BKWhite},
};

// One font kind's members, plus the TConfigColor whose pair holds its colour, so applying fonts
// also writes that colour.
struct TFontMembers {
    QString D::*Name;
    int32_t D::*Size;
    bool D::*Bold;
    bool D::*Italic;
    TConfigColor Color;
};

// By TFontKind.
constexpr TFontMembers FontMembers[FontKindCount] = {
    {&D::DisplayFontName, &D::DisplayFontSize, &D::DisplayFontBold, &D::DisplayFontItalic, TConfigColor::Text},
    {&D::InformationFontName, &D::InformationFontSize, &D::InformationFontBold, &D::InformationFontItalic, TConfigColor::Information},
    {&D::RulerFontName, &D::RulerFontSize, &D::RulerFontBold, &D::RulerFontItalic, TConfigColor::RulerFont},
};

// The field value and the stored limit are reciprocal through this: limit = 0.001 / value, so a
// field of 0.5 stores 0.002 and a limit of 0.002 shows as 0.5.
constexpr double MinimumTextSkipValue = 0.001;

QString IntegerText(int32_t value) { return QString::number(value); }

}  // namespace

// The index is clamped, so -1 gives SrefName and 9 gives DragLine rather than reading outside the
// table.
TConfigColor LineColorItem(int item)
{
    static constexpr TConfigColor items[LineColorItemCount] = {
        TConfigColor::SrefName, TConfigColor::SrefLine, TConfigColor::ArefLine, TConfigColor::RulerLine,
        TConfigColor::Grid,     TConfigColor::Axis,     TConfigColor::CrossCursor, TConfigColor::DragLine};
    return items[std::clamp(item, 0, LineColorItemCount - 1)];
}

// The same order and clamping as LineColorItem, so each caption names the colour at the same
// index.
QString LineColorItemCaption(int item)
{
    static const char* const captions[LineColorItemCount] = {"SREF Name", "SREF Rectangle", "AREF Rectangle", "Ruler Line",
                                                            "Grid",      "Axis",           "Cursor Line",    "Drag Rectangle"};
    return QString::fromLatin1(captions[std::clamp(item, 0, LineColorItemCount - 1)]);
}

// Neither switch has a default; a value outside the enum falls through to an empty string.
QString ConfigFieldLabel(TConfigField field)
{
    switch (field) {
    case TConfigField::MinorGrid: return QStringLiteral("MinorGrid");
    case TConfigField::MajorGrid: return QStringLiteral("MajorGrid");
    case TConfigField::PixelPerMinorGrid: return QStringLiteral("Pixel");
    case TConfigField::SnapCoefficientOfRuler: return QStringLiteral("Snap Ruler");
    case TConfigField::SnapCoefficientOfCursor: return QStringLiteral("Cursor");
    case TConfigField::TextSkipZoomRatio: return QStringLiteral("by Zoom Ratio");
    }
    return QString();
}

QString ConfigFieldName(TConfigField field)
{
    switch (field) {
    case TConfigField::MinorGrid: return QStringLiteral("MinorGrid");
    case TConfigField::MajorGrid: return QStringLiteral("MajorGrid");
    case TConfigField::PixelPerMinorGrid: return QStringLiteral("PixelPerMinorGrid");
    case TConfigField::SnapCoefficientOfRuler: return QStringLiteral("SnapCoefficientOfRuler");
    case TConfigField::SnapCoefficientOfCursor: return QStringLiteral("SnapCoefficientOfCursor");
    case TConfigField::TextSkipZoomRatio: return QStringLiteral("TextSkipZoomRatio");
    }
    return QString();
}

// The colour set follows the current BackgroundIndex, so switching the background choice in the
// dialog switches which font colour is edited.
TColor& TConfigValues::FontColor(TFontKind kind) { return Color(FontMembers[static_cast<size_t>(kind)].Color); }

// A non-finite limit shows the default position 6. Then the value is rounded to the nearest tenth
// and clamped: 0.65f gives floor(7.0) = 7, 0.13f gives floor(1.8) = 1 raised to 2, and 1.5f gives
// 15 lowered to 10.
int TrackBarPositionOfSizeLimit(float sizeLimit)
{
    if (!std::isfinite(sizeLimit))
        return 6;
    // In single precision, as the value is kept: 0.65f x 10 is 6.5f.
    const float tenths = std::floor(sizeLimit * 10.0f + 0.5f);
    return static_cast<int>(std::clamp(tenths, 2.0f, 10.0f));
}

// A zero, negative or non-finite limit shows the minimum; a limit of 0.0005 shows 2.
double TextSkipFieldValue(double textSkipLimitOfZoomRatio)
{
    return textSkipLimitOfZoomRatio > 0.0 && std::isfinite(textSkipLimitOfZoomRatio)
               ? MinimumTextSkipValue / textSkipLimitOfZoomRatio
               : MinimumTextSkipValue;
}

// Values below the minimum are raised first, so the limit is never above 1: 0.0001 stores 1, while
// 4 stores 0.00025.
double TextSkipLimitOfValue(double value) { return MinimumTextSkipValue / std::max(value, MinimumTextSkipValue); }

// Each choice index is clamped so it always names an existing radio button. Empty skip strings are
// dropped, so the memo lists only the used slots. Both colour sets are copied whole, so either
// background can be edited before Apply.
TConfigValues LoadConfigValues(const TMainFormData& data)
{
    TConfigValues v;
    v.TrackBarSizeLimit = TrackBarPositionOfSizeLimit(data.XYSizeLimit);
    v.Texts[static_cast<size_t>(TConfigField::MinorGrid)] = GeneralNumberText(data.MinorGrid);
    v.Texts[static_cast<size_t>(TConfigField::MajorGrid)] = IntegerText(data.MajorGrid);
    v.Texts[static_cast<size_t>(TConfigField::PixelPerMinorGrid)] = IntegerText(data.PixelPerMinorGrid);
    v.Texts[static_cast<size_t>(TConfigField::SnapCoefficientOfRuler)] = IntegerText(data.SnapCoefficientOfRuler);
    v.Texts[static_cast<size_t>(TConfigField::SnapCoefficientOfCursor)] = IntegerText(data.SnapCoefficientOfCursor);
    v.Texts[static_cast<size_t>(TConfigField::TextSkipZoomRatio)] = GeneralNumberText(TextSkipFieldValue(data.TextSkipLimitOfZoomRatio));
    v.UseOuterImage = data.UseOuterImage;
    v.DisplayFixRuler = data.DisplayFixRuler;
    v.SelectAndBrushSolid = data.SelectAndBrushSolid;
    v.CursorStyle = std::clamp(data.CursorStyle, 0, 2);
    v.AxisLineMode = std::clamp(data.AxisLineMode, 0, 2);
    // The indexes do not follow the flags' sense: background 1 is black, while information 0 is
    // full and compare 0 is vertical.
    v.BackgroundIndex = data.IsBkColorBlack ? 1 : 0;
    v.InformationIndex = data.DisplayFullInformation ? 0 : 1;
    v.CompareWindowIndex = data.MultiImageVertical ? 0 : 1;
    v.AutoSkipMode = std::clamp(data.TextSkipMode, 0, 3);
    for (const QString& text : data.DisplaySkipStrings) {
        if (!text.isEmpty())
            v.SkipStrings << text;
    }
    for (int k = 0; k < FontKindCount; ++k) {
        const TFontMembers& m = FontMembers[k];
        v.Fonts[static_cast<size_t>(k)] = TConfigFont{data.*m.Size, data.*m.Name, data.*m.Bold, data.*m.Italic};
    }
    v.BackGround_Color = data.BackGroundColor;
    for (int c = 0; c < ConfigColorCount; ++c) {
        v.ColorsBKBlack[static_cast<size_t>(c)] = data.*ColorMembers[c].Black;
        v.ColorsBKWhite[static_cast<size_t>(c)] = data.*ColorMembers[c].White;
    }
    return v;
}

// Checks the fields in enum order and stops at the first bad one, so only that field is reported.
// Text is trimmed first, so surrounding spaces are accepted. The text-skip field has no range: "0"
// or "-5" pass and become 0.001.
std::variant<TConfigNumbers, TConfigFieldError> ValidateConfigTexts(const std::array<QString, ConfigFieldCount>& texts)
{
    const auto text = [&](TConfigField field) { return texts[static_cast<size_t>(field)].trimmed(); };
    // On success the lambda writes out and returns nullopt; on failure out is left unchanged.
    const auto wholeNumber = [&](TConfigField field, const TIntegerRange& range, int32_t& out) -> std::optional<TConfigFieldError> {
        const std::optional<int32_t> value = ParseIntegerText(text(field));
        if (!value)
            return TConfigFieldError{field, QStringLiteral("must be a whole number")};
        if (!range.Contains(*value))
            return TConfigFieldError{field, OutsideRangeReason(range)};
        out = *value;
        return std::nullopt;
    };
    TConfigNumbers numbers;
    const std::optional<double> minor = ParseDecimalText(text(TConfigField::MinorGrid));
    if (!minor)
        return TConfigFieldError{TConfigField::MinorGrid, QStringLiteral("must be a number (\".\" as decimal point)")};
    if (!SettingRange::MinorGrid.Contains(*minor))
        return TConfigFieldError{TConfigField::MinorGrid, OutsideRangeReason(SettingRange::MinorGrid)};
    numbers.MinorGrid = *minor;
    if (auto error = wholeNumber(TConfigField::MajorGrid, SettingRange::MajorGrid, numbers.MajorGrid))
        return *error;
    if (auto error = wholeNumber(TConfigField::PixelPerMinorGrid, SettingRange::PixelPerMinorGrid, numbers.PixelPerMinorGrid))
        return *error;
    if (auto error = wholeNumber(TConfigField::SnapCoefficientOfRuler, SettingRange::SnapCoefficient, numbers.SnapCoefficientOfRuler))
        return *error;
    if (auto error = wholeNumber(TConfigField::SnapCoefficientOfCursor, SettingRange::SnapCoefficient, numbers.SnapCoefficientOfCursor))
        return *error;
    const std::optional<double> skip = ParseDecimalText(text(TConfigField::TextSkipZoomRatio));
    if (!skip)
        return TConfigFieldError{TConfigField::TextSkipZoomRatio, QStringLiteral("must be a number (\".\" as decimal point)")};
    // Raised here, so TextSkipValue is never below the minimum and ApplyConfigValues needs no
    // check of its own.
    numbers.TextSkipValue = std::max(*skip, MinimumTextSkipValue);
    return numbers;
}

// Writes every setting back and records what the window must redo. The slider position is clamped
// and turned into tenths: position 7 stores 0.7f.
TConfigApplied ApplyConfigValues(TMainFormData& data, const TConfigValues& values, const TConfigNumbers& numbers)
{
    TConfigApplied applied;
    data.XYSizeLimit = static_cast<float>(std::clamp(values.TrackBarSizeLimit, 2, 10)) / 10.0f;
    data.MinorGrid = numbers.MinorGrid;
    data.MajorGrid = numbers.MajorGrid;
    data.PixelPerMinorGrid = numbers.PixelPerMinorGrid;
    data.UseOuterImage = values.UseOuterImage;
    data.DisplayFixRuler = values.DisplayFixRuler;
    data.SelectAndBrushSolid = values.SelectAndBrushSolid;
    data.SnapCoefficientOfRuler = numbers.SnapCoefficientOfRuler;
    data.SnapCoefficientOfCursor = numbers.SnapCoefficientOfCursor;
    data.CursorStyle = values.CursorStyle;
    data.AxisLineMode = values.AxisLineMode;
    const bool black = values.BackgroundIndex == 1;
    // Compared before the flag is overwritten; a background switch alone still asks for
    // SetBkColor.
    const bool backgroundChanged = black != data.IsBkColorBlack;
    data.IsBkColorBlack = black;
    data.DisplayFullInformation = values.InformationIndex == 0;
    data.MultiImageVertical = values.CompareWindowIndex == 0;

    // A memo with lines replaces the skip strings whole, so one empty line clears them; a memo
    // without a line leaves them as they are.
    if (!values.SkipStrings.isEmpty()) {
        data.DisplaySkipStrings = {};
        // Non-empty lines fill the slots from 0 in order; lines beyond DisplaySkipStringCount are
        // ignored.
        int stored = 0;
        for (const QString& line : values.SkipStrings) {
            if (stored == DisplaySkipStringCount)
                break;
            if (!line.isEmpty())
                data.DisplaySkipStrings[static_cast<size_t>(stored++)] = line;
        }
    }
    data.TextSkipMode = values.AutoSkipMode;
    // The raw text is parsed again because numbers keeps only the raised value; the flag is true
    // only when the typed number was below the minimum, such as "0.0001", so that the field can be
    // reset.
    const std::optional<double> typed = ParseDecimalText(values.Texts[static_cast<size_t>(TConfigField::TextSkipZoomRatio)].trimmed());
    applied.TextSkipFieldRaised = typed && *typed < MinimumTextSkipValue;
    data.TextSkipLimitOfZoomRatio = TextSkipLimitOfValue(numbers.TextSkipValue);

    // The display font's size and name are compared before they are overwritten. Each kind's
    // colour pair is written here too, so font colours are stored even when ColorModified is
    // false.
    if (values.FontModified) {
        const TFontMembers& display = FontMembers[static_cast<size_t>(TFontKind::Display)];
        const TConfigFont& newDisplay = values.Fonts[static_cast<size_t>(TFontKind::Display)];
        applied.DisplayFontChanged = newDisplay.Size != data.*display.Size || newDisplay.Name != data.*display.Name;
        for (int k = 0; k < FontKindCount; ++k) {
            const TFontMembers& m = FontMembers[k];
            const TConfigFont& font = values.Fonts[static_cast<size_t>(k)];
            data.*m.Size = font.Size;
            data.*m.Name = font.Name;
            data.*m.Bold = font.Bold;
            data.*m.Italic = font.Italic;
            data.*ColorMembers[static_cast<size_t>(m.Color)].Black = values.ColorsBKBlack[static_cast<size_t>(m.Color)];
            data.*ColorMembers[static_cast<size_t>(m.Color)].White = values.ColorsBKWhite[static_cast<size_t>(m.Color)];
        }
    }
    // Writes all twelve pairs, including the ones the font step may already have written.
    if (values.ColorModified) {
        for (int c = 0; c < ConfigColorCount; ++c) {
            data.*ColorMembers[c].Black = values.ColorsBKBlack[static_cast<size_t>(c)];
            data.*ColorMembers[c].White = values.ColorsBKWhite[static_cast<size_t>(c)];
        }
    }
    applied.NeedSetBkColor = values.FontModified || values.ColorModified || backgroundChanged;
    return applied;
}

// The font branch compares the display font before overwriting it; its sizes 4, 6 and 7 are
// indexes into the font-size list. The display branch always returns false, and the shortcut page
// writes nothing and returns false.
bool InitializeConfigDefaults(TMainFormData& d, TConfigPage page)
{
    if (page == TConfigPage::Font) {
        const bool changed = d.DisplayFontName != QStringLiteral("Tahoma") || d.DisplayFontSize != 4;
        const int sizes[FontKindCount] = {4, 6, 7};
        for (int k = 0; k < FontKindCount; ++k) {
            const TFontMembers& m = FontMembers[k];
            d.*m.Name = QStringLiteral("Tahoma");
            d.*m.Size = sizes[k];
            d.*m.Bold = false;
            d.*m.Italic = false;
        }
        return changed;
    }
    if (page != TConfigPage::DisplaySetting)
        return false;
    d.XYSizeLimit = 0.6f;
    d.MinorGrid = 1.0;
    d.MajorGrid = 10;
    d.SnapGrid = 0.25;
    d.PixelPerMinorGrid = 5;
    d.Direction = 1;
    d.UseOuterImage = true;
    d.DisplayFixRuler = true;
    d.SelectAndBrushSolid = true;
    d.SnapCoefficientOfRuler = 16;
    d.SnapCoefficientOfCursor = 8;
    d.CursorStyle = 1;
    d.AxisLineMode = 1;
    d.IsBkColorBlack = true;
    d.DisplayFullInformation = false;
    d.TextSkipLimitOfZoomRatio = 0.001;
    d.TextSkipMode = 1;
    d.DisplaySkipStrings = {};

    // Colours: current, white set, black set (the drag line colour is not written).
    d.BackGroundColor = 0x000000;
    d.BackGroundColor_BKWhite = 0xFFFFFF;
    d.BackGroundColor_BKBlack = 0x000000;
    // The chained assignment gives the current colour and both background sets one value.
    d.GridColor = d.GridColor_BKWhite = d.GridColor_BKBlack = 0xCCCCCC;
    // For these six colours the current colour and the black set share one value and the white set
    // takes another.
    for (const auto& [current, white, black] :
         {std::tuple{&D::TextColor, &D::TextColor_BKWhite, &D::TextColor_BKBlack},
          std::tuple{&D::InformationColor, &D::InformationColor_BKWhite, &D::InformationColor_BKBlack},
          std::tuple{&D::RulerFontColor, &D::RulerFontColor_BKWhite, &D::RulerFontColor_BKBlack},
          std::tuple{&D::RulerLineColor, &D::RulerLineColor_BKWhite, &D::RulerLineColor_BKBlack},
          std::tuple{&D::AxisColor, &D::AxisColor_BKWhite, &D::AxisColor_BKBlack},
          std::tuple{&D::ActiveMemoColor, &D::ActiveMemoColor_BKWhite, &D::ActiveMemoColor_BKBlack}}) {
        d.*current = 0xFFFFFF;
        d.*white = 0x000000;
        d.*black = 0xFFFFFF;
    }
    d.CrossCursorColor = 0xFFFFFF;
    d.CrossCursorColor_BKWhite = 0x999999;
    d.CrossCursorColor_BKBlack = 0xFFFFFF;
    d.NonActiveMemoColor = d.NonActiveMemoColor_BKWhite = d.NonActiveMemoColor_BKBlack = 0xCCCCCC;
    // Only the two background sets are written for these colours; no current member is touched.
    for (const auto& [white, black] : {std::pair{&D::SrefNameColor_BKWhite, &D::SrefNameColor_BKBlack},
                                       std::pair{&D::SrefLineColor_BKWhite, &D::SrefLineColor_BKBlack},
                                       std::pair{&D::ArefLineColor_BKWhite, &D::ArefLineColor_BKBlack}}) {
        d.*white = 0x000000;
        d.*black = 0xFFFFFF;
    }
    return false;
}

// A bad field returns its error before ApplyConfigValues runs, so the data stays as it was.
std::variant<TConfigApplied, TConfigFieldError> TryApplyConfig(TMainFormData& data, const TConfigValues& values)
{
    const auto checked = ValidateConfigTexts(values.Texts);
    if (const auto* error = std::get_if<TConfigFieldError>(&checked))
        return *error;
    return ApplyConfigValues(data, values, std::get<TConfigNumbers>(checked));
}
