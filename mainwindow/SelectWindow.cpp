/*
 * Builds the Select Window dialog as three fixed-size buttons. Each button accepts the dialog and
 * then passes FileName to MainForm, either for a new process or to replace data set 0 or 1.
 * Rejecting the dialog only turns MainForm's MoveFocusEnable back on. FileName has to be set
 * before any button is clicked.
 */
#include "mainwindow/SelectWindow.h"

#include "layoutwindow/ScreenPlacement.h"
#include "mainwindow/ApplicationWindows.h"
#include "mainwindow/Main.h"

#include <QPushButton>
#include <QVBoxLayout>

TSelectWindowForm::TSelectWindowForm(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setWindowTitle(QStringLiteral("Select Window"));
    Button1 = new QPushButton(QStringLiteral("New Window"), this);
    Button2 = new QPushButton(QStringLiteral("Replace 0"), this);
    Button3 = new QPushButton(QStringLiteral("Replace 1"), this);
    auto* layout = new QVBoxLayout(this);
    for (QPushButton* button : {Button1, Button2, Button3}) {
        button->setFixedSize(200, 30);
        layout->addWidget(button);
    }
    // SetFixedSize makes the dialog take exactly the size of its layout and keeps it from being
    // resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(Button1, &QPushButton::clicked, this, &TSelectWindowForm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TSelectWindowForm::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TSelectWindowForm::Button3Click);
    // Closed without a choice: nothing is opened, and the layout windows follow the mouse again.
    connect(this, &QDialog::rejected, this, [] {
        // MainForm can be null when the dialog is rejected; in that case nothing is changed.
        if (MainForm != nullptr)
            MainForm->MoveFocusEnable = true;
    });
}

void TSelectWindowForm::ShowAt(QPoint at)
{
    PlaceInWorkArea(this, at);
    show();
    raise();
    activateWindow();
}

// Calling accept() first means the rejected handler does not run, so this button sets
// MoveFocusEnable itself before it starts the second process with FileName.
void TSelectWindowForm::Button1Click()
{
    accept();
    MainForm->MoveFocusEnable = true;
    MainForm->StartSecondProcess({FileName});
}

void TSelectWindowForm::Button2Click()
{
    accept();
    MainForm->ReplaceDataSet(0, FileName);
}

void TSelectWindowForm::Button3Click()
{
    accept();
    MainForm->ReplaceDataSet(1, FileName);
}
