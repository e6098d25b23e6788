#pragma once
// The 256 layer records, their start-up values, the 216-colour palette and the hatch patterns
// that fill shapes.
#include "common/Color.h"
#include "layoutdb/GDSConst.h"

#include <QImage>
#include <QString>

#include <array>
#include <cstdint>

constexpr int PaletteColorCount = 216;
constexpr int HatchPatternCount = 53;
constexpr int MaxPatternIndex = HatchPatternCount + 1;  // 0 outline, 1 solid, 2.. hatch pattern - 2

struct TLAYER {
    bool Visible = true;
    bool DrawEnable = true;
    bool HatchEnable = false;
    TColor Color = 0;            // 0x00BBGGRR, components multiples of 51
    uint8_t ColorIndex = 0;      // B/51*36 + G/51*6 + R/51
    uint8_t PatternIndex = 0;    // 0 outline only, 1 solid, 2..54 hatch pattern PatternIndex - 2
    // 8 x 8 fills for a black and a white background; black pixels are transparent.
    QImage PatternBitmapBkBlack;
    QImage PatternBitmapBkWhite;
    QString Name;
    bool Changed = false;
    uint8_t Wire = 0;            // 0 none, 1 CON, 2 PLY1, 3 PLY2, 4 HR, 5 ME1, 6 VIA1 ... 13 ME5
    bool DataUsing = true;
    bool CompareEnable = true;
    int32_t Compare0 = 0;
    int32_t Compare1 = 0;
    bool SimpleCompare = true;
    uint8_t LayerKind = 0;       // 0 Another, 1 Diffution, 2 Active/LOCOS, 3 Contact/Via, 4 Wire
    bool ReverceData = false;
    uint8_t ProcessOrder = 0;    // 1-based process step, 0 not in the process
    int32_t OriginY = 0;
    int32_t Depth = 1000;
    int32_t SideDiffution = 0;
    int32_t DepositHeight = 0;
    int32_t Taper = 0;
    bool FlatBottom = true;
    int32_t DisplayOrder = 0;
    int32_t PenWidth = 1;
    Qt::PenStyle PenStyle = Qt::SolidLine;
};

using TLayerTable = std::array<TLAYER, LayerSlotCount>;

// The palette colours whose components are multiples of 51, in swatch order: the hue rings from
// the brightest and most saturated down, then the greys, white and black.
extern const std::array<TColor, PaletteColorCount> ColorPaletteRGB;

// Position of a palette colour in the 6 x 6 x 6 colour cube.
uint8_t PaletteColorIndex(TColor color);

// Each component replaced by the nearest multiple of 51; the top byte cleared.
TColor RoundColorToPalette(TColor color);

// Every slot's start-up values: slot s takes palette entry s mod 216 and draws as slot s; both
// pattern bitmaps are 8 x 8 and black.
void SetStartupLayerValues(TLayerTable& layers);

// Rows of a hatch pattern (0..52) from the top, most significant bit leftmost; a set bit is a dot.
// Only pattern 12 (PatternIndex 14) differs on a white background: its checkerboard is shifted.
std::array<uint8_t, 8> HatchPatternRows(int pattern, bool whiteBackground);

// An 8 x 8 RGB32 picture of a hatch pattern: color on its dots, black or white elsewhere.
QImage MakePatternBitmap(int pattern, TColor color, bool whiteBackground);

// Rebuilds both pattern bitmaps of every hatched layer (PatternIndex above 1) from its pattern and
// colour; outline and solid layers keep theirs.
void MakeLayerPatternBitmaps(TLayerTable& layers);
