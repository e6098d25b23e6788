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

// A release that a text box takes as typing or editing: no modifier or Shift alone, or one of the
// editing combinations.
bool IsTyping(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier)
        return true;
    for (QKeySequence::StandardKey key : {QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste, QKeySequence::Undo,
                                          QKeySequence::Redo, QKeySequence::SelectAll}) {
        if (event.matches(key))
            return true;
    }
    return false;
}

// Sees every key event of the program once: tracks held keys everywhere, and gives the main
// window the events of its own controls before they get them.
class TKeyPreview : public QObject {
public:
    explicit TKeyPreview(TMainForm& form) : QObject(&form), Form_(form) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ApplicationStateChange) {
            if (static_cast<QApplicationStateChangeEvent*>(event)->applicationState() != Qt::ApplicationActive)
                Form_.HeldKeys.Clear();
            return false;
        }
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return false;
        // The platform window hands the event on to a widget, where it is taken.
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget == nullptr)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // An ignored key event travels up to the parents; it is taken once.
        if (key == Last_ && key->timestamp() == LastTimestamp_ && key->type() == LastType_ && key->key() == LastKey_)
            return false;
        Last_ = key;
        LastTimestamp_ = key->timestamp();
        LastType_ = key->type();
        LastKey_ = key->key();
        Form_.HeldKeys.KeyEvent(*key);
        if (widget != &Form_ && !Form_.isAncestorOf(widget))
            return false;
        if (key->type() == QEvent::KeyPress) {
            Form_.FormKeyDown(*key);
        } else if (!key->isAutoRepeat()) {
            if (IsTextBox(widget) && IsTyping(*key))
                Form_.RecordReleaseModifiers(*key);
            else
                Form_.FormKeyUp(*key);
        }
        return false;
    }

private:
    TMainForm& Form_;
    const QKeyEvent* Last_ = nullptr;
    quint64 LastTimestamp_ = 0;
    QEvent::Type LastType_ = QEvent::None;
    int LastKey_ = 0;
};

}  // namespace

void TMainForm::InstallKeyPreview()
{
    qApp->installEventFilter(new TKeyPreview(*this));
    MouseButtonsNow = [] { return QGuiApplication::mouseButtons(); };
    connect(TimerBlink, &QTimer::timeout, this, &TMainForm::TimerBlinkTimer);
    connect(TimerGetKeyState, &QTimer::timeout, this, &TMainForm::TimerGetKeyStateTimer);
}

void TMainForm::FormKeyDown(const QKeyEvent& event)
{
    const TKeyModifiers modifiers = KeyModifiersOf(event.modifiers());
    ShiftKeyPressed = modifiers.Shift;
    ControlKeyPressed = modifiers.Control;
    AltKeyPressed = modifiers.Alt;
    CmdKeyPressed = modifiers.Cmd;
}

void TMainForm::RecordReleaseModifiers(const QKeyEvent& event)
{
    // A modifier let go before the key still counts: flags are only ever set here.
    const TKeyModifiers modifiers = KeyModifiersOf(event.modifiers());
    ShiftKeyPressed = ShiftKeyPressed || modifiers.Shift;
    ControlKeyPressed = ControlKeyPressed || modifiers.Control;
    AltKeyPressed = AltKeyPressed || modifiers.Alt;
    CmdKeyPressed = CmdKeyPressed || modifiers.Cmd;
}

void TMainForm::FormKeyUp(const QKeyEvent& event)
{
    RecordReleaseModifiers(event);
    const TKeyModifiers modifiers{ShiftKeyPressed, ControlKeyPressed, AltKeyPressed, CmdKeyPressed};
    for (int row : MatchingShortcutRows(ShortcutKeys, modifiers, VirtualKeyCode(event)))
        RunCommand(MainShortcutCommands[static_cast<size_t>(row)]);
}

void TMainForm::TimerGetKeyStateTimer()
{
    if (BusyGuard::IsBusy())
        return;
    TCADImageForm* window = CADImageForm(ActiveDataIndex);
    if (window == nullptr)
        return;
    for (const TKeyPollAction& action :
         KeyPollActions(*this, HeldKeys, {ShiftKeyPressed, ControlKeyPressed, AltKeyPressed, CmdKeyPressed})) {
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
