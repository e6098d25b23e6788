#pragma once
// Where a window of the program opens: every window is placed through PlaceInWorkArea, which
// keeps its whole frame inside the work area (the desktop without the task bar) of the screen
// that holds the spot it is placed at. Rectangles and corners are outer (frame) bounds.
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <vector>

class QWidget;

// The window moved and shrunk so that it lies inside the work area: a height above the work
// area's becomes its height, then the window moves up (and down to the top) to fit; the same
// for the width.
QRect ClampIntoWorkArea(const QRect& bounds, const QRect& workArea);

// The work area of the screen that holds the window's centre; else of the screen nearest to it;
// an empty rectangle when there are no screens. `workAreas` holds each screen's work area.
QRect WorkAreaForWindow(const std::vector<QRect>& workAreas, const QRect& window);

// Each screen's work area.
std::vector<QRect> ScreenWorkAreas();

// The work area of the screen that holds `point` (else the nearest screen's).
QRect WorkAreaAt(QPoint point, const std::vector<QRect>& workAreas = ScreenWorkAreas());

// The window's frame: its own once the platform has framed it, else that of a framed window of
// the program (a window not shown yet will get the same frame), none for a frameless window.
QMargins WindowFrameMargins(const QWidget* window);

// Whether the platform has framed the window (a frameless window needs no frame).
bool IsFramed(const QWidget* window);

// The size of the window's frame when it is shown next: its size as showing it will make it,
// with the frame.
QSize WindowFrameSize(QWidget* window);

// Places a top-level window with its frame's top-left corner at `frameTopLeft`, moved (and
// shrunk, when it may) so that the frame lies inside the work area of the screen that holds
// that corner. `workAreas` defaults to the screens'.
void PlaceInWorkArea(QWidget* window, QPoint frameTopLeft, const std::vector<QRect>& workAreas);
void PlaceInWorkArea(QWidget* window, QPoint frameTopLeft);

// The frame's top-left corner that centres a window of frame size `frame` on `owner`'s frame.
QPoint CentredOn(const QWidget& owner, QSize frame);

// Makes `window` one of `owner`'s windows: a child window of the dialog kind (a plain window keeps
// its caption buttons), which the window manager keeps in front of its owner (a transient window)
// and minimises with it. Every window of the program but the main window belongs to the main
// window this way.
void SetWindowOwner(QWidget* window, QWidget* owner);

// A window with no place of its own (the cross-section, memo and bird's-eye windows): centred on
// `owner` when it first opens, afterwards where the user left it, inside the work area.
void PlaceToolWindow(QWidget* window, const QWidget& owner);
