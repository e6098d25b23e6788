/*
 * Exercises TIniFile through loading from text or a file, reading strings, integers and booleans
 * with defaults, writing, and saving. Section and key names match regardless of case, and values
 * are trimmed but otherwise kept as written. Writes replace an existing key in place or add a new
 * section at the end. Lines that are not sections or keys survive a load and save.
 */
#include "common/IniFile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

TEST(IniFile, NamesAreCaseInsensitiveAndValuesTrimmedButRaw)
{
    TIniFile ini;
    // Everything after the first '=' is the value, so 'a=b' stays whole, and a ';' or a backslash
    // inside a value is kept as written.
    ini.LoadFromText(QStringLiteral("[MainWindow]\n  Width =  1024  \nSemi=Ctrl+;\nBack=\\\nEq=a=b\n"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("mainwindow"), QStringLiteral("WIDTH"), {}), QStringLiteral("1024"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("MainWindow"), QStringLiteral("semi"), {}), QStringLiteral("Ctrl+;"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("MainWindow"), QStringLiteral("Back"), {}), QStringLiteral("\\"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("MainWindow"), QStringLiteral("Eq"), {}), QStringLiteral("a=b"));
    // A key that exists only in another section returns the caller's default 'd'.
    EXPECT_EQ(ini.ReadString(QStringLiteral("Other"), QStringLiteral("Width"), QStringLiteral("d")), QStringLiteral("d"));
}

TEST(IniFile, ValuesRoundTripThroughAFile)
{
    // The values hold characters that are often special in INI text, non-ASCII text and an empty
    // string, which must read back as empty rather than as the default 'missing'.
    const QString values[] = {
        QStringLiteral("Ctrl+;"), QStringLiteral("\\"), QStringLiteral("Shift+Ctrl+-"),
        QStringLiteral("C:\\layouts\\chip.gds"), QStringLiteral("a=b;c,d"), QStringLiteral("配線"), QString(),
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.ini"));
    TIniFile out;
    for (int i = 0; i < int(std::size(values)); ++i)
        out.WriteString(QStringLiteral("ShortcutKey"), QStringLiteral("Compare and Boolean [< 1000 diff][%1]").arg(i), values[i]);
    out.SaveToFile(path);

    TIniFile in;
    in.LoadFromFile(path);
    for (int i = 0; i < int(std::size(values)); ++i)
        EXPECT_EQ(in.ReadString(QStringLiteral("shortcutkey"), QStringLiteral("Compare and Boolean [< 1000 diff][%1]").arg(i),
                                QStringLiteral("missing")),
                  values[i])
            << i;
}

TEST(IniFile, WritesUpdateInPlaceAndKeepUnknownLines)
{
    TIniFile ini;
    // The input mixes CRLF, a lone CR and a bare LF; the expected text shows every line ending
    // written as CRLF.
    ini.LoadFromText(QStringLiteral("; note\r\n[A]\r\nkeep=1\r\nX=old\r\n\r\n[b]\r\nY=2\rjunk line\n"));
    // Lowercase 'a' and 'x' find [A] and X=old, and the line is rewritten with the new spelling
    // 'x'.
    ini.WriteString(QStringLiteral("a"), QStringLiteral("x"), QStringLiteral("new"));
    // The new key Z goes after the last key of [A], before its blank line.
    ini.WriteString(QStringLiteral("A"), QStringLiteral("Z"), QStringLiteral("3"));
    ini.WriteInteger(QStringLiteral("C"), QStringLiteral("N"), -7);
    // Each CR and each LF in a value becomes a space, so \r\n gives two, and the value cannot
    // start a new section or key.
    ini.WriteString(QStringLiteral("C"), QStringLiteral("Name"), QStringLiteral("a\n[A]\r\nkeep=0"));
    EXPECT_EQ(ini.Text(), QStringLiteral("; note\r\n[A]\r\nkeep=1\r\nx=new\r\nZ=3\r\n\r\n[b]\r\nY=2\r\njunk line\r\n"
                                         "[C]\r\nN=-7\r\nName=a [A]  keep=0\r\n"));
}

TEST(IniFile, IntegersAndBooleansFallBackToTheDefault)
{
    struct Case {
        const char* Text;
        int32_t Integer;
        bool Bool;
    };
    // Only a whole decimal integer within int32 range is read; fractions, hex, empty text and
    // 4294967296 give the default 99. ReadBool gives false for 0, true for other integers, and the
    // default true for text that is not a number.
    const Case cases[] = {
        {"12", 12, true},        {" -3 ", -3, true},   {"0", 0, false},           {"abc", 99, true},
        {"", 99, true},          {"1.5", 99, true},    {"4294967296", 99, true},  {"2147483647", 2147483647, true},
        {"0x10", 99, true},
    };
    for (const Case& c : cases) {
        TIniFile ini;
        ini.LoadFromText(QStringLiteral("[S]\nK=") + QString::fromLatin1(c.Text));
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("K"), 99), c.Integer) << c.Text;
        EXPECT_EQ(ini.ReadBool(QStringLiteral("S"), QStringLiteral("K"), true), c.Bool) << c.Text;
    }
}

TEST(IniFile, MissingFileReadsEmptyAndUnwritableFileThrows)
{
    QTemporaryDir dir;
    TIniFile ini;
    // A missing file loads as empty without an error, so reads return their defaults.
    ini.LoadFromFile(dir.filePath(QStringLiteral("absent.ini")));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("K"), 5), 5);
    ini.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"));
    // Saving into a folder that does not exist throws std::runtime_error.
    EXPECT_THROW(ini.SaveToFile(dir.filePath(QStringLiteral("no/such/folder/x.ini"))), std::runtime_error);
}
