#pragma once
// Overlays drawn over a composed layout picture, in pixels: the zoom box, the view rectangle of
// window 0 in the bird's-eye window and its rubber version, memo markers, the information
// block, traced wires, compare differences and polygon data. Each takes what it shows as
// arguments, so the callers own their lists.
#include "common/Canvas.h"
#include "layoutdb/LayerTable.h"
#include "layoutwindow/MouseDecisions.h"
#include "layoutwindow/ViewGeometry.h"

#include <QString>

#include <array>
#include <span>
#include <vector>

// Pen and brush in a layer's colour (black for layerNumber <= 0), outline only.
void SetLayerPenAndBrush(TCanvas& canvas, const TLayerTable& layers, int layerNumber);
// Pen 2 px and brush of one colour.
void SetPenAndBrush(TCanvas& canvas, TColor color, TBrushStyle brushStyle);

// Colour of the trace-colour button `button` (0..18); any other value (the erase button) white.
TColor WireColorOfButton(int button);

// The zoom box of a right drag with its "Zoom in" / "Zoom out" label in the display font.
QString ZoomBoxLabel(TPoint begin, TPoint end);
void DrawZoomRect(TCanvas& canvas, TPoint begin, TPoint end, TColor dragLineColor, const QString& fontName, int fontSizeIndex);

// Where the view rectangle of window 0 (min..max, structure) lies in the bird's-eye picture.
struct TAnotherRect {
    TPoint PointMin, PointMax, PointCenter;  // pixels; widened to 4 px when narrower
    bool Visible = false;
};
TAnotherRect PlaceAnotherRect(const TViewGeometry& birdseyeView, TPoint viewMin, TPoint viewMax, int pictureWidth, int pictureHeight);
// The rectangle and its hand, in DragLineColor (blink phase 0) or the background (phase 1).
void DrawAnotherRect(TCanvas& canvas, const TAnotherRect& rect, TColor color);
// The rubber rectangle of a bird's-eye drag: the element's sides moved by the pixel delta d.
void DrawAnotherRectMoving(TCanvas& canvas, TPoint min, TPoint max, TBirdseyeElement element, TPoint d, TColor color);

// One memo marker: the memo number (index + 1) in an ellipse at pixel p. Returns its box.
struct TMemoMarkerBox {
    TPoint PointMin, PointMax;
};
TMemoMarkerBox DrawGDSMemo(TCanvas& canvas, TPoint p, int memoIndex, TColor color, TColor background, const QString& fontName,
                           int fontSizeIndex);

// The information block.
struct TInformationInput {
    QString FileName;  // with or without its folder
    QString LastModify;
    QString StructureName;
    int16_t Hierarchy = 0;          // of the structure
    int16_t DisplayHierarchy = 1023;
    int RotationAngle = 0;
    bool MirrorMode = false;
    TPoint PointMin, PointMax;  // the structure's box
    double UnitSecond = 1e-9;
    bool Full = true;
};
struct TTextLine {
    int Y = 0;
    QString Text;
};
// The lines and their y for a text height h on a picture of the given height.
std::vector<TTextLine> InformationLines(const TInformationInput& input, int textHeight, int pictureHeight);
struct TInformationStyle {
    TColor InformationColor = 0xFFFFFF;
    TColor BackGroundColor = 0;
    QString FontName;
    int FontSizeIndex = 6;
    bool Bold = false;
    bool Italic = false;
    float DisplayScale = 1.0f;
};
void DrawProperties(TCanvas& canvas, const TInformationInput& input, const TInformationStyle& style);

// Maps a list of structure points to pixels.
std::vector<TPoint> MapPoints(const TViewGeometry& view, std::span<const TPoint> points);

// One filled polygon of the polygon-data tool. The element needs XY (a span or container of
// TPoint) and Peaks.
template <class TElement>
void DrawPolygonDataElement(TCanvas& canvas, const TViewGeometry& view, const TElement& element, TColor dragLineColor)
{
    const std::span<const TPoint> xy(element.XY.data(), std::min<size_t>(element.XY.size(), static_cast<size_t>(std::max(element.Peaks, 0))));
    canvas.Pen = {dragLineColor, TPenStyle::Solid, 1, TPenMode::Copy};
    canvas.Brush = {dragLineColor, TBrushStyle::Solid, {}};
    const std::vector<TPoint> pixels = MapPoints(view, xy);
    canvas.Polygon(pixels);
}

