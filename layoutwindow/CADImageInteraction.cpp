/*
 * Turns a wheel turn into view actions for the caller to run in order. The delta is first gathered
 * into whole notches of 120, then matched against the wheel shortcut rows to give zoom, shift and
 * refresh steps.
 */
#include "layoutwindow/CADImageInteraction.h"

#include <cstdlib>

std::vector<TWheelAction> WheelActions(std::span<const TShortcutKey> rows, TKeyModifiers flags, int wheelDelta)
{
    std::vector<TWheelAction> actions;
    // A delta over one notch shifts farther: 240 gives a step of 0.3, while 120 or -120 gives 0.1.
    const double step = std::abs(wheelDelta) > 120 ? 0.3 : 0.1;
    const TWheelAction shifts[4] = {
        {TWheelAction::TKind::Shift, 0.0, -step},
        {TWheelAction::TKind::Shift, 0.0, step},
        {TWheelAction::TKind::Shift, -step, 0.0},
        {TWheelAction::TKind::Shift, step, 0.0},
    };
    for (size_t r = 0; r < rows.size() && r < 6; ++r) {
        const TShortcutKey& row = rows[r];
        if (ModifiersOf(row, 0) != flags)
            continue;
        const bool turned = (row.MouseWheelUp && wheelDelta > 0) || (row.MouseWheelDown && wheelDelta < 0);
        if (r == 0 || r == 1) {
            if (turned)
                actions.push_back({r == 0 ? TWheelAction::TKind::ZoomIn : TWheelAction::TKind::ZoomOut, 0.0, 0.0});
            continue;
        }
        if (turned)
            actions.push_back(shifts[r - 2]);
        actions.push_back({TWheelAction::TKind::Refresh, 0.0, 0.0});
    }
    return actions;
}

int WheelDeltaOf(QPoint angleDelta, bool altHeld) { return altHeld ? angleDelta.x() : angleDelta.y(); }

int AccumulateWheelDelta(int& remainder, int delta)
{
    // A turn the other way drops what was gathered the first way.
    if ((remainder > 0 && delta < 0) || (remainder < 0 && delta > 0))
        remainder = 0;
    remainder += delta;
    // Example: a remainder of 60 plus a delta of 80 gives 140, which is returned whole. A
    // remainder of 60 with a delta of -30 resets to 0, then holds -30 and returns 0.
    if (std::abs(remainder) < 120)
        return 0;
    const int total = remainder;
    remainder = 0;
    return total;
}
