// The layer setup dialog's working copy: edits of one layer, row moves, wire roles, cross-section
// fields, the commit, the guarded technology-file load and the swatch pictures.
#include "common/Color.h"
#include "layoutdb/TechnologyFile.h"
#include "mainwindow/LayerSettingCore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <vector>

namespace {

// A heap TMainFormData whose layers hold the startup values and whose other fields keep their
// defaults.
std::unique_ptr<TMainFormData> StartupData()
{
    auto data = std::make_unique<TMainFormData>();
    SetStartupLayerValues(data->Layers);
    return data;
}

// The row order in which row i shows slot i.
TLayerRowOrder Identity() { return TMainFormData::IdentityLayerOrder(); }

TEST(LayerSettingCore, ColorSwatchOfLayerColourAndPatternOnlyEdit)
{
    const TColor red204 = MakeTColor(204, 0, 0);
    // The swatch number is the index of an exact colour match among the first count palette
    // entries, or -1. 204,0,0 is number 91. White and black fall outside the smaller layer
    // palette, white is 215 in the config palette, and 10,10,10 is in neither.
    EXPECT_EQ(ColorSwatchOfColor(red204, LayerColorSwatchCount), 91);
    EXPECT_EQ(SwatchColor(1), MakeTColor(255, 0, 0));
    EXPECT_EQ(ColorSwatchOfColor(0xFFFFFF, LayerColorSwatchCount), -1);  // white has no swatch here
    EXPECT_EQ(ColorSwatchOfColor(0x000000, LayerColorSwatchCount), -1);
    EXPECT_EQ(ColorSwatchOfColor(0xFFFFFF, ConfigColorSwatchCount), 215);
    EXPECT_EQ(ColorSwatchOfColor(MakeTColor(10, 10, 10), ConfigColorSwatchCount), -1);

    TLAYER layer;
    layer.Color = red204;
    layer.ColorIndex = 0;
    // Applying swatch 91 and style 5 keeps the colour 204,0,0 and stores ColorIndex as 4 rather
    // than the swatch number. PatternIndex takes the style, and the name and visibility are set.
    ApplyColorAndStyle(layer, QStringLiteral("M1"), true, ColorSwatchOfColor(layer.Color, LayerColorSwatchCount), 5);
    EXPECT_EQ(layer.Color, red204);
    EXPECT_EQ(layer.ColorIndex, 4);
    EXPECT_EQ(layer.PatternIndex, 5);
    EXPECT_EQ(layer.Name, QStringLiteral("M1"));
}

TEST(LayerSettingCore, ColourWithoutSwatchIsKept)
{
    TLAYER white;
    white.Color = 0xFFFFFF;
    white.ColorIndex = 215;
    white.PatternIndex = 1;
    // A swatch of -1 and a style of -1 leave Color, ColorIndex and PatternIndex untouched, while
    // visibility is still set to false.
    ApplyColorAndStyle(white, QString(), false, ColorSwatchOfColor(white.Color, LayerColorSwatchCount), -1);
    EXPECT_EQ(white.Color, 0xFFFFFFu);
    EXPECT_EQ(white.ColorIndex, 215);
    EXPECT_EQ(white.PatternIndex, 1);
    EXPECT_FALSE(white.Visible);
}

TEST(LayerSettingCore, HatchPatternRebuildsBitmapsOutlineAndSolidKeepThem)
{
    TLAYER layer;
    // A marker bitmap unlike anything styles 0 and 1 would make, so any rebuild shows up in the
    // comparison.
    const QImage marker = MakePatternBitmap(40, 0x00FF00, false);
    layer.PatternBitmapBkBlack = marker;
    layer.PatternBitmapBkWhite = marker;
    for (const int style : {0, 1}) {
        ApplyColorAndStyle(layer, QString(), true, 1, style);
        EXPECT_EQ(layer.PatternBitmapBkBlack, marker);
        EXPECT_EQ(layer.PatternBitmapBkWhite, marker);
    }
    ApplyColorAndStyle(layer, QString(), true, 1, 2);  // hatch pattern 0: one line in row 6
    // A hatch style s rebuilds both bitmaps as pattern s - 2 in the swatch colour, one for a black
    // background and one for a white. The pixels show row 6 coloured and row 5 left in each
    // background.
    EXPECT_EQ(layer.PatternBitmapBkBlack, MakePatternBitmap(0, SwatchColor(1), false));
    EXPECT_EQ(layer.PatternBitmapBkWhite, MakePatternBitmap(0, SwatchColor(1), true));
    EXPECT_EQ(QRgbToTColor(layer.PatternBitmapBkBlack.pixel(3, 6)), SwatchColor(1));
    EXPECT_EQ(QRgbToTColor(layer.PatternBitmapBkBlack.pixel(3, 5)), 0u);
    EXPECT_EQ(QRgbToTColor(layer.PatternBitmapBkWhite.pixel(3, 5)), 0xFFFFFFu);
}

TEST(LayerSettingCore, RowMovePutsTheLayerRightBeforeTheTarget)
{
    struct MoveCase {
        int From, To;
        std::vector<int16_t> FirstRows;  // rows 0..3 afterwards
        std::vector<int16_t> LastRows;   // rows 254 and 255 afterwards
    };
    // MoveLayerRowBefore takes the entry out of row From and inserts it before the entry that was
    // at row To. Moving 0 onto 255 shifts rows 1 to 254 up and leaves 0 at row 254. Moving 1 onto
    // 2 changes nothing.
    const std::vector<MoveCase> cases = {
        {255, 0, {255, 0, 1, 2}, {253, 254}},  // last onto first
        {0, 255, {1, 2, 3, 4}, {0, 255}},      // first onto last: right before it
        {3, 3, {0, 1, 2, 3}, {254, 255}},      // onto itself
        {1, 2, {0, 1, 2, 3}, {254, 255}},      // onto the next row: already before it
        {2, 1, {0, 2, 1, 3}, {254, 255}},      // onto the row above
        {0, 2, {1, 0, 2, 3}, {254, 255}},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.From << " -> " << c.To);
        TLayerRowOrder rows = Identity();
        ASSERT_TRUE(MoveLayerRowBefore(rows, c.From, c.To));
        EXPECT_EQ(std::vector<int16_t>(rows.begin(), rows.begin() + 4), c.FirstRows);
        EXPECT_EQ(std::vector<int16_t>(rows.end() - 2, rows.end()), c.LastRows);
        // The sorted rows equal 0 to LayerSlotCount - 1, so each move keeps a permutation with no
        // slot lost or doubled.
        std::vector<int16_t> sorted(rows.begin(), rows.end());
        std::sort(sorted.begin(), sorted.end());
        std::vector<int16_t> all(LayerSlotCount);
        std::iota(all.begin(), all.end(), int16_t{0});
        EXPECT_EQ(sorted, all);
    }
    TLayerRowOrder rows = Identity();
    // A row outside the table is refused with false, and the order is left as it was.
    EXPECT_FALSE(MoveLayerRowBefore(rows, 0, 256));
    EXPECT_FALSE(MoveLayerRowBefore(rows, -1, 3));
    EXPECT_EQ(rows, Identity());
}

