#pragma once
// What a ruler looks like on the picture, as pure geometry: the lines (with pen width) and texts
// (origin, orientation) of one stored ruler or the rubber band, and of the two fixed rulers along
// the top and left edge. Texts are measured through a function, so layouts are tested without
// fonts; the window paints the result.
#include "layoutdb/LayerTable.h"
#include "layoutdb/Ruler.h"
#include "layoutwindow/TileGrid.h"
#include "layoutwindow/ViewGeometry.h"

#include <QString>

#include <functional>
#include <vector>

using TTextMeasure = std::function<TSize(const QString&)>;

struct TLayoutLine {
    TPoint A, B;
    int Width = 1;
};
struct TLayoutText {
    TPoint Origin;  // top-left corner of the text cell, before the turn
    QString Text;
};

// Length label helpers.
// "0" .. "0000000": as many digit places as the integer part of a length of `length` has.
QString RulerIntegerPattern(double length);
// Decimals of a length label: those of SnapGrid's fraction, one more for an oblique ruler.
int RulerLengthDecimals(double snapGrid, bool oblique);
// length with `decimals` decimals (at least as many integer places as the pattern).
QString RulerNumberText(double length, int decimals);
// "[A/B]", "[A/]", "[/B]" or "" from the end layers (-1 none); a nameless slot s shows "L" + (s + 1).
QString RulerEndLayerPrefix(const TLayerTable& layers, int16_t beginLayer, int16_t endLayer);
// A layer's name, or "L" + (slot + 1) when it has none.
QString LayerLabel(const TLayerTable& layers, int slot);
// Scale ticks per value label, from the width of the length text and the tick step in pixels.
int RulerLabelInterval(double textWidth, double stepLength);
// Decimals of the fixed rulers' width estimate for a grid and a span (micrometres).
int FixedRulerDecimals(double snapGrid, double span);

struct TRulerSettings {
    double UnitSecond = 1e-9;
    double SnapGrid = 0.25;
    int Direction = 1;  // 0 any angle, 1 diagonal, 2 X/Y axis
    TRulerStep Step;
};

struct TRulerLayout {
    bool Drawn = false;
    std::vector<TLayoutLine> Lines;
    std::vector<TLayoutText> Texts;
    int Orientation = 0;  // of every text, tenths of a degree counter-clockwise
    // For the rubber band: the direction-snapped end, the length (micrometres) and the angles.
    TPoint EndPoint;
    double RulerLength = 0.0;
    double Theta = 0.0, ThetaA = 0.0, ThetaB = 0.0;
    int64_t TickCount = 0;
};

// The layout of `ruler` on a picture of view.ImageWidth x view.ImageHeight; `stored` false for
// the rubber band. dragDiff shifts everything (a drag preview in progress).
TRulerLayout RulerLayout(const TRuler& ruler, bool stored, const TViewGeometry& view, TPoint dragDiff, const TRulerSettings& settings,
                         const TLayerTable& layers, const TTextMeasure& measure);

struct TFixRulerLayout {
    bool Scaled = false;  // false: both strips stay blank
    std::vector<TLayoutLine> TopLines, LeftLines;
    std::vector<TLayoutText> TopTexts, LeftTexts;  // top texts level, left texts turned by 90 degrees
    int TopSign = 1, LeftSign = 1;
};

// The two fixed strips: the top one topWidth x stripSize (the picture's width plus the corner),
// the left one stripSize x the picture's height.
constexpr int FixRulerStripSize = 20;
TFixRulerLayout FixRulerLayout(const TViewGeometry& view, TPoint dragDiff, const TRulerSettings& settings, const TTextMeasure& measure);
// Signs of the values of the top and left strips for a view.
void FixRulerSigns(bool mirror, int rotationAngle, int& top, int& left);
