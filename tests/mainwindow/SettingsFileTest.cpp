/*
 * Checks how the settings file is read into the form data and window settings and written back. It
 * covers first-run defaults, colour rounding, replacing out-of-range or unreadable values with
 * defaults, number text that ignores the locale, and keeping unknown keys. It also covers merging
 * the recent layout and technology-file lists when two programs share one file. Each fixture test
 * uses a quillane.ini in its own temporary folder. LoadIniFile fills Data and Window, and Saved
 * writes them with SaveIniFile and parses the written file again with TIniFile, so checks see the
 * stored text.
 */
#include "common/IniFile.h"
#include "mainwindow/RecentFiles.h"
#include "mainwindow/SettingsFile.h"
#include "mainwindow/ShortcutKeyTables.h"
#include "tests/support/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace {

class SettingsFileTest : public ::testing::Test {
protected:
    QTemporaryDir Dir;
    // Built from Dir, which is declared above and so is constructed first; swapping the two
    // members would call filePath on an unconstructed QTemporaryDir.
    QString Path = Dir.filePath(QStringLiteral("quillane.ini"));
    // Each test starts with data as the program holds it before reading any file.
    std::unique_ptr<TMainFormData> Data = NewData();
    TWindowSettings Window;

    // Fills in the default shortcut table, so the shortcut keys written and compared below start
    // from the program's defaults.
    static std::unique_ptr<TMainFormData> NewData()
    {
        auto data = std::make_unique<TMainFormData>();
        InitializeShortcurKey(*data);
        return data;
    }
    // Writes UTF-8 and replaces any earlier file; the ASSERT only leaves this helper, so the
    // calling test goes on after a failed open.
    void WriteFile(const QString& text)
    {
        QFile file(Path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }
    // largeButtons selects the other set of default tool bar edges; every load fills the same
    // fixture Window.
    void Load(bool largeButtons = false) { LoadIniFile(*Data, Window, Path, largeButtons); }
    // Saves the way the program does at its end, then parses the written file, so a check sees the
    // stored text rather than the data in memory.
    TIniFile Saved()
    {
        SaveIniFile(*Data, Window, Path);
        TIniFile ini;
        ini.LoadFromFile(Path);
        return ini;
    }
    // Creates an empty file at the path, so a recent entry naming it counts as existing when
    // loaded.
    QString Touch(const QString& name)
    {
        const QString path = Dir.filePath(name);
        WriteBytes(path, QByteArray());
        return path;
    }
    // Opens a layout as the main window does: newest entry, recorded with its technology file.
    static void OpenLayout(TMainFormData& data, const QString& layout, const QString& tec)
    {
        // The layout is recorded first, so the technology file recorded next is attached to it as
        // the newest entry.
        RecordRecentFile(data, layout);
        data.TecFileName = tec;
        RecordRecentTecFile(data);
    }
    // Loads a file with one key, into fresh data.
    void LoadOneKey(const QString& section, const QString& key, const QString& value)
    {
        // New data for every case, so a value read in an earlier case cannot stand in for a
        // default.
        Data = NewData();
        WriteFile(QStringLiteral("[%1]\n%2=%3\n").arg(section, key, value));
        Load();
    }
};

// Counts key lines under each section of a file with CRLF line ends. A bracketed line without '='
// opens a section, and any line with '=' counts, including shortcut names that hold brackets. Keys
// before the first header count under an empty name.
QMap<QString, int> KeyCountsBySection(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    QMap<QString, int> counts;
    QString section;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"))) {
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']')) && !line.contains(QLatin1Char('=')))
            section = line.mid(1, line.size() - 2);
        else if (line.contains(QLatin1Char('=')))
            ++counts[section];
    }
    return counts;
}

}  // namespace