TEST(LayerSettingCore, RoleBelongsToOneLayerAndNoneClears)
{
    auto data = StartupData();
    TLayerTable& layers = data->Layers;
    // A role belongs to one slot, so giving it to another slot clears it from the first. The
    // result is true when a wire value changed and false for a repeated role or the out-of-range
    // code 14. Code 0 clears the role.
    EXPECT_TRUE(SetLayerWireRole(layers, 10, 5));
    EXPECT_TRUE(SetLayerWireRole(layers, 20, 5));  // ME1 moves from slot 10 to slot 20
    EXPECT_EQ(layers[10].Wire, 0);
    EXPECT_EQ(layers[20].Wire, 5);
    EXPECT_FALSE(SetLayerWireRole(layers, 20, 5));  // the role it already has
    EXPECT_EQ(layers[20].Wire, 5);
    EXPECT_TRUE(SetLayerWireRole(layers, 30, 6));
    EXPECT_TRUE(SetLayerWireRole(layers, 20, 0));   // "None"
    EXPECT_EQ(layers[20].Wire, 0);
    EXPECT_EQ(layers[30].Wire, 6);
    EXPECT_FALSE(SetLayerWireRole(layers, 20, 14));
    // WireRoleName gives the role's display name, and an empty string for 0.
    EXPECT_EQ(WireRoleName(1), QStringLiteral("CON"));
    EXPECT_EQ(WireRoleName(12), QStringLiteral("VIA4"));
    EXPECT_EQ(WireRoleName(13), QStringLiteral("ME5"));
    EXPECT_EQ(WireRoleName(0), QString());
}

