#pragma once
// Exact plane geometry on integer points for the Boolean stage of the layer compare: boxes with
// 64-bit edges, cross products and areas in 128 bits, the sweep order of points and the order of
// directions around a point. Nothing here rounds.
#include "common/Geometry.h"

#include <algorithm>
#include <cstdint>
#include <span>

__extension__ typedef __int128 TInt128;

// A box with its edges: 32-bit coordinates, held in 64 bits. Closed: edges touching count.
struct TSearchBox {
    int64_t MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;

    bool Meets(const TSearchBox& other) const { return MinX <= other.MaxX && other.MinX <= MaxX && MinY <= other.MaxY && other.MinY <= MaxY; }
    bool Holds(const TSearchBox& inner) const { return MinX <= inner.MinX && MinY <= inner.MinY && inner.MaxX <= MaxX && inner.MaxY <= MaxY; }
    TSearchBox Joined(const TSearchBox& other) const
    {
        return {std::min(MinX, other.MinX), std::min(MinY, other.MinY), std::max(MaxX, other.MaxX), std::max(MaxY, other.MaxY)};
    }
    static TSearchBox Of(TPoint p) { return {p.X, p.Y, p.X, p.Y}; }
};

// The box of a ring's points; a box at (0, 0) for none.
inline TSearchBox RingBox(std::span<const TPoint> ring)
{
    if (ring.empty())
        return {};
    TSearchBox box = TSearchBox::Of(ring.front());
    for (TPoint p : ring)
        box = {std::min<int64_t>(box.MinX, p.X), std::min<int64_t>(box.MinY, p.Y), std::max<int64_t>(box.MaxX, p.X), std::max<int64_t>(box.MaxY, p.Y)};
    return box;
}

// Twice the signed area of a ring (closed implicitly; a repeated closing point adds nothing):
// positive when it runs counter-clockwise.
inline TInt128 RingDoubleArea(std::span<const TPoint> ring)
{
    TInt128 sum = 0;
    const size_t n = ring.size();
    for (size_t i = 0; i < n; ++i) {
        const TPoint a = ring[i], b = ring[i + 1 < n ? i + 1 : 0];
        sum += TInt128{a.X} * b.Y - TInt128{b.X} * a.Y;
    }
    return sum;
}

// The vector from a to b.
struct TVector {
    int64_t X = 0, Y = 0;
};
inline TVector operator-(TPoint b, TPoint a) { return {int64_t{b.X} - a.X, int64_t{b.Y} - a.Y}; }

inline TInt128 Cross(TVector u, TVector v) { return TInt128{u.X} * v.Y - TInt128{u.Y} * v.X; }

// +1 when p lies to the left of the line from a to b, -1 to its right, 0 on it.
inline int SideOfLine(TPoint a, TPoint b, TPoint p)
{
    const TInt128 c = Cross(b - a, p - a);
    return c > 0 ? 1 : (c < 0 ? -1 : 0);
}

// The order in which a sweep from the bottom up meets points: by Y, then by X.
inline bool SweepBefore(TPoint a, TPoint b) { return a.Y != b.Y ? a.Y < b.Y : a.X < b.X; }
// The same order as one number, for sorting.
inline uint64_t SweepKey(TPoint p)
{
    return (uint64_t{static_cast<uint32_t>(p.Y) ^ 0x80000000u} << 32) | (static_cast<uint32_t>(p.X) ^ 0x80000000u);
}

// Directions around a point, ordered clockwise starting just after `from` and ending with `from`
// itself: ClockwiseFrom(from).Before(a, b) when turning clockwise from `from` meets a before b.
class TClockwiseFrom {
public:
    explicit TClockwiseFrom(TVector from) : From_(from) {}
    bool Before(TVector a, TVector b) const
    {
        const int ha = Half(a), hb = Half(b);
        if (ha != hb)
            return ha < hb;
        return Cross(a, b) < 0;  // b lies clockwise of a
    }
    // Whether d lies strictly inside the turn clockwise from `from` to `to`.
    bool Inside(TVector d, TVector to) const { return !Same(d, From_) && (Same(to, From_) || Before(d, to)); }

private:
    // 0 for directions met in the first half turn clockwise after `from` (up to and including its
    // opposite), 1 for the rest, `from` itself last.
    int Half(TVector a) const
    {
        const TInt128 c = Cross(From_, a);
        if (c < 0)
            return 0;
        if (c > 0)
            return 1;
        const TInt128 dot = TInt128{From_.X} * a.X + TInt128{From_.Y} * a.Y;
        return dot < 0 ? 0 : 2;
    }
    static bool Same(TVector a, TVector b) { return Cross(a, b) == 0 && TInt128{a.X} * b.X + TInt128{a.Y} * b.Y > 0; }

    TVector From_;
};
