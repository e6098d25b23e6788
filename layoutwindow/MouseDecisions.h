#pragma once
// What a press, a drag, a release and a hover over a layout picture mean, as pure functions of
// pixels, the view and the window: grid snap, click or drag, the pan of a drag, the zoom box,
// the bounds moved by a drag in the bird's-eye window and the hover hit tests.
#include "layoutwindow/ViewGeometry.h"

#include <optional>

// A structure point snapped to the grid of snapGrid micrometres; snapGrid <= 0 (or no unit)
// means no grid, and the point is kept.
TPoint SnapPointToGrid(TPoint p, double unitSecond, double snapGrid);

// A release less than 5 px from its press in both axes is a click.
bool IsClickRelease(TPoint releaseMinusPress);

// The view displacement of a pan from the structure points of press and release (press minus
// release), locked to an axis within 5 degrees of it; none when both axes move 10 units or less.
std::optional<TPoint> PanDisplacement(TPoint pressPoint, TPoint releasePoint);

enum class TZoomBoxKind {
    Zoom,    // the view becomes Min..Max
    Ignore,  // nothing happens
    Popup,   // the box was too small: the popup menu opens
};
struct TZoomBoxDecision {
    TZoomBoxKind Kind = TZoomBoxKind::Ignore;
    TPoint Min, Max;  // structure coordinates of the new view
};
// The release of a right drag from begin to end (pixels, begin != end). A drag up and to the left
// zooms out, any other zooms in; a level drag takes its factor from the other axis. The
// bird's-eye window (imageIndex 2) opens no popup.
TZoomBoxDecision DecideZoomBox(const TViewGeometry& view, TPoint begin, TPoint end, int imageIndex);

// The parts of the view rectangle drawn in the bird's-eye window, in the order their hover flags
// and moving modes are tested.
enum class TBirdseyeElement { None, Rectangle, Left, Right, Top, Bottom, LeftBottom, BottomRight, RightTop, TopLeft };

// The view rectangle min..max after a drag of d (structure units) of one element, seen in a window
// with the given mirror and turn: the whole rectangle moves, or the bounds lying at that side or
// corner of the picture. The result is ordered (min <= max) even when an edge passed the other.
void MoveViewBounds(TPoint& min, TPoint& max, TBirdseyeElement element, TPoint d, bool mirror, int angle);

// The element under cursor c: the centre (10 px), then edges and corners (5 px) of the rectangle
// min..max drawn in the bird's-eye window; every comparison strict.
TBirdseyeElement HitBirdseyeRectangle(TPoint c, TPoint centre, TPoint min, TPoint max);

// Hover cursors.
enum class THoverCursor { Default, Hand, SizeWE, SizeNS, SizeAll };
THoverCursor BirdseyeCursor(TBirdseyeElement element);

// Whether c lies on a ruler from p1 to p2 (10 px tolerance; any slope).
bool HitRulerLine(TPoint c, TPoint p1, TPoint p2);
// Whether c lies on a level or upright cut line, 10 px from it and away from its ends; a slanted
// line is never hit.
bool HitCutLine(TPoint c, TPoint p1, TPoint p2);
