#include "tests/support/KeyStrokes.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace {

// The modifier a modifier key stands for; none for other keys.
Qt::KeyboardModifiers OwnModifier(int key)
{
    switch (key) {
    case Qt::Key_Shift: return Qt::ShiftModifier;
    case Qt::Key_Control: return Qt::ControlModifier;
    case Qt::Key_Alt: return Qt::AltModifier;
    case Qt::Key_Meta: return Qt::MetaModifier;
    default: return {};
    }
}

}  // namespace

void SendKeys(QWidget* widget, const std::vector<TKeyStep>& steps)
{
    for (const TKeyStep& step : steps) {
        // The platform gives a modifier key's event the state before it; the event reports it
        // with the key's own bit turned over, as the steps are written.
        const Qt::KeyboardModifiers before = step.Modifiers ^ OwnModifier(step.Key);
        QKeyEvent event(step.Type, step.Key, before, 0, 0, 0, QString(), step.AutoRepeat);
        QApplication::sendEvent(widget, &event);
    }
}
