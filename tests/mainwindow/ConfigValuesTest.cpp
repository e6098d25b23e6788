// The configuration dialog's values: shown texts, validation of every typed field before anything
// is stored, the apply step, and the "Initialize" defaults.
#include "mainwindow/ConfigValues.h"
#include "mainwindow/SettingsFile.h"

#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Each test gets its own default-built data on the heap, so values from one test cannot reach
// another.
std::unique_ptr<TMainFormData> Data() { return std::make_unique<TMainFormData>(); }

// Returns a reference, so a test can overwrite the text of one field in place.
QString& Text(TConfigValues& v, TConfigField field) { return v.Texts[static_cast<size_t>(field)]; }

// Sets the default locale and puts back C on destruction, so a failing ASSERT in a German test
// still leaves later tests in the C locale.
class LocaleGuard {
public:
    explicit LocaleGuard(const QLocale& locale) { QLocale::setDefault(locale); }
    ~LocaleGuard() { QLocale::setDefault(QLocale::c()); }
};

TEST(ConfigValues, FieldsShowAndStoreWithAPointInAGermanLocale)
{
    const LocaleGuard german(QLocale(QLocale::German, QLocale::Germany));
    auto data = Data();
    data->MinorGrid = 0.5;
    // The field shows 0.001 divided by the stored limit: 0.001 / 0.5 = 0.002.
    data->TextSkipLimitOfZoomRatio = 0.5;  // field value 0.002
    TConfigValues values = LoadConfigValues(*data);
    EXPECT_EQ(Text(values, TConfigField::MinorGrid), QStringLiteral("0.5"));
    EXPECT_EQ(Text(values, TConfigField::TextSkipZoomRatio), QStringLiteral("0.002"));
    data->MinorGrid = 3.0;
    // The result is a variant: TConfigApplied on success, TConfigFieldError naming a bad field
    // otherwise. The values are applied from the texts, so the changed 3.0 goes back to 0.5.
    const auto result = TryApplyConfig(*data, values);
    ASSERT_TRUE(std::holds_alternative<TConfigApplied>(result));
    EXPECT_DOUBLE_EQ(data->MinorGrid, 0.5);
    EXPECT_DOUBLE_EQ(data->TextSkipLimitOfZoomRatio, 0.5);
}

TEST(ConfigValues, EachBadFieldStoresNothingAndIsNamed)
{
    struct BadCase {
        TConfigField Field;
        const char* Text;
        const char* Message;
    };
    // A point is the only decimal separator accepted, whatever the locale. Each message joins the
    // field's label, which may differ from its enum name, with the reason.
    const std::vector<BadCase> cases = {
        {TConfigField::MinorGrid, "0,5", "MinorGrid: must be a number (\".\" as decimal point)"},
        {TConfigField::MinorGrid, "0", "MinorGrid: must be above 0"},
        {TConfigField::MinorGrid, "-1", "MinorGrid: must be above 0"},
        {TConfigField::MajorGrid, "0", "MajorGrid: must be 1 or more"},
        {TConfigField::MajorGrid, "2.5", "MajorGrid: must be a whole number"},
        {TConfigField::PixelPerMinorGrid, "0", "Pixel: must be 1 or more"},
        {TConfigField::PixelPerMinorGrid, "", "Pixel: must be a whole number"},
        {TConfigField::SnapCoefficientOfRuler, "-1", "Snap Ruler: must be 0 or more"},
        {TConfigField::SnapCoefficientOfCursor, "8px", "Cursor: must be a whole number"},
        {TConfigField::TextSkipZoomRatio, "1,000", "by Zoom Ratio: must be a number (\".\" as decimal point)"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.Text);
        auto data = Data();
        TConfigValues values = LoadConfigValues(*data);
        // Every other field is changed too: none of them may be stored.
        Text(values, TConfigField::MinorGrid) = QStringLiteral("2");
        Text(values, TConfigField::MajorGrid) = QStringLiteral("4");
        Text(values, TConfigField::PixelPerMinorGrid) = QStringLiteral("9");
        Text(values, TConfigField::SnapCoefficientOfRuler) = QStringLiteral("3");
        Text(values, TConfigField::SnapCoefficientOfCursor) = QStringLiteral("2");
        Text(values, TConfigField::TextSkipZoomRatio) = QStringLiteral("0.01");
        values.TrackBarSizeLimit = 9;
        values.BackgroundIndex = 0;
        values.SkipStrings = QStringList{QStringLiteral("VDD")};
        // Only the field under test then gets its bad text.
        Text(values, c.Field) = QString::fromUtf8(c.Text);
        const auto result = TryApplyConfig(*data, values);
        ASSERT_TRUE(std::holds_alternative<TConfigFieldError>(result));
        const TConfigFieldError& error = std::get<TConfigFieldError>(result);
        EXPECT_EQ(error.Field, c.Field);
        EXPECT_EQ(ConfigFieldLabel(error.Field) + QStringLiteral(": ") + error.Reason, QString::fromUtf8(c.Message));
        // A default-built data holds the values that nothing may have changed.
        const TMainFormData defaults;
        EXPECT_EQ(data->MinorGrid, defaults.MinorGrid);
        EXPECT_EQ(data->MajorGrid, defaults.MajorGrid);
        EXPECT_EQ(data->PixelPerMinorGrid, defaults.PixelPerMinorGrid);
        EXPECT_EQ(data->SnapCoefficientOfRuler, defaults.SnapCoefficientOfRuler);
        EXPECT_EQ(data->SnapCoefficientOfCursor, defaults.SnapCoefficientOfCursor);
        EXPECT_EQ(data->TextSkipLimitOfZoomRatio, defaults.TextSkipLimitOfZoomRatio);
        EXPECT_EQ(data->XYSizeLimit, defaults.XYSizeLimit);
        // Background index 0 would have made this false had anything been stored.
        EXPECT_TRUE(data->IsBkColorBlack);
        EXPECT_TRUE(data->DisplaySkipStrings[0].isEmpty());
    }
}

