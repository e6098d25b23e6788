/*
 * Builds the fixed-size confirm window and runs its one question. AskDeleteRuler records the
 * target window, slot and ruler, places the window at the mouse and shows it; OK passes the three
 * to the window's DeleteRulerIfSame. The target window is held through a QPointer, so a window
 * destroyed while the question is open reads as null and OK then does nothing. Both buttons clear
 * the target before closing.
 */
#include "layoutwindow/ConfirmMessage.h"

#include "layoutwindow/CADImageForm.h"
#include "layoutwindow/ScreenPlacement.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

TConfirmMessageForm* ConfirmMessageForm = nullptr;

TConfirmMessageForm::TConfirmMessageForm(QWidget* parent) : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint)
{
    setWindowTitle(QStringLiteral("Confirm"));
    setFixedSize(234, 78);
    Image1 = new QLabel(this);
    Image1->setGeometry(8, 8, 32, 32);
    Image1->setPixmap(QApplication::style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    Label1 = new QLabel(this);
    Label1->move(52, 16);
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setGeometry(70, 46, 80, 28);
    Button2 = new QPushButton(QStringLiteral("CANCEL"), this);
    Button2->setGeometry(150, 46, 80, 28);
    // The lambdas use this as their context object, so they are disconnected when the form is
    // destroyed.
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
}

void TConfirmMessageForm::AskDeleteRuler(TCADImageForm* window, int slot, const TRuler& ruler, QPoint globalPos)
{
    TargetWindow_ = window;
    TargetSlot_ = slot;
    TargetRuler_ = ruler;
    ComfirmMessage = QStringLiteral("Delete This Ruler?");
    ComfirmType = 0;
    PlaceInWorkArea(this, globalPos);
    show();
    // FormShow runs again after show() because showEvent fires only when the window was hidden; a
    // window already open would otherwise keep its old label text.
    FormShow();
    raise();
}

void TConfirmMessageForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    FormShow();
}

void TConfirmMessageForm::FormShow()
{
    Label1->setText(ComfirmMessage);
    Label1->adjustSize();
}

void TConfirmMessageForm::Button1Click()
{
    if (ComfirmType == 0 && TargetWindow_ != nullptr)
        TargetWindow_->DeleteRulerIfSame(TargetSlot_, TargetRuler_);
    TargetWindow_ = nullptr;
    close();
}

void TConfirmMessageForm::Button2Click()
{
    TargetWindow_ = nullptr;
    close();
}
