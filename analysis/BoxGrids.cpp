/*
 * Builds the search grids of TBoxGrids and sizes them ahead of time. The constructor finds the
 * filed boxes' common box and makes one level per size GridSizes gives. It files each box on one
 * level in every cell it covers, storing each level as Start offsets into Entries, filled by a
 * counting pass, a prefix sum and a fill pass. BytesFor sizes memory for a box count from the same
 * GridSizes.
 */
#include "analysis/BoxGrids.h"

#include <cmath>

namespace {

constexpr int64_t MostCellsPerAxis = 1024;

// The grids for n boxes: 1, 4, 16 ... cells per axis, up to the first at least twice sqrt(n)
// (finer ones would only cost memory) and at most 1024.
std::vector<int64_t> GridSizes(int64_t n)
{
    // For 100 boxes the finest needed is 20, giving sizes 1, 4, 16, 64; one box gives 1, 4; 262144
    // boxes or more reach the 1024 cap.
    const double finest = std::sqrt(static_cast<double>(std::max<int64_t>(n, 1))) * 2.0;
    std::vector<int64_t> sizes;
    for (int64_t cells = 1; cells <= MostCellsPerAxis; cells *= 4) {
        sizes.push_back(cells);
        if (static_cast<double>(cells) >= finest)
            break;
    }
    return sizes;
}

} // namespace

uint64_t TBoxGrids::BytesFor(int64_t count)
{
    uint64_t bytes = static_cast<uint64_t>(std::max<int64_t>(count, 0)) * (4 * sizeof(int64_t) + sizeof(uint8_t));
    for (const int64_t cells : GridSizes(count))
        bytes += static_cast<uint64_t>(cells * cells + 1) * sizeof(uint32_t) * 2;  // the starts and their fill copy
    return bytes;
}

TBoxGrids::TBoxGrids(std::span<const TGridBox> boxes, std::span<const int32_t> filed) : Boxes_(boxes)
{
    // With nothing filed there are no levels, and both searches return at once.
    if (filed.empty())
        return;
    Area_ = boxes[static_cast<size_t>(filed.front())];
    for (int32_t i : filed) {
        const TGridBox& b = boxes[static_cast<size_t>(i)];
        Area_.MinX = std::min(Area_.MinX, b.MinX);
        Area_.MinY = std::min(Area_.MinY, b.MinY);
        Area_.MaxX = std::max(Area_.MaxX, b.MaxX);
        Area_.MaxY = std::max(Area_.MaxY, b.MaxY);
    }
    // The scale divides by the width plus one so the highest coordinate lands in the last cell:
    // over 0..999 with 4 cells, x = 999 gives 3.996, cell 3.
    for (const int64_t cells : GridSizes(static_cast<int64_t>(filed.size())))
        Levels_.push_back({cells, static_cast<double>(cells) / static_cast<double>(Area_.MaxX - Area_.MinX + 1),
                           static_cast<double>(cells) / static_cast<double>(Area_.MaxY - Area_.MinY + 1), {}, {}});
    // Each box on the finest grid where it covers at most two cells each way.
    std::vector<uint8_t> levelOf(filed.size(), 0);
    for (size_t k = 0; k < filed.size(); ++k) {
        const TGridBox& b = boxes[static_cast<size_t>(filed[k])];
        // From the finest level down to level 1; a box that spans more than two cells on each of
        // these stays on level 0, whose one cell holds everything.
        for (size_t l = Levels_.size(); l-- > 1;) {
            const TLevel& level = Levels_[l];
            if (level.CellX(b.MaxX, Area_) - level.CellX(b.MinX, Area_) <= 1 && level.CellY(b.MaxY, Area_) - level.CellY(b.MinY, Area_) <= 1) {
                levelOf[k] = static_cast<uint8_t>(l);
                break;
            }
        }
    }
    for (size_t l = 0; l < Levels_.size(); ++l) {
        TLevel& level = Levels_[l];
        const auto cellCount = static_cast<size_t>(level.Cells * level.Cells);
        level.Start.assign(cellCount + 1, 0);
        const auto eachCell = [&](const TGridBox& b, auto&& f) {
            const int64_t x0 = level.CellX(b.MinX, Area_), y0 = level.CellY(b.MinY, Area_);
            for (int64_t x = x0; x <= level.CellX(b.MaxX, Area_); ++x)
                for (int64_t y = y0; y <= level.CellY(b.MaxY, Area_); ++y)
                    f(level.CellIndex(x, y), x0, y0);
        };
        for (size_t k = 0; k < filed.size(); ++k)
            if (levelOf[k] == l)
                eachCell(boxes[static_cast<size_t>(filed[k])], [&](size_t c, int64_t, int64_t) { ++level.Start[c + 1]; });
        for (size_t c = 0; c < cellCount; ++c)
            level.Start[c + 1] += level.Start[c];
        level.Entries.resize(level.Start[cellCount]);
        // Each cell's next free slot, starting at its offset.
        std::vector<uint32_t> fill(level.Start.begin(), level.Start.end() - 1);
        for (size_t k = 0; k < filed.size(); ++k)
            if (levelOf[k] == l)
                eachCell(boxes[static_cast<size_t>(filed[k])], [&](size_t c, int64_t x0, int64_t y0) {
                    // The lower-left cell goes with the entry so ForEachMeeting can report each
                    // box once; at most 1024 cells per axis fit uint16_t.
                    level.Entries[fill[c]++] = {filed[k], static_cast<uint16_t>(x0), static_cast<uint16_t>(y0)};
                });
    }
}
