#pragma once
// A search grid over one layer's compare differences, made once per result: it finds those whose
// box meets a rectangle without visiting the others, in list order. The grid has levels of
// square cells, each level's cells twice as wide as the last; a difference is filed once, on the
// first level whose cells are at least as wide and as high as its box, in the cell of its box's
// lower-left corner. So a rectangle is met only by what is filed in the cells it covers and in
// those one cell to their left and below. Every box is kept as two corners in order, whichever
// way round PointMin and PointMax lie.
#include "analysis/LayerCompare.h"

#include <cstdint>
#include <span>
#include <vector>

class TCompareDifferenceIndex {
public:
    // Measures the elements' boxes (PointMin..PointMax): enough for a search whose rectangle holds
    // them all.
    void Measure(std::span<const TCompareElement> elements);
    // Whether min..max holds every box Measure saw.
    bool Holds(TPoint min, TPoint max) const;
    // Files the elements Measure saw into the grid, once. A list of more than 2^31 elements is not
    // filed.
    void File(std::span<const TCompareElement> elements);
    // The bytes File will take at its peak (0 when it files nothing), from what Measure saw.
    uint64_t FilingBytes() const;
    // The bytes a Find over count elements takes at the most besides what it finds: its marks.
    static uint64_t SearchBytes(size_t count) { return (count + 63) / 64 * sizeof(uint64_t); }
    // Empties the grid and gives its memory back.
    void Clear();
    size_t HeldBytes() const
    {
        return Levels_.capacity() * sizeof(TLevel) + (BucketStart_.capacity() + Positions_.capacity()) * sizeof(uint32_t);
    }

    // The positions, ascending, of the elements (the list Measure was given) whose box meets
    // min..max, edges included; without the grid every box is tested. Returns how many elements
    // were looked at: those of the cells searched, or all of them.
    int64_t Find(std::span<const TCompareElement> elements, TPoint min, TPoint max, std::vector<uint32_t>& positions) const;

private:
    struct TLevel {
        int64_t CellSize = 1;
        int64_t Columns = 1, Rows = 1;
        size_t FirstBucket = 0;
    };
    size_t BucketOf(const TCompareElement& element) const;
    // The levels of the grid for what Measure saw, and how many cells they have.
    std::vector<TLevel> PlanLevels() const;
    static size_t BucketCount(const std::vector<TLevel>& levels);

    size_t Count_ = 0;
    bool Filed_ = false;
    TPoint Min_, Max_;          // the box of every element
    TPoint Origin_;             // the lowest lower-left corner of the boxes: where the cells start
    TPoint CornersMax_;         // the highest lower-left corner
    int64_t Largest_ = 0;       // the widest or highest box's extent
    std::vector<TLevel> Levels_;
    std::vector<uint32_t> BucketStart_;  // per bucket where its positions begin, and the end
    std::vector<uint32_t> Positions_;    // bucket by bucket, ascending in each
};
