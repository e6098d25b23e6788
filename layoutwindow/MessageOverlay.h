#pragma once
// The centred message of up to six lines that an empty layout window shows (the welcome text),
// and the one-line notes written across a picture (the scroll-buffer limit, an unfinished tile).
#include "common/Canvas.h"
#include "layoutdb/MainFormData.h"

#include <QRect>
#include <QString>

#include <array>

constexpr int MessageLineCount = 6;
using TMessageLines = std::array<QString, MessageLineCount>;
using TMessageSizes = std::array<int, MessageLineCount>;  // point sizes

// The top-left corner of each line for the lines' text extents in a picture of width x height:
// each line centred; line 2 ends 2 pixels above the middle and line 3 starts 2 below it; line 1
// above line 2 and lines 4 to 6 below line 3, with half the point size of lines 5 and 6 as extra
// space before lines 1, 5 and 6.
std::array<TPoint, MessageLineCount> MessageLinePositions(const std::array<TSize, MessageLineCount>& extents,
                                                          const TMessageSizes& pointSizes, int width, int height);

// The point sizes at which the lines are written whole on a picture `width` pixels wide: a line
// wider than the picture at its size is made smaller, and so are the lines that share its size,
// so that they stay alike. Lines that fit keep their sizes.
TMessageSizes MessageSizesToFit(const TMessageLines& lines, const TMessageSizes& pointSizes, const QString& fontName, int width);

// Writes the non-empty lines in the information font's face, regular, in TextColor on
// BackGroundColor, at the sizes that fit the picture's width.
void DrawMessageLines(TCanvas& canvas, const TMainFormData& data, const TMessageLines& lines, const TMessageSizes& pointSizes);

// One line written across the picture in 24 points (smaller, and at last shortened, where the
// picture is narrower), in textColor on the background: centred on the picture for line 0, and
// `line` lines further down otherwise. Returns the rectangle written.
QRect DrawPictureMessageLine(TCanvas& canvas, const QString& text, int line, const QString& fontName, TColor textColor, TColor background);
