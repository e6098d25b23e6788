/*
 * Compares with the colour forced opaque, so pixels of that colour with lower alpha are not
 * counted.
 */
#include "tests/support/CountPixels.h"

int CountPixels(const QImage& image, QRgb colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == (colour | 0xFF000000u))
                ++count;
    return count;
}
