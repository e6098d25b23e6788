#pragma once
// A list of analysis elements whose outlines lie in one point pool: an element points at its
// first point (XYData, nullptr when it keeps none: a rectangle is read from its box), so that a
// list of millions of shapes holds two blocks instead of one small block per shape.
#include "common/Geometry.h"
#include "common/UninitialisedAllocator.h"

#include <algorithm>
#include <array>
#include <span>
#include <vector>

// A pool is sized and then filled, or appended to: a resize leaves its points unwritten.
using TOutlinePoints = std::vector<TPoint, TUnconstructedAllocator<TPoint>>;

// The five-point outline of a box: (min X, min Y), (max X, min Y), (max X, max Y), (min X, max Y),
// (min X, min Y).
constexpr size_t BoxOutlinePoints = 5;
constexpr std::array<TPoint, BoxOutlinePoints> BoxCorners(TPoint min, TPoint max)
{
    return {{min, {max.X, min.Y}, max, {min.X, max.Y}, min}};
}

// The outline of a pooled element as it is read: its points in its list's pool, or a rectangle's
// five box corners (BoxCorners, or the same the other way round), made here. Its points live as
// long as it does.
class TPooledOutline {
public:
    TPooledOutline(const TPoint* points, int32_t count)
        : Pooled_(points), Count_(points == nullptr ? 0 : static_cast<size_t>(std::max(count, 0)))
    {
    }
    TPooledOutline(TPoint min, TPoint max, bool reversed = false) : Box_(BoxCorners(min, max)), Count_(Box_.size())
    {
        if (reversed)
            std::reverse(Box_.begin(), Box_.end());
    }

    const TPoint* begin() const { return Pooled_ != nullptr ? Pooled_ : Box_.data(); }
    const TPoint* end() const { return begin() + Count_; }
    size_t size() const { return Count_; }
    bool empty() const { return Count_ == 0; }
    const TPoint& operator[](size_t i) const { return begin()[i]; }
    operator std::span<const TPoint>() const& { return {begin(), Count_}; }
    operator std::span<const TPoint>() const&& = delete;  // would outlive a rectangle's corners

private:
    std::array<TPoint, BoxOutlinePoints> Box_{};
    const TPoint* Pooled_ = nullptr;
    size_t Count_ = 0;
};

// TElement has a member `const TPoint* XYData`. A move keeps the elements' pointers; a copy points
// its elements into its own pool; an append that moves the pool takes them along. TAllocator is
// the elements' (see common/UninitialisedAllocator.h).
template <class TElement, class TAllocator = std::allocator<TElement>>
struct TOutlinePoolList {
    std::vector<TElement, TAllocator> Elements;
    TOutlinePoints Points;

    TOutlinePoolList() = default;
    TOutlinePoolList(TOutlinePoolList&&) noexcept = default;
    TOutlinePoolList& operator=(TOutlinePoolList&&) noexcept = default;
    TOutlinePoolList(const TOutlinePoolList& other) : Elements(other.Elements), Points(other.Points)
    {
        Rebase(other.Points.data(), Points.data());
    }
    TOutlinePoolList& operator=(const TOutlinePoolList& other)
    {
        if (this != &other)
            *this = TOutlinePoolList(other);
        return *this;
    }

    size_t size() const { return Elements.size(); }
    bool empty() const { return Elements.empty(); }
    const TElement* data() const { return Elements.data(); }
    TElement& operator[](size_t i) { return Elements[i]; }
    const TElement& operator[](size_t i) const { return Elements[i]; }
    auto begin() { return Elements.begin(); }
    auto end() { return Elements.end(); }
    auto begin() const { return Elements.begin(); }
    auto end() const { return Elements.end(); }

    // Appends an element with its outline points (none: it points nowhere).
    void Add(TElement element, std::span<const TPoint> xy)
    {
        element.XYData = nullptr;
        if (!xy.empty()) {
            if (xy.size() > Points.capacity() - Points.size()) {
                TOutlinePoints grown;
                grown.reserve(std::max(Points.capacity() * 2, Points.size() + xy.size()));
                grown.insert(grown.end(), Points.begin(), Points.end());
                Rebase(Points.data(), grown.data());
                Points.swap(grown);
            }
            element.XYData = Points.data() + Points.size();
            Points.insert(Points.end(), xy.begin(), xy.end());
        }
        Elements.push_back(element);
    }
    // Empties the list and keeps its room for the next filling.
    void clear()
    {
        Elements.clear();
        Points.clear();
    }
    // Empties the list and gives its memory back.
    void Release()
    {
        decltype(Elements)().swap(Elements);
        TOutlinePoints().swap(Points);
    }

private:
    // The elements pointed into a pool that begins at `from`; they point into the same places of
    // one that begins at `to`.
    void Rebase(const TPoint* from, const TPoint* to)
    {
        for (TElement& e : Elements)
            if (e.XYData != nullptr)
                e.XYData = to + (e.XYData - from);
    }
};