TEST(ConfigValues, BoundsTrackBarAndTextSkip)
{
    auto data = Data();
    TConfigValues values = LoadConfigValues(*data);
    // Exponent notation parses, and spaces around a whole number are accepted.
    Text(values, TConfigField::MinorGrid) = QStringLiteral("1E-3");
    Text(values, TConfigField::MajorGrid) = QStringLiteral(" 1 ");
    Text(values, TConfigField::PixelPerMinorGrid) = QStringLiteral("1");
    Text(values, TConfigField::SnapCoefficientOfRuler) = QStringLiteral("0");
    Text(values, TConfigField::SnapCoefficientOfCursor) = QStringLiteral("0");
    // 0.0005 is raised to 0.001 and stored as 0.001 / 0.001 = 1.0, and TextSkipFieldRaised reports
    // the raise.
    Text(values, TConfigField::TextSkipZoomRatio) = QStringLiteral("0.0005");
    auto result = TryApplyConfig(*data, values);
    ASSERT_TRUE(std::holds_alternative<TConfigApplied>(result));
    EXPECT_TRUE(std::get<TConfigApplied>(result).TextSkipFieldRaised);
    EXPECT_DOUBLE_EQ(data->MinorGrid, 0.001);
    EXPECT_EQ(data->MajorGrid, 1);
    EXPECT_EQ(data->SnapCoefficientOfRuler, 0);
    EXPECT_DOUBLE_EQ(data->TextSkipLimitOfZoomRatio, 1.0);

    // 0.002 needs no raising: it is stored as 0.5, and the flag stays off.
    Text(values, TConfigField::TextSkipZoomRatio) = QStringLiteral("0.002");
    result = TryApplyConfig(*data, values);
    ASSERT_TRUE(std::holds_alternative<TConfigApplied>(result));
    EXPECT_FALSE(std::get<TConfigApplied>(result).TextSkipFieldRaised);
    EXPECT_DOUBLE_EQ(data->TextSkipLimitOfZoomRatio, 0.5);

    // The track bar shows a stored 0.65 at 7, which applies as 0.7.
    data->XYSizeLimit = 0.65f;
    values = LoadConfigValues(*data);
    // 0.65 times ten is 6.5, which the track bar shows at 7; applying position 7 stores 0.7.
    EXPECT_EQ(values.TrackBarSizeLimit, 7);
    ASSERT_TRUE(std::holds_alternative<TConfigApplied>(TryApplyConfig(*data, values)));
    EXPECT_FLOAT_EQ(data->XYSizeLimit, 0.7f);
    EXPECT_EQ(TrackBarPositionOfSizeLimit(0.6f), 6);
    // Positions stay between 2 and 10: 0.05 shows at 2 and 5.0 at 10.
    EXPECT_EQ(TrackBarPositionOfSizeLimit(0.05f), 2);
    EXPECT_EQ(TrackBarPositionOfSizeLimit(5.0f), 10);
}

