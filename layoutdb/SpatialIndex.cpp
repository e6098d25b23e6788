/*
 * Builds, for each structure with more shapes than a limit, a grid index: per layer slot that has
 * shapes, a block of cells, each listing the positions of shapes whose box touches it. BuildIndex
 * counts entries over chunks of shapes in parallel, turns the per-chunk counts into offsets in
 * CellStart, then fills the entries in parallel at those offsets. Counts and cursors are per
 * chunk, so no two threads write the same place.
 */
#include "layoutdb/SpatialIndex.h"

#include "common/ParallelFor.h"

#include <QThreadPool>

#include <algorithm>
#include <limits>

namespace {

constexpr int Cells = TDEVIDEDSTRUCTUREBYLAYER::Cells;
constexpr int CellsPerBlock = Cells * Cells;
// One offset per cell plus a closing one, so cell c spans CellStart[c] to CellStart[c + 1].
constexpr size_t BlockStride = CellsPerBlock + 1;  // CellStart offsets per slot block
constexpr size_t ShapesPerChunk = size_t{1} << 16;  // below this a chunk is not worth a thread

// The cells a shape touches, packed as first column | last column << 4 | first row << 8 |
// last row << 12.
uint16_t ShapeCellRange(const TShapeBoxRecord& shape, TPoint origin, int32_t cellWidth, int32_t cellHeight)
{
    // Four-bit fields suffice because DevidedCell never returns more than 15.
    const int x0 = DevidedCell(shape.PointMin.X, origin.X, cellWidth);
    const int x1 = DevidedCell(shape.PointMax.X, origin.X, cellWidth);
    const int y0 = DevidedCell(shape.PointMin.Y, origin.Y, cellHeight);
    const int y1 = DevidedCell(shape.PointMax.Y, origin.Y, cellHeight);
    return static_cast<uint16_t>(x0 | x1 << 4 | y0 << 8 | y1 << 12);
}

template <typename Visit>
void ForEachCellOf(uint16_t range, Visit visit)
{
    // Cells are numbered column times Cells plus row; with 16 a side, columns 1..2 on row 3 give
    // cells 19 and 35.
    const int x0 = range & 15, x1 = (range >> 4) & 15, y0 = (range >> 8) & 15, y1 = range >> 12;
    for (int x = x0; x <= x1; ++x) {
        for (int y = y0; y <= y1; ++y)
            visit(x * Cells + y);
    }
}

// Calls visit(slot, shape position) for the shapes in positions [begin, end) with their slot.
template <typename Visit>
void ForEachShapeWithSlot(const TSTRUCTURE& s, size_t begin, size_t end, Visit visit)
{
    // Shapes are grouped by slot from LayerStart[slot] on, so the slot only moves forwards,
    // skipping empty slots and those ending before begin.
    int slot = 0;
    for (size_t i = begin; i < end; ++i) {
        while (i >= s.Shapes.LayerStart[static_cast<size_t>(slot) + 1])
            ++slot;
        visit(slot, i);
    }
}

// Builds the index of one structure; false when its entries do not fit 32-bit offsets.
bool BuildIndex(const TSTRUCTURE& s, TDEVIDEDSTRUCTUREBYLAYER& index)
{
    index.CellWidth = DevidedCellSize(s.PointMin.X, s.PointMax.X);
    index.CellHeight = DevidedCellSize(s.PointMin.Y, s.PointMax.Y);
    index.Origin = s.PointMin;
    index.ShapesCountByLayer.fill(0);
    index.SlotBlock.fill(-1);
    // Only slots with shapes get a block, numbered densely in slot order.
    int32_t blockCount = 0;
    for (int slot = 0; slot < LayerSlotCount; ++slot) {
        if (s.ShapesCountByLayer(slot) > 0)
            index.SlotBlock[static_cast<size_t>(slot)] = blockCount++;
    }

    const size_t shapeCount = std::min<size_t>(s.Shapes.size(), s.Shapes.LayerStart[LayerSlotCount]);
    const size_t threads = static_cast<size_t>(std::max(1, QThreadPool::globalInstance()->maxThreadCount()));
    // One chunk per 65536 shapes, between one and the thread count. Example: 300000 shapes, 8
    // threads: 4 chunks of 75000; trailing chunks can be short or empty.
    const size_t chunkCount = std::clamp<size_t>(shapeCount / ShapesPerChunk, 1, threads);
    const size_t chunkSize = (shapeCount + chunkCount - 1) / chunkCount;
    const size_t cellsTotal = static_cast<size_t>(blockCount) * CellsPerBlock;
    auto forEachShapeOfChunk = [&](int chunk, auto visit) {
        const size_t begin = std::min(shapeCount, static_cast<size_t>(chunk) * chunkSize);
        ForEachShapeWithSlot(s, begin, std::min(shapeCount, begin + chunkSize), visit);
    };

    // Count pass: each chunk counts its shapes' cell entries (the fill pass works the cells out
    // again rather than keeping them).
    std::vector<std::vector<uint32_t>> chunkCounts(chunkCount);
    ParallelFor(0, static_cast<int>(chunkCount) - 1, [&](int chunk) {
        std::vector<uint32_t>& counts = chunkCounts[static_cast<size_t>(chunk)];
        counts.assign(cellsTotal, 0);
        forEachShapeOfChunk(chunk, [&](int slot, size_t i) {
            const uint16_t range = ShapeCellRange(s.Shapes.Boxes[i], index.Origin, index.CellWidth, index.CellHeight);
            uint32_t* blockCounts = counts.data() + static_cast<size_t>(index.SlotBlock[static_cast<size_t>(slot)]) * CellsPerBlock;
            ForEachCellOf(range, [blockCounts](int cell) { ++blockCounts[cell]; });
        });
    });

    // Offsets: cells in block order, within a cell the chunks in order, so that every cell keeps
    // its shapes in ShapesOrder order. Each chunk's counts become its write positions.
    index.CellStart.assign(static_cast<size_t>(blockCount) * BlockStride, 0);
    uint64_t total = 0;
    for (int slot = 0; slot < LayerSlotCount; ++slot) {
        const int32_t block = index.SlotBlock[static_cast<size_t>(slot)];
        if (block < 0)
            continue;
        const uint64_t blockFirst = total;
        for (size_t cell = 0; cell < CellsPerBlock; ++cell) {
            // Offsets are an exclusive running sum. A position cast below may be truncated once
            // total passes 2^32 - 1 within a cell, but the next check then returns false before
            // any fill.
            if (total > std::numeric_limits<uint32_t>::max())
                return false;
            index.CellStart[static_cast<size_t>(block) * BlockStride + cell] = static_cast<uint32_t>(total);
            for (std::vector<uint32_t>& counts : chunkCounts) {
                uint32_t& count = counts[static_cast<size_t>(block) * CellsPerBlock + cell];
                const uint64_t position = total;
                total += count;
                count = static_cast<uint32_t>(position);  // checked against the limit below
            }
        }
        if (total > std::numeric_limits<uint32_t>::max())
            return false;
        index.CellStart[static_cast<size_t>(block) * BlockStride + CellsPerBlock] = static_cast<uint32_t>(total);
        // Counts cell entries: a shape touching four cells counts four times.
        index.ShapesCountByLayer[static_cast<size_t>(slot)] = static_cast<int32_t>(
            std::min<uint64_t>(total - blockFirst, std::numeric_limits<int32_t>::max()));
    }

    // Fill pass: each chunk writes only the positions its counts reserved.
    index.Entries.Reset(total, shapeCount);
    index.FirstCell.resize(total);
    ParallelFor(0, static_cast<int>(chunkCount) - 1, [&](int chunk) {
        std::vector<uint32_t>& cursor = chunkCounts[static_cast<size_t>(chunk)];
        forEachShapeOfChunk(chunk, [&](int slot, size_t i) {
            const uint16_t range = ShapeCellRange(s.Shapes.Boxes[i], index.Origin, index.CellWidth, index.CellHeight);
            // First column in the high nibble, first row in the low one: column 2, row 5 gives 37.
            const auto firstCell = static_cast<uint8_t>(((range & 15) << 4) | ((range >> 8) & 15));
            uint32_t* blockCursor = cursor.data() + static_cast<size_t>(index.SlotBlock[static_cast<size_t>(slot)]) * CellsPerBlock;
            ForEachCellOf(range, [&](int cell) {
                // Each cursor starts at its chunk's reserved offset, so chunks never overlap.
                const uint32_t at = blockCursor[cell]++;
                index.Entries.Set(at, static_cast<uint32_t>(i));
                index.FirstCell[at] = firstCell;
            });
        });
    });
    return true;
}

} // namespace

