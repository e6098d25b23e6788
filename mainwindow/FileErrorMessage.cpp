/*
 * Builds the non-modal error list window: a read-only text box with both scroll bars always shown,
 * and a centred OK button that closes it. ShowMessages places and shows the window before filling
 * it, and Lines reads the text back line by line.
 */
#include "mainwindow/FileErrorMessage.h"

#include "layoutwindow/ScreenPlacement.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFileErrorMessageForm::TFileErrorMessageForm(QWidget* parent) : QWidget(parent, Qt::Window)
{
    Memo1 = new QPlainTextEdit(this);
    Memo1->setReadOnly(true);
    // No wrapping, so each message keeps one line and stays one element of Lines.
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    connect(Button1, &QPushButton::clicked, this, &TFileErrorMessageForm::Button1Click);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Memo1, 1);
    layout->addLayout(buttons);
    resize(520, 320);
}

void TFileErrorMessageForm::ShowMessages(const QStringList& lines)
{
    Memo1->clear();
    // Placed at the cursor before show so the window does not appear elsewhere first.
    PlaceInWorkArea(this, QCursor::pos());
    show();
    Memo1->setPlainText(lines.join(QLatin1Char('\n')));
}

QStringList TFileErrorMessageForm::Lines() const
{
    const QString text = Memo1->toPlainText();
    // An empty text gives no lines rather than one empty line.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

void TFileErrorMessageForm::Button1Click() { close(); }
