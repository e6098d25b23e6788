#pragma once
// The tool-bar pictures, drawn at any size. Some show a state: the rotate picture the angle, the
// mirror pictures whether they are on, the SREF-inside picture the display depth, a trace-colour
// picture its colour.
#include <QIcon>

class QPainter;
class QRect;

enum class TToolIcon {
    FileOpen,
    SnapShot,
    CompareWindow,
    SimpleCompare,
    BooleanCompare,
    Ruler,
    ClearRuler,
    AutoRuler,
    WireTrace,
    PolygonData,
    Memo,
    CrossSection,
    LayerSetting,
    MoveTo,
    BirdseyeView,
    Rotate,        // detail: angle 0, 90, 180, 270
    XMirror,       // mirror about the Y axis; detail: 1 on
    YMirror,       // mirror about the X axis; detail: 1 on
    Information,
    SrefInside,    // detail: the display depth, 1023 for all levels
    ShowText,
    DrawGrid,
    Hatch,
    SnapCursor,
    WindowTopLeft,
    WindowTopRight,
    WindowBottomLeft,
    WindowBottomRight,
    WindowLeftHalf,
    WindowRightHalf,
    WindowTopHalf,
    WindowBottomHalf,
    FitToScreen,
    ZoomIn,
    ZoomOut,
    WireColor,  // a trace-colour button; detail: the colour as 0x00BBGGRR
    WireErase,  // the trace palette's erase button
};

// Paints the picture into `rect` (a square is best); `dimmed` for a disabled button.
void PaintToolIcon(QPainter& painter, const QRect& rect, TToolIcon icon, int detail = 0, bool dimmed = false);
// An icon that paints itself at every size and dims itself when disabled.
QIcon ToolIcon(TToolIcon icon, int detail = 0);
