#include "layoutwindow/ByteRaster.h"

#include "common/Numbers.h"

#include <algorithm>
#include <cmath>

TByteRaster::TByteRaster(int width, int height)
    : Width_(std::max(width, 0)), Height_(std::max(height, 0)), Bytes_(static_cast<size_t>(Width_) * static_cast<size_t>(Height_), 0)
{
}

QRgb ColorIndexToRgb(uint8_t value)
{
    return qRgb((value % 6) * 51, ((value % 36) / 6) * 51, (value / 36) * 51);
}

namespace {

// The part of a..b (either order) on 0..limit - 1; empty when From > To.
struct TSpan {
    int64_t From, To;
    int64_t Length() const { return To >= From ? To - From + 1 : 0; }
};
inline TSpan OnTile(int64_t a, int64_t b, int64_t limit) { return {std::max<int64_t>(std::min(a, b), 0), std::min<int64_t>(std::max(a, b), limit - 1)}; }

}  // namespace

void TByteRaster::MarkColumn(int64_t x, int64_t y0, int64_t y1, uint8_t value)
{
    if (x < 0 || x >= Width_)
        return;
    const TSpan rows = OnTile(y0, y1, Height_);
    for (int64_t y = rows.From; y <= rows.To; ++y)
        Bytes_[static_cast<size_t>(y) * Width_ + static_cast<size_t>(x)] = value;
}

void TByteRaster::MarkRow(int64_t y, int64_t x0, int64_t x1, uint8_t value)
{
    if (y < 0 || y >= Height_)
        return;
    const TSpan columns = OnTile(x0, x1, Width_);
    if (columns.From > columns.To)
        return;
    uint8_t* row = Bytes_.data() + static_cast<size_t>(y) * Width_;
    std::fill(row + columns.From, row + columns.To + 1, value);
}

namespace {

// Walks a steep-or-flat line along its major axis u (0..uLimit - 1 on the tile), the minor
// axis w (0..wLimit - 1) following w = a u + b. The walk is limited to the part of the segment
// whose minor coordinate can lie on the tile, so a segment far outside costs nothing. Returns
// the steps walked.
template <typename MarkFn>
int64_t WalkLine(int64_t u0, int64_t w0, int64_t u1, int64_t w1, int64_t uLimit, int64_t wLimit, MarkFn mark)
{
    const double a = static_cast<double>(w1 - w0) / static_cast<double>(u1 - u0);
    const double b = static_cast<double>(w0) - static_cast<double>(u0) * a;
    const int64_t segmentStart = std::max<int64_t>(std::min(u0, u1), 0);
    const int64_t segmentEnd = std::min<int64_t>(std::max(u0, u1), uLimit - 1);
    if (segmentStart > segmentEnd)
        return 0;
    int64_t us = segmentStart;
    int64_t ue = segmentEnd;
    const int64_t ws = RoundToInt64(static_cast<double>(us) * a + b);
    const int64_t we = RoundToInt64(static_cast<double>(ue) * a + b);
    const double last = static_cast<double>(wLimit - 1);
    if (ws <= 0)
        us = ClampToInt64(std::trunc(-b / a));
    else if (ws >= wLimit - 1)
        us = ClampToInt64(std::trunc((last - b) / a));
    if (we <= 0)
        ue = ClampToInt64(std::ceil(-b / a));
    else if (we >= wLimit - 1)
        ue = ClampToInt64(std::ceil((last - b) / a));
    // The crossings with the tile's edges may lie beyond the segment or the tile; the walk
    // stays within both.
    if (us > ue)
        std::swap(us, ue);
    us = std::max(us, segmentStart);
    ue = std::min(ue, segmentEnd);
    for (int64_t u = us; u <= ue; ++u)
        mark(u, RoundToInt64(static_cast<double>(u) * a + b));
    return std::max<int64_t>(ue - us + 1, 0);
}

}  // namespace

int64_t TByteRaster::MarkLine(int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint8_t value)
{
    if (x0 == x1 && y0 == y1)
        return 0;
    if (x0 == x1) {
        if (x0 < 0 || x0 > Width_ - 1 || (y0 < 0 && y1 < 0) || (y0 > Height_ - 1 && y1 > Height_ - 1))
            return 0;
        MarkColumn(x0, y0, y1, value);
        return OnTile(y0, y1, Height_).Length();
    }
    if (y0 == y1) {
        if (y0 < 0 || y0 > Height_ - 1 || (x0 < 0 && x1 < 0) || (x0 > Width_ - 1 && x1 > Width_ - 1))
            return 0;
        MarkRow(y0, x0, x1, value);
        return OnTile(x0, x1, Width_).Length();
    }
    if ((x0 < 0 && x1 < 0) || (x0 > Width_ - 1 && x1 > Width_ - 1) || (y0 < 0 && y1 < 0) || (y0 > Height_ - 1 && y1 > Height_ - 1))
        return 0;
    const int64_t dx = x1 - x0;
    const int64_t dy = y1 - y0;
    if (std::fabs(static_cast<double>(dy)) <= std::fabs(static_cast<double>(dx)))
        return WalkLine(x0, y0, x1, y1, Width_, Height_, [&](int64_t x, int64_t y) { Mark(x, y, value); });
    return WalkLine(y0, x0, y1, x1, Height_, Width_, [&](int64_t y, int64_t x) { Mark(x, y, value); });
}

void TByteRaster::MarkBoxOutline(int xl, int xr, int yt, int yb, uint8_t value)
{
    // The ring of the box clipped to the tile; for 1 x 1, 2 x 2 and 3 x 3 boxes it is the one
    // pixel, the four pixels and the eight border pixels.
    MarkRow(yb, xl, xr, value);
    if (yt != yb)
        MarkRow(yt, xl, xr, value);
    if (yb - yt >= 2) {
        MarkColumn(xl, yt + 1, yb - 1, value);
        if (xr != xl)
            MarkColumn(xr, yt + 1, yb - 1, value);
    }
}

void TByteRaster::MergeInto(QImage& image) const
{
    if (image.width() != Width_ || image.height() != Height_)
        return;
    for (int y = 0; y < Height_; ++y) {
        const uint8_t* bytes = Bytes_.data() + static_cast<size_t>(y) * Width_;
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < Width_; ++x)
            if (bytes[x] != 0)
                line[x] = ColorIndexToRgb(bytes[x]);
    }
}
