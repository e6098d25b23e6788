/*
 * Tests the 16 x 16 grid index that MakeDevidedStructure builds per structure. The table test
 * checks the two cell rules, DevidedCellSize for the cell size of a box range and DevidedCell for
 * the cell of a coordinate. The structure tests then check three things: which structures get an
 * index, the per-slot and per-cell counts, and the layout of Entries and FirstCell. The last test
 * builds a large random structure and recomputes every count, order and first cell from those same
 * two rules, so the index and the rules must agree.
 */
#include "StructureFixture.h"

#include "layoutdb/SpatialIndex.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// One axis of a structure's box, a coordinate on it, the cell size expected for the box and the
// cell expected for the coordinate.
struct TCellRuleCase {
    int32_t BoxMin, BoxMax;
    int64_t Coordinate;
    int32_t CellSize;
    int Cell;
};

TEST(SpatialIndex, CellRules)
{
    // Worked values: 1000 / 16 = 62.5 gives cells of 62, and 999 / 62 = 16.1 is held to column 15.
    // From -500, the coordinate 0 lies 500 in, and 500 / 62 = 8. The full int32 range gives
    // 4294967295 / 16 = 268435455, and its top coordinate again lands past column 15 and is held
    // there. The coordinate is 64-bit, so that span does not wrap.
    const TCellRuleCase cases[] = {
        {0, 1000, 999, 62, 15},    // column 16 falls into the last one
        {0, 1000, 61, 62, 0},
        {0, 1000, 62, 62, 1},
        {-500, 500, 0, 62, 8},
        {0, 10, 7, 1, 7},          // narrower than 16 units: cells of 1
        {5, 5, 5, 1, 0},
        {-2147483647 - 1, 2147483647, 2147483647, 268435455, 15},
        {100, 1700, 50, 100, 0},   // before the origin
    };
    for (const TCellRuleCase& c : cases) {
        // Names the failing row by its box and coordinate, since the table rows have no names.
        SCOPED_TRACE(testing::Message() << c.BoxMin << ".." << c.BoxMax << " at " << c.Coordinate);
        EXPECT_EQ(DevidedCellSize(c.BoxMin, c.BoxMax), c.CellSize);
        EXPECT_EQ(DevidedCell(c.Coordinate, c.BoxMin, c.CellSize), c.Cell);
    }
}

TEST(MakeDevidedStructure, IndexOnlyAboveTheLimit)
{
    const int32_t limit = ElementCountLimitToMakeAddressIndexDefault;
    // At exactly the limit: limit copies of a 10 x 10 box on slot 1.
    std::vector<TShapeBox> shapes(static_cast<size_t>(limit), TShapeBox{1, {0, 0}, {10, 10}});
    // Moves the box to (0, 0)-(3200, 3200). Cells are then 200 wide, so this slot-2 shape falls in
    // cell (15, 15) because 3000 / 200 = 15.
    shapes.front() = {2, {3000, 3000}, {3200, 3200}};
    TGDS2Stream stream = MakeStream({MakeStructure("AT", shapes), MakeStructure("SMALL", {{1, {0, 0}, {1, 1}}})});
    // One more shape puts ABOVE over the limit. Slot 1 again holds limit shapes, limit - 1 copies
    // plus this one, all in cell (0, 0).
    shapes.push_back({1, {20, 20}, {30, 30}});
    stream.Structures.push_back(MakeStructure("ABOVE", shapes));
    // MakeStream counted only the first two structures.
    stream.StructureCount = 3;
    // Two stale entries. The size check below shows that the build replaces them rather than
    // appending.
    stream.DevidedStructuresByLayer.resize(2);  // a previous build is replaced
    // Only a structure whose element count exceeds the limit gets an index. Its
    // DevidedStructureByLayerIndex is its position in DevidedStructuresByLayer, and the others
    // keep -1.
    MakeDevidedStructure(stream, limit);
    EXPECT_EQ(stream.Structures[0].DevidedStructureByLayerIndex, -1);
    EXPECT_EQ(stream.Structures[1].DevidedStructureByLayerIndex, -1);
    ASSERT_EQ(stream.Structures[2].DevidedStructureByLayerIndex, 0);
    ASSERT_EQ(stream.DevidedStructuresByLayer.size(), 1u);
    const TDEVIDEDSTRUCTUREBYLAYER& index = stream.DevidedStructuresByLayer[0];
    EXPECT_EQ(index.ShapesCountByLayer[1], limit);
    EXPECT_EQ(index.ShapesCountByLayer[2], 1);
    EXPECT_EQ(index.ShapesCountXYByLayer(1, 0, 0), limit);
    EXPECT_EQ(index.ShapesCountXYByLayer(2, 15, 15), 1);
    EXPECT_EQ(index.ShapesCountXYByLayer(0, 0, 0), 0);
}

