#pragma once
// Where the settings dialogs open: beside the mouse cursor, on the side of the screen with more
// room, and kept on the screen.
#include <QPoint>
#include <QRect>
#include <QSize>

// The top-left corner of a dialog of the given size opened with the cursor at cursor on screen.
// Horizontally the dialog starts at the cursor, or ends there when the cursor is in the right
// half; vertically it starts 10 pixels below the cursor, or ends there when the cursor is in the
// lower half. Then it is moved inside the screen; a dialog larger than the screen keeps its
// top-left corner on it.
QPoint DialogPositionByCursor(QPoint cursor, QSize dialog, QRect screen);

// The geometry of the screen that holds point (the primary screen when none does).
QRect ScreenGeometryAt(QPoint point);
