/*
 * Checks the text technology file that saves and loads the layer table. Saving writes one CRLF
 * block of "Key = value" lines per slot. Loading first resets visibility, depth and display order
 * while keeping colours, then applies each recognised line, normalising colours, patterns and
 * flags. A bad number makes loading throw a std::runtime_error naming the file and the line, after
 * the lines before it were applied; a missing file throws after the reset. A save that fails
 * part-way leaves the earlier file and no other file behind.
 */
#include "layoutdb/TechnologyFile.h"
#include "tests/support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

// Gives each test a fresh temporary directory and a layer table set to the startup values; the
// tests that load several files in a loop call SetStartupLayerValues again themselves, since SetUp
// runs once per test.
class TechnologyFileTest : public ::testing::Test {
protected:
    void SetUp() override { SetStartupLayerValues(Layers); }

    // Writes the bytes to layers.tec, replacing any earlier content, and returns its path; the
    // QFile closes when it leaves scope, so the bytes are on disk before a load reads them. A
    // failed open is recorded but the test goes on.
    QString WriteFile(const QByteArray& bytes)
    {
        const QString fileName = Dir.filePath(u"layers.tec"_qs);
        QFile file(fileName);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return fileName;
    }

    // Opened without QIODevice::Text, so the bytes come back untranslated and the CRLF counts see
    // exactly what was written.
    QByteArray ReadFile(const QString& fileName)
    {
        QFile file(fileName);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    // QTemporaryDir removes the directory with its contents when the fixture is destroyed, so
    // tests cannot see each other's files.
    QTemporaryDir Dir;
    TLayerTable Layers;
};

// Every field the file stores, as one comparable tuple.
auto StoredFields(const TLAYER& l)
{
    // Bitmaps and DataUsing are left out, so a round trip compares only what the file holds, and a
    // mismatch prints both whole tuples.
    return std::make_tuple(l.Visible, l.Color, l.ColorIndex, l.PatternIndex, l.Name, l.DisplayOrder,
                           l.CompareEnable, l.Wire, l.LayerKind, l.ReverceData, l.ProcessOrder, l.OriginY,
                           l.Depth, l.SideDiffution, l.DepositHeight, l.Taper, l.FlatBottom);
}

} // namespace

// Each slot takes 17 lines, the Layer line and 16 keys, so 256 slots give 17 × 256 = 4352 lines;
// Layer numbers are written as slot + 1.
TEST_F(TechnologyFileTest, SavedFileHasTheGoldenFirstBlockAnd4352CrLfLines)
{
    const QString fileName = Dir.filePath(u"startup.tec"_qs);
    SaveTechnologyFile(fileName, Layers);
    const QByteArray bytes = ReadFile(fileName);

    const QByteArray firstBlock =
        "Layer = 1\r\nVisible = 1\r\nColor = 255\r\nPattern = 0\r\nName = \"\"\r\nDisplayOrder = 1\r\n"
        "Compare = 1\r\nWire = 0\r\nLayerKind = 0\r\nReverceData = 0\r\nProcessOrder = 0\r\nOriginY = 0\r\n"
        "Depth = 1000\r\nSideDiffution = 0\r\nDepositHeight = 0\r\nTaper = 0\r\nFlat = 1\r\nLayer = 2\r\n";
    // Colour 255 is red in the low byte; 6750003 below is 102 × 65536 + 255 × 256 + 51, so the
    // bytes from the top down are blue, green and red.
    EXPECT_TRUE(bytes.startsWith(firstBlock)) << bytes.left(firstBlock.size()).toStdString();
    EXPECT_EQ(bytes.count("\r\n"), 4352);
    // Counting every LF as well as every CRLF shows that no line ends in a bare LF.
    EXPECT_EQ(bytes.count('\n'), 4352);
    // Slot 255 repeats palette entry 39, (51, 255, 102).
    EXPECT_NE(bytes.indexOf("Layer = 256\r\nVisible = 1\r\nColor = 6750003\r\n"), -1);
    // The last block also ends with its CRLF, and nothing follows the Flat line.
    EXPECT_TRUE(bytes.endsWith("Flat = 1\r\n"));
}

