#pragma once
// Where the main window goes: the eight placements in halves and quarters of a screen's work
// area, what a caption double-click does, the clamp into the work area at first showing, and the
// welcome text of an empty layout window 0. Rectangles are outer (frame) bounds; the clamp into
// the work area is the one every window of the program opens through (ScreenPlacement).
#include "layoutwindow/ScreenPlacement.h"

#include <QRect>
#include <QString>

#include <array>
#include <vector>

enum class TWindowPlacement { TopLeft, TopRight, BottomLeft, BottomRight, LeftHalf, RightHalf, TopHalf, BottomHalf };
constexpr int WindowPlacementCount = 8;

// The bounds of a placement inside the work area (its offset included). W2 = W div 2 and
// H2 = H div 2; the right and bottom placements end at the work area's far edge.
QRect PlacementBounds(TWindowPlacement placement, const QRect& workArea);

// A size is a placement size when its width is W or W2 or its height is H or H2.
bool IsPlacementSize(const QSize& size, const QRect& workArea);

enum class TWindowShowState { Normal, Minimised, Maximised };
enum class TCaptionDoubleClickAction {
    RememberAndMaximise,       // free-floating: remember the bounds, then maximise
    RestoreRemembered,         // placed: the remembered bounds, the state stays normal
    RestoreRememberedNormal,   // maximised: the remembered bounds and the normal state
    Nothing,                   // minimised
};
TCaptionDoubleClickAction CaptionDoubleClickAction(TWindowShowState state, const QSize& size, const QRect& workArea);

// The six lines of the welcome text and their point sizes for layout window 0 `width` pixels
// wide.
struct TWelcomeLine {
    QString Text;
    int PointSize = 0;
    friend bool operator==(const TWelcomeLine&, const TWelcomeLine&) = default;
};
std::array<TWelcomeLine, 6> WelcomeText(const QString& product, const QString& version, int width, double displayScale);
