#pragma once
// The application object: an error that no handler caught is shown in a message box, and the
// program goes on with the next event.
#include <QApplication>

class TQuillaneApplication : public QApplication {
    Q_OBJECT
public:
    TQuillaneApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};
