#include "tests/support/MessageBoxCapture.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

QString MessageShownBy(const std::function<void()>& action)
{
    QString text;
    QTimer closer;
    closer.setInterval(0);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            text = box->text();
            box->accept();
        }
    });
    closer.start();
    action();
    closer.stop();
    return text;
}