// Sets every stored field of all slots to values that vary by slot and differ from the startup
// table, saves them, loads into a separately reset table and compares each slot.
TEST_F(TechnologyFileTest, RoundTripKeepsEveryStoredField)
{
    // Names hold key text, inner and lone quotes, leading blanks, non-ASCII characters and the
    // empty string, so they test that a name is read between its outer quotes and that key text
    // inside a name is not taken as a key.
    const QString names[] = {u"M1"_qs, u"Layer = 5"_qs, u"a \"quoted\" name"_qs, u"\""_qs,
                             u"  Visible = 0"_qs, u"x = \"y\""_qs, u"配線"_qs, u""_qs};
    for (int slot = 0; slot < LayerSlotCount; ++slot) {
        TLAYER& l = Layers[slot];
        l.Visible = slot % 3 != 0;
        // Loading turns white and black into greys, so either colour here would make the round
        // trip differ.
        l.Color = ColorPaletteRGB[(slot * 7) % 214];  // no pure white or black
        // The file stores only Color, so loading must derive ColorIndex from it; setting it from
        // the same colour here lets the tuples match.
        l.ColorIndex = PaletteColorIndex(l.Color);
        l.PatternIndex = static_cast<uint8_t>(slot % 55);
        l.Name = names[slot % std::size(names)];
        l.DisplayOrder = 255 - slot;
        l.CompareEnable = slot % 2 == 0;
        l.Wire = static_cast<uint8_t>(slot % 14);
        l.LayerKind = static_cast<uint8_t>(slot % 5);
        l.ReverceData = slot % 4 == 1;
        l.ProcessOrder = static_cast<uint8_t>(slot);
        l.OriginY = -slot * 10;
        // Depth counts down from INT_MAX and DepositHeight counts up from INT_MIN, so both ends of
        // the 32-bit range must survive writing and parsing.
        l.Depth = 2147483647 - slot;
        l.SideDiffution = slot;
        l.DepositHeight = -2147483647 - 1 + slot;
        l.Taper = slot * 3;
        l.FlatBottom = slot % 5 != 0;
    }
    const QString fileName = Dir.filePath(u"all.tec"_qs);
    SaveTechnologyFile(fileName, Layers);

    TLayerTable loaded;
    // Reset first, so that fields the file does not hold compare against startup values and not
    // against leftovers.
    SetStartupLayerValues(loaded);
    EXPECT_TRUE(LoadTechnologyFile(fileName, loaded));
    for (int slot = 0; slot < LayerSlotCount; ++slot)
        EXPECT_EQ(StoredFields(loaded[slot]), StoredFields(Layers[slot])) << "slot " << slot;
    // The hatched layers got their bitmaps.
    EXPECT_EQ(loaded[2].PatternBitmapBkBlack, MakePatternBitmap(0, loaded[2].Color, false));
}

