/*
 * Builds and searches a grid of several levels over compare-difference boxes, so that a rectangle
 * query visits only the cells it can reach. Measure scans the list in parallel blocks for the
 * overall box, the span of the lower-left corners and the largest box extent. PlanLevels turns
 * those figures into levels of doubling cell size. File counting-sorts element positions into one
 * flat bucket array that runs across all levels, and Find walks the cells each level's rectangle
 * reaches, returning matches in ascending order. Measure must see the same list that File and Find
 * are later given.
 */
#include "layoutwindow/CompareDifferenceIndex.h"

#include "common/ParallelFor.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numeric>

namespace {

// A box with its corners in order, in 64 bits.
struct TBox {
    // 64 bits keep differences of 32-bit coordinates, such as widths and offsets from the origin,
    // from overflowing.
    int64_t X0, Y0, X1, Y1;
};

TBox BoxOf(const TCompareElement& e)
{
    return {std::min<int64_t>(e.PointMin.X, e.PointMax.X), std::min<int64_t>(e.PointMin.Y, e.PointMax.Y),
            std::max<int64_t>(e.PointMin.X, e.PointMax.X), std::max<int64_t>(e.PointMin.Y, e.PointMax.Y)};
}

// Both axes use closed intervals, so boxes that only touch at an edge or a corner count as
// meeting.
bool Meets(const TBox& a, const TBox& b)
{
    return a.X1 >= b.X0 && a.X0 <= b.X1 && a.Y1 >= b.Y0 && a.Y0 <= b.Y1;
}

// Rounds toward minus infinity for a positive divisor, where C++ division truncates toward zero:
// FloorDiv(-1, 4) gives -((1 + 3) / 4) = -1, not 0.
int64_t FloorDiv(int64_t a, int64_t b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// The passes over the elements share blocks out among threads.
constexpr size_t BlockSize = 65536;

// Rounds up: 65537 elements make 2 blocks, and the last block holds 1 element.
int BlockCount(size_t count) { return static_cast<int>((count + BlockSize - 1) / BlockSize); }

std::span<const TCompareElement> Block(std::span<const TCompareElement> elements, int block)
{
    const size_t first = static_cast<size_t>(block) * BlockSize;
    // The last block is cut to what remains, because first is below the size for every block index
    // below BlockCount.
    return elements.subspan(first, std::min(BlockSize, elements.size() - first));
}

// Elements per cell of the finest level, were they all filed there.
constexpr int64_t ElementsPerCell = 4;
// At most this many elements are filed: their buckets stay below 2^32.
constexpr size_t MaximumCount = size_t{1} << 31;

}  // namespace

void TCompareDifferenceIndex::Clear()
{
    Count_ = 0;
    Filed_ = false;
    // Swapping with empty vectors frees their capacity, which clear() would keep, so HeldBytes
    // drops to zero.
    std::vector<TLevel>().swap(Levels_);
    std::vector<uint32_t>().swap(BucketStart_);
    std::vector<uint32_t>().swap(Positions_);
}

size_t TCompareDifferenceIndex::BucketOf(const TCompareElement& element) const
{
    const TBox box = BoxOf(element);
    const int64_t extent = std::max(box.X1 - box.X0, box.Y1 - box.Y0);
    // The last level's cells hold the whole box, so every element finds a level.
    size_t k = 0;
    while (k + 1 < Levels_.size() && Levels_[k].CellSize < extent)
        ++k;
    const TLevel& level = Levels_[k];
    // Column and row come from the lower-left corner alone. Origin_ is the lowest such corner and
    // Columns is width / size + 1 on each level, so both stay in range. Example: with Origin_.X 0
    // and CellSize 10, X0 25 gives column 2.
    const int64_t column = (box.X0 - Origin_.X) / level.CellSize;
    const int64_t row = (box.Y0 - Origin_.Y) / level.CellSize;
    // A level's buckets follow FirstBucket row by row, so a row's cells are consecutive buckets;
    // Find relies on this.
    return level.FirstBucket + static_cast<size_t>(row * level.Columns + column);
}

void TCompareDifferenceIndex::Measure(std::span<const TCompareElement> elements)
{
    Clear();
    if (elements.empty())
        return;
    Count_ = elements.size();
    // The cells will be laid over the lower-left corners, so that a few far-reaching boxes do not
    // make them coarse; the levels go on until a cell is as large as the largest box.
    struct TExtent {
        TBox All, Corners;
        int64_t Largest = 0;
    };
    std::vector<TExtent> extents(static_cast<size_t>(BlockCount(Count_)));
    // Each block writes only its own extents slot. Since Count_ > 0 and BlockCount rounds up, no
    // block is empty and part.front() exists.
    ParallelFor(0, BlockCount(Count_) - 1, [&](int block) {
        const std::span<const TCompareElement> part = Block(elements, block);
        const TBox first = BoxOf(part.front());
        // Corners starts as the first box's lower-left point, so its X1 and Y1 end up as the
        // highest lower-left corner, not a box edge.
        TExtent x{first, {first.X0, first.Y0, first.X0, first.Y0}, 0};
        for (const TCompareElement& e : part) {
            const TBox b = BoxOf(e);
            x.All = {std::min(x.All.X0, b.X0), std::min(x.All.Y0, b.Y0), std::max(x.All.X1, b.X1), std::max(x.All.Y1, b.Y1)};
            x.Corners = {std::min(x.Corners.X0, b.X0), std::min(x.Corners.Y0, b.Y0), std::max(x.Corners.X1, b.X0), std::max(x.Corners.Y1, b.Y0)};
            x.Largest = std::max({x.Largest, b.X1 - b.X0, b.Y1 - b.Y0});
        }
        extents[static_cast<size_t>(block)] = x;
    });
    // Seeding from the first block means the merge needs no sentinel values.
    TExtent whole = extents.front();
    for (const TExtent& x : extents) {
        whole.All = {std::min(whole.All.X0, x.All.X0), std::min(whole.All.Y0, x.All.Y0), std::max(whole.All.X1, x.All.X1), std::max(whole.All.Y1, x.All.Y1)};
        whole.Corners = {std::min(whole.Corners.X0, x.Corners.X0), std::min(whole.Corners.Y0, x.Corners.Y0), std::max(whole.Corners.X1, x.Corners.X1),
                         std::max(whole.Corners.Y1, x.Corners.Y1)};
        whole.Largest = std::max(whole.Largest, x.Largest);
    }
    Min_ = {static_cast<int32_t>(whole.All.X0), static_cast<int32_t>(whole.All.Y0)};
    Max_ = {static_cast<int32_t>(whole.All.X1), static_cast<int32_t>(whole.All.Y1)};
    Origin_ = {static_cast<int32_t>(whole.Corners.X0), static_cast<int32_t>(whole.Corners.Y0)};
    CornersMax_ = {static_cast<int32_t>(whole.Corners.X1), static_cast<int32_t>(whole.Corners.Y1)};
    Largest_ = whole.Largest;
}

bool TCompareDifferenceIndex::Holds(TPoint min, TPoint max) const
{
    return std::min(min.X, max.X) <= Min_.X && std::min(min.Y, max.Y) <= Min_.Y && std::max(min.X, max.X) >= Max_.X
        && std::max(min.Y, max.Y) >= Max_.Y;
}

std::vector<TCompareDifferenceIndex::TLevel> TCompareDifferenceIndex::PlanLevels() const
{
    std::vector<TLevel> levels;
    if (Count_ == 0)
        return levels;
    const int64_t width = int64_t{CornersMax_.X} - Origin_.X, height = int64_t{CornersMax_.Y} - Origin_.Y;
    // About ElementsPerCell elements a cell on the finest level, and no more columns or rows than
    // cells, however narrow the corners lie.
    const int64_t cells = std::max<int64_t>(1, static_cast<int64_t>(Count_) / ElementsPerCell);
    // Example: 1000 elements give 250 cells. Corners spanning 999 x 999 give sqrt(1000 * 1000 /
    // 250) ≈ 63.2 against 1000 / 250 = 4, so the first CellSize is 64, with 999 / 64 + 1 = 16
    // columns.
    const double side = std::max(std::sqrt(static_cast<double>(width + 1) * static_cast<double>(height + 1) / static_cast<double>(cells)),
                                 static_cast<double>(std::max(width, height) + 1) / static_cast<double>(cells));
    size_t buckets = 0;
    // At least one level is always made. The loop ends on the first size reaching Largest_, so
    // every element's extent fits some level's cells, and FirstBucket is the running total of
    // cells before the level.
    for (int64_t size = std::max<int64_t>(1, static_cast<int64_t>(std::ceil(side)));; size *= 2) {
        const TLevel level{size, width / size + 1, height / size + 1, buckets};
        levels.push_back(level);
        buckets += static_cast<size_t>(level.Columns * level.Rows);
        if (size >= Largest_)
            break;
    }
    return levels;
}

size_t TCompareDifferenceIndex::BucketCount(const std::vector<TLevel>& levels)
{
    // Buckets run level after level, so the end of the last level is the total.
    return levels.back().FirstBucket + static_cast<size_t>(levels.back().Columns * levels.back().Rows);
}

uint64_t TCompareDifferenceIndex::FilingBytes() const
{
    if (Filed_ || Count_ == 0 || Count_ > MaximumCount)
        return 0;
    // This is the same plan File makes, so the estimate matches the vectors File allocates.
    const std::vector<TLevel> levels = PlanLevels();
    const uint64_t buckets = BucketCount(levels);
    // Each element's bucket and position; per bucket its start, kept, and its next free place
    // while they are placed.
    return levels.size() * sizeof(TLevel) + (2 * static_cast<uint64_t>(Count_) + 2 * buckets + 1) * sizeof(uint32_t);
}

void TCompareDifferenceIndex::File(std::span<const TCompareElement> elements)
{
    // Positions and buckets (about as many as elements) are counted in 32 bits.
    if (Filed_ || Count_ == 0 || elements.size() != Count_ || Count_ > MaximumCount)
        return;
    Levels_ = PlanLevels();
    const size_t buckets = BucketCount(Levels_);
    // Each element's bucket, then counted and placed in list order: each bucket's positions ascend.
    std::vector<uint32_t> bucketOf(Count_);
    ParallelFor(0, BlockCount(Count_) - 1, [&](int block) {
        const size_t first = static_cast<size_t>(block) * BlockSize;
        const std::span<const TCompareElement> part = Block(elements, block);
        for (size_t k = 0; k < part.size(); ++k)
            bucketOf[first + k] = static_cast<uint32_t>(BucketOf(part[k]));
    });
    // A counting sort: each element bumps the slot one past its bucket, and the running sum turns
    // counts into starts, with the extra slot ending the last bucket. Example: buckets 2, 0, 2
    // over three buckets give counts 0,1,0,2 and starts 0,1,1,3, so bucket 0 holds position 1 and
    // bucket 2 holds 0 and 2.
    BucketStart_.assign(buckets + 1, 0);
    for (const uint32_t bucket : bucketOf)
        ++BucketStart_[bucket + 1];
    std::partial_sum(BucketStart_.begin(), BucketStart_.end(), BucketStart_.begin());
    // next is a copy used as write cursors, so BucketStart_ keeps the starts.
    std::vector<uint32_t> next(BucketStart_.begin(), BucketStart_.end() - 1);
    Positions_.resize(Count_);
    for (size_t k = 0; k < Count_; ++k)
        Positions_[next[bucketOf[k]]++] = static_cast<uint32_t>(k);
    Filed_ = true;
}

int64_t TCompareDifferenceIndex::Find(std::span<const TCompareElement> elements, TPoint min, TPoint max, std::vector<uint32_t>& positions) const
{
    positions.clear();
    const TBox query{std::min<int64_t>(min.X, max.X), std::min<int64_t>(min.Y, max.Y), std::max<int64_t>(min.X, max.X),
                     std::max<int64_t>(min.Y, max.Y)};
    // A list whose size differs from what Measure saw is scanned in full. An unfiled grid is
    // scanned too, unless the rectangle holds every box, a case answered below without levels.
    if (elements.size() != Count_ || (!Filed_ && !Holds(min, max))) {
        // Not filed: every box is tested.
        for (size_t k = 0; k < elements.size() && k <= UINT32_MAX; ++k)
            if (Meets(BoxOf(elements[k]), query))
                positions.push_back(static_cast<uint32_t>(k));
        return static_cast<int64_t>(elements.size());
    }
    // Reached only when the sizes match, so an empty list returns here before Min_ and Max_ are
    // read.
    if (Count_ == 0)
        return 0;
    const TBox all{Min_.X, Min_.Y, Max_.X, Max_.Y};
    if (!Meets(all, query))
        return 0;
    // The path an unfiled grid takes: every position, ascending.
    if (Holds(min, max)) {
        positions.resize(Count_);
        std::iota(positions.begin(), positions.end(), 0u);
        return static_cast<int64_t>(Count_);
    }
    // The cells of every level hand their elements over unordered; marks put them in list order.
    // The elements of a cell whose corners all lie in the rectangle meet it without a test.
    std::vector<uint64_t> marks((Count_ + 63) / 64, 0);
    auto mark = [&](uint32_t position) { marks[position / 64] |= uint64_t{1} << (position % 64); };
    int64_t lookedAt = 0;
    for (const TLevel& level : Levels_) {
        const int64_t s = level.CellSize;
        // A box filed in column c has its lower-left X in [origin + c*s, origin + (c+1)*s) and a
        // width of at most s, so only boxes from one column left of the rectangle's own first
        // column can reach query.X0. c1 is the last column whose corners can lie at or left of
        // query.X1.
        const int64_t c0 = std::clamp<int64_t>(FloorDiv(query.X0 - s - Origin_.X, s), 0, level.Columns - 1);
        const int64_t c1 = FloorDiv(query.X1 - Origin_.X, s);
        const int64_t r0 = std::clamp<int64_t>(FloorDiv(query.Y0 - s - Origin_.Y, s), 0, level.Rows - 1);
        const int64_t r1 = FloorDiv(query.Y1 - Origin_.Y, s);
        // Here the rectangle lies wholly left of, or below, every corner on this level.
        if (c1 < 0 || r1 < 0)
            continue;
        const int64_t columnLast = std::min(c1, level.Columns - 1), rowLast = std::min(r1, level.Rows - 1);
        // These are the columns whose every possible corner lies within query.X0..X1: the ceiling
        // of (X0 - origin) / s up to the last column whose right edge, origin + (c+1)s - 1, is at
        // most X1. Example: origin 0, s 10 and X 15..47 give c0 0, c1 4 and inside 2..3, so
        // columns 0, 1 and 4 are tested.
        const int64_t insideColumn0 = -FloorDiv(Origin_.X - query.X0, s), insideColumn1 = FloorDiv(query.X1 - Origin_.X - s + 1, s);
        const int64_t insideRow0 = -FloorDiv(Origin_.Y - query.Y0, s), insideRow1 = FloorDiv(query.Y1 - Origin_.Y - s + 1, s);
        for (int64_t row = r0; row <= rowLast; ++row) {
            const size_t first = level.FirstBucket + static_cast<size_t>(row * level.Columns);
            const bool rowInside = row >= insideRow0 && row <= insideRow1;
            // Outside the inside rows these bounds leave the untested run and the third run empty,
            // so the first run covers c0..columnLast.
            const int64_t inside0 = rowInside ? std::max(insideColumn0, c0) : columnLast + 1;
            const int64_t inside1 = rowInside ? std::min(insideColumn1, columnLast) : columnLast;
            auto cells = [&](int64_t from, int64_t to, bool test) {
                if (from > to)
                    return;
                // One range from the start of from to the end of to covers all of those
                // consecutive cells.
                for (uint32_t k = BucketStart_[first + static_cast<size_t>(from)]; k < BucketStart_[first + static_cast<size_t>(to) + 1]; ++k) {
                    const uint32_t position = Positions_[k];
                    if (!test || Meets(BoxOf(elements[position]), query))
                        mark(position);
                }
                // Counted whether tested or not: this is how many filed elements the search
                // touched.
                lookedAt += BucketStart_[first + static_cast<size_t>(to) + 1] - BucketStart_[first + static_cast<size_t>(from)];
            };
            cells(c0, std::min(inside0 - 1, columnLast), true);
            cells(inside0, inside1, false);
            cells(std::max(inside1 + 1, inside0), columnLast, true);
        }
    }
    // Each element is filed once, so the marks hold no repeats, and reading the words in order
    // yields ascending positions. bits &= bits - 1 clears the lowest set bit, which countr_zero
    // has just found.
    for (size_t w = 0; w < marks.size(); ++w)
        for (uint64_t bits = marks[w]; bits != 0; bits &= bits - 1)
            positions.push_back(static_cast<uint32_t>(w * 64 + static_cast<size_t>(std::countr_zero(bits))));
    return lookedAt;
}