TEST(LayerSettingCore, CrossSectionFieldsParsedWholeOrNotAtAll)
{
    const TCrossSectionTexts good{QStringLiteral(" 3 "), QStringLiteral("0.5"), QStringLiteral("1.25"),
                                  QStringLiteral("-0.0005"), QStringLiteral("1E-3"), QStringLiteral("0.0025")};
    // Each text is trimmed, and the five lengths are scaled by 1000 to integers with halves
    // rounded to even: 0.5 gives 500, 1.25 gives 1250 and 1E-3 gives 1.
    const auto parsed = ParseCrossSectionTexts(good);
    ASSERT_TRUE(std::holds_alternative<TCrossSectionValues>(parsed));
    const TCrossSectionValues& v = std::get<TCrossSectionValues>(parsed);
    EXPECT_EQ(v.ProcessOrder, 3);
    EXPECT_EQ(v.OriginY, 500);
    EXPECT_EQ(v.Depth, 1250);
    EXPECT_EQ(v.SideDiffution, 0);  // -0.5 rounds half to even
    EXPECT_EQ(v.DepositHeight, 1);
    EXPECT_EQ(v.Taper, 2);          // 2.5 rounds half to even

    // Each field bad in turn: the error names it.
    struct BadCase {
        // A pointer to member lets each bad case replace one field in a copy of the good texts.
        QString TCrossSectionTexts::*Field;
        const char* Text;
        const char* Named;
    };
    // Rejected: a process order outside 0 to 255 or not whole, a comma as decimal mark, empty
    // text, letters, NaN, and a deposit height whose thousandfold, 2147484000, exceeds the int32
    // maximum 2147483647. Each error starts with the field's shown name and a colon.
    const std::vector<BadCase> bad = {
        {&TCrossSectionTexts::ProcessOrder, "300", "Process Order"},
        {&TCrossSectionTexts::ProcessOrder, "-1", "Process Order"},
        {&TCrossSectionTexts::ProcessOrder, "1.5", "Process Order"},
        {&TCrossSectionTexts::OriginY, "0,5", "Origin Y"},
        {&TCrossSectionTexts::Depth, "", "Depth"},
        {&TCrossSectionTexts::SideDiffution, "abc", "Side Diffusion"},
        {&TCrossSectionTexts::DepositHeight, "2147484", "Deposit Height"},  // x 1000 leaves 32 bits
        {&TCrossSectionTexts::Taper, "nan", "Taper"},
    };
    for (const BadCase& c : bad) {
        SCOPED_TRACE(c.Text);
        TCrossSectionTexts texts = good;
        texts.*c.Field = QString::fromUtf8(c.Text);
        const auto result = ParseCrossSectionTexts(texts);
        ASSERT_TRUE(std::holds_alternative<QString>(result));
        EXPECT_TRUE(std::get<QString>(result).startsWith(QString::fromLatin1(c.Named) + u':')) << std::get<QString>(result).toStdString();
    }
    // The upper bounds themselves pass: an order of 255, and 2147483.647, which scales to exactly
    // 2147483647.
    TCrossSectionTexts edge = good;
    edge.ProcessOrder = QStringLiteral("255");
    edge.DepositHeight = QStringLiteral("2147483.647");
    const auto atBounds = ParseCrossSectionTexts(edge);
    ASSERT_TRUE(std::holds_alternative<TCrossSectionValues>(atBounds));
    EXPECT_EQ(std::get<TCrossSectionValues>(atBounds).ProcessOrder, 255);
    EXPECT_EQ(std::get<TCrossSectionValues>(atBounds).DepositHeight, 2147483647);
}

