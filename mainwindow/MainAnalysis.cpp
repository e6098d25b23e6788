// The main window's side of the analysis tools: messages and the cross-section window.
#include "mainwindow/Main.h"

#include <QMessageBox>

void TMainForm::ShowMessageBox(const QString& text)
{
    QMessageBox::information(this, windowTitle(), text);
}
