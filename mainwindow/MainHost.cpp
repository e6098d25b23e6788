// What the main window does for the layout windows: commands, tool buttons, the two timers and
// the clear-rulers button.
#include "mainwindow/Main.h"

#include "layoutwindow/CADImageForm.h"
#include "mainwindow/WirePalette.h"

#include <QAction>
#include <QTimer>
#include <QToolButton>

bool TMainForm::ToolIsOn(TTool tool)
{
    const QToolButton* button = ToolButtons[static_cast<size_t>(tool)];
    return button != nullptr && button->isChecked();
}

void TMainForm::SetToolButton(TTool tool, bool down, bool runHandler)
{
    QToolButton* button = ToolButtons[static_cast<size_t>(tool)];
    if (button == nullptr)
        return;
    button->setChecked(down);
    // Handlers listen to clicked() only, so setting the state runs nothing by itself.
    if (runHandler)
        Q_EMIT button->clicked(down);
}

void TMainForm::StartKeyPolling()
{
    TimerGetKeyState->setInterval(10);
    TimerGetKeyState->start();
}

void TMainForm::StopKeyPolling() { TimerGetKeyState->stop(); }
bool TMainForm::KeyPollingRunning() { return TimerGetKeyState->isActive(); }
void TMainForm::StartBlinkTimer() { TimerBlink->start(); }
void TMainForm::StopBlinkTimer() { TimerBlink->stop(); }
bool TMainForm::BlinkTimerRunning() { return TimerBlink->isActive(); }

void TMainForm::UpdateBlinkTimer()
{
    // Traced wires blink while the trace tool is on, compare differences while they exist. A
    // running timer is left alone, so that frequent recompositions do not hold its tick off.
    const bool tracing = ToolButtonWireTrace != nullptr && ToolButtonWireTrace->isChecked();
    for (const TCADImageForm* window : CADImages) {
        if (window != nullptr && ((tracing && window->MetalTraced(1)) || window->HasDifferences())) {
            if (!TimerBlink->isActive())
                TimerBlink->start();
            return;
        }
    }
}

void TMainForm::SetClearRulerEnabled(bool enabled) { SetCommandButtonEnabled(ToolButtonClearRuler, enabled); }

TColor TMainForm::GetWireColor() { return WireColorButtons->GetWireColor(); }
bool TMainForm::WireEraseDown() { return WireColorButtons->WireEraseDown(); }
