/*
 * Sends the press, optional move and release straight to the widget, each with its global position
 * mapped from the widget's coordinates.
 */
#include "tests/support/MouseGesture.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

void LeftGesture(QWidget* on, QPoint from, QPoint to)
{
    auto send = [on](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(at), on->mapToGlobal(QPointF(at)), button, held, {});
        QApplication::sendEvent(on, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    // Equal points give a plain click with no move.
    if (from != to)
        send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}
