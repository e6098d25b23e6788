#include "mainwindow/SelectWindow.h"

#include "mainwindow/ApplicationWindows.h"
#include "mainwindow/Main.h"

#include <QPushButton>
#include <QVBoxLayout>

TSelectWindowForm::TSelectWindowForm(QWidget* parent) : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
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
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(Button1, &QPushButton::clicked, this, &TSelectWindowForm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TSelectWindowForm::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TSelectWindowForm::Button3Click);
}

void TSelectWindowForm::Button1Click()
{
    close();
    MainForm->MoveFocusEnable = true;
    MainForm->StartSecondProcess({FileName});
}

void TSelectWindowForm::Button2Click()
{
    close();
    MainForm->ReplaceDataSet(0, FileName);
}

void TSelectWindowForm::Button3Click()
{
    close();
    MainForm->ReplaceDataSet(1, FileName);
}
