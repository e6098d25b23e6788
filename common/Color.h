#pragma once
// Colours as the files and the layer table keep them: 0x00BBGGRR (red in the low byte).
#include <QColor>

#include <cstdint>

using TColor = uint32_t;

constexpr TColor MakeTColor(int red, int green, int blue)
{
    return static_cast<TColor>(red & 0xFF) | (static_cast<TColor>(green & 0xFF) << 8)
        | (static_cast<TColor>(blue & 0xFF) << 16);
}

inline QColor TColorToQColor(TColor color)
{
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

inline TColor QColorToTColor(const QColor& color)
{
    const QColor rgb = color.toRgb();
    return static_cast<TColor>(rgb.red()) | (static_cast<TColor>(rgb.green()) << 8)
        | (static_cast<TColor>(rgb.blue()) << 16);
}

// The same conversion for pixel work on Format_RGB32 images (0xffRRGGBB).
inline QRgb TColorToQRgb(TColor color)
{
    return qRgb(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                static_cast<int>((color >> 16) & 0xFF));
}

inline TColor QRgbToTColor(QRgb rgb)
{
    return static_cast<TColor>(qRed(rgb)) | (static_cast<TColor>(qGreen(rgb)) << 8)
        | (static_cast<TColor>(qBlue(rgb)) << 16);
}
