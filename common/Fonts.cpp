/*
 * Maps the size index of the settings to points and points to fixed pixel heights, then measures
 * texts or shrinks them with QFontMetrics so callers can fit labels to a width.
 */
#include "common/Fonts.h"

#include <QFontMetrics>

#include <algorithm>
#include <array>

namespace {
constexpr std::array<int, FontSizeCount> FontPointSizes = {6,  7,  8,  9,  10, 11, 12, 14, 16,
                                                           18, 20, 22, 24, 26, 28, 36, 48, 72};
}

int FontPointSize(int sizeIndex)
{
    return FontPointSizes[static_cast<size_t>(std::clamp(sizeIndex, 0, FontSizeCount - 1))];
}

int FontPixelSize(int pointSize)
{
    // points x 96 / 72, rounded; a quotient of thirds never ends in a half.
    const int64_t points = std::clamp(pointSize, 1, 1000);
    // Adding 36 (half of 72) before dividing rounds the quotient: 10 points give 996 / 72 = 13
    // pixels, and 9 points give 900 / 72 = 12.
    return static_cast<int>((points * 96 + 36) / 72);
}

void SetFontPointSize(QFont& font, int pointSize)
{
    font.setPixelSize(FontPixelSize(pointSize));
}

TCanvasFont MakeDisplayFont(const QString& name, int sizeIndex, int orientationTenths)
{
    TCanvasFont result;
    result.Font.setFamily(name);
    SetFontPointSize(result.Font, FontPointSize(sizeIndex));
    result.Orientation = orientationTenths;
    return result;
}

TSize MeasureText(const QFont& font, const QString& text)
{
    const QFontMetrics metrics(font);
    return TSize{metrics.horizontalAdvance(text), metrics.height()};
}

int PointSizeToFit(QFont font, const QString& text, int pointSize, int width)
{
    const int smallest = FontPointSizes.front();
    int size = pointSize;
    // Steps down one point at a time, not through the size list, and stops at the first size that
    // fits. The font is a copy, so the caller's font keeps its size. When nothing above 6 points
    // fits, the loop ends at 6 without measuring it.
    for (; size > smallest; --size) {
        SetFontPointSize(font, size);
        if (MeasureText(font, text).cx <= width)
            break;
    }
    return std::max(size, std::min(pointSize, smallest));
}

QString TextToFit(const QFont& font, const QString& text, int width)
{
    if (MeasureText(font, text).cx <= width)
        return text;
    return QFontMetrics(font).elidedText(text, Qt::ElideRight, std::max(width, 0));
}