TEST(LayerSettingCore, CrossSectionCellsAndShownTextsReadBack)
{
    TLAYER layer;
    layer.ProcessOrder = 7;
    layer.ReverceData = true;
    layer.LayerKind = 4;
    layer.FlatBottom = true;
    layer.OriginY = 500;
    layer.Depth = 1000;
    layer.SideDiffution = 0;
    layer.DepositHeight = 12345;
    // Eight cells: the order; R for reversed data; the kind letter; OriginY, Depth, SideDiffution
    // and DepositHeight divided by 1000 with trailing zeros dropped; and F for a flat bottom. So
    // 500 shows as 0.5 and 12345 as 12.345.
    EXPECT_EQ(CrossSectionCells(layer),
              (QStringList{"7", "R", "W", "0.5", "1", "0", "12.345", "F"}));
    // Kind 0 empties every cell after "R", the "F" of the wire kind included.
    layer.LayerKind = 0;
    EXPECT_EQ(CrossSectionCells(layer), (QStringList{"7", "R", "", "", "", "", "", ""}));
    layer.LayerKind = 1;
    layer.ReverceData = false;
    // Kind 1 shows D and no F, although FlatBottom is still true.
    EXPECT_EQ(CrossSectionCells(layer), (QStringList{"7", "", "D", "0.5", "1", "0", "12.345", ""}));

    layer.Taper = -3;
    // The texts shown for the layer parse back to the same values. Applied to a blank layer with
    // kind 1, no reverse and a flat bottom, they give the same cells and keep Taper, which no cell
    // shows.
    const auto back = ParseCrossSectionTexts(CrossSectionTextsOf(layer));
    ASSERT_TRUE(std::holds_alternative<TCrossSectionValues>(back));
    TLAYER copy;
    ApplyCrossSectionParameter(copy, 1, false, true, std::get<TCrossSectionValues>(back));
    EXPECT_EQ(CrossSectionCells(copy), CrossSectionCells(layer));
    EXPECT_EQ(copy.Taper, -3);
}

TEST(LayerSettingCore, CommitCopiesEditedFieldsKeepsTheRestAndDerivesLikeSetLayers)
{
    auto data = StartupData();
    for (TLAYER& layer : data->Layers)
        layer.DataUsing = false;
    data->Layers[4].DataUsing = true;
    data->Layers[9].DataUsing = true;
    data->Layers[4].Compare0 = 17;
    data->Layers[4].CompareEnable = false;
    data->Layers[4].SimpleCompare = false;
    data->ProcessOrder[100] = 99;  // stale entry from an earlier table

    auto temp = std::make_unique<TLayerTable>();
    TLayerRowOrder tempOrder{};
    // Copies the layers into the dialog's table and their draw order into tempOrder.
    LoadWorkingLayers(*data, *temp, tempOrder);
    (*temp)[4].Name = QStringLiteral("POLY");
    (*temp)[4].Wire = 2;           // PLY1, in use
    (*temp)[7].Wire = 5;           // ME1, not in use: no role
    (*temp)[9].ProcessOrder = 2;
    (*temp)[7].ProcessOrder = 1;   // counts although not in use
    (*temp)[4].LayerKind = 4;
    (*temp)[4].Depth = 2500;
    // Swatch 91 with style 3 gives slot 9 the colour 204,0,0, ColorIndex 4 and hatch 1, and hides
    // it.
    ApplyColorAndStyle((*temp)[9], QStringLiteral("M2"), false, 91, 3);
    TLayerRowOrder rows = Identity();
    // The rows become 9, 0, 1 ... 8, 10 ..., which the commit turns into the draw order.
    ASSERT_TRUE(MoveLayerRowBefore(rows, 9, 0));  // slot 9 drawn first

    // Before the commit the main window's layers are untouched.
    EXPECT_TRUE(data->Layers[4].Name.isEmpty());
    // The commit copies the dialog's edited fields into the data, then derives wire roles, process
    // order and draw order from the result.
    AllApplyColorAndStyle(*data, *temp, tempOrder, rows);

    const TLAYER& poly = data->Layers[4];
    EXPECT_EQ(poly.Name, QStringLiteral("POLY"));
    EXPECT_EQ(poly.LayerKind, 4);
    EXPECT_EQ(poly.Depth, 2500);
    EXPECT_EQ(poly.Compare0, 17);  // fields the dialog does not edit are kept
    EXPECT_FALSE(poly.CompareEnable);
    EXPECT_FALSE(poly.SimpleCompare);
    EXPECT_TRUE(poly.DataUsing);
    const TLAYER& m2 = data->Layers[9];
    EXPECT_EQ(m2.Color, MakeTColor(204, 0, 0));
    EXPECT_EQ(m2.ColorIndex, 4);
    EXPECT_FALSE(m2.Visible);
    EXPECT_EQ(m2.PatternBitmapBkBlack, MakePatternBitmap(1, MakeTColor(204, 0, 0), false));

    // Slot 4, in use with PLY1, gives index 5, while slot 7's ME1 is dropped. Process order 1 from
    // slot 7 gives 8, and order 2 from slot 9 gives 10. The stale entry at 100 is cleared here,
    // unlike with DeriveProcessOrder alone.
    EXPECT_EQ(data->PolyLayerIndex[0], 5);
    EXPECT_EQ(data->MetalLayerIndex[0], 0);  // a layer not in use gets no role
    EXPECT_EQ(data->ProcessOrder[0], 8);
    EXPECT_EQ(data->ProcessOrder[1], 10);
    EXPECT_EQ(data->ProcessOrder[100], 0);
    // The row order becomes LayersDisplayOrder. Each layer's DisplayOrder is set to its position
    // in both tables, and tempOrder is updated to the same order.
    EXPECT_EQ(data->LayersDisplayOrder[0], 9);
    EXPECT_EQ(data->LayersDisplayOrder[1], 0);
    EXPECT_EQ(data->LayersDisplayOrder[10], 10);
    EXPECT_EQ(m2.DisplayOrder, 0);
    EXPECT_EQ(data->Layers[0].DisplayOrder, 1);
    EXPECT_EQ(tempOrder, data->LayersDisplayOrder);
    EXPECT_EQ((*temp)[9].DisplayOrder, 0);
    EXPECT_EQ(data->SolidLayer, -1);
}