TEST_F(SettingsFileTest, FirstRunTakesDefaultsAndWritesEveryKey)
{
    // Set before Load, so first-run sizes are scaled by it: 1024 × 1.5 = 1536 and 800 × 1.5 =
    // 1200.
    Data->DisplayScale = 1.5f;
    Load();
    EXPECT_EQ(Data->MainFormWidth, 1536);
    EXPECT_EQ(Data->MainFormHeight, 1200);
    // With no file, the Window tool bar starts hidden and the Compare tool bar shown.
    EXPECT_FALSE(Window.Toolbars[int(TToolbarPanel::Window)].Visible);
    EXPECT_TRUE(Window.Toolbars[int(TToolbarPanel::Compare)].Visible);
    EXPECT_EQ(Window.Toolbars[int(TToolbarPanel::Compare)].Left, 633);
    EXPECT_EQ(Window.Toolbars[int(TToolbarPanel::Tool)].Left, 98);

    const TIniFile ini = Saved();
    const QMap<QString, int> expectedCounts{
        {"MainWindow", 23}, {"Font", 12}, {"Color_BackgroundBlack", 13}, {"Color_BackgroundWhite", 13},
        {"CADImage", 28}, {"LayerList", 1}, {"StructureList", 1}, {"WireTrace", 2}, {"ShortcutKey", 243},
        {"Technology", 1}, {"File", 20}, {"TecFile", 20}, {"DisplaySetting", 100},
    };
    // The whole map is compared, so an extra or missing section fails as well as a wrong count;
    // File and TecFile write all 20 slots, empty ones included.
    EXPECT_EQ(KeyCountsBySection(Path), expectedCounts);

    struct Expected {
        const char* Section;
        const char* Key;
        const char* Value;
    };
    const Expected values[] = {
        {"MainWindow", "Width", "1536"},        {"MainWindow", "State", "0"},
        {"MainWindow", "Toolbar_Window_Visible", "0"}, {"MainWindow", "ToolbarTool_Top", "2"},
        {"Font", "DisplayFont_Name", "Tahoma"}, {"Font", "RulerFont_Size", "7"},
        {"Color_BackgroundBlack", "GridColor", "13421772"}, {"Color_BackgroundBlack", "ArefLineColor", "255"},
        {"Color_BackgroundWhite", "CrossCursorColor", "10066329"}, {"Color_BackgroundWhite", "TextColor", "0"},
        {"CADImage", "SizeLimit", "0.600000023841858"}, {"CADImage", "MinorGrid", "1"},
        {"CADImage", "SnapGrid", "0.25"},       {"CADImage", "TextSkipLimitOfZoomRatio", "0.001"},
        {"CADImage", "MajorGrid", "10"},        {"CADImage", "DisplayHierarchy", "1023"},
        {"CADImage", "TextSkipMode", "2"},      {"CADImage", "ElementCountLimitToMakeAddressIndex", "100000"},
        {"LayerList", "ColumnNameWidth", "42"}, {"StructureList", "ListViewSort", "2"},
        {"WireTrace", "TraceLimitDistance", "2000"},
        {"ShortcutKey", "FileOpen...[1]", "Ctrl+O"}, {"ShortcutKey", "FileOpen...[2]", ""},
        {"ShortcutKey", "Display Font Size Up[2]", "Ctrl+;"}, {"ShortcutKey", "Zoom In[3]", ";"},
        {"ShortcutKey", "Display Hierarchy 9[2]", "9"}, {"ShortcutKey", "(MouseWheel)Move - Right[1]", "Shift+MouseWheelDown"},
        {"File", "History19", ""},              {"DisplaySetting", "SkipString99", ""},
    };
    // The fallback "missing" tells an absent key from one written empty, such as FileOpen...[2] or
    // History19.
    for (const Expected& e : values)
        EXPECT_EQ(ini.ReadString(QString::fromLatin1(e.Section), QString::fromLatin1(e.Key), QStringLiteral("missing")),
                  QString::fromLatin1(e.Value))
            << e.Section << " " << e.Key;

    // The single-precision limit reads back as the same value.
    auto second = NewData();
    // The limit is written as the double nearest 0.6f, 0.600000023841858; read back and narrowed
    // to float, it must be exactly 0.6f again.
    LoadIniFile(*second, Window, Path, false);
    EXPECT_EQ(second->XYSizeLimit, 0.6f);
}

TEST_F(SettingsFileTest, LargeButtonsMoveTheDefaultToolbarEdges)
{
    Load(true);
    // With large buttons the default left edges of the tool bars, in panel order, differ from the
    // normal ones.
    const int32_t expected[ToolbarPanelCount] = {11, 118, 253, 523, 700, 928};
    for (int i = 0; i < ToolbarPanelCount; ++i)
        EXPECT_EQ(Window.Toolbars[i].Left, expected[i]) << i;
}

TEST_F(SettingsFileTest, ColoursAreRoundedWhenRead)
{
    // The stored 0x123456 has each byte rounded to the nearest multiple of 51: 86 → 102 (0x66), 52
    // → 51 (0x33), 18 → 0, giving 0x003366. -1 reads as white.
    WriteFile(QStringLiteral("[Color_BackgroundBlack]\nTextColor=%1\n[Color_BackgroundWhite]\nGridColor=-1\n").arg(86 + 52 * 256 + 18 * 65536));
    Load();
    EXPECT_EQ(Data->TextColor_BKBlack, 0x003366u);
    EXPECT_EQ(Data->GridColor_BKWhite, 0xFFFFFFu);
    // The rounded value is what is written back: 0x3366 = 13158.
    EXPECT_EQ(Saved().ReadString(QStringLiteral("Color_BackgroundBlack"), QStringLiteral("TextColor"), {}), QStringLiteral("13158"));
}

