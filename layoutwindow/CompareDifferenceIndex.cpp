#include "layoutwindow/CompareDifferenceIndex.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numeric>

namespace {

// A box with its corners in order, in 64 bits.
struct TBox {
    int64_t X0, Y0, X1, Y1;
};

TBox BoxOf(const TCompareElement& e)
{
    return {std::min<int64_t>(e.PointMin.X, e.PointMax.X), std::min<int64_t>(e.PointMin.Y, e.PointMax.Y),
            std::max<int64_t>(e.PointMin.X, e.PointMax.X), std::max<int64_t>(e.PointMin.Y, e.PointMax.Y)};
}

bool Meets(const TBox& a, const TBox& b)
{
    return a.X1 >= b.X0 && a.X0 <= b.X1 && a.Y1 >= b.Y0 && a.Y0 <= b.Y1;
}

int64_t FloorDiv(int64_t a, int64_t b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// Elements per cell of the finest level, were they all filed there.
constexpr int64_t ElementsPerCell = 4;

}  // namespace

void TCompareDifferenceIndex::Clear()
{
    Count_ = 0;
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
    const int64_t column = (box.X0 - Origin_.X) / level.CellSize;
    const int64_t row = (box.Y0 - Origin_.Y) / level.CellSize;
    return level.FirstBucket + static_cast<size_t>(row * level.Columns + column);
}

void TCompareDifferenceIndex::Build(std::span<const TCompareElement> elements)
{
    Clear();
    if (elements.empty() || elements.size() >= UINT32_MAX)
        return;
    Count_ = elements.size();
    // The cells are laid over the lower-left corners, so that a few far-reaching boxes do not
    // make them coarse; the levels go on until a cell is as large as the largest box.
    TBox all = BoxOf(elements.front());
    TBox corners{all.X0, all.Y0, all.X0, all.Y0};
    int64_t largest = 0;
    for (const TCompareElement& e : elements) {
        const TBox b = BoxOf(e);
        all = {std::min(all.X0, b.X0), std::min(all.Y0, b.Y0), std::max(all.X1, b.X1), std::max(all.Y1, b.Y1)};
        corners = {std::min(corners.X0, b.X0), std::min(corners.Y0, b.Y0), std::max(corners.X1, b.X0), std::max(corners.Y1, b.Y0)};
        largest = std::max({largest, b.X1 - b.X0, b.Y1 - b.Y0});
    }
    Min_ = {static_cast<int32_t>(all.X0), static_cast<int32_t>(all.Y0)};
    Max_ = {static_cast<int32_t>(all.X1), static_cast<int32_t>(all.Y1)};
    Origin_ = {static_cast<int32_t>(corners.X0), static_cast<int32_t>(corners.Y0)};
    const int64_t width = corners.X1 - corners.X0, height = corners.Y1 - corners.Y0;
    // About ElementsPerCell elements a cell on the finest level, and no more columns or rows than
    // cells, however narrow the corners lie.
    const int64_t cells = std::max<int64_t>(1, static_cast<int64_t>(Count_) / ElementsPerCell);
    const double side = std::max(std::sqrt(static_cast<double>(width + 1) * static_cast<double>(height + 1) / static_cast<double>(cells)),
                                 static_cast<double>(std::max(width, height) + 1) / static_cast<double>(cells));
    size_t buckets = 0;
    for (int64_t size = std::max<int64_t>(1, static_cast<int64_t>(std::ceil(side)));; size *= 2) {
        const TLevel level{size, width / size + 1, height / size + 1, buckets};
        Levels_.push_back(level);
        buckets += static_cast<size_t>(level.Columns * level.Rows);
        if (size >= largest)
            break;
    }
    // Counted, then placed in list order: each bucket's positions ascend.
    BucketStart_.assign(buckets + 1, 0);
    for (const TCompareElement& e : elements)
        ++BucketStart_[BucketOf(e) + 1];
    std::partial_sum(BucketStart_.begin(), BucketStart_.end(), BucketStart_.begin());
    std::vector<uint32_t> next(BucketStart_.begin(), BucketStart_.end() - 1);
    Positions_.resize(Count_);
    for (size_t k = 0; k < Count_; ++k)
        Positions_[next[BucketOf(elements[k])]++] = static_cast<uint32_t>(k);
}

int64_t TCompareDifferenceIndex::Find(std::span<const TCompareElement> elements, TPoint min, TPoint max, std::vector<uint32_t>& positions) const
{
    positions.clear();
    if (Count_ == 0 || elements.size() != Count_)
        return 0;
    const TBox query{std::min<int64_t>(min.X, max.X), std::min<int64_t>(min.Y, max.Y), std::max<int64_t>(min.X, max.X),
                     std::max<int64_t>(min.Y, max.Y)};
    const TBox all{Min_.X, Min_.Y, Max_.X, Max_.Y};
    if (!Meets(all, query))
        return 0;
    if (query.X0 <= all.X0 && query.Y0 <= all.Y0 && query.X1 >= all.X1 && query.Y1 >= all.Y1) {
        positions.resize(Count_);
        std::iota(positions.begin(), positions.end(), 0u);
        return static_cast<int64_t>(Count_);
    }
    // The cells of every level hand their elements over unordered; marks put them in list order.
    std::vector<uint64_t> marks((Count_ + 63) / 64, 0);
    int64_t tested = 0;
    for (const TLevel& level : Levels_) {
        const int64_t s = level.CellSize;
        const int64_t c0 = std::clamp<int64_t>(FloorDiv(query.X0 - s - Origin_.X, s), 0, level.Columns - 1);
        const int64_t c1 = FloorDiv(query.X1 - Origin_.X, s);
        const int64_t r0 = std::clamp<int64_t>(FloorDiv(query.Y0 - s - Origin_.Y, s), 0, level.Rows - 1);
        const int64_t r1 = FloorDiv(query.Y1 - Origin_.Y, s);
        if (c1 < 0 || r1 < 0)
            continue;
        const int64_t columnLast = std::min(c1, level.Columns - 1), rowLast = std::min(r1, level.Rows - 1);
        for (int64_t row = r0; row <= rowLast; ++row) {
            const size_t first = level.FirstBucket + static_cast<size_t>(row * level.Columns);
            for (uint32_t k = BucketStart_[first + static_cast<size_t>(c0)]; k < BucketStart_[first + static_cast<size_t>(columnLast) + 1]; ++k) {
                const uint32_t position = Positions_[k];
                ++tested;
                if (Meets(BoxOf(elements[position]), query))
                    marks[position / 64] |= uint64_t{1} << (position % 64);
            }
        }
    }
    for (size_t w = 0; w < marks.size(); ++w)
        for (uint64_t bits = marks[w]; bits != 0; bits &= bits - 1)
            positions.push_back(static_cast<uint32_t>(w * 64 + static_cast<size_t>(std::countr_zero(bits))));
    return tested;
}