class GuardedTechnologyLoad : public ::testing::Test {
protected:
    QTemporaryDir Dir;
    std::unique_ptr<TMainFormData> Data = StartupData();

    // Writes the bytes to a file in the test's temporary folder and returns its path; a failed
    // open is recorded, but the test goes on.
    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = Dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
};

TEST_F(GuardedTechnologyLoad, BadLineOrMissingFileChangesNothingAndNamesFileAndLine)
{
    Data->TecFileName = QStringLiteral("/old/before.tec");
    Data->Layers[2].Name = QStringLiteral("KEEP");
    Data->Layers[2].Visible = true;
    Data->ProcessOrder[0] = 3;
    // A heap copy of the whole table, taken before the failing loads so the slots can be compared
    // afterwards.
    const auto before = std::make_unique<TLayerTable>(Data->Layers);

    const QString bad = Write(QStringLiteral("bad.tec"), "Layer = 3\r\nVisible = 0\r\nName = \"X\"\r\nDepth = 1.5\r\n");
    try {
        LoadTechnologyFileGuarded(*Data, bad);
        FAIL() << "a bad number must throw";
    } catch (const std::runtime_error& error) {
        const QString message = QString::fromStdString(error.what());
        EXPECT_TRUE(message.contains(bad)) << error.what();
        EXPECT_TRUE(message.contains(QStringLiteral("line 4"))) << error.what();
    }
    // A missing file throws too. After both failures the file name, the process order and every
    // layer are as before.
    EXPECT_THROW(LoadTechnologyFileGuarded(*Data, Dir.filePath(QStringLiteral("missing.tec"))), std::runtime_error);
    EXPECT_EQ(Data->TecFileName, QStringLiteral("/old/before.tec"));
    EXPECT_EQ(Data->ProcessOrder[0], 3);
    for (int slot = 0; slot < LayerSlotCount; ++slot) {
        EXPECT_EQ(Data->Layers[slot].Name, (*before)[slot].Name);
        EXPECT_EQ(Data->Layers[slot].Visible, (*before)[slot].Visible);
        EXPECT_EQ(Data->Layers[slot].Depth, (*before)[slot].Depth);
    }

    const QString good = Write(QStringLiteral("good.tec"), "Layer = 3\r\nVisible = 1\r\nName = \"NEW\"\r\nProcessOrder = 1\r\n");
    // A good load records the path and writes "Layer = 3" into slot 2, so the file counts layers
    // from 1.
    LoadTechnologyFileGuarded(*Data, good);
    EXPECT_EQ(Data->TecFileName, good);
    EXPECT_EQ(Data->Layers[2].Name, QStringLiteral("NEW"));
    EXPECT_FALSE(Data->Layers[3].Visible);  // the reader resets every layer first
    EXPECT_EQ(Data->ProcessOrder[0], 0);    // cleared for the caller's derivation
}

