/*
 * Pure decision steps behind the main window's commands: rotation and mirror steps, and which
 * tools another tool switches off or a redraw enables. They also cover font-size and hierarchy
 * steps, where a dialog opens near the cursor, and what held keys do on each poll. None of them
 * touches a widget; the callers apply the returned values.
 */
#include "mainwindow/CommandSteps.h"

#include <algorithm>

TRotateIcon RotateIconOf(int angle)
{
    switch (angle) {
    case 90: return TRotateIcon::Angle90;
    case 180: return TRotateIcon::Angle180;
    case 270: return TRotateIcon::Angle270;
    // Any angle other than 90, 180 or 270 gets the unrotated icon.
    default: return TRotateIcon::Angle0;
    }
}

int NextRotationAngle(int angle)
{
    switch (angle) {
    case 0: return 90;
    case 90: return 180;
    case 180: return 270;
    // Both 270 and any unexpected angle wrap back to 0.
    default: return 0;
    }
}

TMirrorYState MirrorYAxisStep(bool xMirrorMode)
{
    TMirrorYState state;
    state.XMirrorMode = !xMirrorMode;
    // Mirrored about the X axis and turned by 180 degrees is mirrored about the Y axis.
    state.RotationAngle = state.XMirrorMode ? 180 : 0;
    // While the mirror is on, the Y-mirror button stays down and rotation is disabled, so the
    // 180-degree turn that makes up the Y mirror cannot be changed.
    state.YMirrorDown = state.XMirrorMode;
    state.RotateAndYMirrorEnabled = !state.XMirrorMode;
    return state;
}

std::vector<TToolOff> ToolsTurnedOff(TTool tool)
{
    // Each entry pairs another tool with a flag; the lists differ per tool, and tools not listed
    // here switch nothing off.
    switch (tool) {
    case TTool::Ruler: return {{TTool::CrossSection, false}, {TTool::PolygonData, true}, {TTool::AutoRuler, false}};
    case TTool::AutoRuler: return {{TTool::Ruler, false}, {TTool::CrossSection, false}, {TTool::PolygonData, true}};
    case TTool::WireTrace:
        return {{TTool::Ruler, true}, {TTool::AutoRuler, false}, {TTool::PolygonData, true}, {TTool::CrossSection, false}};
    case TTool::PolygonData:
        return {{TTool::Ruler, true}, {TTool::AutoRuler, false}, {TTool::WireTrace, true}, {TTool::Memo, false},
                {TTool::CrossSection, false}};
    case TTool::Memo: return {{TTool::PolygonData, true}, {TTool::CrossSection, false}};
    case TTool::CrossSection:
        return {{TTool::Ruler, true}, {TTool::AutoRuler, false}, {TTool::WireTrace, true}, {TTool::PolygonData, true},
                {TTool::Memo, false}};
    default: return {};
    }
}

bool ToolEnabledAfterDraw(TTool tool, bool singleImage)
{
    switch (tool) {
    case TTool::WireTrace:
    case TTool::PolygonData:
    case TTool::Memo:
    case TTool::CrossSection:
    // These five tools stay enabled only when a single image was drawn; every other tool is always
    // enabled.
    case TTool::BirdseyeView: return singleImage;
    default: return true;
    }
}

// The index is clamped to 0..17, so 17 plus 1 stays 17 and 0 minus 1 stays 0.
int32_t FontSizeStep(int32_t index, int delta) { return std::clamp(index + delta, 0, 17); }

TSrefIcon SrefIconOf(int16_t displayHierarchy)
{
    // Any value of 1023 or more counts as showing all levels.
    if (displayHierarchy >= 1023)
        return TSrefIcon::AllLevels;
    return displayHierarchy == 0 ? TSrefIcon::TopOnly : TSrefIcon::Levels;
}

THierarchyStep DisplayHierarchyStep(int16_t current, int depth)
{
    // Only at depth 0 with the top-only setting does the step jump to all levels (1023); otherwise
    // the hierarchy is set to the given depth.
    if (depth == 0 && current == 0)
        return {1023, true};
    return {static_cast<int16_t>(depth), false};
}

QPoint DialogPositionByCursor(QPoint cursor, QSize dialog, const QRect& screen)
{
    const int cx = cursor.x() - screen.left();
    const int cy = cursor.y() - screen.top();
    const int W = screen.width();
    const int H = screen.height();
    // The dialog opens towards the screen's centre from the cursor, and 10 pixels below or above
    // it. Example: on a 1920 by 1080 screen at (0, 0), a cursor at (1500, 200) with a 400 by 300
    // dialog gives left 1100 and top 210.
    int left = cx >= W / 2 ? cx - dialog.width() : cx;
    int top = cy >= H / 2 ? cy + 10 - dialog.height() : cy + 10;
    // A dialog larger than the screen keeps its title bar and left edge on it.
    top = std::max(std::min(top, H - dialog.height()), 0);
    left = std::max(std::min(left, W - dialog.width()), 0);
    return {screen.left() + left, screen.top() + top};
}

std::vector<TKeyPollAction> KeyPollActions(const TMainFormData& tables, const TPressedKeys& held)
{
    static constexpr double Step = 0.01;
    static constexpr double Shifts[4][2] = {{0, Step}, {0, -Step}, {-Step, 0}, {Step, 0}};
    std::vector<TKeyPollAction> actions;
    // Each of the three key columns is checked on its own. A held move key adds one shift per
    // column, with the first matching row winning.
    for (size_t j = 0; j < 3; ++j) {
        bool moved = false;
        for (size_t r = 0; r < 4 && !moved; ++r) {
            if (held.Held(tables.CADMoveShortcutKeys[r].Key[j])) {
                actions.push_back({TKeyPollAction::Shift, Shifts[r][0], Shifts[r][1]});
                moved = true;
            }
        }
        if (moved)
            continue;
        // A zoom row counts when the key's held state matches ModifiersOf for that column. The
        // first zoom found ends the poll, so at most one zoom action is returned, after any shifts
        // already collected.
        for (const auto& [row, kind] : {std::pair{size_t{1}, TKeyPollAction::ZoomIn}, std::pair{size_t{2}, TKeyPollAction::ZoomOut}}) {
            const TShortcutKey& zoom = tables.CADShortcutKeys[row];
            if (held.Held(zoom.Key[j]) == ModifiersOf(zoom, static_cast<int>(j))) {
                actions.push_back({kind, 0.0, 0.0});
                return actions;
            }
        }
    }
    return actions;
}
