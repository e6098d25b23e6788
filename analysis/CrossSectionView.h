#pragma once
// The picture of a cross-section without its window: legend layout, fit of the polygons into the
// picture, the mapping between model and pixels, the snapped cross-hair, and the drawing onto a
// QImage in the colours passed in.
#include "analysis/CrossSectionModel.h"
#include "common/Color.h"
#include "layoutdb/LayerTable.h"

#include <QImage>
#include <QPoint>
#include <QSize>

#include <array>
#include <functional>

struct TCrossSectionMargins {
    int Top = 80;
    int Left = 40;
    int Bottom = 40;
    int Right = 40;
};

struct TCrossSectionLegend {
    int CellWidth = 0;
    int CellHeight = 0;
    int Columns = 1;    // at least one, also when a cell is wider than the usable width
    int TopMargin = 64;
};

// The legend cells from the widest and tallest name and the number of process-order layers in
// use, for a picture `width` pixels wide.
TCrossSectionLegend CrossSectionLegendLayout(int widestName, int tallestName, int layersInUse, int width, const TCrossSectionMargins& margins);

// Top-left corner of legend cell k.
QPoint CrossSectionLegendCell(const TCrossSectionLegend& legend, const TCrossSectionMargins& margins, int k);

struct TCrossSectionFit {
    bool Valid = false;  // false: nothing to fit (no extent, or no room)
    double Ratio = 0.0;  // pixels per database unit (DisplayZoomRatio)
    TPoint Offset;
};

// Fits the box pointMin..pointMax into a width x height picture inside the margins. An axis
// without extent or without usable pixels stays out of the fit.
TCrossSectionFit CrossSectionFitBox(TPoint pointMin, TPoint pointMax, int width, int height, const TCrossSectionMargins& margins);

// A model point (Y already scaled) as a pixel, and a pixel as a model point.
QPoint CrossSectionToPixel(const TCrossSectionFit& fit, const TCrossSectionMargins& margins, int height, TPoint p);
TPoint CrossSectionFromPixel(const TCrossSectionFit& fit, const TCrossSectionMargins& margins, int height, QPoint pixel);

// The cross-hair position for the mouse at pixel: the model point snapped to the grid
// (q = unitSecond x 1e6 / snapGrid; none when snapGrid <= 0), back in pixels.
QPoint CrossSectionCursorPixel(const TCrossSectionFit& fit, const TCrossSectionMargins& margins, int height, QPoint pixel,
                               double unitSecond, double snapGrid, int yScale);

// Whether the cross-hair through P is drawn: more than 10 pixels inside every edge.
bool CrossCursorVisible(QPoint p, int width, int height);

// The colours a picture is drawn in.
struct TCrossSectionColors {
    TColor BackGround = 0x000000;
    TColor Text = 0xFFFFFF;
    TColor CrossCursor = 0xFFFFFF;
};

// What the drawing needs besides the model.
struct TCrossSectionStyle {
    const TLayerTable* Layers = nullptr;
    const std::array<int16_t, LayerSlotCount>* ProcessOrder = nullptr;
    int YScale = 2;
    TCrossSectionColors Colors;
};

struct TCrossSectionPicture {
    bool Drawn = false;  // false: no elements or a cut of length 0; the image is left as it was
    QImage Image;
    TCrossSectionFit Fit;
    TCrossSectionMargins Margins;
    TCrossSectionLegend Legend;
};

// Draws the model into a picture of the given size: baseline and diffusion reference heights,
// legend, then the polygons with Y scaled by YScale.
TCrossSectionPicture DrawCrossSectionPicture(const TCrossSectionModel& model, const TCrossSectionStyle& style, QSize size);

// The legend font.
QFont CrossSectionLegendFont();