int32_t DevidedCellSize(int32_t boxMin, int32_t boxMax)
{
    // Example: box 0..100 gives cells of 6; coordinate 100 gives 16, limited to 15.
    const int64_t size = (int64_t{boxMax} - boxMin) / Cells;
    return static_cast<int32_t>(std::max<int64_t>(size, 1));
}

int DevidedCell(int64_t coordinate, int32_t origin, int32_t cellSize)
{
    const int64_t offset = coordinate - origin;
    // Coordinates at or before the origin fall into cell 0.
    if (offset <= 0 || cellSize <= 0)
        return 0;
    return static_cast<int>(std::min<int64_t>(offset / cellSize, Cells - 1));
}

void MakeDevidedStructure(TGDS2Stream& stream, int32_t elementCountLimitToMakeAddressIndex)
{
    stream.DevidedStructuresByLayer.clear();
    for (TSTRUCTURE& s : stream.Structures) {
        // Reset first so that no structure keeps a stale index; a failed build leaves -1.
        s.DevidedStructureByLayerIndex = -1;
        if (s.ShapesCount <= elementCountLimitToMakeAddressIndex || s.Shapes.empty())
            continue;
        TDEVIDEDSTRUCTUREBYLAYER index;
        if (!BuildIndex(s, index))
            continue;
        s.DevidedStructureByLayerIndex = static_cast<int32_t>(stream.DevidedStructuresByLayer.size());
        stream.DevidedStructuresByLayer.push_back(std::move(index));
    }
}
