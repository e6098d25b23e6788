#include "layoutwindow/TileFill.h"

#include <algorithm>
#include <cmath>

TFillPattern TFillPattern::Solid(QRgb color)
{
    TFillPattern pattern;
    for (auto& row : pattern.Rows)
        row.fill(color | 0xFF000000u);
    return pattern;
}

TFillPattern TFillPattern::FromImage(const QImage& image)
{
    TFillPattern pattern;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            pattern.Rows[y][x] = (x < rgb.width() && y < rgb.height()) ? (rgb.pixel(x, y) | 0xFF000000u) : 0xFF000000u;
    return pattern;
}

void TTileFill::FillSpan(int y, int64_t from, int64_t to, const TFillPattern& pattern)
{
    const int64_t first = std::max<int64_t>(from, 0);
    const int64_t last = std::min<int64_t>(to, Image_.width() - 1);
    if (first > last)
        return;
    QRgb* line = reinterpret_cast<QRgb*>(Image_.scanLine(y));
    const auto& row = pattern.Rows[static_cast<size_t>(y & 7)];
    if (OrMode_) {
        for (int64_t x = first; x <= last; ++x)
            line[x] |= row[static_cast<size_t>(x & 7)];
    } else {
        for (int64_t x = first; x <= last; ++x)
            line[x] &= row[static_cast<size_t>(x & 7)];
    }
}

void TTileFill::FillRect(int64_t left, int64_t top, int64_t right, int64_t bottom, const TFillPattern& pattern)
{
    const int64_t first = std::max<int64_t>(std::min(top, bottom), 0);
    const int64_t last = std::min<int64_t>(std::max(top, bottom), Image_.height() - 1);
    for (int64_t y = first; y <= last; ++y)
        FillSpan(static_cast<int>(y), std::min(left, right), std::max(left, right), pattern);
}

void TTileFill::FillPolygon(const std::vector<std::vector<TPoint64>>& rings, const TFillPattern& pattern)
{
    int64_t minY = INT64_MAX;
    int64_t maxY = INT64_MIN;
    for (const auto& ring : rings)
        for (const TPoint64& p : ring) {
            minY = std::min(minY, p.Y);
            maxY = std::max(maxY, p.Y);
        }
    if (minY > maxY)
        return;
    const int64_t firstRow = std::max<int64_t>(minY, 0);
    const int64_t lastRow = std::min<int64_t>(maxY, Image_.height() - 1);
    for (int64_t y = firstRow; y <= lastRow; ++y) {
        const double yc = static_cast<double>(y) + 0.5;
        Crossings_.clear();
        for (const auto& ring : rings) {
            const size_t n = ring.size();
            for (size_t k = 0; k < n; ++k) {
                const TPoint64& a = ring[k];
                const TPoint64& b = ring[(k + 1) % n];
                if (a.Y == b.Y)
                    continue;
                const double ya = static_cast<double>(a.Y);
                const double yb = static_cast<double>(b.Y);
                if (yc < std::min(ya, yb) || yc >= std::max(ya, yb))
                    continue;
                Crossings_.push_back(static_cast<double>(a.X) + (yc - ya) * static_cast<double>(b.X - a.X) / (yb - ya));
            }
        }
        std::sort(Crossings_.begin(), Crossings_.end());
        for (size_t k = 0; k + 1 < Crossings_.size(); k += 2) {
            // Pixels whose centre x + 0.5 lies in [from, to).
            const double from = std::ceil(Crossings_[k] - 0.5);
            const double to = std::ceil(Crossings_[k + 1] - 0.5) - 1.0;
            if (to < 0.0 || from > static_cast<double>(Image_.width() - 1))
                continue;
            FillSpan(static_cast<int>(y), ClampToInt64(from), ClampToInt64(to), pattern);
        }
    }
}
