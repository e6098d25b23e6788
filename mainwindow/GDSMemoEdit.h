#pragma once
// The memo edit window: one memo's text in a multi-line box, OK at the bottom right. Modal.
#include <QDialog>
#include <QFont>
#include <QString>

#include <optional>

class QPlainTextEdit;
class QPushButton;

class TGDSMemoEditForm : public QDialog {
    Q_OBJECT
public:
    explicit TGDSMemoEditForm(QWidget* parent = nullptr);

    // Shows `text` at the top-left corner `at` and waits; the edited text when OK closed the
    // window, nothing when it was closed any other way.
    std::optional<QString> Edit(const QString& text, const QPoint& at);

    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* Button1 = nullptr;

    void Button1Click();
};

// The font of the memo texts, in the list and in the edit window.
QFont MemoTextFont();
