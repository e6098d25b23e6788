/*
 * Builds the About box and shows it at a fixed size centred on a given window. The constructor
 * lays out the icon, the two text labels and an OK button, which closes the box. ShowCentredOn
 * sizes the box to its contents and caption, places it, then shows and raises it.
 */
#include "mainwindow/About.h"

#include "layoutwindow/ScreenPlacement.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

TAboutForm::TAboutForm(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    ImageICON = new QLabel(this);
    // Without an application window icon, the style's standard computer icon is shown instead, at
    // the same 32 by 32 size.
    ImageICON->setPixmap(QApplication::windowIcon().isNull() ? style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(32, 32)
                                                             : QApplication::windowIcon().pixmap(32, 32));
    LabelVersion = new QLabel(this);
    LabelCopyright = new QLabel(this);
    ButtonOK = new QPushButton(QStringLiteral("OK"), this);
    auto* layout = new QGridLayout(this);
    // The icon spans both text rows in column 0, and OK spans both columns below them.
    layout->addWidget(ImageICON, 0, 0, 2, 1, Qt::AlignTop);
    layout->addWidget(LabelVersion, 0, 1);
    layout->addWidget(LabelCopyright, 1, 1);
    layout->addWidget(ButtonOK, 2, 0, 1, 2, Qt::AlignHCenter);
    connect(ButtonOK, &QPushButton::clicked, this, &TAboutForm::ButtonOKClick);
}

void TAboutForm::ShowCentredOn(const QWidget* window)
{
    // The caption is written in the title bar's bold face.
    QFont titleFont = font();
    titleFont.setBold(true);
    const int captionWidth = QFontMetrics(titleFont).horizontalAdvance(windowTitle()) + AboutCaptionAllowance;
    // The box is at least as wide as the bold caption plus the icon and close-button allowance, so
    // the title is not cut off. A fixed size also stops the user resizing it.
    setFixedSize(sizeHint().expandedTo(QSize(captionWidth, 0)));
    // With no window given, the box keeps its current position.
    if (window != nullptr)
        PlaceInWorkArea(this, CentredOn(*window, WindowFrameSize(this)));
    show();
    raise();
}

void TAboutForm::ButtonOKClick() { close(); }
