/*
 * Fills tile pixels from an 8 x 8 pattern, ORing or ANDing each pattern pixel into the image
 * according to the mode. FillRect and FillPolygon both reduce to FillSpan on one row at a time.
 * FillPolygon scans rows with edges sorted by their first row. It reuses the member vectors
 * Edges_, Active_ and Crossings_ across calls, so repeated fills avoid new allocations.
 */
#include "layoutwindow/TileFill.h"

#include <algorithm>
#include <cmath>

TFillPattern TFillPattern::Solid(QRgb color)
{
    TFillPattern pattern;
    // Alpha is forced to opaque, so ORing or ANDing leaves each pixel's alpha at 0xFF.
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

int64_t TTileFill::FillSpan(int y, int64_t from, int64_t to, const TFillPattern& pattern)
{
    const int64_t first = std::max<int64_t>(from, 0);
    const int64_t last = std::min<int64_t>(to, Image_.width() - 1);
    if (first > last)
        return 0;
    QRgb* line = reinterpret_cast<QRgb*>(Image_.scanLine(y));
    // The pattern cell comes from the tile pixel's y & 7 and x & 7, which fixes the pattern's
    // phase to the tile's top-left pixel.
    const auto& row = pattern.Rows[static_cast<size_t>(y & 7)];
    if (OrMode_) {
        for (int64_t x = first; x <= last; ++x)
            line[x] |= row[static_cast<size_t>(x & 7)];
    } else {
        for (int64_t x = first; x <= last; ++x)
            line[x] &= row[static_cast<size_t>(x & 7)];
    }
    return last - first + 1;
}

void TTileFill::FillRect(int64_t left, int64_t top, int64_t right, int64_t bottom, const TFillPattern& pattern)
{
    // Top and bottom, and left and right, may come in either order.
    const int64_t first = std::max<int64_t>(std::min(top, bottom), 0);
    const int64_t last = std::min<int64_t>(std::max(top, bottom), Image_.height() - 1);
    for (int64_t y = first; y <= last; ++y)
        FillSpan(static_cast<int>(y), std::min(left, right), std::max(left, right), pattern);
}

int64_t TTileFill::FillPolygon(const std::vector<std::vector<TPoint64>>& rings, const TFillPattern& pattern)
{
    // A row y is crossed by the edges whose ends lie on either side of its centre line y + 0.5
    // (the lower end counting as inside). Edges are taken in the order of their first row, so
    // each row looks only at the edges that cross it.
    const int64_t height = Image_.height();
    int64_t work = 0;
    Edges_.clear();
    for (const auto& ring : rings) {
        const size_t n = ring.size();
        work += static_cast<int64_t>(n);
        for (size_t k = 0; k < n; ++k) {
            const TPoint64& a = ring[k];
            // Each ring closes from its last point to its first; level edges cross no centre line
            // and are skipped.
            const TPoint64& b = ring[(k + 1) % n];
            if (a.Y == b.Y)
                continue;
            const int64_t first = std::max<int64_t>(std::min(a.Y, b.Y), 0);
            // The rows run from the lower Y to the upper Y minus 1. For example, an edge from Y 2
            // to Y 5 crosses 2.5, 3.5 and 4.5, so it covers rows 2 to 4.
            const int64_t last = std::min<int64_t>(std::max(a.Y, b.Y) - 1, height - 1);
            if (first <= last)
                Edges_.push_back({a, b, first, last});
        }
    }
    std::sort(Edges_.begin(), Edges_.end(), [](const TEdge& l, const TEdge& r) { return l.First < r.First; });
    Active_.clear();
    size_t next = 0;
    for (int64_t y = 0; next < Edges_.size() || !Active_.empty(); ++y) {
        // With no active edge, the scan jumps straight to the next edge's first row instead of
        // walking empty rows.
        if (Active_.empty())
            y = std::max(y, Edges_[next].First);
        for (; next < Edges_.size() && Edges_[next].First <= y; ++next)
            Active_.push_back(static_cast<uint32_t>(next));
        const double yc = static_cast<double>(y) + 0.5;
        Crossings_.clear();
        size_t kept = 0;
        for (const uint32_t index : Active_) {
            const TEdge& edge = Edges_[index];
            // Finished edges are dropped by compacting Active_ in place.
            if (edge.Last < y)
                continue;
            Active_[kept++] = index;
            const double ya = static_cast<double>(edge.A.Y);
            const double yb = static_cast<double>(edge.B.Y);
            Crossings_.push_back(static_cast<double>(edge.A.X) + (yc - ya) * static_cast<double>(edge.B.X - edge.A.X) / (yb - ya));
        }
        Active_.resize(kept);
        work += static_cast<int64_t>(kept);
        std::sort(Crossings_.begin(), Crossings_.end());
        // The sorted crossings are paired even-odd. For example, 3.2 and 7.8 give from 3 and to 7:
        // pixels 3 to 7, whose centres 3.5 to 7.5 lie in [3.2, 7.8).
        for (size_t k = 0; k + 1 < Crossings_.size(); k += 2) {
            // Pixels whose centre x + 0.5 lies in [from, to).
            const double from = std::ceil(Crossings_[k] - 0.5);
            const double to = std::ceil(Crossings_[k + 1] - 0.5) - 1.0;
            // Spans wholly off the image are skipped before conversion.
            if (to < 0.0 || from > static_cast<double>(Image_.width() - 1))
                continue;
            work += FillSpan(static_cast<int>(y), ClampToInt64(from), ClampToInt64(to), pattern);
        }
    }
    return work;
}