TEST_F(SettingsFileTest, RecentFilesThatNoLongerExistLeaveGaps)
{
    const QString existing = Dir.filePath(QStringLiteral("chip.gds"));
    const QString tec = Dir.filePath(QStringLiteral("chip.tec"));
    // Opening for writing creates an empty file; each temporary closes it at the end of its
    // statement.
    QFile(existing).open(QIODevice::WriteOnly);
    QFile(tec).open(QIODevice::WriteOnly);
    const QString deleted = Dir.filePath(QStringLiteral("gone.gds"));
    // File History3 names a deleted file, History5 an existing one and History6 a folder; TecFile
    // holds only History3.
    WriteFile(QStringLiteral("[File]\nHistory3=%1\nHistory5=%2\nHistory6=%3\n[TecFile]\nHistory3=%4\n")
                  .arg(deleted, existing, Dir.path(), tec));
    Load();
    // Unusable entries become empty in place; later entries do not move up.
    EXPECT_EQ(Data->RecentFiles[3], QString());
    EXPECT_EQ(Data->RecentFiles[5], existing);
    EXPECT_EQ(Data->RecentFiles[6], QString());  // a folder is not a file
    // Technology entries are checked on their own: its History3 exists and stays, though the
    // layout at that index was emptied.
    EXPECT_EQ(Data->RecentTecFiles[3], tec);
    EXPECT_EQ(Data->RecentTecFiles[5], QString());

    const TIniFile ini = Saved();
    // The gap is written as an empty value, not left out.
    EXPECT_EQ(ini.ReadString(QStringLiteral("File"), QStringLiteral("History3"), QStringLiteral("missing")), QString());
    EXPECT_EQ(ini.ReadString(QStringLiteral("File"), QStringLiteral("History5"), {}), existing);
}

// A file written with relative paths (by hand, or by an older version) is read against the
// current folder, and what is kept is written back absolute.
TEST_F(SettingsFileTest, RelativePathsAreReadFromTheCurrentFolderAndWrittenBackAbsolute)
{
    ASSERT_TRUE(QDir(Dir.path()).mkpath(QStringLiteral("data")));
    ASSERT_TRUE(QDir(Dir.path()).mkpath(QStringLiteral("tec")));
    QFile(Dir.filePath(QStringLiteral("data/chip.gds"))).open(QIODevice::WriteOnly);
    QFile(Dir.filePath(QStringLiteral("tec/chip.tec"))).open(QIODevice::WriteOnly);
    // FileDir and the layout history are relative, and the technology history starts with ./,
    // which must be folded away.
    WriteFile(QStringLiteral("[Technology]\nFileDir=tec\n[File]\nHistory0=data/chip.gds\n[TecFile]\nHistory0=./tec/chip.tec\n"));
    const QString startFolder = QDir::currentPath();
    // The current folder is changed only around Load and restored before saving, so the absolute
    // paths checked below must have been formed while reading.
    ASSERT_TRUE(QDir::setCurrent(Dir.path()));
    Load();
    QDir::setCurrent(startFolder);

    const QString folder = QDir(Dir.path()).canonicalPath();
    const std::pair<const char*, QString> expected[] = {
        {"Technology/FileDir", folder + QStringLiteral("/tec")},
        {"File/History0", folder + QStringLiteral("/data/chip.gds")},
        {"TecFile/History0", folder + QStringLiteral("/tec/chip.tec")},
    };
    const TIniFile ini = Saved();
    for (const auto& [key, path] : expected) {
        // Each expected key splits at the slash into section and key.
        const QStringList name = QString::fromLatin1(key).split(QLatin1Char('/'));
        EXPECT_EQ(ini.ReadString(name[0], name[1], {}), path) << key;
    }
    // The entry held in memory is absolute too, not only the written text.
    EXPECT_EQ(Data->RecentFiles[0], folder + QStringLiteral("/data/chip.gds"));
}