// Each case loads a small file into a freshly reset table and checks one slot. Worked values:
// Color 100 puts 100 in the red byte, which goes to the nearest step of 51, 102. 33554432 is 512
// in the blue position, limited to 255. Wire 261 keeps its low byte, 261 − 256 = 5. Pattern is
// clamped to 0..54.
TEST_F(TechnologyFileTest, ReadingRules)
{
    const struct {
        const char* what;
        QByteArray text;
        int slot;
        std::function<bool(const TLAYER&)> check;
    } cases[] = {
        {"white becomes light grey", "Layer = 1\nColor = 16777215\n", 0,
         [](const TLAYER& l) { return l.Color == MakeTColor(204, 204, 204) && l.ColorIndex == 172; }},
        {"black becomes dark grey", "Layer = 1\nColor = 0\n", 0, [](const TLAYER& l) { return l.Color == MakeTColor(51, 51, 51); }},
        {"red stays red", "Layer = 1\nColor = 255\n", 0,
         [](const TLAYER& l) { return l.Color == MakeTColor(255, 0, 0) && l.ColorIndex == 5; }},
        {"components round to 51", "Layer = 1\nColor = 100\n", 0, [](const TLAYER& l) { return l.Color == MakeTColor(102, 0, 0); }},
        {"blue beyond 255 is limited", "Layer = 1\nColor = 33554432\n", 0, [](const TLAYER& l) { return l.Color == MakeTColor(0, 0, 255); }},
        {"pattern above 54", "Layer = 1\nPattern = 99\n", 0, [](const TLAYER& l) { return l.PatternIndex == 54; }},
        {"negative pattern", "Layer = 1\nPattern = -3\n", 0, [](const TLAYER& l) { return l.PatternIndex == 0; }},
        {"empty flag is set", "Layer = 1\nVisible =\n", 0, [](const TLAYER& l) { return l.Visible; }},
        {"flag 0 with blanks", "Layer = 1\nFlat =  0 \n", 0, [](const TLAYER& l) { return !l.FlatBottom; }},
        {"display order is 1-based", "Layer = 4\nDisplayOrder = 1\n", 3, [](const TLAYER& l) { return l.DisplayOrder == 0; }},
        {"low 8 bits of wire", "Layer = 1\nWire = 261\n", 0, [](const TLAYER& l) { return l.Wire == 5; }},
        {"lines before the first block go to slot 0", "Depth = 7\nLayer = 2\n", 0, [](const TLAYER& l) { return l.Depth == 7; }},
        {"slot 0 after Layer = 0 ignores its lines", "Layer = 0\nDepth = 7\n", 0, [](const TLAYER& l) { return l.Depth == 0; }},
        {"Layer = 257 lines go nowhere", "Layer = 257\nDepth = 7\nLayer = 256\nTaper = 3\n", 255,
         [](const TLAYER& l) { return l.Depth == 0 && l.Taper == 3; }},
        {"key only at the start of a line", "Layer = 1\nName = \"a\" Depth = 5\n  Taper = 2\n", 0,
         [](const TLAYER& l) { return l.Name == u"a"_qs && l.Depth == 0 && l.Taper == 2; }},
        {"key text inside another line", "Layer = 1\nVisible = 1\nOld Visible = 0\n", 0, [](const TLAYER& l) { return l.Visible; }},
        {"name without closing quote", "Layer = 1\nName = \"open\n", 0, [](const TLAYER& l) { return l.Name.isEmpty(); }},
        {"name between first and last quote", "Layer = 1\nName = \"say \"hi\"\"\n", 0, [](const TLAYER& l) { return l.Name == u"say \"hi\""_qs; }},
        {"windows-31j name", "Layer = 1\r\nName = \"\x94\x7a\x90\xfc\"\r\n", 0, [](const TLAYER& l) { return l.Name == u"配線"_qs; }},
    };
    for (const auto& c : cases) {
        SetStartupLayerValues(Layers);
        // WriteFile reuses layers.tec, so each case replaces the previous case's text.
        EXPECT_TRUE(LoadTechnologyFile(WriteFile(c.text), Layers));
        // c.slot is zero-based: Layer = 4 is slot 3, and Layer = 256 is slot 255.
        EXPECT_TRUE(c.check(Layers[c.slot])) << c.what;
    }
}

// A file that names one layer shows that loading resets visibility, display order and depth in
// every slot but leaves colours and DataUsing alone.
TEST_F(TechnologyFileTest, TwoLineFileShowsOneLayerAndKeepsColours)
{
    Layers[7].Color = MakeTColor(0, 153, 51);
    Layers[9].Depth = 55;
    Layers[9].DataUsing = false;
    // Layer = 3 selects slot 2; the return value is not checked here.
    LoadTechnologyFile(WriteFile("Layer = 3\r\nVisible = 1\r\n"), Layers);
    for (int slot = 0; slot < LayerSlotCount; ++slot) {
        EXPECT_EQ(Layers[slot].Visible, slot == 2) << slot;
        // The reset sets each display order to its slot index.
        EXPECT_EQ(Layers[slot].DisplayOrder, slot);
        EXPECT_EQ(Layers[slot].Depth, 0);
    }
    EXPECT_EQ(Layers[7].Color, MakeTColor(0, 153, 51));
    EXPECT_EQ(Layers[0].Color, MakeTColor(255, 0, 0));
    EXPECT_FALSE(Layers[9].DataUsing);
}

