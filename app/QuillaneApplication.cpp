/*
 * Names the application and its version, and wraps every event delivery so that a standard
 * exception escaping a handler is shown and the event is reported as not handled.
 */
#include "app/QuillaneApplication.h"

#include "mainwindow/ApplicationWindows.h"

#include <exception>

TQuillaneApplication::TQuillaneApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Quillane"));
    setApplicationVersion(QStringLiteral(QUILLANE_VERSION));
}

bool TQuillaneApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ShowUnhandledError(error);
    }
    return false;
}
