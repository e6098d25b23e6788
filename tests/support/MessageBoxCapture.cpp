/*
 * Runs an action with a zero-interval timer armed, so that a modal message box the action opens is
 * seen from inside its own event loop, recorded if it is the first, and accepted.
 */
#include "tests/support/MessageBoxCapture.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

TShownMessage MessageBoxShownBy(const std::function<void()>& action)
{
    TShownMessage shown;
    // Fired by the message box's own event loop: the box is on the screen then.
    QTimer closer;
    closer.setInterval(0);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            // Count goes up for every box; only the first box's details are kept.
            if (shown.Count++ == 0) {
                shown.Text = box->text();
                shown.Caption = box->windowTitle();
                shown.Frame = box->frameGeometry();
                shown.Owner = box->parentWidget();
                if (shown.Owner != nullptr)
                    shown.OwnerFrame = shown.Owner->frameGeometry();
            }
            // Accepting ends the box's loop, so the action carries on.
            box->accept();
        }
    });
    closer.start();
    action();
    closer.stop();
    return shown;
}

QString MessageShownBy(const std::function<void()>& action) { return MessageBoxShownBy(action).Text; }
