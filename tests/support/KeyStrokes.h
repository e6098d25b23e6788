#pragma once
// Key events in the order and with the modifiers the X11 platform sends them. A step names the
// modifiers its event reports: a modifier key's press reports that modifier, its release only the
// modifiers still held after it; a held key repeats as release/press pairs marked auto-repeat.
#include <QEvent>
#include <Qt>

#include <vector>

class QWidget;

struct TKeyStep {
    QEvent::Type Type = QEvent::KeyPress;
    int Key = 0;
    Qt::KeyboardModifiers Modifiers;
    bool AutoRepeat = false;
};

inline TKeyStep Down(int key, Qt::KeyboardModifiers modifiers = {}) { return {QEvent::KeyPress, key, modifiers, false}; }
inline TKeyStep Up(int key, Qt::KeyboardModifiers modifiers = {}) { return {QEvent::KeyRelease, key, modifiers, false}; }
// The two halves of one auto-repeat of a held key.
inline TKeyStep RepeatUp(int key, Qt::KeyboardModifiers modifiers = {}) { return {QEvent::KeyRelease, key, modifiers, true}; }
inline TKeyStep RepeatDown(int key, Qt::KeyboardModifiers modifiers = {}) { return {QEvent::KeyPress, key, modifiers, true}; }

// Sends the steps to `widget` through the application, as the platform hands them to the focused
// widget (an ignored event travels up to the parents).
void SendKeys(QWidget* widget, const std::vector<TKeyStep>& steps);
