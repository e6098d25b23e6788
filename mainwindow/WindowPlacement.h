#pragma once
// Where the main window goes: the eight placements in halves and quarters of a screen's work
// area, what a caption double-click does, the clamp into the work area at first showing, and the
// welcome text of an empty layout window 0. Rectangles are outer (frame) bounds.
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

// The window moved and shrunk so that it lies inside the work area: a height above the work
// area's becomes its height, then the window moves up (and down to the top) to fit; the same
// for the width.
QRect ClampIntoWorkArea(const QRect& bounds, const QRect& workArea);

// The work area of the screen that holds the window's centre; else of the screen nearest to it;
// an empty rectangle when there are no screens. `workAreas` holds each screen's work area.
QRect WorkAreaForWindow(const std::vector<QRect>& workAreas, const QRect& window);

// The six lines of the welcome text and their point sizes for layout window 0 `width` pixels
// wide.
struct TWelcomeLine {
    QString Text;
    int PointSize = 0;
    friend bool operator==(const TWelcomeLine&, const TWelcomeLine&) = default;
};
std::array<TWelcomeLine, 6> WelcomeText(const QString& product, const QString& version, int width, double displayScale);
