#pragma once
// Pairs of boxes that meet (edges touching count), found by a sweep: the boxes the sweep line
// crosses are kept in a tree ordered by their edges across the sweep, which finds those meeting a
// new box in log n steps plus one per box found. So the cost is n log n plus the pairs found,
// however long, thin or large the boxes are. The sweep goes the way the boxes are short (along Y
// over wires that run along X), so that the line crosses few of them; its range is cut into strips
// swept on all cores, and a pair is found in the strip where the later of its two boxes begins, so
// each pair is visited once.
#include "analysis/RingGeometry.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

class TBoxSweep {
public:
    // How many boxes at least a strip gets.
    static constexpr size_t BoxesPerStrip = 20000;

    // Pairs of a box of `first` and a box of `second`.
    TBoxSweep(std::span<const TSearchBox> first, std::span<const TSearchBox> second, size_t boxesPerStrip = BoxesPerStrip);
    // Pairs within one list.
    explicit TBoxSweep(std::span<const TSearchBox> boxes, size_t boxesPerStrip = BoxesPerStrip);

    // What Run holds at most beside the boxes (bytes).
    uint64_t Bytes() const { return Bytes_; }
    // Strips are numbered 0 .. Strips() - 1.
    int Strips() const { return static_cast<int>(Cuts_.size()) + 1; }

    // Calls meet(strip, a, b) once for each pair that meets: a in `first` and b in `second`, or,
    // within one list, a != b in either order. Calls with the same strip come from one thread, one
    // after another; strips run at the same time.
    void Run(const std::function<void(int strip, int32_t a, int32_t b)>& meet) const;

private:
    void Plan(size_t boxesPerStrip);
    // Where a box begins and ends along the sweep.
    int64_t Begin(const TSearchBox& b) const { return AlongY_ ? b.MinY : b.MinX; }
    int64_t End(const TSearchBox& b) const { return AlongY_ ? b.MaxY : b.MaxX; }
    void Sweep(int strip, const std::function<void(int, int32_t, int32_t)>& meet) const;

    std::span<const TSearchBox> First_, Second_;
    bool Within_ = false;
    bool AlongY_ = false;
    std::vector<int64_t> Cuts_;  // strip s covers X from Cuts_[s - 1] (included) to Cuts_[s] (excluded)
    uint64_t Bytes_ = 0;
};