// Two programs share one settings file: A starts, B starts, B opens files and ends, then A opens a
// file and ends. The file keeps what both recorded: what A opened first, then the list B left, each
// entry with the technology file recorded with it last, then A's other entries.
TEST_F(SettingsFileTest, TwoProgramsEndingInTurnKeepBothRecentLists)
{
    // Every path is an existing empty file, so no entry is emptied on load.
    const QString a = Touch(QStringLiteral("a.gds")), b = Touch(QStringLiteral("b.gds"));
    const QString c = Touch(QStringLiteral("c.gds")), x = Touch(QStringLiteral("x.gds"));
    const QString aTec = Touch(QStringLiteral("a.tec")), bTec = Touch(QStringLiteral("b.tec"));
    const QString cTec = Touch(QStringLiteral("c.tec")), xTec = Touch(QStringLiteral("x.tec"));
    // Both programs start from the list a, b, with aTec recorded for a.
    WriteFile(QStringLiteral("[File]\nHistory0=%1\nHistory1=%2\n[TecFile]\nHistory0=%3\n").arg(a, b, aTec));

    auto programA = NewData();
    LoadIniFile(*programA, Window, Path, false);
    auto programB = NewData();
    LoadIniFile(*programB, Window, Path, false);
    // B now holds b, x, a, with bTec and xTec attached, and ends first, writing that list.
    OpenLayout(*programB, x, xTec);
    OpenLayout(*programB, b, bTec);
    SaveIniFile(*programB, Window, Path);
    // A, holding a and b, opens c and ends last. The write is c, which A opened in its run, then
    // B's b, x, a. A's own a and b are already placed, so the fifth slot stays empty.
    OpenLayout(*programA, c, cTec);
    SaveIniFile(*programA, Window, Path);

    auto next = NewData();
    LoadIniFile(*next, Window, Path, false);
    const QString files[] = {c, b, x, a, QString()};
    const QString tecs[] = {cTec, bTec, xTec, aTec, QString()};  // b as B recorded it; A held it without one
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(next->RecentFiles[i], files[i]) << i;
        EXPECT_EQ(next->RecentTecFiles[i], tecs[i]) << i;
    }
}

// The settings file's recent lists are full, as after some days of use, and two programs share
// it. B opens x, h5 (which both hold) and x again, each with a technology file of its own; A opens
// c, or nothing, or only records a technology file with its newest entry. Whichever ends last, the
// file keeps what each recorded: the last one's layouts of its run, then the list the other left,
// then its other entries; each entry with the technology file recorded with it last, at one place.
TEST_F(SettingsFileTest, TwoProgramsWithFullRecentListsKeepWhatEachRecorded)
{
    const QString hTec = Touch(QStringLiteral("h.tec")), aTec = Touch(QStringLiteral("a.tec"));
    const QString bTec = Touch(QStringLiteral("b.tec")), cTec = Touch(QStringLiteral("c.tec"));
    const QString xTec = Touch(QStringLiteral("x.tec"));
    const auto layout = [this](const QString& name) { return Dir.filePath(name + QStringLiteral(".gds")); };
    const QString c = Touch(QStringLiteral("c.gds")), x = Touch(QStringLiteral("x.gds"));
    QString fileSection = QStringLiteral("[File]\n");
    QString tecSection = QStringLiteral("[TecFile]\n");
    // The starting file is full: every slot holds hN, each with h.tec.
    for (int i = 0; i < RecentFileCount; ++i) {
        fileSection += QStringLiteral("History%1=%2\n").arg(i).arg(Touch(QStringLiteral("h%1.gds").arg(i)));
        tecSection += QStringLiteral("History%1=%2\n").arg(i).arg(hTec);
    }
    const auto histories = [](int first, int last) {
        QStringList names;
        for (int i = first; i <= last; ++i)
            names << QStringLiteral("h%1").arg(i);
        return names;
    };

    // OpensNothing leaves A's run empty, OpensC records c with cTec, and RecordsTecWithNewest only
    // attaches a.tec to h0, A's newest entry.
    enum class TProgramA { OpensNothing, OpensC, RecordsTecWithNewest };
    struct TCase {
        const char* What;
        TProgramA A;
        bool AEndsFirst;
        QStringList Expected;         // layouts by name, newest first
        QMap<QString, QString> Tecs;  // where not h.tec
    };
    const QMap<QString, QString> openedByB = {{QStringLiteral("h5"), bTec}, {QStringLiteral("x"), xTec}};
    QMap<QString, QString> openedByBoth = openedByB;
    openedByBoth.insert(QStringLiteral("c"), cTec);
    QMap<QString, QString> newestRecordedByA = openedByB;
    newestRecordedByA.insert(QStringLiteral("h0"), aTec);
    const QStringList byB = {QStringLiteral("x"), QStringLiteral("h5")};
    // B opens x, h5, x and holds x, h5, h0–h4, h6–h18, so h19 falls off. In the second case A
    // holds c, h0–h18 and writes last: c, then B's list cut to fit, which loses h18.
    const TCase cases[] = {
        {"A opens nothing, B ends first", TProgramA::OpensNothing, false, byB + histories(0, 4) + histories(6, 18), openedByB},
        {"A opens c, B ends first", TProgramA::OpensC, false,
         QStringList{QStringLiteral("c")} + byB + histories(0, 4) + histories(6, 17), openedByBoth},
        {"A opens c, A ends first", TProgramA::OpensC, true,
         byB + QStringList{QStringLiteral("c")} + histories(0, 4) + histories(6, 17), openedByBoth},
        {"A records a technology file with h0, B ends first", TProgramA::RecordsTecWithNewest, false,
         QStringList{QStringLiteral("h0")} + byB + histories(1, 4) + histories(6, 18), newestRecordedByA},
    };
    for (const TCase& testCase : cases) {
        SCOPED_TRACE(testCase.What);
        // Every case starts from the same full file and two freshly loaded programs.
        WriteFile(fileSection + tecSection);
        auto programA = NewData();
        LoadIniFile(*programA, Window, Path, false);
        auto programB = NewData();
        LoadIniFile(*programB, Window, Path, false);
        OpenLayout(*programB, x, xTec);
        OpenLayout(*programB, layout(QStringLiteral("h5")), bTec);
        // Opening x again keeps it as one entry, now the newest.
        OpenLayout(*programB, x, xTec);
        if (testCase.A == TProgramA::OpensC) {
            OpenLayout(*programA, c, cTec);
        } else if (testCase.A == TProgramA::RecordsTecWithNewest) {
            programA->TecFileName = aTec;
            RecordRecentTecFile(*programA);
        }
        // The order of the saves decides whose run leads the merged list.
        for (const TMainFormData* program : testCase.AEndsFirst ? std::array{programA.get(), programB.get()}
                                                                 : std::array{programB.get(), programA.get()})
            SaveIniFile(*program, Window, Path);

        auto next = NewData();
        LoadIniFile(*next, Window, Path, false);
        // Stops the case before the loop can index past a list of the wrong length.
        ASSERT_EQ(testCase.Expected.size(), RecentFileCount);
        for (int i = 0; i < RecentFileCount; ++i) {
            const QString& name = testCase.Expected[i];
            EXPECT_EQ(next->RecentFiles[static_cast<size_t>(i)], layout(name)) << i;
            // Names missing from Tecs keep the h.tec every slot started with.
            EXPECT_EQ(next->RecentTecFiles[static_cast<size_t>(i)], testCase.Tecs.value(name, hTec)) << i;
        }
    }
}

