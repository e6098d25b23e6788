/*
 * Provides the modal memo edit dialog and the font shared by the memo list and the editor. Edit
 * converts the slot's line breaks for the text box, shows the dialog at a given corner and
 * converts them back when OK is pressed.
 */
#include "mainwindow/GDSMemoEdit.h"

#include "layoutwindow/ScreenPlacement.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

QFont MemoTextFont()
{
    QFont font(QStringLiteral("ＭＳ Ｐゴシック"));
    font.setPixelSize(13);
    return font;
}

TGDSMemoEditForm::TGDSMemoEditForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(QStringLiteral("Memo Edit"));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setFont(MemoTextFont());
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    // OK is not made the default button when it gets focus.
    Button1->setAutoDefault(false);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(2, 2, 2, 2);
    column->addWidget(Memo1, 1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(Button1);
    column->addLayout(row);
    resize(320, 160);
    connect(Button1, &QPushButton::clicked, this, &TGDSMemoEditForm::Button1Click);
}

void TGDSMemoEditForm::Button1Click() { accept(); }

// Example: "a\r\nb" is shown as "a\nb", and an unchanged text returns as "a\r\nb".
std::optional<QString> TGDSMemoEditForm::Edit(const QString& text, const QPoint& at)
{
    // The slots keep CR LF; the text box works with LF.
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Memo1->setPlainText(shown);
    Memo1->setFocus();
    PlaceInWorkArea(this, at);
    // Any close other than OK, including reject from the memo window, gives nothing.
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return Memo1->toPlainText().replace(u'\n', QStringLiteral("\r\n"));
}
