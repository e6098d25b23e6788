// The memo file and the preset-point file: exact bytes, round trips, and a table of damaged or
// unusual files that either load whole or change nothing.
#include "mainwindow/MemoFile.h"
#include "tests/support/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Builds a slot in use: the saver writes only slots whose Using is set, so a slot with text but
// Using false (as in the exact-bytes test) is left out of the file.
TGDSMemo Memo(int32_t structure, TPoint xy, const QString& text, bool checked)
{
    TGDSMemo memo;
    memo.Using = true;
    memo.StructureIndex = structure;
    memo.XY = xy;
    memo.Memo = text;
    memo.Checked = checked;
    return memo;
}

QString NameOf(int32_t index)
{
    // Index 3 holds a comma, a CR and an LF, so the saver has to rewrite that name to keep it in
    // one field of one line; here each of the three becomes an underscore, giving "X_Y__Z". An
    // index outside 0..3, such as -1 or 999, gets an empty name.
    static const QStringList names{u"TOP"_qs, u"A"_qs, u"B"_qs, u"X,Y\r\nZ"_qs};
    return index >= 0 && index < names.size() ? names[index] : QString();
}

// Slots with a recognisable memo in each of the first `count` slots.
TGDSMemoSlots Filled(int count)
{
    // Slot i sits at (i, -i), holds "old i" and is checked on even i. This is the known state that
    // a load must either replace or leave alone; for example, slot 40 is at (40, -40).
    TGDSMemoSlots slots;
    for (int i = 0; i < count; ++i)
        slots[static_cast<size_t>(i)] = Memo(1, {i, -i}, QStringLiteral("old %1").arg(i), i % 2 == 0);
    return slots;
}

// Each test gets a fresh temporary folder, and Path joins a file name onto it.
class MemoFileTest : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return Dir.filePath(name); }
    QTemporaryDir Dir;
};

}  // namespace

TEST_F(MemoFileTest, WritesTheExactBytesOfTheFormat)
{
    TGDSMemoSlots slots;
    slots[3] = Memo(2, {-500, 1500}, u"a,b\r\nc"_qs, true);
    slots[7] = Memo(0, {0, 0}, QString(), false);
    slots[5].Memo = u"unused slot"_qs;  // not in use: not written
    SaveMemoFile(Path(u"m.csv"_qs), slots, NameOf);
    // The file is the header line, then one CRLF-ended record per used slot, in slot order:
    // structure index, name, Checked or Not Checked, X, Y, text. CRLF inside the text is written
    // as <BR>. An empty text still leaves the comma before it, so slot 7 ends in "0,0,".
    EXPECT_EQ(ReadBytes(Path(u"m.csv"_qs)), QByteArray("GDS Memofile.\r\n2,B,Checked,-500,1500,a,b<BR>c\r\n0,TOP,Not Checked,0,0,\r\n"));
}

TEST_F(MemoFileTest, StructureNamesAndLineBreaksNeverSplitARecord)
{
    TGDSMemoSlots slots;
    slots[0] = Memo(3, {1, 2}, u"lf\nlone cr\rcrlf\r\nend"_qs, false);
    slots[1] = Memo(999, {3, 4}, u"outside"_qs, true);
    const QStringList lines = FormatMemoFile(slots, NameOf);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[1], u"3,X_Y__Z,Not Checked,1,2,lf<BR>lone cr<BR>crlf<BR>end"_qs);
    EXPECT_EQ(lines[2], u"999,,Checked,3,4,outside"_qs);
}

