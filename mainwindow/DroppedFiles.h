#pragma once
// Files dropped on a window: only local files count, and only the first of them.
#include <QString>

class QDragEnterEvent;
class QDropEvent;

// Accepts a drag that carries files.
void AcceptFileDrag(QDragEnterEvent* event);
// The first dropped local file, or an empty text; the drop is accepted either way.
QString FirstDroppedLocalFile(QDropEvent* event);
