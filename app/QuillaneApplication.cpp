#include "app/QuillaneApplication.h"

#include <QMessageBox>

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
        QMessageBox::critical(activeWindow(), applicationName(), QString::fromUtf8(error.what()));
    }
    return false;
}