// What the program writes at its end for what the settings file holds by then: no file, bytes
// that hold no settings, entries it cannot use or holds already, or more entries than fit.
TEST_F(SettingsFileTest, MergedRecentListsTakeOnlyUsableEntriesOfTheFileAndHoldTwenty)
{
    // 25 layouts, more than the 20 slots, so a merge must drop some.
    std::vector<QString> layouts;
    for (int i = 0; i < 25; ++i)
        layouts.push_back(Touch(QStringLiteral("n%1.gds").arg(i)));
    const QString ownTec = Touch(QStringLiteral("own.tec"));
    const QString otherTec = Touch(QStringLiteral("other.tec"));
    // This program holds n0 to n14, with a gap at index 2 where a file was gone at its start; it
    // opened n0 and n1 in this run.
    std::array<QString, RecentFileCount> ownFiles{};
    // n0 and n1 go to slots 0 and 1, and n2–n14 to slots 3–15, leaving slot 2 and slots 16–19
    // empty.
    for (int i = 0; i < 15; ++i)
        ownFiles[static_cast<size_t>(i < 2 ? i : i + 1)] = layouts[static_cast<size_t>(i)];
    constexpr int openedInRun = 2;
    // What it opened, then the file's n15 to n24, then its others while there is room.
    std::array<QString, RecentFileCount> mergedFiles{};
    std::array<QString, RecentFileCount> mergedTecs{};
    for (int i = 0; i < RecentFileCount; ++i) {
        // Slots 0–1 take n0 and n1, slots 2–11 take n15–n24 (i + 13) and slots 12–19 take n2–n9 (i
        // − 10), so n10–n14 fall off. n0 carries own.tec and the file's entries carry other.tec.
        const int n = i < openedInRun ? i : i < openedInRun + 10 ? i + 13 : i - 10;
        mergedFiles[static_cast<size_t>(i)] = layouts[static_cast<size_t>(n)];
        mergedTecs[static_cast<size_t>(i)] = n == 0 ? ownTec : n >= 15 ? otherTec : QString();
    }
    std::array<QString, RecentFileCount> ownTecs{};
    // Only n0, this program's newest entry, has a technology file.
    ownTecs[0] = ownTec;

    QString others = QStringLiteral("[File]\n");
    QString otherTecs = QStringLiteral("[TecFile]\n");
    // The file holds n15–n24 in order, each with other.tec.
    for (int i = 0; i < 10; ++i) {
        others += QStringLiteral("History%1=%2\n").arg(i).arg(layouts[static_cast<size_t>(15 + i)]);
        otherTecs += QStringLiteral("History%1=%2\n").arg(i).arg(otherTec);
    }
    struct TCase {
        const char* What;
        std::optional<QByteArray> FileBytes;  // none: no settings file
        const std::array<QString, RecentFileCount>& Files;
        const std::array<QString, RecentFileCount>& Tecs;
    };
    // Only the last case changes the lists. With no file, bytes giving no usable [File] section,
    // or entries that are gone, a folder, empty or already held, the written lists equal this
    // program's own. The file's other.tec for n1, which this run opened, does not replace n1's
    // empty technology entry.
    const TCase cases[] = {
        {"no file", std::nullopt, ownFiles, ownTecs},
        {"no settings", QByteArray("\xff\xfe\x00\x01History0=", 13) + layouts[20].toUtf8() + "\r\n[File\r\n", ownFiles, ownTecs},
        {"gone, a folder, held", QStringLiteral("[File]\nHistory0=%1\nHistory1=%2\nHistory2=%3\nHistory3=\n[TecFile]\nHistory2=%4\n")
                                     .arg(Dir.filePath(QStringLiteral("gone.gds")), Dir.path(), layouts[1], otherTec).toUtf8(),
         ownFiles, ownTecs},
        {"more than fit", (others + otherTecs).toUtf8(), mergedFiles, mergedTecs},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        // Removed every time, so the no-file case has none and no case reads what the previous one
        // wrote.
        QFile::remove(Path);
        if (c.FileBytes)
            WriteBytes(Path, *c.FileBytes);
        Data = NewData();
        // Set directly without loading, so the file's entries reach the output only through the
        // merge at save.
        Data->RecentFiles = ownFiles;
        Data->RecentTecFiles = ownTecs;
        // n0 and n1 count as this run's openings and lead the merged list.
        Data->RecentFilesOfThisRun = openedInRun;
        const TIniFile ini = Saved();
        for (int i = 0; i < RecentFileCount; ++i) {
            EXPECT_EQ(ini.ReadString(QStringLiteral("File"), QStringLiteral("History%1").arg(i), QStringLiteral("missing")),
                      c.Files[static_cast<size_t>(i)]) << i;
            EXPECT_EQ(ini.ReadString(QStringLiteral("TecFile"), QStringLiteral("History%1").arg(i), QStringLiteral("missing")),
                      c.Tecs[static_cast<size_t>(i)]) << i;
        }
    }
}

