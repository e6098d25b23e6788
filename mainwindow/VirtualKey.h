#pragma once
// The on-screen picture of a Japanese keyboard on which a key combination is picked by clicking
// or typing. A plain window (Enter and Esc act when released, not when pressed), buttons that
// never take the focus, and Tab kept for itself.
#include "mainwindow/VirtualKeyState.h"

#include <QWidget>

#include <array>
#include <vector>

class QToolButton;

class TVirtualKeyForm : public QWidget {
    Q_OBJECT
public:
    // Buttons are placed at their design positions times `displayScale`.
    explicit TVirtualKeyForm(float displayScale, QWidget* parent = nullptr);

    TVirtualKeyState State;
    // Where "Enter" writes; nothing is written without one.
    TVirtualKeyTarget* Target = nullptr;
    // The 87 key buttons in key-name order.
    std::array<QToolButton*, KeyNameCount> VK_Buttons{};

    // The button of a design name ("SpeedButton_Enter", ...), nullptr when there is none.
    QToolButton* Button(const QString& name) const;
    // The configuration dialog's preset of an alternative.
    void Preset(TKeyModifiers modifiers, uint16_t key, int alternative);

    void SpeedButton_EnterClick();
    void SpeedButton_EscClick() { hide(); }
    void SpeedButton_ResetClick();
    void SpeedButton_ShiftClick();
    void SpeedButton_Shift2Click() { SpeedButton_ShiftClick(); }
    void SpeedButton_CtrlClick();
    void SpeedButton_Ctrl2Click() { SpeedButton_CtrlClick(); }
    void SpeedButton_AltClick();
    void SpeedButton_Alt2Click() { SpeedButton_AltClick(); }

protected:
    void keyPressEvent(QKeyEvent* event) override;    // FormKeyDown
    void keyReleaseEvent(QKeyEvent* event) override;  // FormKeyUp
    bool focusNextPrevChild(bool) override { return false; }

private:
    // The buttons show the state.
    void ShowState();

    std::array<QToolButton*, LatchingKeyCount> LatchingButtons_{};
    std::array<QToolButton*, 2> ShiftButtons_{}, CtrlButtons_{}, AltButtons_{};
};
