#pragma once
// Fills of the shape renderer on a tile image. A fill is ORed into a black picture and ANDed
// into any other (the merge and mask mix modes), with a solid colour or an 8 x 8 pattern that
// repeats from the tile's top-left pixel, so tiles (multiples of 8 pixels) join without seams.
#include "layoutwindow/ViewGeometry.h"

#include <QImage>

#include <array>
#include <vector>

// The source pixel of a fill at (x, y) is Rows[y mod 8][x mod 8].
struct TFillPattern {
    std::array<std::array<QRgb, 8>, 8> Rows{};

    static TFillPattern Solid(QRgb color);
    // An 8 x 8 image (any format) as a pattern.
    static TFillPattern FromImage(const QImage& image);
};

class TTileFill {
public:
    // orMode: merge (black background); else mask.
    TTileFill(QImage& image, bool orMode) : Image_(image), OrMode_(orMode) {}

    // Columns left..right and rows top..bottom, inclusive, clipped to the image.
    void FillRect(int64_t left, int64_t top, int64_t right, int64_t bottom, const TFillPattern& pattern);
    // Closed rings of pixel points, filled together with the alternate (even-odd) rule: a pixel
    // is filled when its centre is inside. Returns the work done: the points read, the edge
    // crossings of the rows walked and the pixels filled.
    int64_t FillPolygon(const std::vector<std::vector<TPoint64>>& rings, const TFillPattern& pattern);

private:
    // Returns the number of pixels filled.
    int64_t FillSpan(int y, int64_t from, int64_t to, const TFillPattern& pattern);

    // An edge that is not level, from A to B as its ring runs, and the rows First..Last (on the
    // image) whose centre line it crosses.
    struct TEdge {
        TPoint64 A, B;
        int64_t First, Last;
    };

    QImage& Image_;
    bool OrMode_;
    std::vector<double> Crossings_;
    std::vector<TEdge> Edges_;
    std::vector<uint32_t> Active_;
};
