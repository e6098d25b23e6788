#pragma once
// Recognising a brush fill in a picture.
#include "common/Canvas.h"

#include <QImage>
#include <QRect>

#include <optional>
#include <utility>

// Whether the pixels of box show the brush `pattern` of colour drawn over base with the pen mode:
// where the brush sets a pixel it is colour (copy), base OR colour (merge) or base AND colour
// (mask); everywhere else it is as in base. The pattern is '#' (solid), ' ' (clear) or a hatch
// that repeats every 8 pixels of the picture: '/' where (x + y) mod 8 = a, '\\' where
// (x - y) mod 8 = a, '-' where y mod 8 = a, '|' where x mod 8 = a, '+' and 'x' the two lines
// together (the second at b). Returns the (a, b) that fits ((0, 0) for solid and clear), nothing
// when the pixels are not that fill.
std::optional<std::pair<int, int>> BrushFillPhase(const QImage& picture, const QImage& base, QRect box, QRgb colour, char pattern,
                                                  TPenMode mode = TPenMode::Copy);
