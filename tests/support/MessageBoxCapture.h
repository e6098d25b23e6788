#pragma once
// Message boxes shown while a test runs an action.
#include <QRect>
#include <QString>

#include <functional>

class QWidget;

// Runs action and returns the text of the message box it showed, closing it; empty for none.
QString MessageShownBy(const std::function<void()>& action);

// The first message box an action showed, as it stood on the screen.
struct TShownMessage {
    QString Text;
    QString Caption;
    QRect Frame;                // the box's outer bounds
    const QWidget* Owner = nullptr;  // the window it belongs to
    QRect OwnerFrame;           // that window's outer bounds then
    int Count = 0;              // message boxes shown in all
};
TShownMessage MessageBoxShownBy(const std::function<void()>& action);
