#pragma once
// The mouse, key and wheel state of a layout window and the pure matching of the wheel rows.
#include "common/PressedKeys.h"
#include "common/ShortcutKey.h"
#include "layoutwindow/MouseDecisions.h"
#include "layoutwindow/Overlays.h"

#include <QPoint>

#include <span>
#include <vector>

struct TCADImageInteraction {
    // Drags.
    bool MouseLeftDragging = false;   // a left press started a pan
    bool MouseRightDragging = false;  // a right press started a zoom box
    TPoint ZoomBeginPoint, ZoomEndPoint;  // pixels
    TPoint DragBeginPoint, DragEndPoint;  // pixels of the left press and release
    // The cursor.
    TPoint CanvasCusor;     // pixel of the grid-snapped point under the mouse
    int MoveTargetMemoIndex = -1;
    // Hover selections and moving modes. The bird's-eye rectangle's centre, edges and corners
    // are one element each; at most one is selected and at most one is being moved.
    TBirdseyeElement AnotherRectSelected = TBirdseyeElement::None;
    TBirdseyeElement AnotherRectMoving = TBirdseyeElement::None;
    TPoint AnotherRectPointMin, AnotherRectPointMax, AnotherRectPointCenter;
    // Keys that went down in this window, each with the modifiers of its press.
    TPressedKeys PressedKeys;
    int WheelRemainder = 0;  // wheel delta of partial notches not yet used
    // Snapshot options.
    bool SnapshotShowInformation = true;
    bool SnapshotTransparent = true;
    bool SnapshotBKWhite = true;
    // The structures-under-cursor menu.
    int StructureMenuCount = 0;
    // Tiles rendered by the last drag preview (both windows).
    int PreviewRenderedTiles = 0;
};

// What one turn of the wheel does.
struct TWheelAction {
    enum class TKind { ZoomIn, ZoomOut, Shift, Refresh } Kind = TKind::Refresh;
    double ShiftX = 0.0;
    double ShiftY = 0.0;
};
// The wheel rows (first alternative only) whose flags equal the turn's: zoom rows 0 and 1,
// shift rows 2 to 5 (0.1 of the view, 0.3 for more than one notch) each followed by a
// recomposition, whether or not its direction matched.
std::vector<TWheelAction> WheelActions(std::span<const TShortcutKey> rows, TKeyModifiers flags, int wheelDelta);
// The wheel delta of an event: the vertical delta, or the horizontal one while Alt is held (the
// platform turns Alt+wheel sideways).
int WheelDeltaOf(QPoint angleDelta, bool altHeld);
// Adds a delta to the partial notches; returns the delta to act on (0 while below one notch).
int AccumulateWheelDelta(int& remainder, int delta);
