/*
 * Tests reading GDS files into TMainFormData through TLoadFileForm, which reports problems in a
 * TFileErrorMessageForm. Each test builds a file with GdsBuilder in a temporary folder and calls
 * LoadGDSDataFromFile. It then checks which data slot received the structures, which layers are
 * marked in use, the progress bar and the error window's lines. The last test covers the loading
 * window's version label.
 */
#include "layoutdb/MainFormData.h"
#include "mainwindow/FileErrorMessage.h"
#include "mainwindow/LoadFile.h"
#include "tests/support/GdsBuilder.h"

#include <QProgressBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class LoadFileTest : public ::testing::Test {
protected:
    QString Write(const QString& name, const GdsBuilder& b)
    {
        const QString path = Dir.filePath(name);
        EXPECT_TRUE(b.Save(path));
        return path;
    }
    int UsedLayers() const
    {
        int n = 0;
        for (const TLAYER& l : Data.Layers)
            n += l.DataUsing ? 1 : 0;
        return n;
    }

    QTemporaryDir Dir;
    TMainFormData Data;
    TFileErrorMessageForm Errors;
    // Form is declared after Data and Errors because members are built in declaration order and it
    // takes both by reference.
    TLoadFileForm Form{Data, Errors};
};

} // namespace

TEST_F(LoadFileTest, ReadsIntoTheActiveSlotAndTracksLayersInUse)
{
    EXPECT_EQ(UsedLayers(), LayerSlotCount);  // before any read every layer counts
    GdsBuilder first;
    first.Begin().Structure("A").BoundaryElement(5, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}).EndStr().EndLib();
    // With ActiveDataIndex 1, only GDS2Stream[1] is filled. GDS layer 5 marks slot 4 in use and
    // clears the other flags, so the count drops from every slot to 1.
    Data.ActiveDataIndex = 1;
    ASSERT_TRUE(Form.LoadGDSDataFromFile(Write("a.gds", first)));
    EXPECT_EQ(Data.GDS2Stream[1].StructureCount, 1);
    EXPECT_EQ(Data.GDS2Stream[0].StructureCount, 0);
    EXPECT_EQ(UsedLayers(), 1);
    EXPECT_TRUE(Data.Layers[4].DataUsing);
    EXPECT_EQ(Form.ProgressBarFileLoad1->value(), 100);
    EXPECT_FALSE(Errors.isVisible());

    // A later read into the other slot adds its layers, even one that uses every layer.
    GdsBuilder second;
    second.Begin().Structure("B");
    for (uint16_t layer = 1; layer <= 3; ++layer)
        second.BoundaryElement(layer, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    second.EndStr().EndLib();
    Data.ActiveDataIndex = 0;
    ASSERT_TRUE(Form.LoadGDSDataFromFile(Write("b.gds", second)));
    // The new read adds layers 1 to 3 and keeps slot 4 from the first read, so 1 + 3 gives 4, and
    // slot 1's structures stay.
    EXPECT_EQ(UsedLayers(), 4);
    EXPECT_EQ(Data.GDS2Stream[1].Structures[0].StructureName, QStringLiteral("A"));
}

TEST_F(LoadFileTest, RefusedAndUnreadableFilesLeaveTheDataAlone)
{
    GdsBuilder good;
    good.Begin().Structure("KEEP").EndStr().EndLib();
    ASSERT_TRUE(Form.LoadGDSDataFromFile(Write("good.gds", good)));

    GdsBuilder notGds;
    // A file without a header makes LoadGDSDataFromFile return false, while a missing file throws.
    // Neither replaces the structure read earlier.
    notGds.BgnLib().EndLib();
    EXPECT_FALSE(Form.LoadGDSDataFromFile(Write("bad.gds", notGds)));
    EXPECT_THROW(Form.LoadGDSDataFromFile(Dir.filePath("missing.gds")), std::runtime_error);
    EXPECT_EQ(Data.GDS2Stream[0].Structures.at(0).StructureName, QStringLiteral("KEEP"));
}

TEST_F(LoadFileTest, ProblemsAreListedInTheReferenceErrorWindow)
{
    GdsBuilder b;
    // There is no BGNLIB, and the last structure is never ended. The read still succeeds, lists
    // the problems with byte offsets and keeps only the finished structure TOP.
    b.Header().Structure("TOP").SrefElement("GONE", {0, 0}).EndStr().Structure("CUT");
    ASSERT_TRUE(Form.LoadGDSDataFromFile(Write("damaged.gds", b)));
    ASSERT_TRUE(Errors.isVisible());
    const QStringList lines = Errors.Lines();
    ASSERT_GE(lines.size(), 4);
    EXPECT_TRUE(lines[0].contains(QLatin1String("byte offset"))) << qPrintable(lines[0]);
    EXPECT_TRUE(lines.contains(QStringLiteral("Structure[TOP]")));
    EXPECT_TRUE(lines.contains(QStringLiteral("  -> SREF/AREF[GONE] reference sturucture is not exist. ")));
    EXPECT_TRUE(lines.join(QLatin1Char('\n')).contains(QLatin1String("UNITS")));
    EXPECT_EQ(Data.GDS2Stream[0].StructureCount, 1);
}

TEST_F(LoadFileTest, ShapesLeftOutAreListedInTheReferenceErrorWindow)
{
    // One point more than MaxShapePoints, which the expected message puts at 65535.
    std::vector<GdsBuilder::Point> points;
    for (int32_t i = 0; i <= static_cast<int32_t>(MaxShapePoints); ++i)
        points.push_back({i, i % 2});
    GdsBuilder b;
    b.Begin().Structure("TOP");
    // offset is the file size before the boundary's first record, and the message must report
    // exactly that offset.
    const qsizetype offset = b.Bytes().size();
    b.Boundary().Layer(1).XYInRecords(points).EndEl().BoundaryElement(2, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}).EndStr().EndLib();
    ASSERT_TRUE(Form.LoadGDSDataFromFile(Write("long.gds", b)));
    ASSERT_TRUE(Errors.isVisible());
    EXPECT_EQ(Errors.Lines(), QStringList(QStringLiteral("A BOUNDARY of 65536 points at byte offset %1 was left out: a shape holds at most 65535 points.").arg(offset)));
    ASSERT_EQ(Data.GDS2Stream[0].StructureCount, 1);
    // Only the short boundary on layer 2 is kept.
    EXPECT_EQ(Data.GDS2Stream[0].Structures[0].ShapesCount, 1);
}

TEST(LoadFileVersion, VersionLabelDropsTheLastTwoCharacters)
{
    EXPECT_EQ(LoadingWindowVersionText(QStringLiteral("1.0.1.0")), QStringLiteral("ver1.0.1"));
    EXPECT_EQ(LoadingWindowVersionText(QStringLiteral(" 2.3.4.5 ")), QStringLiteral("ver2.3.4"));
    EXPECT_EQ(LoadingWindowVersionText(QString()), QStringLiteral("ver"));
}
