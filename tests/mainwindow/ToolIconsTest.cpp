// The drawn tool-bar pictures: every picture draws something at any size, states differ, and a
// disabled picture is paler.
#include "mainwindow/ToolIcons.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <set>

namespace {

// Draws one icon into a fully transparent square ARGB image, so any pixel with non-zero alpha was
// painted by PaintToolIcon.
QImage Draw(TToolIcon icon, int detail, int size, bool dimmed = false)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    PaintToolIcon(painter, image.rect(), icon, detail, dimmed);
    return image;
}

// Any alpha above zero counts, so anti-aliased edges count as painted.
int PaintedPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    return count;
}

// Draws each icon from value 0 through WireErase at three sizes, then compares every pair of
// 24-pixel pictures so that no two icons look the same. The loop relies on the enum values running
// from 0 to WireErase.
TEST(ToolIcons, EveryPictureDrawsAtEverySizeAndPicturesDiffer)
{
    std::vector<QImage> pictures;
    for (int i = 0; i <= static_cast<int>(TToolIcon::WireErase); ++i) {
        const auto icon = static_cast<TToolIcon>(i);
        for (int size : {16, 24, 48}) {
            const QImage image = Draw(icon, 0, size);
            // Something, but not a filled square, and it grows with the size.
            EXPECT_GT(PaintedPixels(image), size * size / 50) << i << " at " << size;
        }
        pictures.push_back(Draw(icon, 0, 24));
    }
    for (size_t a = 0; a < pictures.size(); ++a)
        for (size_t b = a + 1; b < pictures.size(); ++b)
            EXPECT_NE(pictures[a], pictures[b]) << a << " and " << b;
}

TEST(ToolIcons, StatesDrawDifferently)
{
    // Each case lists details one icon is drawn with at 32 pixels; every pair of those pictures
    // must differ.
    const struct {
        TToolIcon Icon;
        std::vector<int> Details;
    } cases[] = {
        {TToolIcon::Rotate, {0, 90, 180, 270}},
        {TToolIcon::XMirror, {0, 1}},
        {TToolIcon::YMirror, {0, 1}},
        {TToolIcon::SrefInside, {1023, 0, 1, 2, 9}},
        {TToolIcon::WireColor, {0x000000, 0x0000FF, 0xFF80FF, 0xFFFFFF}},
    };
    for (const auto& c : cases) {
        std::vector<QImage> states;
        for (int detail : c.Details)
            states.push_back(Draw(c.Icon, detail, 32));
        for (size_t a = 0; a < states.size(); ++a)
            for (size_t b = a + 1; b < states.size(); ++b)
                EXPECT_NE(states[a], states[b]) << static_cast<int>(c.Icon) << ": " << c.Details[a] << " vs " << c.Details[b];
    }
    const QImage dimmed = Draw(TToolIcon::Ruler, 0, 32, true);
    const QImage normal = Draw(TToolIcon::Ruler, 0, 32);
    // The normal ruler picture must paint its centre pixel for the dimmed one to show a lower
    // alpha there.
    EXPECT_LT(qAlpha(dimmed.pixel(16, 16)), qAlpha(normal.pixel(16, 16)));
    // The icon paints itself for any requested size.
    const QIcon icon = ToolIcon(TToolIcon::ZoomIn);
    // Asking for 40 x 40 must give exactly that size, and the picture must have more than 40
    // painted pixels.
    EXPECT_EQ(icon.pixmap(QSize(40, 40)).size(), QSize(40, 40));
    EXPECT_GT(PaintedPixels(icon.pixmap(QSize(40, 40)).toImage()), 40);
}

}  // namespace
