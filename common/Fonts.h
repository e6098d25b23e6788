#pragma once
// The one place where fonts for pictures are made and texts measured. Sizes are fixed in pixels
// (points at 96 dots per inch), so a text measures the same on every paint device and on every
// thread, and the boxes computed from a measurement hold the glyphs drawn later.
#include "common/Color.h"
#include "common/Geometry.h"

#include <QFont>
#include <QString>

// Point sizes offered by the font-size index of the settings (0..17).
constexpr int FontSizeCount = 18;

// The point size of a font-size index; an index outside 0..17 is clamped.
int FontPointSize(int sizeIndex);

// Pixel height of the em square of a font of pointSize points at 96 dots per inch.
int FontPixelSize(int pointSize);

// Sets the size of font to pointSize points (see FontPixelSize).
void SetFontPointSize(QFont& font, int pointSize);

// A font as a canvas holds it: face and size, the text colour and the turn of the text line.
struct TCanvasFont {
    QFont Font;
    TColor Color = 0;
    int Orientation = 0;  // tenths of a degree, counter-clockwise
};

// The font of texts on a layout picture: face name, size index (clamped), turn in tenths of a
// degree counter-clockwise; colour black.
TCanvasFont MakeDisplayFont(const QString& name, int sizeIndex, int orientationTenths = 0);

// Width and height in pixels of text written unturned in font: the advance of the string and the
// height of a text cell (ascent + descent).
TSize MeasureText(const QFont& font, const QString& text);

// The largest point size up to pointSize at which text written in font is at most width pixels
// wide, so that a text centred on a picture is never cut at its edges; not below the smallest
// size of the font-size list (6 points).
int PointSizeToFit(QFont font, const QString& text, int pointSize, int width);

// The text as written in font within width pixels: whole when it fits, else shortened with an
// ellipsis at its end.
QString TextToFit(const QFont& font, const QString& text, int width);
