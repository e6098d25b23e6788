#include "mainwindow/ImageButton.h"

#include <QMouseEvent>

void TImageButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        Q_EMIT Pressed(Tag);
    QLabel::mousePressEvent(event);
}

void TImageButton::mouseReleaseEvent(QMouseEvent* event)
{
    // Only a release over the picture counts, as for a button.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT Released(Tag);
    QLabel::mouseReleaseEvent(event);
}