TEST_F(SettingsFileTest, SkipStringsArePackedToTheFront)
{
    // Slots 2 and 7 hold text and slot 4 is empty.
    WriteFile(QStringLiteral("[DisplaySetting]\nSkipString2=VDD\nSkipString7=GND*\nSkipString4=\n"));
    Load();
    // Filled strings move to the front in index order, and every later slot is empty.
    EXPECT_EQ(Data->DisplaySkipStrings[0], QStringLiteral("VDD"));
    EXPECT_EQ(Data->DisplaySkipStrings[1], QStringLiteral("GND*"));
    for (int i = 2; i < DisplaySkipStringCount; ++i)
        EXPECT_TRUE(Data->DisplaySkipStrings[i].isEmpty()) << i;

    const TIniFile ini = Saved();
    EXPECT_EQ(ini.ReadString(QStringLiteral("DisplaySetting"), QStringLiteral("SkipString0"), {}), QStringLiteral("VDD"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("DisplaySetting"), QStringLiteral("SkipString1"), {}), QStringLiteral("GND*"));
    // The old slot 7 is written empty rather than dropped.
    EXPECT_EQ(ini.ReadString(QStringLiteral("DisplaySetting"), QStringLiteral("SkipString7"), QStringLiteral("missing")), QString());
}

TEST(WindowStateSetting, MapsBothWays)
{
    // Settings 0, 1 and 2 are normal, minimised and maximised; any other number gives no state.
    EXPECT_EQ(WindowStateFromSetting(0), Qt::WindowNoState);
    EXPECT_EQ(WindowStateFromSetting(1), Qt::WindowMinimized);
    EXPECT_EQ(WindowStateFromSetting(2), Qt::WindowMaximized);
    EXPECT_EQ(WindowStateFromSetting(3), std::nullopt);
    EXPECT_EQ(WindowStateFromSetting(-1), std::nullopt);

    EXPECT_EQ(WindowStateToSetting(Qt::WindowNoState), 0);
    // With both flags set, minimised wins; a full-screen state is stored as normal.
    EXPECT_EQ(WindowStateToSetting(Qt::WindowMinimized | Qt::WindowMaximized), 1);
    EXPECT_EQ(WindowStateToSetting(Qt::WindowMaximized), 2);
    EXPECT_EQ(WindowStateToSetting(Qt::WindowFullScreen), 0);
}