// Pixels of the swatch pictures: the border in the background, the colour or pattern inside,
// the selection frame in red.
TEST(LayerSettingCore, SwatchPicturesOnBothBackgrounds)
{
    // ColorSwatchImage draws the background in the outer two pixels and the colour from pixel 2
    // inward. When selected, pixel 1 becomes the 0x0000FF frame and pixel 3 shows the background
    // inside it.
    const QImage colour = ColorSwatchImage(MakeTColor(0, 153, 0), 0x000000, 24, 24, false);
    EXPECT_EQ(QRgbToTColor(colour.pixel(0, 0)), 0u);
    EXPECT_EQ(QRgbToTColor(colour.pixel(1, 12)), 0u);
    EXPECT_EQ(QRgbToTColor(colour.pixel(2, 2)), MakeTColor(0, 153, 0));
    EXPECT_EQ(QRgbToTColor(colour.pixel(12, 12)), MakeTColor(0, 153, 0));
    const QImage chosen = ColorSwatchImage(MakeTColor(0, 153, 0), 0xFFFFFF, 24, 24, true);
    EXPECT_EQ(QRgbToTColor(chosen.pixel(1, 12)), 0x0000FFu);
    EXPECT_EQ(QRgbToTColor(chosen.pixel(3, 12)), 0xFFFFFFu);  // background frame inside the red
    EXPECT_EQ(QRgbToTColor(chosen.pixel(12, 12)), MakeTColor(0, 153, 0));

    // Hatch 26 (PatternIndex 28) has dots in every odd column: 55 55 ...
    const int hatch = 28;
    // The same hatch on opposite backgrounds, with the text colours swapped, must be inverse pixel
    // for pixel. Row 10 from column 4 to 15 holds dots in exactly 6 of the 12 places.
    const QImage onBlack = PatternSwatchImage(hatch, 0x000000, 0xFFFFFF, 24, 24, false);
    const QImage onWhite = PatternSwatchImage(hatch, 0xFFFFFF, 0x000000, 24, 24, false);
    int blackDots = 0;
    int whiteDots = 0;
    for (int x = 4; x < 16; ++x) {
        const TColor b = QRgbToTColor(onBlack.pixel(x, 10));
        const TColor w = QRgbToTColor(onWhite.pixel(x, 10));
        EXPECT_TRUE(b == 0xFFFFFF || b == 0) << x;
        EXPECT_EQ(w, b ^ 0xFFFFFF) << x;  // the same dots, black on white
        blackDots += b == 0xFFFFFF;
        whiteDots += w == 0;
    }
    EXPECT_EQ(blackDots, 6);
    EXPECT_EQ(whiteDots, 6);
    // Solid in the text colour; outline only leaves the background inside.
    EXPECT_EQ(QRgbToTColor(PatternSwatchImage(1, 0x000000, 0x00FFFF, 24, 24, false).pixel(12, 12)), 0x00FFFFu);
    EXPECT_EQ(QRgbToTColor(PatternSwatchImage(1, 0xFFFFFF, 0x00FFFF, 24, 24, false).pixel(12, 12)), 0x00FFFFu);
    // Pattern 0 leaves the background at the centre and draws its outline in the text colour at
    // pixel 2; selection adds the frame at pixel 1.
    EXPECT_EQ(QRgbToTColor(PatternSwatchImage(0, 0xFFFFFF, 0x000000, 24, 24, false).pixel(12, 12)), 0xFFFFFFu);
    EXPECT_EQ(QRgbToTColor(PatternSwatchImage(0, 0xFFFFFF, 0x000000, 24, 24, false).pixel(2, 12)), 0u);
    EXPECT_EQ(QRgbToTColor(PatternSwatchImage(0, 0xFFFFFF, 0x000000, 24, 24, true).pixel(1, 12)), 0x0000FFu);

    // Schematic: unassigned is grey-outlined white; a layer shows its colour.
    const QImage none = SchematicShapeImage(nullptr, 0, 40, 20, false);
    EXPECT_EQ(QRgbToTColor(none.pixel(1, 10)), 0x808080u);
    EXPECT_EQ(QRgbToTColor(none.pixel(20, 10)), 0xFFFFFFu);
    TLAYER metal;
    metal.Color = MakeTColor(0, 0, 255);
    metal.PatternIndex = 1;
    const QImage shape = SchematicShapeImage(&metal, 0, 40, 20, true);
    EXPECT_EQ(QRgbToTColor(shape.pixel(1, 10)), 0x0000FFu);  // red selection frame
    EXPECT_EQ(QRgbToTColor(shape.pixel(20, 10)), 0xFFFFFFu);  // solid pattern draws the white brush
}

}  // namespace
