#pragma once
// The widget-free rules behind the main window's commands: turning and mirroring, which tools a
// tool turns off, font and hierarchy steps, where a dialog opens by the cursor, and what one tick
// of the key-polling timer does.
#include "common/PressedKeys.h"
#include "layoutdb/MainFormData.h"
#include "layoutwindow/Commands.h"

#include <QPoint>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <vector>

// The rotate button's picture for an angle.
enum class TRotateIcon { Angle0, Angle90, Angle180, Angle270 };
TRotateIcon RotateIconOf(int angle);
// The next angle of the turn command: 0, 90, 180, 270, 0.
int NextRotationAngle(int angle);

// The state of the view buttons after the mirror-about-the-Y-axis command.
struct TMirrorYState {
    bool XMirrorMode = false;  // also every window's MirrorMode and the X-mirror button
    int RotationAngle = 0;
    bool YMirrorDown = false;
    bool RotateAndYMirrorEnabled = true;
};
TMirrorYState MirrorYAxisStep(bool xMirrorMode);

// A tool that turning another on turns off, and whether the turned-off tool's handler runs.
struct TToolOff {
    TTool Tool;
    bool RunHandler;
    friend bool operator==(const TToolOff&, const TToolOff&) = default;
};
std::vector<TToolOff> ToolsTurnedOff(TTool tool);

// Whether a composition enables a tool's button: the window-0 tools (wire trace, polygon data,
// memo, cross-section) only in single-window mode.
bool ToolEnabledAfterDraw(TTool tool, bool singleImage);

// Font-size index one step up or down, within 0..17.
int32_t FontSizeStep(int32_t index, int delta);

// The SREF-inside button's picture: all levels, top level only, or n levels.
enum class TSrefIcon { AllLevels, TopOnly, Levels };
TSrefIcon SrefIconOf(int16_t displayHierarchy);

// The display-hierarchy command for depth 0..9: the new DisplayHierarchy and whether the
// SREF-inside button is down.
struct THierarchyStep {
    int16_t DisplayHierarchy = 1023;
    bool SrefInsideDown = true;
};
THierarchyStep DisplayHierarchyStep(int16_t current, int depth);

// Top-left corner of a dialog opened by the cursor on `screen`: left of the cursor in the right
// half, above it in the lower half, then kept on the screen.
QPoint DialogPositionByCursor(QPoint cursor, QSize dialog, const QRect& screen);

// What one tick of the key-polling timer does.
struct TKeyPollAction {
    enum TKind { Shift, ZoomIn, ZoomOut } Kind = Shift;
    double ShiftX = 0.0;  // Shift: fraction of the view
    double ShiftY = 0.0;
    friend bool operator==(const TKeyPollAction&, const TKeyPollAction&) = default;
};
// For each alternative in turn the first held move key pans; a held zoom key whose press carried
// the row's modifiers zooms once and ends the polling (it is the last action).
std::vector<TKeyPollAction> KeyPollActions(const TMainFormData& tables, const TPressedKeys& held);
