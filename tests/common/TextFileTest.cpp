/*
 * Tests the text-file helpers. Decoding tries a byte-order mark first, then UTF-8, then
 * Windows-31J. Splitting breaks lines at CR LF, LF or a lone CR. Writing produces UTF-8 with no
 * mark and CR LF after every line, and reading gives those lines back. Failures surface as
 * std::runtime_error naming the file, and a write cut short by a size limit must leave the earlier
 * content in place.
 */
#include "common/TextFile.h"
#include "tests/support/FileBytes.h"
#include "tests/support/FileSizeLimit.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <stdexcept>

TEST(TextFileTest, DecodesByMarkThenUtf8ThenWindows31j)
{
    // Each case pairs raw bytes with the exact text DecodeText must return; the label only feeds
    // the failure message.
    const struct {
        const char* what;
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"ascii", "Layer = 1", u"Layer = 1"_qs},
        {"utf-8 with mark", QByteArray::fromHex("efbbbf") + "Name = \"\xe6\x83\x85\xe5\xa0\xb1\"", u"Name = \"情報\""_qs},
        {"utf-8 without mark", "\xe6\x83\x85\xe5\xa0\xb1", u"情報"_qs},
        {"utf-16 little endian with mark", QByteArray::fromHex("fffe41004200"), u"AB"_qs},
        // Windows-only characters (circled one, full-width tilde) and a 0x5C trail byte.
        {"windows-31j", QByteArray::fromHex("8fee95f18740835c8160"), u"情報①ソ～"_qs},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeText(c.bytes), c.text) << c.what;
}

TEST(TextFileTest, SplitsAtEveryKindOfLineEnd)
{
    // A break at the very end adds no empty last line, and an empty text gives no lines. LF
    // followed by CR counts as two breaks, unlike CR LF, so "a\n\rb" has an empty middle line.
    const struct {
        QString text;
        QStringList lines;
    } cases[] = {
        {u""_qs, {}},
        {u"a"_qs, {u"a"_qs}},
        {u"a\r\nb\r\n"_qs, {u"a"_qs, u"b"_qs}},
        {u"a\nb\n"_qs, {u"a"_qs, u"b"_qs}},
        {u"a\rb\r"_qs, {u"a"_qs, u"b"_qs}},
        {u"a\r\n\r\nb"_qs, {u"a"_qs, u""_qs, u"b"_qs}},
        {u"a\n\rb"_qs, {u"a"_qs, u""_qs, u"b"_qs}},
        {u"a\r\rb\n"_qs, {u"a"_qs, u""_qs, u"b"_qs}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitTextLines(c.text), c.lines) << c.text.toStdString();
}

TEST(TextFileTest, WritesUtf8WithoutMarkAndCrLf)
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath(u"out.txt"_qs);
    // The empty middle line must still get its own CR LF, and the last line ends with CR LF too,
    // so the expected bytes hold three of them.
    WriteTextFileLines(fileName, {u"Name = \"情報\""_qs, u""_qs, u"x"_qs});
    EXPECT_EQ(ReadBytes(fileName), QByteArray("Name = \"\xe6\x83\x85\xe5\xa0\xb1\"\r\n\r\nx\r\n"));
    EXPECT_EQ(ReadTextFileLines(fileName), (QStringList{u"Name = \"情報\""_qs, u""_qs, u"x"_qs}));
}

TEST(TextFileTest, MissingFileThrowsWithItsName)
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath(u"absent.txt"_qs);
    try {
        ReadTextFileLines(fileName);
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(QString::fromUtf8(error.what()).indexOf(fileName), -1) << error.what();
    }
    // A path under a folder that does not exist must throw as well.
    EXPECT_THROW(WriteTextFileLines(dir.filePath(u"no/such/folder.txt"_qs), {u"x"_qs}), std::runtime_error);
}

TEST(TextFileTest, AWriteThatFailsOnTheWayKeepsTheOldFileAtAnySize)
{
    // Small files reach the disk only when flushed; large ones while they are written.
    for (const qsizetype lineLength : {qsizetype{200}, qsizetype{40000}}) {
        QTemporaryDir dir;
        const QString fileName = dir.filePath(u"kept.txt"_qs);
        WriteTextFileLines(fileName, {u"old"_qs});
        bool threw = false;
        {
            // The limit of 100 is below both line lengths (200 and 40000), so each second write
            // must fail; if the limit could not be applied the test stops, because nothing would
            // fail.
            const TFileSizeLimit limit(100);
            ASSERT_TRUE(limit.Applied());
            try {
                WriteTextFileLines(fileName, {QString(lineLength, u'x')});
            } catch (const std::runtime_error& error) {
                // threw becomes true only if the message contains the file name, so an error
                // without it still fails the check below.
                threw = QString::fromUtf8(error.what()).contains(fileName);
            }
        }
        EXPECT_TRUE(threw) << lineLength;
        // Whatever point the failure hit, the file must still hold exactly the first write: "old"
        // and its CR LF.
        EXPECT_EQ(ReadBytes(fileName), QByteArray("old\r\n")) << lineLength;
    }
}
