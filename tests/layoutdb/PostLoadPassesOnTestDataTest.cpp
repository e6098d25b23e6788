// Runs the post-load passes on the real layouts of QUILLANE_TESTDATA and checks their figures
// against a plain walk of every placement chain and the promises the database makes.
#include "layoutdb/GDSReader.h"
#include "layoutdb/ReferenceGraph.h"
#include "layoutdb/SpatialIndex.h"
#include "layoutdb/StructurePasses.h"

#include <QDir>
#include <QFileInfo>

#include "tests/support/TestData.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Per-structure sums built by WalkChains, 64-bit because array counts multiply along deep chains.
struct TChainTotals {
    int64_t Shapes = 0, Srefs = 0, Texts = 0;
};

// Follows every placement chain below s, one by one.
void WalkChains(const TGDS2Stream& stream, const TSTRUCTURE& s, int64_t multiplicity, TChainTotals& totals)
{
    for (const TELEMENTSREF& ref : s.SRef) {
        // A placement with a negative index adds nothing to the totals; the checks below skip it
        // the same way.
        if (ref.StructureIndex < 0)
            continue;
        const TSTRUCTURE& c = stream.Structures[static_cast<size_t>(ref.StructureIndex)];
        // An array placement counts as columns × rows copies, multiplied down the chain. For
        // example, a 2 × 3 array inside a structure placed 4 times adds 24 placements, plus 24
        // times the child's own shapes and texts.
        const int64_t m = multiplicity * ref.COLROW.X * ref.COLROW.Y;
        totals.Srefs += m;
        totals.Shapes += m * c.ShapesCount;
        totals.Texts += m * c.TextCount;
        // The recursion ends only if no chain loops back on itself; the test expects
        // CutReferenceCycles to return an empty list before any walk.
        WalkChains(stream, c, m, totals);
    }
}

bool Contains(TPoint min, TPoint max, TPoint p)
{
    return p.X >= min.X && p.X <= max.X && p.Y >= min.Y && p.Y <= max.Y;
}

} // namespace

TEST(TestDataFiles, PostLoadPassesKeepTheirPromises)
{
    SKIP_WITHOUT_TEST_DATA();
    const QStringList files = TestDataFiles();
    ASSERT_FALSE(files.isEmpty());
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        TGDS2Stream stream;
        ASSERT_EQ(ReadGDSFile(file, stream).Status, TGDSReadStatus::Ok);
        EXPECT_TRUE(CutReferenceCycles(stream).empty());
        SearchStructureHierarchy(stream);
        SearchStructureSize(stream);
        CountAllElementInStructure(stream);
        MakeDevidedStructure(stream, 0);

        for (const TSTRUCTURE& s : stream.Structures) {
            SCOPED_TRACE(s.StructureName.toStdString());
            if (s.ElementCount > 0) {
                TChainTotals chains;
                WalkChains(stream, s, 1, chains);
                // Shape and text totals include the structure's own elements plus every copy below
                // it. The placement total has no own term. Only structures with elements are
                // checked.
                EXPECT_EQ(s.TotalShapesCount, s.ShapesCount + chains.Shapes);
                EXPECT_EQ(s.TotalSrefCount, chains.Srefs);
                EXPECT_EQ(s.TotalTextCount, s.TextCount + chains.Texts);
            }
            EXPECT_LE(s.hierarchy, stream.MaxHierarchy);
            // The text box exists when a text lies in the structure or below it, and holds its own.
            EXPECT_EQ(s.HasTextBox(), s.TotalTextCount > 0);
            const auto outside = std::count_if(s.Text.Records.begin(), s.Text.Records.end(), [&s](const TTextRecord& text) {
                return !Contains(s.TextPointMin, s.TextPointMax, text.XY);
            });
            EXPECT_EQ(outside, 0);
            for (const TELEMENTSHAPE& shape : s.Shapes) {
                EXPECT_TRUE(Contains(s.PointMin, s.PointMax, shape.PointMin) && Contains(s.PointMin, s.PointMax, shape.PointMax));
                EXPECT_TRUE(s.LayerExists[shape.LAYER]);
            }
            for (const TELEMENTSREF& ref : s.SRef) {
                if (ref.StructureIndex < 0)
                    continue;
                const TSTRUCTURE& c = stream.Structures[static_cast<size_t>(ref.StructureIndex)];
                // Levels must rise strictly toward the top, and MaxSize must never shrink going
                // up.
                EXPECT_GT(s.hierarchy, c.hierarchy);
                EXPECT_GE(s.MaxSize, c.MaxSize);
                // A placed structure without a shape below it adds nothing to the box.
                if (c.TotalShapesCount > 0) {
                    EXPECT_TRUE(Contains(s.PointMin, s.PointMax, ref.PointMin) && Contains(s.PointMin, s.PointMax, ref.PointMax));
                }
            }
            // The index lists each shape once in its first cell.
            ASSERT_GE(s.DevidedStructureByLayerIndex, s.Shapes.empty() ? -1 : 0);
            if (s.DevidedStructureByLayerIndex < 0)
                continue;
            const TDEVIDEDSTRUCTUREBYLAYER& index = stream.DevidedStructuresByLayer[static_cast<size_t>(s.DevidedStructureByLayerIndex)];
            size_t firstCellEntries = 0;
            for (int slot = 0; slot < LayerSlotCount; ++slot) {
                for (int x = 0; x < 16; ++x) {
                    for (int y = 0; y < 16; ++y) {
                        // Each layer slot has 16 × 16 cells, each with its own range of entries. A
                        // shape may be listed in several cells, but its FirstCell matches the
                        // packed code (x << 4) | y in only one of them, so counting matches counts
                        // each shape once.
                        const auto [begin, end] = index.CellRange(slot, x, y);
                        for (uint32_t k = begin; k < end; ++k)
                            firstCellEntries += index.FirstCell[k] == ((x << 4) | y) ? 1 : 0;
                    }
                }
            }
            EXPECT_EQ(firstCellEntries, s.Shapes.size());
        }
    }
}

TEST(TestDataFiles, MacroBoxIsTheOutlineOfWhatItHolds)
{
    SKIP_WITHOUT_TEST_DATA();
    const QString path = QDir(TestDataDir()).filePath(QStringLiteral("sram_2p_1024x32.gds"));
    // Skips rather than fails when this one layout is missing from the folder.
    if (!QFileInfo::exists(path))
        GTEST_SKIP() << "sram_2p_1024x32.gds is not in the test-data folder";
    TGDS2Stream stream;
    ASSERT_EQ(ReadGDSFile(path, stream).Status, TGDSReadStatus::Ok);
    EXPECT_TRUE(CutReferenceCycles(stream).empty());
    // Only the cycle, hierarchy and size passes run here; the element counts and the cell index
    // are not built for this check.
    SearchStructureHierarchy(stream);
    SearchStructureSize(stream);
    const int32_t top = StructureNameToIndex(stream, QStringLiteral("RM_IHPSG13_2P_1024x32_c2_bm_bist"));
    ASSERT_GE(top, 0);
    // The macro's outline in database units, as another viewer measures it.
    EXPECT_EQ(stream.Structures[static_cast<size_t>(top)].PointMin, (TPoint{0, -225}));
    EXPECT_EQ(stream.Structures[static_cast<size_t>(top)].PointMax, (TPoint{685490, 385370}));
}