TEST_F(MemoFileTest, ReadingWhatWasWrittenGivesTheSameMemosPackedFromSlotZero)
{
    TGDSMemoSlots slots;
    slots[10] = Memo(1, {-2147483647 - 1, 2147483647}, u"コメント, with commas\r\nand, more"_qs, true);
    slots[20] = Memo(2, {7, -7}, u"a\nb"_qs, false);  // Qt's text edits give LF
    slots[30] = Memo(-1, {0, 5}, u"<BR> typed"_qs, false);
    SaveMemoFile(Path(u"round.csv"_qs), slots, NameOf);

    // The slots read into start full (Filled(50)), with slot 0 marked Active. This shows that
    // loading clears the old memos but keeps each slot's pick and position.
    TGDSMemoSlots read = Filled(50);
    read[0].Active = true;
    const TMemoLoadResult result = LoadMemoFile(Path(u"round.csv"_qs), read);
    EXPECT_TRUE(result.Replaced);
    EXPECT_TRUE(result.Message.isEmpty()) << result.Message.toStdString();
    // The memos come back packed into slots 0 to 2, in the order they were saved. An LF comes back
    // as CRLF. Text typed as "<BR>" comes back as a line break, because the file cannot tell it
    // apart from a written break.
    const std::pair<size_t, QString> expected[] = {
        {10, u"コメント, with commas\r\nand, more"_qs}, {20, u"a\r\nb"_qs}, {30, u"\r\n typed"_qs}};
    for (size_t i = 0; i < 3; ++i) {
        const TGDSMemo& from = slots[expected[i].first];
        EXPECT_TRUE(read[i].Using);
        EXPECT_EQ(read[i].StructureIndex, from.StructureIndex);
        EXPECT_EQ(read[i].XY, from.XY);
        // On load, PointMin and PointMax are both set to the memo's point.
        EXPECT_EQ(read[i].PointMin, from.XY);
        EXPECT_EQ(read[i].PointMax, from.XY);
        EXPECT_EQ(read[i].Checked, from.Checked);
        EXPECT_EQ(read[i].Memo, expected[i].second);
    }
    EXPECT_TRUE(read[0].Active) << "a slot keeps its pick";
    for (size_t i = 3; i < read.size(); ++i) {
        EXPECT_FALSE(read[i].Using) << i;
        EXPECT_TRUE(read[i].Memo.isEmpty()) << i;
        EXPECT_FALSE(read[i].Checked) << i;
    }
    EXPECT_EQ(read[40].XY, (TPoint{40, -40})) << "positions of cleared slots are kept";
}

TEST_F(MemoFileTest, DamagedOrUnusualFilesLoadWholeOrChangeNothing)
{
    const QByteArray header = "GDS Memofile.\r\n";
    // There are 201 records, one more than the slots used after the load. The load still replaces
    // the memos, and its message tells of the last line that was left out.
    QByteArray lines201 = header;
    for (int i = 0; i < 201; ++i)
        lines201 += QByteArray::number(i) + ",S,Checked,1,2,memo " + QByteArray::number(i) + "\r\n";
    const struct {
        const char* what;
        QByteArray bytes;
        bool replaced;
        // The count is 3 before each case because every case starts from Filled(3).
        int memos;              // memos in use afterwards (3 before)
        const char* message;    // part of the message; "" for no message
    } cases[] = {
        {"header only", header, false, 3, ""},
        {"empty file", "", false, 3, ""},
        {"wrong header", "GDS MemoFile.\r\n0,A,Checked,1,2,x\r\n", false, 3, "File Format Error!"},
        {"header with a blank", "GDS Memofile. \r\n0,A,Checked,1,2,x\r\n", false, 3, "File Format Error!"},
        {"utf-8 mark", "\xef\xbb\xbfGDS Memofile.\r\n0,A,Checked,1,2,x\r\n", true, 1, ""},
        {"windows-31j text", header + "0,A,Checked,1,2,\x8f\xee\x95\xf1\r\n", true, 1, ""},
        {"LF line ends", "GDS Memofile.\n0,A,Checked,1,2,x\n1,B,Not Checked,3,4,y\n", true, 2, ""},
        {"too few commas", header + "0,A,Checked,1,2,x\r\n0,TOP,Not Checked,0\r\n", false, 3, "Line 3, field 4"},
        {"fraction", header + "0,A,Checked,1.5,2,x\r\n", false, 3, "Line 2, field 4"},
        {"beyond 32 bits", header + "0,A,Checked,1,2,x\r\n2147483648,A,Checked,1,2,x\r\n", false, 3, "Line 3, field 1"},
        {"blank before a number", header + "0,A,Checked, 1,2,x\r\n", false, 3, "Line 2, field 4"},
        {"empty line", header + "0,A,Checked,1,2,x\r\n\r\n1,A,Checked,1,2,x\r\n", false, 3, "Line 3, field 1"},
        {"201 memo lines", lines201, true, 200, "the last 1 lines"},
    };
    for (const auto& c : cases) {
        const QString file = Path(u"case.csv"_qs);
        WriteBytes(file, c.bytes);
        TGDSMemoSlots slots = Filled(3);
        const TGDSMemoSlots before = slots;
        const TMemoLoadResult result = LoadMemoFile(file, slots);
        EXPECT_EQ(result.Replaced, c.replaced) << c.what;
        int used = 0;
        for (const TGDSMemo& memo : slots)
            used += memo.Using ? 1 : 0;
        EXPECT_EQ(used, c.memos) << c.what;
        // When a load is refused, every slot keeps its text, position and in-use flag.
        if (!c.replaced) {
            for (size_t i = 0; i < slots.size(); ++i)
                EXPECT_TRUE(slots[i].Memo == before[i].Memo && slots[i].XY == before[i].XY && slots[i].Using == before[i].Using)
                    << c.what << " slot " << i;
        }
        // An empty message string in the table means the load must report nothing.
        if (*c.message == '\0') {
            EXPECT_TRUE(result.Message.isEmpty()) << c.what << ": " << result.Message.toStdString();
        } else {
            EXPECT_TRUE(result.Message.contains(QString::fromUtf8(c.message))) << c.what << ": " << result.Message.toStdString();
            // Messages for a replaced load and for a bad line must name the file; header errors
            // only need the stated phrase.
            if (c.replaced || QByteArray(c.message).startsWith("Line")) {
                EXPECT_TRUE(result.Message.contains(file)) << c.what << " names the file";
            }
        }
    }
}

