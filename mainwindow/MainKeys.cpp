// The main window's keys: key preview for every control inside it, the held keys of the whole
// program, and the two timers (key polling and blink).
#include "mainwindow/Main.h"

#include "common/BusyGuard.h"
#include "layoutwindow/CADImageForm.h"
#include "mainwindow/CommandSteps.h"
#include "mainwindow/ShortcutKeyTables.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>

namespace {

bool IsTextBox(const QObject* object)
{
    if (qobject_cast<const QLineEdit*>(object) != nullptr || qobject_cast<const QAbstractSpinBox*>(object) != nullptr)
        return true;
    // The editors' viewports receive no keys; the editors themselves do.
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(object))
        return !plain->isReadOnly();
    if (const auto* rich = qobject_cast<const QTextEdit*>(object))
        return !rich->isReadOnly();
    if (const auto* combo = qobject_cast<const QComboBox*>(object))
        return combo->isEditable();
    return false;
}

Qt::KeyboardModifiers QtModifiersOf(TKeyModifiers modifiers)
{
    Qt::KeyboardModifiers result;
    result.setFlag(Qt::ShiftModifier, modifiers.Shift);
    result.setFlag(Qt::ControlModifier, modifiers.Control);
    result.setFlag(Qt::AltModifier, modifiers.Alt);
    result.setFlag(Qt::MetaModifier, modifiers.Cmd);
    return result;
}

// A key that a text box takes as typing or editing: no modifier or Shift alone, or one of the
// editing combinations.
bool IsTyping(int key, TKeyModifiers modifiers)
{
    if (!modifiers.Control && !modifiers.Alt && !modifiers.Cmd)
        return true;
    const QKeySequence typed(QKeyCombination(QtModifiersOf(modifiers), static_cast<Qt::Key>(key)));
    for (QKeySequence::StandardKey editing : {QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste, QKeySequence::Undo,
                                              QKeySequence::Redo, QKeySequence::SelectAll}) {
        if (QKeySequence::keyBindings(editing).contains(typed))
            return true;
    }
    return false;
}

bool TakesKeyboardAway(Qt::FocusReason reason)
{
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || reason == Qt::MenuBarFocusReason;
}

// Sees every key event of the program: keeps the keys held in any of its windows, and gives the
// main window the key events of its own controls before they get them.
class TKeyPreview : public QObject {
public:
    explicit TKeyPreview(TMainForm& form) : QObject(&form), Form_(form) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::ApplicationStateChange:
            if (static_cast<QApplicationStateChangeEvent*>(event)->applicationState() != Qt::ApplicationActive) {
                Form_.HeldKeys.Clear();
                Form_.PressedKeys.Clear();
            }
            return false;
        case QEvent::FocusOut:
            // A menu, a dialog or another window takes the keyboard: the keys down now come up
            // there.
            if (InMainForm(watched) && TakesKeyboardAway(static_cast<QFocusEvent*>(event)->reason()))
                Form_.PressedKeys.Clear();
            return false;
        case QEvent::KeyPress:
        case QEvent::KeyRelease: break;
        default: return false;
        }
        // The platform window hands the event on to a widget, where it is taken. An event that
        // the widget ignores travels up to its parents and is seen here again: the key records
        // make that harmless.
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget == nullptr)
            return false;
        const auto& key = *static_cast<QKeyEvent*>(event);
        if (key.type() == QEvent::KeyPress)
            Form_.HeldKeys.Press(key);
        else
            Form_.HeldKeys.Release(key);
        if (!InMainForm(widget))
            return false;
        if (key.type() == QEvent::KeyPress)
            Form_.FormKeyDown(key);
        else
            Form_.FormKeyUp(key, IsTextBox(widget));
        return false;
    }

private:
    bool InMainForm(const QObject* object) const
    {
        const auto* widget = qobject_cast<const QWidget*>(object);
        return widget != nullptr && (widget == &Form_ || Form_.isAncestorOf(widget));
    }

    TMainForm& Form_;
};

}  // namespace

void TMainForm::InstallKeyPreview()
{
    qApp->installEventFilter(new TKeyPreview(*this));
    MouseButtonsNow = [] { return QGuiApplication::mouseButtons(); };
    connect(TimerBlink, &QTimer::timeout, this, &TMainForm::TimerBlinkTimer);
    connect(TimerGetKeyState, &QTimer::timeout, this, &TMainForm::TimerGetKeyStateTimer);
}

void TMainForm::FormKeyDown(const QKeyEvent& event) { PressedKeys.Press(event); }

void TMainForm::FormKeyUp(const QKeyEvent& event, bool inTextBox)
{
    const std::optional<TKeyStroke> stroke = PressedKeys.Release(event);
    if (!stroke)
        return;
    // A text box keeps its typing and editing keys to itself.
    if (inTextBox && IsTyping(event.key(), stroke->Modifiers))
        return;
    for (int row : MatchingShortcutRows(ShortcutKeys, stroke->Modifiers, stroke->Code))
        RunCommand(MainShortcutCommands[static_cast<size_t>(row)]);
}

void TMainForm::TimerGetKeyStateTimer()
{
    if (BusyGuard::IsBusy())
        return;
    TCADImageForm* window = CADImageForm(ActiveDataIndex);
    if (window == nullptr)
        return;
    for (const TKeyPollAction& action : KeyPollActions(*this, HeldKeys)) {
        switch (action.Kind) {
        case TKeyPollAction::Shift:
            // A pan along one axis starts that axis's buffer total from zero.
            if (action.ShiftY != 0.0) {
                window->TotalShiftX = 0.0;
                window->TotalDrawShiftX = 0;
            } else {
                window->TotalShiftY = 0.0;
                window->TotalDrawShiftY = 0;
            }
            window->ShiftImage(action.ShiftX, action.ShiftY);
            break;
        case TKeyPollAction::ZoomIn:
            StopKeyPolling();
            RunCommand(TCommand::ZoomIn);
            break;
        case TKeyPollAction::ZoomOut:
            StopKeyPolling();
            RunCommand(TCommand::ZoomOut);
            break;
        }
    }
}

void TMainForm::TimerBlinkTimer()
{
    // Never recompose in the middle of a drag.
    if ((MouseButtonsNow() & (Qt::LeftButton | Qt::MiddleButton | Qt::RightButton)) != Qt::NoButton)
        return;
    BlinkPhase = BlinkPhase == 0 ? 1 : 0;
    for (TCADImageForm* window : CADImages) {
        // A window that shows nothing has no tiles of its own to show.
        if (window == nullptr || !window->isVisible() || window->StructureIndex < 0)
            continue;
        window->CADImageRefresh();
        window->DrawCursorMarker();
    }
}
