// Keys and the wheel of a layout window, and the held-key panning through the scroll buffer.
#include "layoutwindow/CADImageForm.h"

#include "common/KeyCodes.h"
#include "layoutwindow/ScrollBuffer.h"

void TCADImageForm::FormKeyDown(const QKeyEvent& event)
{
    // Only a nonzero code from Press goes on to the move-key check.
    if (const uint16_t code = PressedKeys.Press(event))
        CMChildKey(code);
}

void TCADImageForm::CMChildKey(uint16_t key)
{
    // A poll that is already running is left alone, so a further key press does not restart it.
    if (key == 0 || Host_.KeyPollingRunning())
        return;
    // Any alternative key of any move row starts polling. FormKeyUp stops it on any recorded
    // release.
    for (const TShortcutKey& row : Host_.MainFormData().CADMoveShortcutKeys)
        for (uint16_t k : row.Key)
            if (k == key) {
                Host_.StartKeyPolling();
                return;
            }
}

void TCADImageForm::FormKeyUp(const QKeyEvent& event)
{
    // Release gives nothing for a key whose press was not recorded in this window, so such key-ups
    // are ignored completely.
    const std::optional<TKeyStroke> stroke = PressedKeys.Release(event);
    if (!stroke)
        return;
    const uint16_t key = stroke->Code;
    TMainFormData& data = Host_.MainFormData();
    // Focus is requested first, so the checks below run only when the main panel actually holds
    // it.
    PanelMainCilent->setFocus();
    if (PanelMainCilent->hasFocus() && StructureIndex >= 0) {
        // Escape ends an active rubber band, or else switches off the ruler or auto ruler tool. In
        // every case it also leaves the cross-section, wire-trace, polygon-data and memo-add modes
        // and redraws.
        if (key == VirtualKeyEscape) {
            if (RulerStore.RulerMode) {
                RulerStore.RulerMode = false;
            } else if (Host_.ToolIsOn(TTool::Ruler)) {
                Host_.SetToolButton(TTool::Ruler, false, true);
            } else if (Host_.ToolIsOn(TTool::AutoRuler)) {
                Host_.SetToolButton(TTool::AutoRuler, false, true);
            }
            CrossSectionMode = false;
            for (TTool tool : {TTool::WireTrace, TTool::PolygonData})
                if (Host_.ToolIsOn(tool))
                    Host_.SetToolButton(tool, false, true);
            GDSMemoAppendMode = false;
            DrawStructure(StructureIndex);
        } else if (key == 8) {
            RulerStore.RulerMode = false;
            CrossSectionMode = false;
            DrawStructure(StructureIndex);
        }
        // Shortcut rows are matched with the modifiers recorded when the key went down, not those
        // at release.
        for (int row : MatchingShortcutRows(data.CADShortcutKeys, stroke->Modifiers, key))
            Host_.RunCommand(CADShortcutCommands[static_cast<size_t>(row)]);
        // Each matching move row gives one redraw at the end of a held-key pan.
        for (size_t n = MatchingShortcutRows(data.CADMoveShortcutKeys, stroke->Modifiers, key).size(); n > 0; --n)
            Host_.RunCommand(TCommand::Redraw);
    }
    // The pan totals are reset and polling stops on every recorded key-up, whether or not focus
    // was gained.
    TotalShiftX = TotalShiftY = 0.0;
    TotalDrawShiftX = TotalDrawShiftY = 0;
    Host_.StopKeyPolling();
}

void TCADImageForm::ForgetPressedKeys()
{
    if (PressedKeys.Empty())
        return;
    PressedKeys.Clear();
    // A move key held here can no longer come up here.
    Host_.StopKeyPolling();
}

void TCADImageForm::FormMouseWheel(int wheelDelta, QPoint position, TKeyModifiers modifiers)
{
    // A turn that arrives while the window is not ready is dropped and never reaches the
    // remainder.
    if (!ImageScrollEnable || !PanelMainCilent->hasFocus() || StructureIndex < 0)
        return;
    // WheelRemainder keeps partial notches, so delta is nonzero only once a full notch has
    // gathered.
    const int delta = AccumulateWheelDelta(WheelRemainder, wheelDelta);
    if (delta == 0)
        return;
    // Actions run in row order, so a zoom row acts before a shift row.
    for (const TWheelAction& action : WheelActions(Host_.MainFormData().CADWheelShortcutKeys, modifiers, delta)) {
        switch (action.Kind) {
        case TWheelAction::TKind::ZoomIn: DrawZoomAt(position, true); break;
        case TWheelAction::TKind::ZoomOut: DrawZoomAt(position, false); break;
        case TWheelAction::TKind::Shift: ShiftImageByWheel(action.ShiftX, action.ShiftY); break;
        case TWheelAction::TKind::Refresh: CADImageRefresh(); break;
        }
    }
}

void TCADImageForm::ShiftImage(double shiftX, double shiftY)
{
    const TSTRUCTURE* shown = ShownStructure(Host_.MainFormData());
    if (shown == nullptr)
        return;
    // ShiftImageStep updates a copy of the running totals, which is written back before either
    // outcome is handled.
    TScrollShift shift{TotalShiftX, TotalShiftY, TotalDrawShiftX, TotalDrawShiftY};
    const TShiftImageOutcome outcome = ShiftImageStep(View, shift, shown->PointMin, shown->PointMax, shiftX, shiftY);
    TotalShiftX = shift.TotalShiftX;
    TotalShiftY = shift.TotalShiftY;
    TotalDrawShiftX = shift.TotalDrawShiftX;
    TotalDrawShiftY = shift.TotalDrawShiftY;
    // Redraw means a full drawing. Otherwise the scroll buffer's tiles are composed, with a notice
    // when the buffer's limit was reached.
    if (outcome == TShiftImageOutcome::Redraw) {
        DrawStructure(StructureIndex);
        return;
    }
    const TMainFormData& data = Host_.MainFormData();
    ComposeTiles(data);
    if (outcome == TShiftImageOutcome::ComposedAtLimit)
        DrawScrollBufferLimitMessage(CADImage, data.DisplayFontName, data.TextColor, data.BackGroundColor);
    PanelMainCilent->update();
}