TEST_F(MemoFileTest, FieldsOfAMemoLine)
{
    const struct {
        const char* line;
        int32_t structure;
        bool checked;
        TPoint xy;
        const char* text;
    } cases[] = {
        {"5,N,Checked,-1,+2,t", 5, true, {-1, 2}, "t"},
        {"5,N,checked,1,2,t", 5, false, {1, 2}, "t"},
        {"5,N,Checked ,1,2,t", 5, false, {1, 2}, "t"},
        {"-1,,Not Checked,1,2,", -1, false, {1, 2}, ""},
        {"999,,Checked,-2147483648,2147483647,a,b,c", 999, true, {-2147483647 - 1, 2147483647}, "a,b,c"},
        {"0,A,Checked,1,2,x<BR><BR>y", 0, true, {1, 2}, "x\r\n\r\ny"},
    };
    for (const auto& c : cases) {
        // ParseMemoFile works on lines already split, with the header first. It reports Read when
        // it accepts them.
        const TMemoFileContent content = ParseMemoFile({MemoFileHeader, QString::fromUtf8(c.line)});
        // Only the exact word "Checked" marks a memo checked: "checked" and "Checked " do not. A
        // leading + is accepted on numbers, and the text takes the rest of the line, commas
        // included.
        ASSERT_EQ(content.Status, TMemoFileContent::TStatus::Read) << c.line;
        ASSERT_EQ(content.Memos.size(), 1u);
        const TGDSMemo& memo = content.Memos[0];
        EXPECT_EQ(memo.StructureIndex, c.structure) << c.line;
        EXPECT_EQ(memo.Checked, c.checked) << c.line;
        EXPECT_EQ(memo.XY, c.xy) << c.line;
        EXPECT_EQ(memo.Memo, QString::fromUtf8(c.text)) << c.line;
    }
}

TEST_F(MemoFileTest, FilesTooLargeOrUnreadableAreRefusedWithTheirName)
{
    const QString big = Path(u"big.csv"_qs);
    QByteArray bytes = "GDS Memofile.\r\n";
    // The header plus MaxSmallTextFileBytes more bytes goes past the limit by the header's length.
    // The load is refused without touching the slots.
    bytes += QByteArray(MaxSmallTextFileBytes, 'x');
    WriteBytes(big, bytes);
    TGDSMemoSlots slots = Filled(2);
    TMemoLoadResult result = LoadMemoFile(big, slots);
    EXPECT_FALSE(result.Replaced);
    EXPECT_TRUE(result.Message.contains(big)) << result.Message.toStdString();
    EXPECT_TRUE(slots[1].Using);

    // A missing file is refused too, with its path in the message.
    result = LoadMemoFile(Path(u"missing.csv"_qs), slots);
    EXPECT_FALSE(result.Replaced);
    EXPECT_TRUE(result.Message.contains(Path(u"missing.csv"_qs)));
}

