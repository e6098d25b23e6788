/*
 * Handles file drags for windows that accept dropped files, keeping only the first local file.
 */
#include "mainwindow/DroppedFiles.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

void AcceptFileDrag(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

QString FirstDroppedLocalFile(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    // Accepted before the check, so a drop of non-local URLs is still taken and yields an empty
    // text.
    event->acceptProposedAction();
    return !urls.isEmpty() && urls.front().isLocalFile() ? urls.front().toLocalFile() : QString();
}
