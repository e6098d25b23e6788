#pragma once
// Boxes filed for searches by place: on grids of 1, 4, 16 ... up to 1024 cells per axis over the
// boxes' common box, each box on the finest grid where it covers at most two cells each way, so
// that a box is filed at most four times however large it is.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

// A box with its edges: 32-bit coordinates, held in 64 bits.
struct TGridBox {
    int64_t MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;

    bool Holds(const TGridBox& inner) const { return MinX <= inner.MinX && MinY <= inner.MinY && inner.MaxX <= MaxX && inner.MaxY <= MaxY; }
    // Edges touching count.
    bool Meets(const TGridBox& other) const { return MinX <= other.MaxX && other.MinX <= MaxX && MinY <= other.MaxY && other.MinY <= MaxY; }
};

class TBoxGrids {
public:
    // Files boxes[i] for each i in `filed`; the boxes must outlive the grids.
    TBoxGrids(std::span<const TGridBox> boxes, std::span<const int32_t> filed);

    // What grids for `count` boxes take, at most (bytes).
    static uint64_t BytesFor(int64_t count);

    // Calls visit(i) once for each filed box i that holds `box`.
    template <class Visit>
    void ForEachHolding(const TGridBox& box, Visit&& visit) const
    {
        if (Levels_.empty() || !Area_.Holds(box))
            return;
        for (const TLevel& level : Levels_) {
            const size_t c = level.CellIndex(level.CellX(box.MinX, Area_), level.CellY(box.MinY, Area_));
            for (uint32_t k = level.Start[c]; k < level.Start[c + 1]; ++k)
                if (Boxes_[static_cast<size_t>(level.Entries[k].Box)].Holds(box))
                    visit(level.Entries[k].Box);
        }
    }

    // Calls visit(i) once for each filed box i that meets `box`. False, and nothing visited, when
    // the search would look into more than maxCells cells (a box far larger than those filed).
    template <class Visit>
    bool ForEachMeeting(const TGridBox& box, int64_t maxCells, Visit&& visit) const
    {
        if (Levels_.empty() || !Area_.Meets(box))
            return true;
        if (maxCells != std::numeric_limits<int64_t>::max()) {
            int64_t cells = 0;
            for (const TLevel& level : Levels_)
                cells += (level.CellX(box.MaxX, Area_) - level.CellX(box.MinX, Area_) + 1) * (level.CellY(box.MaxY, Area_) - level.CellY(box.MinY, Area_) + 1);
            if (cells > maxCells)
                return false;
        }
        for (const TLevel& level : Levels_) {
            const int64_t x0 = level.CellX(box.MinX, Area_), x1 = level.CellX(box.MaxX, Area_);
            const int64_t y0 = level.CellY(box.MinY, Area_), y1 = level.CellY(box.MaxY, Area_);
            for (int64_t x = x0; x <= x1; ++x)
                for (int64_t y = y0; y <= y1; ++y) {
                    const size_t c = level.CellIndex(x, y);
                    for (uint32_t k = level.Start[c]; k < level.Start[c + 1]; ++k) {
                        const TEntry& entry = level.Entries[k];
                        // Each box once: in the first cell that both cover.
                        if (std::max<int64_t>(x0, entry.CellX) == x && std::max<int64_t>(y0, entry.CellY) == y
                            && Boxes_[static_cast<size_t>(entry.Box)].Meets(box))
                            visit(entry.Box);
                    }
                }
        }
        return true;
    }

private:
    // A filed box with the cell of its lower-left corner.
    struct TEntry {
        int32_t Box;
        uint16_t CellX, CellY;
    };
    struct TLevel {
        int64_t Cells = 1;  // per axis
        double ScaleX = 0, ScaleY = 0;  // cells per unit
        std::vector<uint32_t> Start;  // cell (x, y) = x * Cells + y holds Entries[Start[c] .. Start[c + 1])
        std::vector<TEntry> Entries;

        int64_t CellX(int64_t x, const TGridBox& area) const { return Cell(x - area.MinX, ScaleX); }
        int64_t CellY(int64_t y, const TGridBox& area) const { return Cell(y - area.MinY, ScaleY); }
        // The same everywhere for the same value: filing and searching agree.
        int64_t Cell(int64_t offset, double scale) const { return std::clamp<int64_t>(static_cast<int64_t>(static_cast<double>(offset) * scale), 0, Cells - 1); }
        size_t CellIndex(int64_t x, int64_t y) const { return static_cast<size_t>(x * Cells + y); }
    };

    std::span<const TGridBox> Boxes_;
    TGridBox Area_;
    std::vector<TLevel> Levels_;
};
