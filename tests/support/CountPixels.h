#pragma once
// Counting the pixels of one colour in a picture.
#include <QImage>

// Pixels of the picture equal to colour (its alpha ignored).
int CountPixels(const QImage& image, QRgb colour);
