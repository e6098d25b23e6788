#pragma once
// The small confirmation window: a question with "OK" and "CANCEL", shown without blocking at
// the mouse. Its one use is deleting a ruler: it keeps the window and the ruler it was asked
// about, so OK deletes that ruler only, and only while it is still there.
#include "layoutdb/Ruler.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class TCADImageForm;

class TConfirmMessageForm : public QWidget {
    Q_OBJECT
public:
    explicit TConfirmMessageForm(QWidget* parent = nullptr);

    QString ComfirmMessage;
    int ComfirmType = 0;  // 0: deleting a ruler

    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* Button1 = nullptr;  // OK
    QPushButton* Button2 = nullptr;  // CANCEL

    // Asks about ruler `slot` of `window` with the window's top-left corner at globalPos.
    void AskDeleteRuler(TCADImageForm* window, int slot, const TRuler& ruler, QPoint globalPos);
    void FormShow();
    void Button1Click();
    void Button2Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPointer<TCADImageForm> TargetWindow_;
    int TargetSlot_ = -1;
    TRuler TargetRuler_;
};

// Created once at start-up by the program block.
extern TConfirmMessageForm* ConfirmMessageForm;