TEST_F(SettingsFileTest, UnknownKeysAndSectionsStay)
{
    // A comment line, a blank line, an unknown key, an unknown section and a value with doubled
    // backslashes.
    WriteFile(QStringLiteral("; written by hand\r\n[MainWindow]\r\nWidth=900\r\nDockLayout=abc;def\r\n\r\n[Plugins]\r\nPath=\\\\server\\share\r\n"));
    Load();
    EXPECT_EQ(Data->MainFormWidth, 900);
    Data->MainFormWidth = 1000;
    const TIniFile ini = Saved();
    EXPECT_EQ(ini.ReadString(QStringLiteral("MainWindow"), QStringLiteral("DockLayout"), {}), QStringLiteral("abc;def"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Plugins"), QStringLiteral("Path"), {}), QStringLiteral("\\\\server\\share"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("MainWindow"), QStringLiteral("Width"), {}), QStringLiteral("1000"));
    // The comment and Width keep their places and CRLF line ends; only the value changes.
    EXPECT_TRUE(ini.Text().startsWith(QStringLiteral("; written by hand\r\n[MainWindow]\r\nWidth=1000\r\n")));
}

TEST_F(SettingsFileTest, KeyStringsAndPathsRoundTrip)
{
    // Values with characters an ini reader could treat specially: backslashes, a semicolon, and a
    // path ending in a backslash.
    Data->ShortcutKeys[0].ShortcutKeyString[1] = QStringLiteral("Ctrl+\\");
    Data->CADShortcutKeys[19].ShortcutKeyString[0] = QStringLiteral("Shift+;");
    Data->TecFileDir = QStringLiteral("/srv/tec\\layers\\");  // backslashes are plain characters here
    Data->DisplaySkipStrings[0] = QStringLiteral("\\");
    Data->DisplayFontName = QStringLiteral("DejaVu Sans");
    Data->SnapCursorToShape = false;
    SaveIniFile(*Data, Window, Path);

    auto back = NewData();
    LoadIniFile(*back, Window, Path, false);
    EXPECT_EQ(back->ShortcutKeys[0].ShortcutKeyString[1], QStringLiteral("Ctrl+\\"));
    // An untouched default holding a semicolon must come back whole as well.
    EXPECT_EQ(back->ShortcutKeys[21].ShortcutKeyString[1], QStringLiteral("Ctrl+;"));
    EXPECT_EQ(back->CADShortcutKeys[19].ShortcutKeyString[0], QStringLiteral("Shift+;"));
    EXPECT_EQ(back->TecFileDir, QStringLiteral("/srv/tec\\layers\\"));
    EXPECT_EQ(back->DisplaySkipStrings[0], QStringLiteral("\\"));
    EXPECT_EQ(back->DisplayFontName, QStringLiteral("DejaVu Sans"));
    EXPECT_FALSE(back->SnapCursorToShape);
}

TEST_F(SettingsFileTest, TextNumbersIgnoreTheLocaleAndFallBack)
{
    // Under German rules a comma is the decimal mark, yet the written snap grid must use a dot.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Data->SnapGrid = 0.125;
    EXPECT_EQ(Saved().ReadString(QStringLiteral("CADImage"), QStringLiteral("SnapGrid"), {}), QStringLiteral("0.125"));

    struct Case {
        const char* Text;
        double SnapGrid;
    };
    // Surrounding blanks are accepted here; a comma, other text, empty text, nan or inf keep the
    // default 0.25.
    const Case cases[] = {
        {"0.5", 0.5}, {" 1e-3 ", 0.001}, {"0,5", 0.25}, {"abc", 0.25}, {"", 0.25}, {"nan", 0.25}, {"inf", 0.25},
    };
    for (const Case& c : cases) {
        LoadOneKey(QStringLiteral("CADImage"), QStringLiteral("SnapGrid"), QString::fromLatin1(c.Text));
        EXPECT_EQ(Data->SnapGrid, c.SnapGrid) << c.Text;
    }
    // An out-of-range size limit falls back to 0.6f, and a fraction where a whole number is due
    // leaves MajorGrid at 10.
    LoadOneKey(QStringLiteral("CADImage"), QStringLiteral("SizeLimit"), QStringLiteral("1e300"));
    EXPECT_EQ(Data->XYSizeLimit, 0.6f);
    LoadOneKey(QStringLiteral("CADImage"), QStringLiteral("MajorGrid"), QStringLiteral("2.5"));
    EXPECT_EQ(Data->MajorGrid, 10);
    // Restored at the end; a failed EXPECT above does not skip it.
    QLocale::setDefault(QLocale::c());
}

// A value outside the range its dialog or window allows is read as its default and written back
// so; the values at the edges of a range stay.
TEST_F(SettingsFileTest, ValuesOutsideTheirRangeTakeTheirDefaultsAndAreWrittenBackSo)
{
    struct Case {
        const char* Section;
        const char* Key;
        const char* Text;
        const char* Written;
    };
    // The kept edge values show the ranges: heights from 300, size limits from 0.2, snap grids up
    // to 1000, zoom ratios above 0 up to 1, and a zero margin. A snap grid below 0.001 gets the
    // default 0.25 here, not the 0.001 the snap-grid field raises it to.
    const Case cases[] = {
        {"MainWindow", "Width", "0", "1024"},
        {"MainWindow", "Height", "-50", "800"},
        {"MainWindow", "Height", "299", "800"},
        {"MainWindow", "Height", "300", "300"},
        {"MainWindow", "PanelLeftWidth", "-400", "200"},
        {"MainWindow", "PanelRightWidth", "70000", "200"},
        {"MainWindow", "State", "7", "0"},
        {"MainWindow", "Toolbar_View_Left", "-30", "306"},
        {"MainWindow", "Toolbar_OnOff_Top", "5000", "2"},
        {"Font", "DisplayFont_Size", "99", "4"},
        {"Font", "InformationFont_Size", "-4", "6"},
        {"Font", "RulerFont_Size", "17", "17"},
        {"CADImage", "SizeLimit", "5", "0.600000023841858"},
        {"CADImage", "SizeLimit", "0.1", "0.600000023841858"},
        {"CADImage", "SizeLimit", "0.2", "0.200000002980232"},
        {"CADImage", "MinorGrid", "0", "1"},
        {"CADImage", "MajorGrid", "0", "10"},
        {"CADImage", "SnapGrid", "1e308", "0.25"},
        {"CADImage", "SnapGrid", "1000.5", "0.25"},
        {"CADImage", "SnapGrid", "1000", "1000"},
        {"CADImage", "SnapGrid", "0.0005", "0.25"},
        {"CADImage", "PixelPerMinorGrid", "-1", "5"},
        {"CADImage", "RulerDirection", "7", "1"},
        {"CADImage", "TextSkipLimitOfZoomRatio", "-1", "0.001"},
        {"CADImage", "TextSkipLimitOfZoomRatio", "0", "0.001"},
        {"CADImage", "TextSkipLimitOfZoomRatio", "1.5", "0.001"},
        {"CADImage", "TextSkipLimitOfZoomRatio", "1", "1"},
        {"CADImage", "ElementCountLimitToMakeAddressIndex", "-1", "100000"},
        {"CADImage", "ElementCountLimitToMakeAreaIndex", "-1", "1000"},
        {"CADImage", "DisplayHierarchy", "70000", "1023"},
        {"CADImage", "DisplayHierarchy", "3", "3"},
        {"CADImage", "DisplayMargin", "-400", "40"},
        {"CADImage", "DisplayMargin", "0", "0"},
        {"CADImage", "ThumbnailWidth", "0", "480"},
        {"CADImage", "ThumbnailHeight", "100", "500"},
        {"CADImage", "AxisLine", "-2", "1"},
        {"CADImage", "CursorStyle", "3", "1"},
        {"CADImage", "TextSkipMode", "9", "2"},
        {"CADImage", "TextSkipMode", "3", "3"},
        {"CADImage", "SnapCoefficientOfRuler", "-3", "16"},
        {"CADImage", "SnapCoefficientOfCursor", "-1", "8"},
        {"LayerList", "ColumnNameWidth", "-10", "42"},
        {"StructureList", "ListViewSort", "-9", "2"},
        {"StructureList", "ListViewSort", "-5", "-5"},
        {"WireTrace", "TraceLimitAreaCount", "-1", "200"},
        {"WireTrace", "TraceLimitDistance", "0", "2000"},
    };
    for (const Case& c : cases) {
        const QString section = QString::fromLatin1(c.Section);
        const QString key = QString::fromLatin1(c.Key);
        LoadOneKey(section, key, QString::fromLatin1(c.Text));
        // Saved writes what was read, so a default read in place of a bad value is what lands in
        // the file.
        EXPECT_EQ(Saved().ReadString(section, key, QStringLiteral("missing")), QString::fromLatin1(c.Written))
            << c.Key << "=" << c.Text;
    }
}

TEST(VersionInfo, ProductNameAndVersionComeFromTheBuild)
{
    // Starts with a marker, so a call that leaves S unchanged can be seen.
    QString s = QStringLiteral("untouched");
    GetVersionInfo(10, s);
    EXPECT_EQ(s, QStringLiteral(QUILLANE_VERSION));
    GetVersionInfo(9, s);
    EXPECT_EQ(s, QStringLiteral("Quillane"));
    GetVersionInfo(0, s);
    EXPECT_EQ(s, QStringLiteral("Quillane")) << "a string the build does not give leaves S as it was";
    GetVersionInfo(5, s);
    EXPECT_EQ(s, QStringLiteral("Copyright (C) the Quillane authors"));
}
