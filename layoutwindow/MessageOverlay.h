#pragma once
// The centred message of up to six lines that an empty layout window shows (the welcome text).
#include "common/Canvas.h"
#include "layoutdb/MainFormData.h"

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

// Writes the non-empty lines in the information font's face, regular, in TextColor on
// BackGroundColor.
void DrawMessageLines(TCanvas& canvas, const TMainFormData& data, const TMessageLines& lines, const TMessageSizes& pointSizes);
