#pragma once
// Number conventions shared by the whole program: Round is half to even, doubles are clamped
// before they become integers, coordinate arithmetic is done in 64 bits.
#include <cmath>
#include <cstdint>
#include <limits>


// Round half to even (the default floating-point rounding mode); NaN gives 0.
inline double RoundHalfEven(double v)
{
    if (std::isnan(v))
        return 0.0;
    return std::nearbyint(v);
}

// A double clamped into the 32-bit signed range; NaN gives 0.
inline int32_t ClampToInt32(double v)
{
    if (std::isnan(v))
        return 0;
    if (v <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (v >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(v);
}

inline int32_t ClampToInt32(int64_t v)
{
    if (v < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    if (v > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(v);
}

// Round half to even, then clamp into the 32-bit signed range.
inline int32_t RoundToInt32(double v) { return ClampToInt32(RoundHalfEven(v)); }

inline int64_t ClampToInt64(double v)
{
    if (std::isnan(v))
        return 0;
    if (v <= -9.2233720368547758e18)
        return std::numeric_limits<int64_t>::min();
    if (v >= 9.2233720368547758e18)
        return std::numeric_limits<int64_t>::max();
    return static_cast<int64_t>(v);
}

inline int64_t RoundToInt64(double v) { return ClampToInt64(RoundHalfEven(v)); }

// Saturating 64-bit addition and multiplication for totals that may overflow.
inline int64_t SaturatingAdd(int64_t a, int64_t b)
{
    int64_t r;
    if (__builtin_add_overflow(a, b, &r))
        return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return r;
}

inline int64_t SaturatingMul(int64_t a, int64_t b)
{
    int64_t r;
    if (__builtin_mul_overflow(a, b, &r))
        return ((a < 0) != (b < 0)) ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    return r;
}

