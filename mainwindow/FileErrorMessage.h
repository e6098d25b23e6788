#pragma once
// The reference-error window: lists what went wrong while a layout file was read (references to
// structures that do not exist, damage, unusable units). Shown non-modally at the mouse cursor.
#include <QStringList>
#include <QWidget>

class QPlainTextEdit;
class QPushButton;

class TFileErrorMessageForm : public QWidget {
    Q_OBJECT
public:
    explicit TFileErrorMessageForm(QWidget* parent = nullptr);

    // Replaces the text with lines and shows the window with its top-left corner at the cursor.
    void ShowMessages(const QStringList& lines);
    QStringList Lines() const;

    QPlainTextEdit* Memo1;
    QPushButton* Button1;

private:
    void Button1Click();
};
