#pragma once
// The program's message boxes: modal, centred on the window they belong to (and kept there while
// the window manager places that window), inside the work area, and captioned with the program's
// name: an owner's caption can be longer than a message box is wide (the main window's caption
// names its files).
#include <QMessageBox>
#include <QString>

class QWidget;

// Shows `text` in a message box with an OK button and waits until it is closed. `owner` is the
// window the message is about (any widget of it); with none, the box is centred on the screen.
void ShowOwnedMessage(QWidget* owner, QMessageBox::Icon icon, const QString& text);