TEST(ConfigValues, SkipStringsReplacedWholeAndCappedAt100)
{
    auto data = Data();
    data->DisplaySkipStrings[0] = QStringLiteral("OLD");
    TConfigValues values = LoadConfigValues(*data);
    // Loading lists only the stored strings that are not empty.
    EXPECT_EQ(values.SkipStrings, QStringList{QStringLiteral("OLD")});
    values.SkipStrings.clear();  // a memo without a line leaves them
    ASSERT_TRUE(std::holds_alternative<TConfigApplied>(TryApplyConfig(*data, values)));
    EXPECT_EQ(data->DisplaySkipStrings[0], QStringLiteral("OLD"));
    values.SkipStrings = QStringList{QString()};  // one empty line clears them
    ASSERT_TRUE(std::holds_alternative<TConfigApplied>(TryApplyConfig(*data, values)));
    EXPECT_TRUE(data->DisplaySkipStrings[0].isEmpty());

    values.SkipStrings.clear();
    // The leading empty line is not stored, and only the first 100 of the 150 strings are kept: S0
    // lands in slot 0 and S99 in slot 99.
    values.SkipStrings << QString();
    for (int i = 0; i < 150; ++i)
        values.SkipStrings << QStringLiteral("S%1").arg(i);
    ASSERT_TRUE(std::holds_alternative<TConfigApplied>(TryApplyConfig(*data, values)));
    EXPECT_EQ(data->DisplaySkipStrings[0], QStringLiteral("S0"));
    EXPECT_EQ(data->DisplaySkipStrings[99], QStringLiteral("S99"));
}

TEST(ConfigValues, BackgroundFontsAndColoursDecideWhatFollows)
{
    auto data = Data();
    TConfigValues values = LoadConfigValues(*data);
    values.BackgroundIndex = 0;
    // Switching to the white background asks the caller to set the background colour.
    auto applied = std::get<TConfigApplied>(TryApplyConfig(*data, values));
    EXPECT_TRUE(applied.NeedSetBkColor);
    EXPECT_FALSE(data->IsBkColorBlack);
    applied = std::get<TConfigApplied>(TryApplyConfig(*data, values));
    EXPECT_FALSE(applied.NeedSetBkColor);  // a second apply: nothing changed

    // A ruler-line colour chosen on the white background changes the white set only.
    values = LoadConfigValues(*data);
    const TColor blackBefore = data->RulerLineColor_BKBlack;
    // Color works on the set of the background chosen in the values, white here. Item 3 of the
    // line-colour list is the ruler line.
    values.Color(LineColorItem(3)) = 0x3366CC;
    values.ColorModified = true;
    applied = std::get<TConfigApplied>(TryApplyConfig(*data, values));
    // A changed line colour also asks for the background colour to be set again.
    EXPECT_TRUE(applied.NeedSetBkColor);
    EXPECT_EQ(data->RulerLineColor_BKWhite, 0x3366CCu);
    EXPECT_EQ(data->RulerLineColor_BKBlack, blackBefore);

    // Bold alone does not re-measure the texts; a new size does.
    values = LoadConfigValues(*data);
    // Fonts[0] holds the display font.
    values.Fonts[0].Bold = true;
    values.FontModified = true;
    applied = std::get<TConfigApplied>(TryApplyConfig(*data, values));
    EXPECT_FALSE(applied.DisplayFontChanged);
    EXPECT_TRUE(data->DisplayFontBold);
    values.Fonts[0].Size = 9;
    applied = std::get<TConfigApplied>(TryApplyConfig(*data, values));
    EXPECT_TRUE(applied.DisplayFontChanged);
    EXPECT_EQ(data->DisplayFontSize, 9);
    // Fonts[2] holds the ruler font.
    values.Fonts[2].Name = QStringLiteral("DejaVu Sans");
    applied = std::get<TConfigApplied>(TryApplyConfig(*data, values));
    EXPECT_FALSE(applied.DisplayFontChanged);  // only the ruler font
    EXPECT_EQ(data->RulerFontName, QStringLiteral("DejaVu Sans"));
}

