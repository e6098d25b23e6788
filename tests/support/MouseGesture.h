#pragma once
// Mouse input on a widget as the platform delivers it, for tests that drive a layout picture.
#include <QPoint>

class QWidget;

// A left-button gesture: press at `from`, a move with the button held when the points differ,
// release at `to`.
void LeftGesture(QWidget* on, QPoint from, QPoint to);
