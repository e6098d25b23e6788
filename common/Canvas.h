#pragma once
// A picture (QImage, Format_RGB32) with a drawing state that stays between calls: pen, brush and
// font are set once and every later call draws with them. Pixel conventions:
//  - Rectangle(L, T, R, B) and FillRect cover columns L..R-1 and rows T..B-1;
//  - a line leaves out its last pixel, so polylines and outlines set every pixel once;
//  - TextOut places the top-left corner of the text cell at (x, y); the cell turns about that
//    point by the font orientation (tenths of a degree, counter-clockwise);
//  - the pen mode (copy, merge = OR, mask = AND) applies to lines and to the brush fills of
//    Rectangle and Polygon; FillRect, Draw and CopyRect always copy;
//  - a brush bitmap repeats from the picture's pixel (0, 0), so pictures placed at multiples of
//    its size join without seams;
//  - a hatch brush sets the lines of its 8 x 8 pattern in the brush colour, repeating from the
//    picture's pixel (0, 0), and leaves the pixels between them as they were.
#include "common/Color.h"
#include "common/Fonts.h"
#include "common/Geometry.h"

#include <QImage>
#include <QPainter>
#include <QRect>

#include <memory>
#include <span>

enum class TPenStyle { Solid, Dash, Clear };
enum class TPenMode { Copy, Merge, Mask };
// Hatches: BDiagonal "/", FDiagonal "\", Cross "+", DiagCross "x", Horizontal "-", Vertical "|".
enum class TBrushStyle { Solid, Clear, BDiagonal, FDiagonal, Cross, DiagCross, Horizontal, Vertical };

struct TCanvasPen {
    TColor Color = 0;
    TPenStyle Style = TPenStyle::Solid;
    int Width = 1;
    TPenMode Mode = TPenMode::Copy;
};

struct TCanvasBrush {
    TColor Color = 0xFFFFFF;
    TBrushStyle Style = TBrushStyle::Solid;
    QImage Bitmap;  // when not null, a solid brush repeats this pattern instead of Color
};

// Returned by Pixel for a point outside the picture.
constexpr TColor InvalidPixelColor = 0xFFFFFFFF;

class TCanvas {
public:
    TCanvas() = default;
    TCanvas(int width, int height);
    ~TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    // The drawing state, read by every drawing call.
    TCanvasPen Pen;
    TCanvasBrush Brush;
    TCanvasFont Font;

    // New size; the contents are undefined afterwards (callers fill them). Negative sizes count
    // as 0. The drawing state is kept.
    void SetSize(int width, int height);
    // New size with a transparent picture (premultiplied ARGB). Copy-mode drawing sets opaque
    // pixels, so StretchDraw at the same size lays what was drawn over another picture with the
    // pixels drawing there would have set.
    void SetTransparentSize(int width, int height);
    int Width() const { return Image_.width(); }
    int Height() const { return Image_.height(); }

    // The picture. Callers may write pixels through scan lines; they must not replace it.
    QImage& Image() { return Image_; }
    const QImage& Image() const { return Image_; }
    // Ends the drawing and hands the picture over without copying it; the canvas is left empty.
    // (A picture being drawn on is copied whole when it is shared.)
    QImage TakeImage();

    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    TPoint PenPos() const { return PenPos_; }
    void Polyline(std::span<const TPoint> points);
    // Filled with the brush (alternate rule) and outlined with the pen.
    void Polygon(std::span<const TPoint> points);
    // Filled with the brush inside, outlined with the pen on its border.
    void Rectangle(int left, int top, int right, int bottom);
    // The brush alone, in copy mode, whatever the pen mode.
    void FillRect(int left, int top, int right, int bottom);

    void TextOut(int x, int y, const QString& text);
    TSize TextExtent(const QString& text) const;

    // Copies image with its top-left corner at (x, y).
    void Draw(int x, int y, const QImage& image);
    // Copies sourceRect of source into destRect, scaling when the sizes differ.
    void CopyRect(const QRect& destRect, const QImage& source, const QRect& sourceRect);
    // Draws image scaled into the rectangle; a rectangle whose right edge lies left of its left
    // edge (or bottom above top) mirrors the image on that axis. Transparent pixels of the image
    // keep the picture.
    void StretchDraw(int left, int top, int right, int bottom, const QImage& image);

    TColor Pixel(int x, int y) const;
    void SetPixel(int x, int y, TColor color);

private:
    QPainter& Painter();
    void EndPainting();
    bool ApplyPen();                 // false when the pen draws nothing
    bool ApplyBrush(TPenMode mode);  // false when the brush fills nothing
    void ApplyPenMode();
    void DrawSegment(TPoint from, TPoint to, int& dashStep);
    void DrawPart(int x, int y, const QImage& source, const QRect& sourceRect);

    QImage Image_;
    std::unique_ptr<QPainter> Painter_;
    TPoint PenPos_;
};