// The structure box of a picture's view for skipping what lies outside it.
void ViewBox(const TViewGeometry& view, TPoint& boxMin, TPoint& boxMax);

// Traced wires of one role, drawn in list order: entries not traced (CenterWireIndex < 0) or
// outside the view box are skipped; phase 0 outlines in each entry's Color (the pen changes only
// when the colour does; lastColor carries it between roles), phase 1 in the layer's colour.
// TWire needs PointMin, PointMax, IsRectangle, XY() (its outline), CenterWireIndex, Color.
template <class TWire>
void DrawTraceRoleWires(TCanvas& canvas, const TViewGeometry& view, const TLayerTable& layers, int layerNumber, std::span<const TWire> wires,
                        int blinkPhase, TColor& lastColor)
{
    if (layerNumber <= 0 || layerNumber > static_cast<int>(layers.size()) || !layers[static_cast<size_t>(layerNumber - 1)].Visible)
        return;
    TPoint boxMin, boxMax;
    ViewBox(view, boxMin, boxMax);
    if (blinkPhase == 1)
        SetLayerPenAndBrush(canvas, layers, layerNumber);
    for (const TWire& wire : wires) {
        if (wire.CenterWireIndex < 0)
            continue;
        if (wire.PointMax.X <= boxMin.X || wire.PointMin.X >= boxMax.X || wire.PointMax.Y <= boxMin.Y || wire.PointMin.Y >= boxMax.Y)
            continue;
        std::vector<TPoint> outline;
        if (wire.IsRectangle) {
            const TPoint a = CADToCanvasPoint(view, wire.PointMin);
            const TPoint b = CADToCanvasPoint(view, wire.PointMax);
            outline = {{a.X, a.Y}, {b.X, a.Y}, {b.X, b.Y}, {a.X, b.Y}};
        } else {
            const auto xy = wire.XY();
            outline = MapPoints(view, xy);
        }
        if (blinkPhase == 0 && wire.Color != lastColor) {
            SetPenAndBrush(canvas, wire.Color, TBrushStyle::Clear);
            lastColor = wire.Color;
        }
        canvas.Polygon(outline);
    }
}

// The pen and brush of one compare difference: highlighted (outlined 2 px in highlightColor and
// filled with highlightBrush of that colour) or outlined in its layer's colour.
void SetCompareElementPen(TCanvas& canvas, const TLayerTable& layers, int layerIndex, bool highlighted, TColor highlightColor,
                          TBrushStyle highlightBrush);
// A difference is drawn only when its box maps to an area in the view without its turn and mirror
// (CompareAreaView).
TViewGeometry CompareAreaView(const TViewGeometry& view);
inline bool CompareBoxHasAreaIn(const TCanvasMapper& areaView, TPoint min, TPoint max)
{
    const TPoint a = areaView.Map(min);
    const TPoint b = areaView.Map(max);
    return a.X != b.X && a.Y != b.Y;
}
bool CompareBoxHasArea(const TViewGeometry& view, TPoint min, TPoint max);

// One compare difference: nothing in blink phase 1 or when its box maps to no area, else its
// outline with its pen (SetCompareElementPen). TCompare needs PointMin, PointMax, XY, Peaks,
// HighLight.
template <class TCompare>
void DrawCompareElement(TCanvas& canvas, const TViewGeometry& view, const TLayerTable& layers, int layerIndex, const TCompare& element,
                        int blinkPhase, bool highlightShown, TColor highlightColor, TBrushStyle highlightBrush)
{
    if (blinkPhase == 1 || !CompareBoxHasArea(view, element.PointMin, element.PointMax))
        return;
    SetCompareElementPen(canvas, layers, layerIndex, element.HighLight && highlightShown, highlightColor, highlightBrush);
    canvas.Polygon(MapPoints(view, std::span<const TPoint>(element.XY.data(), std::min<size_t>(element.XY.size(), static_cast<size_t>(std::max<int>(element.Peaks, 0))))));
}
