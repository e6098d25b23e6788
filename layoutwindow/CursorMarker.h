#pragma once
// The cursor marker: the cross (small cross, full lines, or full lines with micrometre scales),
// the tool or layer label beside it, and the status text of the cursor position.
#include "layoutwindow/RulerLayout.h"

struct TCursorMarkerInput {
    TPoint CursorPoint;  // pixel
    TPoint CADPoint;     // structure point shown in the status bar
    int Width = 0, Height = 0;
    bool SnapshotMode = false;
    bool ApplicationActive = true;
    int CursorStyle = 1;  // 0 cross, 1 line, 2 XY ruler
    double DisplayZoomRatio = 1.0;
    double UnitSecond = 1e-9;
    bool RulerTool = false, AutoRulerTool = false, WireTraceTool = false, MemoTool = false;
    bool RulerMode = false;
    bool GDSMemoAppendMode = false;
    int16_t CursorLayer = -1;
    int SelectedLayerSlot = -1;  // the layer list's selected row (slot), -1 none
    const TLayerTable* Layers = nullptr;
};

struct TCursorMarkerLayout {
    bool Drawn = false;
    std::vector<std::vector<TPoint>> Polylines;  // each drawn with its width
    std::vector<int> PolylineWidths;
    std::vector<TLayoutText> Texts;  // level
    QString StatusText;              // empty: the status bar is left alone
};

TCursorMarkerLayout CursorMarkerLayout(const TCursorMarkerInput& input, const TTextMeasure& measure);
// "(" + x + "um, " + y + "um) " for a structure point.
QString CursorStatusText(TPoint p, double unitSecond);