TEST(MakeDevidedStructure, ShapeEntersEveryCellItTouchesWithItsFirstCell)
{
    // A 1000 x 1600 box: cells of 62 x 100. The shape spans columns 3 to 5 on row 7.
    TGDS2Stream stream = MakeStream({MakeStructure("S", {
        {4, {0, 0}, {1000, 1600}},
        {4, {3 * 62 + 1, 7 * 100}, {5 * 62 + 10, 7 * 100 + 99}},
        {4, {999, 1599}, {999, 1599}},
    })});
    // With a limit of 0, any structure with elements gets an index.
    MakeDevidedStructure(stream, 0);
    const TDEVIDEDSTRUCTUREBYLAYER& index = stream.DevidedStructuresByLayer.at(0);
    EXPECT_EQ(index.CellWidth, 62);
    EXPECT_EQ(index.CellHeight, 100);
    // The whole-box shape touches all 256 cells, the second shape touches 3 and the corner point
    // touches 1.
    EXPECT_EQ(index.ShapesCountByLayer[4], 256 + 3 + 1);
    for (int x = 0; x < 16; ++x) {
        for (int y = 0; y < 16; ++y) {
            const bool spanned = y == 7 && x >= 3 && x <= 5;
            const bool corner = x == 15 && y == 15;
            ASSERT_EQ(index.ShapesCountXYByLayer(4, x, y), 1 + (spanned ? 1 : 0) + (corner ? 1 : 0)) << x << "," << y;
            const auto [begin, end] = index.CellRange(4, x, y);
            // Entries hold positions in Shapes. MakeStructure sorts each slot largest first, so
            // the whole-box shape sits at position 0.
            EXPECT_EQ(index.Entries[begin], 0u) << "the whole-box shape comes first: it is the largest";
            EXPECT_EQ(index.FirstCell[begin], 0u);
            if (spanned) {
                EXPECT_EQ(index.Entries[begin + 1], 1u);
                // FirstCell packs the column of the shape's lowest corner into the high four bits
                // and the row into the low four. Here 187 / 62 = 3 and 700 / 100 = 7 give (3 << 4)
                // | 7.
                EXPECT_EQ(index.FirstCell[begin + 1], (3 << 4) | 7);
            }
            if (corner) {
                EXPECT_EQ(index.Entries[end - 1], 2u);
                // The point at (999, 1599) has its first cell at (15, 15), which packs to (15 <<
                // 4) | 15.
                EXPECT_EQ(index.FirstCell[end - 1], 0xFF);
            }
        }
    }
}

// Every shape is entered once in each cell its box touches, with its first cell, and each cell
// lists its shapes in ShapesOrder order. Large enough to be built in several parallel chunks.
TEST(MakeDevidedStructure, LargeStructureMatchesTheCellRules)
{
    // A fixed seed makes each run build the same shapes.
    std::mt19937 random(7);
    std::uniform_int_distribution<int32_t> coordinate(0, 100000), size(0, 9000), slot(0, 5);
    std::vector<TShapeBox> shapes;
    for (int i = 0; i < 200000; ++i) {
        const TPoint min{coordinate(random), coordinate(random)};
        // Slots are multiples of 40 from 0 to 200. Heights are a tenth of the drawn size, so the
        // shapes are flat and span more columns than rows.
        shapes.push_back({slot(random) * 40, min, {min.X + size(random), min.Y + size(random) / 10}});
    }
    TGDS2Stream stream = MakeStream({MakeStructure("BIG", shapes)});
    MakeDevidedStructure(stream, 1000);
    const TSTRUCTURE& s = stream.Structures[0];
    const TDEVIDEDSTRUCTUREBYLAYER& index = stream.DevidedStructuresByLayer.at(0);

    // Expected entries per slot and cell (index x * 16 + y), counted by walking each shape's span
    // of cells under DevidedCell.
    std::vector<std::array<int64_t, 256>> expectedCounts(LayerSlotCount);
    for (const TELEMENTSHAPE& p : s.Shapes) {
        const int x0 = DevidedCell(p.PointMin.X, s.PointMin.X, index.CellWidth);
        const int x1 = DevidedCell(p.PointMax.X, s.PointMin.X, index.CellWidth);
        const int y0 = DevidedCell(p.PointMin.Y, s.PointMin.Y, index.CellHeight);
        const int y1 = DevidedCell(p.PointMax.Y, s.PointMin.Y, index.CellHeight);
        for (int x = x0; x <= x1; ++x) {
            for (int y = y0; y <= y1; ++y)
                ++expectedCounts[p.LAYER][static_cast<size_t>(x * 16 + y)];
        }
    }
    for (int l = 0; l < LayerSlotCount; ++l) {
        int64_t slotEntries = 0;
        for (int x = 0; x < 16; ++x) {
            for (int y = 0; y < 16; ++y) {
                ASSERT_EQ(index.ShapesCountXYByLayer(l, x, y), expectedCounts[static_cast<size_t>(l)][static_cast<size_t>(x * 16 + y)]);
                const auto [begin, end] = index.CellRange(l, x, y);
                slotEntries += end - begin;
                for (uint32_t k = begin; k < end; ++k) {
                    const TELEMENTSHAPE& p = s.Shapes[index.Entries[k]];
                    ASSERT_EQ(p.LAYER, l);
                    // Within a cell, shape positions strictly increase.
                    ASSERT_TRUE(k == begin || index.Entries[k - 1] < index.Entries[k]) << "ShapesOrder order";
                    const int firstX = DevidedCell(p.PointMin.X, s.PointMin.X, index.CellWidth);
                    const int firstY = DevidedCell(p.PointMin.Y, s.PointMin.Y, index.CellHeight);
                    ASSERT_EQ(index.FirstCell[k], (firstX << 4) | firstY);
                    // A shape's first cell is never right of or above a cell that lists it.
                    ASSERT_TRUE(firstX <= x && firstY <= y);
                }
            }
        }
        // A slot's total counts a shape once per cell it touches, not once per shape.
        EXPECT_EQ(index.ShapesCountByLayer[static_cast<size_t>(l)], slotEntries);
    }
}

} // namespace