// The fourth line of each file holds a Depth that is not a plain 32-bit integer: a letter, a
// trailing blank, nothing, a fraction, a hex prefix, 2147483648 (INT_MAX + 1) or a double sign.
TEST_F(TechnologyFileTest, BadNumberStopsAtItsLineAndKeepsWhatWasRead)
{
    const QByteArray badValues[] = {"x", "5 ", "", "1.5", "$10", "2147483648", "--1"};
    for (const QByteArray& bad : badValues) {
        SetStartupLayerValues(Layers);
        const QString fileName = WriteFile("Layer = 1\nPattern = 3\nTaper = 4\nDepth = " + bad + "\nOriginY = 9\n");
        try {
            LoadTechnologyFile(fileName, Layers);
            // Reached only when loading returns instead of throwing.
            ADD_FAILURE() << "no error for \"" << bad.toStdString() << '"';
        } catch (const std::runtime_error& error) {
            const QString message = QString::fromUtf8(error.what());
            // The message must hold both the file path and the number of the failing line.
            EXPECT_TRUE(message.contains(fileName) && message.contains(u"line 4"_qs)) << error.what();
        }
        // The lines before the bad one were applied, Pattern 3 and Taper 4; OriginY, on the line
        // after it, was never read and keeps its startup value of 0.
        EXPECT_EQ(Layers[0].Taper, 4);
        EXPECT_EQ(Layers[0].OriginY, 0);
        EXPECT_EQ(Layers[0].PatternIndex, 3);
        // The bitmaps are not rebuilt after an error.
        EXPECT_EQ(Layers[0].PatternBitmapBkBlack.pixel(0, 0), qRgb(0, 0, 0));
        EXPECT_EQ(Layers[0].PatternBitmapBkBlack.pixel(6, 0), qRgb(0, 0, 0));
    }
    SetStartupLayerValues(Layers);
    // Leading blanks and a plus sign are accepted, unlike the trailing blank above.
    EXPECT_NO_THROW(LoadTechnologyFile(WriteFile("Layer = 1\nDepth =   -12\nTaper = +3\n"), Layers));
    EXPECT_EQ(Layers[0].Depth, -12);
    EXPECT_EQ(Layers[0].Taper, 3);
}

// The reset happens before the open fails: the saved startup block shows Visible = 1 and Depth =
// 1000, yet both read back cleared, while the startup red stays.
TEST_F(TechnologyFileTest, MissingFileThrowsAfterTheReset)
{
    EXPECT_THROW(LoadTechnologyFile(Dir.filePath(u"absent.tec"_qs), Layers), std::runtime_error);
    EXPECT_FALSE(Layers[0].Visible);
    EXPECT_EQ(Layers[0].Depth, 0);
    EXPECT_EQ(Layers[0].Color, MakeTColor(255, 0, 0));
}

TEST_F(TechnologyFileTest, FailedSaveKeepsTheOldFile)
{
    const QByteArray old = "Layer = 1\r\nVisible = 0\r\n";
    const QString fileName = WriteFile(old);

    // A file-size limit far below the file's size makes the write fail part-way, as a full disk would.
    bool threw = false;
    {
        const TFileSizeLimit limit(4096);
        // Stops the test if the limit could not be set, since the save would then succeed and
        // prove nothing.
        ASSERT_TRUE(limit.Applied());
        try {
            SaveTechnologyFile(fileName, Layers);
        } catch (const std::runtime_error&) {
            threw = true;
        }
    }

    EXPECT_TRUE(threw);
    // The old bytes are intact, and the directory holds only layers.tec, so the failed save left
    // no partial or extra file.
    EXPECT_EQ(ReadFile(fileName), old);
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList{u"layers.tec"_qs});
}
