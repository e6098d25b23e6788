// Where a file goes, how the recent lists change, which technology file a folder offers and how
// a path is shortened for a menu.
#include "mainwindow/DataSlotRule.h"
#include "mainwindow/FolderFiles.h"
#include "mainwindow/RecentFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// One row of the slot table: the file already in each of the two data slots, where an empty name
// means the slot is free, whether the window shows a single image, and the choice expected.
struct TSlotCase {
    const char* File0;
    const char* File1;
    bool SingleImage;
    TDataSlotChoice Expected;
};

// Opening for writing creates an empty file. A failed open ends only this helper through the
// ASSERT, so the calling test goes on without the file.
void Touch(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

}  // namespace

TEST(DataSlotRule, ChoosesBySlotsInUseAndWindowMode)
{
    // Reading down the rows: a free slot 0 wins whatever slot 1 holds. With slot 0 taken,
    // single-image mode always starts a second process. Otherwise a free slot 1 is used, and only
    // two taken slots make the user choose a window.
    const TSlotCase cases[] = {
        {"", "", true, TDataSlotChoice::OpenIntoSlot0},
        {"", "", false, TDataSlotChoice::OpenIntoSlot0},
        {"", "b.gds", false, TDataSlotChoice::OpenIntoSlot0},
        {"a.gds", "", true, TDataSlotChoice::StartSecondProcess},
        {"a.gds", "b.gds", true, TDataSlotChoice::StartSecondProcess},
        {"a.gds", "", false, TDataSlotChoice::OpenIntoSlot1},
        {"a.gds", "b.gds", false, TDataSlotChoice::AskWhichWindow},
    };
    for (const TSlotCase& c : cases) {
        const std::array<QString, 2> files{QString::fromUtf8(c.File0), QString::fromUtf8(c.File1)};
        EXPECT_EQ(ChooseDataSlot(files, c.SingleImage), c.Expected) << c.File0 << "|" << c.File1 << " single " << c.SingleImage;
    }
}

// Only the extension of the last name counts, and case is ignored: "chip.gds.tec" ends in .tec,
// and "/d.gds/chip" has .gds only on a folder.
TEST(DataSlotRule, LayoutExtensionsIgnoreCase)
{
    EXPECT_TRUE(HasLayoutFileExtension(QStringLiteral("/d/chip.GDS")));
    EXPECT_TRUE(HasLayoutFileExtension(QStringLiteral("chip.str")));
    EXPECT_FALSE(HasLayoutFileExtension(QStringLiteral("chip.gds.tec")));
    EXPECT_FALSE(HasLayoutFileExtension(QStringLiteral("/d.gds/chip")));
}

TEST(RecentFiles, ReopeningMovesTheFileToTheTopWithItsTechnologyFile)
{
    auto data = std::make_unique<TMainFormData>();
    data->RecentFiles[0] = QStringLiteral("c.gds");
    data->RecentTecFiles[0] = QStringLiteral("c.tec");
    data->RecentFiles[2] = QStringLiteral("b.gds");  // a gap before it
    data->RecentTecFiles[2] = QStringLiteral("b.tec");
    data->RecentFiles[5] = QStringLiteral("a.gds");
    data->RecentTecFiles[5] = QStringLiteral("a.tec");

    // Reopening b.gds loads its stored technology file into TecFileName and lifts it to entry 0.
    // The rest are packed in order, so the gap at 1 and the entry at 5 close up to c, a, then
    // empty.
    RecordRecentFile(*data, QStringLiteral("b.gds"));
    EXPECT_EQ(data->TecFileName, QStringLiteral("b.tec"));
    const QString files[] = {QStringLiteral("b.gds"), QStringLiteral("c.gds"), QStringLiteral("a.gds"), QString()};
    const QString tecs[] = {QString(), QStringLiteral("c.tec"), QStringLiteral("a.tec"), QString()};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(data->RecentFiles[i], files[i]) << i;
        if (i > 0) {  // the newest entry's technology file is set by the open that follows
            EXPECT_EQ(data->RecentTecFiles[i], tecs[i]) << i;
        }
    }
    // The older entry for b.gds is removed rather than left beside the new one.
    EXPECT_EQ(std::count(data->RecentFiles.begin(), data->RecentFiles.end(), QStringLiteral("b.gds")), 1);

    // A new file keeps the technology file chosen so far; twenty entries at most.
    data->TecFileName = QStringLiteral("kept.tec");
    // After 25 new names the list holds 20, newest first: n24 at 0 down to n5 at 19. n0 to n4 and
    // the three older files fall off the end.
    for (int i = 0; i < 25; ++i)
        RecordRecentFile(*data, QStringLiteral("n%1.gds").arg(i));
    EXPECT_EQ(data->TecFileName, QStringLiteral("kept.tec"));
    EXPECT_EQ(data->RecentFiles[0], QStringLiteral("n24.gds"));
    EXPECT_EQ(data->RecentFiles[19], QStringLiteral("n5.gds"));
}

TEST(FolderFiles, OneTechnologyFileBesideTheLayoutIsChosenTwoAreNot)
{
    QTemporaryDir dir;
    Touch(dir.filePath(QStringLiteral("chip.gds")));
    QDir(dir.path()).mkdir(QStringLiteral("folder.tec"));  // a folder does not count
    EXPECT_EQ(SoleTechnologyFileInFolder(dir.path()), QString());
    Touch(dir.filePath(QStringLiteral("layers.TEC")));
    // With exactly one .tec file, matched without regard to case, its full path is returned.
    EXPECT_EQ(SoleTechnologyFileInFolder(dir.path()), dir.filePath(QStringLiteral("layers.TEC")));
    Touch(dir.filePath(QStringLiteral("other.tec")));
    EXPECT_EQ(SoleTechnologyFileInFolder(dir.path()), QString());

    // The folder's names are appended after "kept", and the folder.tec directory is left out. The
    // list is sorted so the comparison does not depend on listing order.
    QStringList names{QStringLiteral("kept")};
    GetFileListInFolder(dir.path(), names);
    names.sort();
    EXPECT_EQ(names, QStringList({QStringLiteral("chip.gds"), QStringLiteral("kept"), QStringLiteral("layers.TEC"),
                                  QStringLiteral("other.tec")}));
}

TEST(FolderFiles, MinimizeFileNameDropsFoldersFromTheFront)
{
    // Ten pixels per character.
    const auto width = [](const QString& text) { return static_cast<int>(text.size()) * 10; };
    struct TCase {
        const char* Path;
        int MaxWidth;
        const char* Expected;
    };
    // Worked widths: the full 19-character path is 190 and fits. At 180 the first folder becomes
    // "..." (18 characters). At 130 and 120 both folders go, with or without the leading slash.
    // Below that the bare name comes back even when, as at 10, it is still too wide. A "C:/"
    // prefix is kept like the leading slash.
    const TCase cases[] = {
        {"/home/user/chip.gds", 190, "/home/user/chip.gds"},
        {"/home/user/chip.gds", 180, "/.../user/chip.gds"},
        {"/home/user/chip.gds", 130, "/.../chip.gds"},
        {"/home/user/chip.gds", 120, ".../chip.gds"},
        {"/home/user/chip.gds", 100, "chip.gds"},
        {"/home/user/chip.gds", 10, "chip.gds"},
        {"C:/data/a/chip.gds", 150, "C:/.../chip.gds"},
        {"data/a/chip.gds", 120, ".../chip.gds"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(MinimizeFileName(QString::fromUtf8(c.Path), width, c.MaxWidth), QString::fromUtf8(c.Expected)) << c.Path << " " << c.MaxWidth;
}