TEST_F(MemoFileTest, SavingIntoAReadOnlyFolderNamesTheFileAndKeepsTheOldOne)
{
    const QString folder = Path(u"locked"_qs);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + u"/memo.csv"_qs;
    WriteBytes(file, "old contents");
    // The folder loses its write permission, so no new file can be made in it.
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    // If a probe file can still be opened for writing, the permission is not enforced, so the test
    // cannot show anything.
    if (QFile(folder + u"/probe"_qs).open(QIODevice::WriteOnly))
        GTEST_SKIP() << "the folder stays writable (running as root)";
    // SaveMemoFile reports failure by throwing std::runtime_error, whose text holds the target
    // path.
    try {
        SaveMemoFile(file, Filled(2), NameOf);
        ADD_FAILURE() << "saving into a read-only folder succeeded";
    } catch (const std::runtime_error& error) {
        EXPECT_TRUE(QString::fromStdString(error.what()).contains(file)) << error.what();
    }
    // Write permission is restored so the temporary folder can be removed afterwards.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // A failed save leaves the earlier file as it was.
    EXPECT_EQ(ReadBytes(file), QByteArray("old contents"));
}

TEST_F(MemoFileTest, PresetPointFileBytesAndRoundTrip)
{
    TPresetPoints rows = DefaultPresetPoints();
    rows[1] = {u"中心"_qs, u"abc"_qs, u" 1.5e3"_qs};
    rows[19] = {QString(), QString(), u"-0.25"_qs};
    // An empty slot set writes only the header, with its CRLF.
    SaveMemoFile(Path(u"unused.csv"_qs), {}, NameOf);  // an empty memo set writes only the header
    EXPECT_EQ(ReadBytes(Path(u"unused.csv"_qs)), QByteArray("GDS Memofile.\r\n"));

    const QStringList lines = FormatPresetPointFile(rows);
    // The header plus the 20 rows gives 21 lines. Each row is name, X, Y followed by a trailing
    // comma, so default row 1 is "Preset1,0,0,".
    ASSERT_EQ(lines.size(), 21);
    EXPECT_EQ(lines[0], PresetPointFileHeader);
    EXPECT_EQ(lines[1], u"Preset1,0,0,"_qs);
    EXPECT_EQ(lines[20], u",,-0.25,"_qs);
    const TPresetPointFileContent read = ParsePresetPointFile(lines);
    ASSERT_TRUE(read.HeaderMatches);
    ASSERT_EQ(read.Rows.size(), 20u);
    // Fields are kept as text, so " 1.5e3" with its leading blank comes back unchanged.
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(read.Rows[i], rows[i]) << i;
}

// A comma in any field would move the rest of its row into the next fields when read back.
TEST_F(MemoFileTest, PresetRowsHoldingACommaAreNotStorable)
{
    EXPECT_TRUE(PresetPointsNotStorable(DefaultPresetPoints()).isEmpty());
    const struct {
        size_t Row;
        // A pointer to member picks which field of the row gets the comma.
        QString TPresetPoint::*Field;
        const char* Named;
    } cases[] = {
        {0, &TPresetPoint::Name, "the name of row 1"},
        {7, &TPresetPoint::X, "the X of row 8"},
        {19, &TPresetPoint::Y, "the Y of row 20"},
    };
    for (const auto& c : cases) {
        TPresetPoints rows = DefaultPresetPoints();
        rows[c.Row].*c.Field = u"1,5"_qs;
        const QString why = PresetPointsNotStorable(rows);
        // The message counts rows from 1, names the field, and quotes the offending value.
        EXPECT_TRUE(why.contains(QLatin1String(c.Named)) && why.contains(u"\"1,5\""_qs)) << why.toStdString();
    }
}

TEST_F(MemoFileTest, PresetPointFileShortBadOrOddLines)
{
    const TPresetPointFileContent shortFile =
        ParsePresetPointFile({PresetPointFileHeader, u"Here,1,2,"_qs, u"NoComma"_qs, u"Two,3"_qs, u"Extra,4,5,6,7"_qs});
    ASSERT_TRUE(shortFile.HeaderMatches);
    const TPresetPoint expected[] = {{u"Here"_qs, u"1"_qs, u"2"_qs},
                                     {QString(), QString(), QString()},
                                     {u"Two"_qs, QString(), QString()},
                                     {u"Extra"_qs, u"4"_qs, u"5"_qs}};
    // Rows are produced only for the lines after the header, with no padding to 20.
    ASSERT_EQ(shortFile.Rows.size(), 4u) << "rows past the file's end are left to the caller";
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(shortFile.Rows[i], expected[i]) << i;

    // An empty list, the memo header, or a header that is not an exact match all fail the check.
    for (const QStringList& bad : {QStringList{}, QStringList{u"GDS Memofile."_qs, u"a,1,2,"_qs}, QStringList{u"GDS PresetPointFile"_qs}})
        EXPECT_FALSE(ParsePresetPointFile(bad).HeaderMatches);
}
