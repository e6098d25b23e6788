#pragma once
// The byte raster of one tile: one byte per pixel holding a layer's palette colour index (0 = no
// mark). Outlines, thin shapes and single-pixel shapes are written here instead of through the
// canvas and merged into the tile at the end. Every write is clipped to the tile.
#include <QImage>

#include <cstdint>
#include <vector>

class TByteRaster {
public:
    TByteRaster(int width, int height);

    int Width() const { return Width_; }
    int Height() const { return Height_; }
    uint8_t At(int x, int y) const { return Bytes_[static_cast<size_t>(y) * Width_ + x]; }

    bool Inside(int64_t x, int64_t y) const { return x >= 0 && y >= 0 && x < Width_ && y < Height_; }
    void Mark(int64_t x, int64_t y, uint8_t value)
    {
        if (Inside(x, y))
            Bytes_[static_cast<size_t>(y) * Width_ + static_cast<size_t>(x)] = value;
    }
    // A segment in tile pixels; end points may lie anywhere, only the part inside is walked.
    // Returns the steps walked.
    int64_t MarkLine(int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint8_t value);
    // Outline of a box whose pixel edges are already limited to -1..width and -1..height:
    // columns xl..xr, rows yt (top) ..yb (bottom).
    void MarkBoxOutline(int xl, int xr, int yt, int yb, uint8_t value);
    // Column x over rows y0..y1, or row y over columns x0..x1, clamped to the tile.
    void MarkColumn(int64_t x, int64_t y0, int64_t y1, uint8_t value);
    void MarkRow(int64_t y, int64_t x0, int64_t x1, uint8_t value);

    // Every marked pixel of `image` (same size, Format_RGB32) takes its palette colour.
    void MergeInto(QImage& image) const;

private:
    int Width_;
    int Height_;
    std::vector<uint8_t> Bytes_;
};

// The palette colour of a colour index: blue = (v div 36) x 51, green = ((v mod 36) div 6) x 51,
// red = (v mod 6) x 51.
QRgb ColorIndexToRgb(uint8_t value);