// Colours the dialog stores (palette colours) survive the settings file, which rounds what it
// reads into the palette.
TEST(ConfigValues, StoredColoursReadBackEqualThroughTheSettingsFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("quillane.ini"));
    auto data = Data();
    TConfigValues values = LoadConfigValues(*data);
    values.BackgroundIndex = 0;
    // With index 0, Color and FontColor write into the white set.
    values.Color(TConfigColor::Grid) = 0x336699;
    values.FontColor(TFontKind::Information) = 0x00CCFF;
    // Switching to index 1 makes the next Color write go into the black set.
    values.BackgroundIndex = 1;
    values.Color(TConfigColor::DragLine) = 0x990033;
    values.ColorModified = true;
    values.FontModified = true;
    ASSERT_TRUE(std::holds_alternative<TConfigApplied>(TryApplyConfig(*data, values)));
    SaveIniFile(*data, TWindowSettings{}, path);
    auto back = Data();
    TWindowSettings window;
    LoadIniFile(*back, window, path, false);
    EXPECT_EQ(back->GridColor_BKWhite, 0x336699u);
    EXPECT_EQ(back->InformationColor_BKWhite, 0x00CCFFu);
    EXPECT_EQ(back->DragLineColor_BKBlack, 0x990033u);
    // Loading the reread data gives back both whole colour sets unchanged.
    const TConfigValues reloaded = LoadConfigValues(*back);
    EXPECT_EQ(reloaded.ColorsBKBlack, values.ColorsBKBlack);
    EXPECT_EQ(reloaded.ColorsBKWhite, values.ColorsBKWhite);
}

TEST(ConfigValues, InitializeWritesThePageDefaults)
{
    auto data = Data();
    data->MinorGrid = 7.0;
    data->SnapGrid = 2.0;
    data->Direction = 0;
    data->IsBkColorBlack = false;
    data->DisplaySkipStrings[3] = QStringLiteral("X");
    data->DragLineColor_BKBlack = 0x123456;
    data->ArefLineColor_BKBlack = 0x0000FF;
    data->DisplayFontName = QStringLiteral("Other");
    // Initialize on the display page returns false here although it changes many values. It resets
    // the grid, direction, background, skip mode, skip strings and some colours, but leaves the
    // drag-line colour and the fonts.
    EXPECT_FALSE(InitializeConfigDefaults(*data, TConfigPage::DisplaySetting));
    EXPECT_DOUBLE_EQ(data->MinorGrid, 1.0);
    EXPECT_DOUBLE_EQ(data->SnapGrid, 0.25);
    EXPECT_EQ(data->Direction, 1);
    EXPECT_TRUE(data->IsBkColorBlack);
    EXPECT_EQ(data->TextSkipMode, 1);
    EXPECT_TRUE(data->DisplaySkipStrings[3].isEmpty());
    EXPECT_EQ(data->CrossCursorColor_BKWhite, 0x999999u);
    EXPECT_EQ(data->ArefLineColor_BKBlack, 0xFFFFFFu);
    EXPECT_EQ(data->DragLineColor_BKBlack, 0x123456u);  // not written
    EXPECT_EQ(data->DisplayFontName, QStringLiteral("Other"));  // the font page is separate

    data->RulerFontBold = true;
    // The font page resets every font's name, size and bold. It returns true here, where these
    // differed from the defaults, and false on a second call with nothing left to change.
    EXPECT_TRUE(InitializeConfigDefaults(*data, TConfigPage::Font));
    EXPECT_EQ(data->DisplayFontName, QStringLiteral("Tahoma"));
    EXPECT_EQ(data->InformationFontSize, 6);
    EXPECT_EQ(data->RulerFontSize, 7);
    EXPECT_FALSE(data->RulerFontBold);
    EXPECT_FALSE(InitializeConfigDefaults(*data, TConfigPage::Font));
}

}  // namespace
