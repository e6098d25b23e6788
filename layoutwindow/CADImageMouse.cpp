// The mouse over a layout picture: press, move, release, double-click and the hover test, with
// the drag preview of a pan and the one-shot redraw timer.
#include "layoutwindow/CADImageForm.h"

#include "layoutwindow/ScrollBuffer.h"
#include "layoutwindow/StructuresUnderCursor.h"

#include <QCursor>
#include <QMenu>
#include <QTimer>

namespace {

bool InsidePicture(const TCanvas& picture, int X, int Y) { return X >= 0 && X <= picture.Width() && Y >= 0 && Y <= picture.Height(); }

}  // namespace

// Lists the windows that pan together. In single-image mode, or when this window is neither window
// 0 nor window 1 (the bird's-eye window 2, say), it returns this window alone. Otherwise it
// returns whichever of windows 0 and 1 the host gives back non-null, and that list includes this
// window. A size above one therefore means that two windows pan together.
std::vector<TCADImageForm*> TCADImageForm::PanWindows()
{
    if (Host_.MainFormData().IsSingleImage || (ImageIndex != 0 && ImageIndex != 1))
        return {this};
    std::vector<TCADImageForm*> windows;
    for (int i : {0, 1})
        if (TCADImageForm* w = Host_.CADImageForm(i))
            windows.push_back(w);
    return windows;
}

// Does nothing while no structure is shown (StructureIndex negative). A left press snaps the press
// point to the grid and then picks one drag: moving the cross-section line, moving a bird's-eye
// rectangle, or panning every window from PanWindows. A right press starts a zoom box at the press
// point.
void TCADImageForm::CADImageMouseDown(Qt::MouseButton button, int X, int Y)
{
    if (StructureIndex < 0)
        return;
    TMainFormData& data = Host_.MainFormData();
    if (button == Qt::LeftButton) {
        // The snap works in the CAD units of the stream this window shows, together with the grid
        // step data.SnapGrid.
        const double unit = data.GDS2Stream[static_cast<size_t>(DataIndex)].GDSHeader.UnitSecond;
        const TPoint p = SnapPointToGrid(CanvasToCADPoint(View, {X, Y}), unit, data.SnapGrid);
        CanvasCusor = CADToCanvasPoint(View, p);
        MoveTargetMemoIndex = -1;
        // With the memo tool on and no memo being appended, a press on a memo marks it to move;
        // MouseMove then carries that memo with the cursor instead of panning.
        if (Host_.ToolIsOn(TTool::Memo) && !GDSMemoAppendMode)
            MoveTargetMemoIndex = ActiveMemoAt(X, Y);
        CursorSolidLayer = -1;
        const bool measuring = Host_.ToolIsOn(TTool::Ruler) || Host_.ToolIsOn(TTool::CrossSection) || Host_.ToolIsOn(TTool::WireTrace)
            || Host_.ToolIsOn(TTool::PolygonData) || Host_.ToolIsOn(TTool::AutoRuler);
        // The layer last found under the cursor by SnapCursor is shown solid after the one-shot
        // timer fires. A drag preview stops that timer (DrawDraggingImage), and so does a release
        // that happened elsewhere.
        if (!measuring && data.SnapCursorToShape && data.SelectAndBrushSolid && CursorLayer >= 0) {
            CursorSolidLayer = CursorLayer;
            TimerCADImageDraw->start();
        }
        // Hover selection set by UpdateCursorSelection turns into a move here. The selected flag
        // is cleared so that a later press does not start the move again, and the press point
        // becomes both ends of the CAD-space drag line.
        if (Host_.ToolIsOn(TTool::CrossSection) && !CrossSectionMode) {
            if (CrossSectionLineSelected && !CrossSectionLineMovingMode) {
                CrossSectionLineMovingMode = true;
                AnotherRectMoving = TBirdseyeElement::None;
                DragLineBeginPoint = DragLineEndPoint = p;
                CrossSectionLineSelected = false;
            }
        } else if (AnotherRectSelected != TBirdseyeElement::None && AnotherRectMoving == TBirdseyeElement::None) {
            AnotherRectMoving = AnotherRectSelected;
            CrossSectionLineMovingMode = false;
            DragLineBeginPoint = DragLineEndPoint = p;
            AnotherRectSelected = TBirdseyeElement::None;
        }
        // A pan starts only when no line or rectangle move began. Each pan window records the same
        // canvas press point, so the partner's preview offset matches this one. The blink stops
        // until the release calls UpdateBlinkTimer.
        if (!CrossSectionLineMovingMode && AnotherRectMoving == TBirdseyeElement::None) {
            for (TCADImageForm* w : PanWindows()) {
                w->MouseLeftDragging = true;
                w->DragBeginPoint = w->DragEndPoint = {X, Y};
                w->DragDiffPoint = {};
            }
            Host_.StopBlinkTimer();
        }
        // A left press also drops any right-button zoom drag.
        MouseRightDragging = false;
    } else if (button == Qt::RightButton) {
        MouseRightDragging = true;
        ZoomBeginPoint = ZoomEndPoint = {X, Y};
    } else {
        MouseRightDragging = false;
    }
}

// Handles each move of the mouse. It updates the cursor and focus, then either draws the pan
// preview or recomposes the picture with the cursor, rubber band and rectangle ghost. After that
// it carries any memo, line or rectangle being moved, draws the zoom box and runs the hover test.
void TCADImageForm::CADImageMouseMove(Qt::MouseButtons held, int X, int Y)
{
    TMainFormData& data = Host_.MainFormData();
    if (!data.MoveFocusEnable)
        return;
    // While the application is inactive, only the hand cursor is set.
    if (!Host_.IsApplicationActive()) {
        PanelMainCilent->setCursor(Qt::PointingHandCursor);
        return;
    }
    // These are recorded before the StructureIndex check, so a window showing nothing still
    // becomes the active and mouse window.
    data.ActiveImageIndex = ImageIndex;
    data.ActiveDataIndex = DataIndex;
    data.MouseImageIndex = ImageIndex;
    // Without a grid (SnapGrid 0 or below) points are not snapped; the move goes on.
    if (StructureIndex < 0)
        return;
    const bool left = held.testFlag(Qt::LeftButton);
    const bool right = held.testFlag(Qt::RightButton);
    // A true result means a pending solid layer was dropped, so the picture is redrawn without it.
    if (EndPressReleasedElsewhere(left, right))
        DrawStructure(StructureIndex);
    // CursorLayer stays -1 during a drag; only SnapCursor, in the branch without a drag, sets it
    // again.
    CursorLayer = -1;
    data.SolidLayer = -1;
    const double unit = data.GDS2Stream[static_cast<size_t>(DataIndex)].GDSHeader.UnitSecond;
    // CursorCADPoint starts as the grid-snapped mouse point, and CursorPoint and CanvasCusor hold
    // its canvas form. SnapCursor may then move CursorCADPoint and CursorPoint onto a shape.
    CursorCADPoint = SnapPointToGrid(CanvasToCADPoint(View, {X, Y}), unit, data.SnapGrid);
    CanvasCusor = CursorPoint = CADToCanvasPoint(View, CursorCADPoint);
    if (!Host_.IsGDSMemoFormVisible()) {
        // Keys go to the active window: another window of the program (the bird's-eye window
        // as it opens) may hold the keyboard while the mouse is back over this picture.
        if (!PanelMainCilent->isActiveWindow())
            PanelMainCilent->window()->activateWindow();
        PanelMainCilent->setFocus();
    }
    Host_.SelectShownStructureRow(DataIndex, StructureIndex);
    // The cut line's moving end goes to the cursor before the picture is recomposed: the
    // composition draws the line, and one drawn at the end's last place would stay on it.
    CutLineFollowCursor();
    if (MouseLeftDragging || MouseRightDragging) {
        // The preview runs only for a left-only pan with no memo moving. ImageScrollEnable is
        // false while DrawDraggingImage draws, so a move arriving meanwhile skips it.
        if (left && !right && ImageScrollEnable && MoveTargetMemoIndex < 0) {
            CursorSolidLayer = -1;
            DrawDraggingImage(X, Y, CanvasToCADPoint(View, {X, Y}));
        }
    } else {
        SnapCursor({X, Y});
        CADImageRefresh();
        DrawCursorMarker();
        DrawRubberBand(X, Y);
        // The moving rectangle is drawn shifted by the canvas distance from the drag start to its
        // end. For example, begin (10,10) and end (25,4) shift it by (15,-6).
        if (ImageIndex == 2 && AnotherRectMoving != TBirdseyeElement::None) {
            const TPoint a = CADToCanvasPoint(View, DragLineBeginPoint);
            const TPoint b = CADToCanvasPoint(View, DragLineEndPoint);
            ::DrawAnotherRectMoving(CADImage, AnotherRectPointMin, AnotherRectPointMax, AnotherRectMoving, {b.X - a.X, b.Y - a.Y},
                                    data.CrossCursorColor);
        }
    }
    // Clearing MouseLeftDragging here and below keeps the release from treating a memo, line or
    // rectangle move as a pan.
    if (MoveTargetMemoIndex >= 0 && left) {
        MouseLeftDragging = false;
        MoveMemo(MoveTargetMemoIndex, CursorCADPoint);
    }
    if (CrossSectionLineMovingMode)
        MouseLeftDragging = false;
    CrossSectionMouseMove(X, Y);
    if (ImageIndex == 2 && AnotherRectMoving != TBirdseyeElement::None) {
        MouseLeftDragging = false;
        DragLineEndPoint = CursorCADPoint;
    }
    if (!Host_.ToolIsOn(TTool::Memo))
        GDSMemoAppendMode = false;
    // The box appears only once the mouse is 10 pixels or more from the press on either axis. From
    // a press at (100,100), a move to (105,108) draws nothing, while (112,100) draws the box.
    // Leaving the picture ends the right drag.
    if (MouseRightDragging && !left) {
        if (InsidePicture(CADImage, X, Y)) {
            if (std::abs(X - ZoomBeginPoint.X) >= 10 || std::abs(Y - ZoomBeginPoint.Y) >= 10) {
                ZoomEndPoint = {X, Y};
                CADImageRefresh();
                DrawZoomRect(CADImage, ZoomBeginPoint, ZoomEndPoint, data.DragLineColor, data.DisplayFontName, data.DisplayFontSize);
            }
        } else {
            MouseRightDragging = false;
        }
    }
    // The preview compares every move with the press point.
    for (TCADImageForm* w : PanWindows())
        w->DragDiffPoint = {};
    // The hover test runs only with no button held, so the selection does not change during a
    // drag.
    if (!left && !right && !held.testFlag(Qt::MiddleButton))
        UpdateCursorSelection();
    PanelMainCilent->update();
}

// Draws the pan preview for an offset d measured from the press point. It returns early when
// DragPreviewOffset gives no offset. The one-shot timer is stopped first so that its redraw does
// not replace the preview. DragDiffPoint keeps the drawn offset only until the calling move
// handler resets it to zero.
void TCADImageForm::DrawDraggingImage(int X, int Y, TPoint CADPoint)
{
    TimerCADImageDraw->stop();
    const TPoint d{X - DragBeginPoint.X, Y - DragBeginPoint.Y};
    const std::optional<TPoint> offset = DragPreviewOffset(d, DragDiffPoint);
    if (!offset)
        return;
    ImageScrollEnable = false;
    TMainFormData& data = Host_.MainFormData();
    // The partner moves too when it shows something it can draw.
    TCADImageForm* partner = Partner();
    // The partner is left out unless it shows a structure that is drawable with the current
    // layers; when it takes part, it gets the same offset and both are drawn in one
    // DrawDraggingTiles call.
    if (partner != nullptr && !(partner->StructureIndex >= 0 && IsDrawable(partner->ShownStructure(data), Host_.Layers())))
        partner = nullptr;
    DragDiffPoint = *offset;
    std::vector<TDragPreviewWindow> windows{{this, &LastContext_}};
    if (partner != nullptr) {
        partner->DragDiffPoint = *offset;
        windows.push_back({partner, &partner->LastContext_});
    }
    PreviewRenderedTiles = DrawDraggingTiles(windows, *offset, data.UseOuterImage, data);
    DrawDraggingRulers(X, Y, CADPoint);
    ImageScrollEnable = true;
    PanelMainCilent->update();
    if (partner != nullptr)
        partner->PanelMainCilent->update();
}

// For a left release with a structure shown, DragDiffPoint becomes the total press-to-release
// offset, and IsClickRelease decides between a click and a drag. A click goes first to a memo,
// then to the first tool that is on in the listed order, and otherwise to snapping the cursor. A
// right release ends the zoom box or opens the menu.
void TCADImageForm::CADImageMouseUp(Qt::MouseButton button, int X, int Y)
{
    TMainFormData& data = Host_.MainFormData();
    if (button == Qt::LeftButton && StructureIndex >= 0) {
        PanelMainCilent->setFocus();
        DragEndPoint = {X, Y};
        DragDiffPoint = {DragEndPoint.X - DragBeginPoint.X, DragEndPoint.Y - DragBeginPoint.Y};
        // This is taken before MouseLeftDragging is cleared below, because after that it could no
        // longer say whether a pan was running.
        const bool panBothWindows = MouseLeftDragging && PanWindows().size() > 1;
        if (IsClickRelease(DragDiffPoint)) {
            const double unit = data.GDS2Stream[static_cast<size_t>(DataIndex)].GDSHeader.UnitSecond;
            const TPoint p = SnapPointToGrid(CanvasToCADPoint(View, {X, Y}), unit, data.SnapGrid);
            if (!MemoClick(p, X, Y)) {
                bool done = false;
                for (TTool tool : {TTool::Ruler, TTool::CrossSection, TTool::WireTrace, TTool::PolygonData, TTool::AutoRuler})
                    if (!done && Host_.ToolIsOn(tool)) {
                        ToolClick(tool, p, X, Y);
                        done = true;
                    }
                if (!done && data.SnapCursorToShape) {
                    CursorSolidLayer = -1;
                    DrawStructure(StructureIndex);
                    SnapCursor({X, Y});
                    DrawCursorMarker();
                }
            }
        } else if (MouseLeftDragging) {
            // The shift comes from the CAD points of the press and the release. The bounds are
            // clamped to int32, so Min.X 2147483000 moved by 1000 stays at 2147483647.
            const std::optional<TPoint> d = PanDisplacement(CanvasToCADPoint(View, DragBeginPoint), CanvasToCADPoint(View, DragEndPoint));
            if (d) {
                View.DisplayPointMin = {ClampToInt32(static_cast<int64_t>(View.DisplayPointMin.X) + d->X),
                                        ClampToInt32(static_cast<int64_t>(View.DisplayPointMin.Y) + d->Y)};
                View.DisplayPointMax = {ClampToInt32(static_cast<int64_t>(View.DisplayPointMax.X) + d->X),
                                        ClampToInt32(static_cast<int64_t>(View.DisplayPointMax.Y) + d->Y)};
                for (TCADImageForm* w : PanWindows())
                    w->DragDiffPoint = {};
                DrawStructure(StructureIndex);
                CADImageRefresh();
            }
        } else if (Host_.ToolIsOn(TTool::CrossSection) && CrossSectionLineMovingMode) {
            DragDiffPoint = {};
            CrossSectionLineMovingMode = false;
            CrossSectionMode = false;
            EndCrossSectionLineMove();
        } else if (!Host_.ToolIsOn(TTool::CrossSection) && AnotherRectMoving != TBirdseyeElement::None) {
            // The CAD displacement of the drag line moves window 0's bounds, using this window's
            // mirror mode and rotation.
            const TPoint d{ClampToInt32(static_cast<int64_t>(DragLineEndPoint.X) - DragLineBeginPoint.X),
                           ClampToInt32(static_cast<int64_t>(DragLineEndPoint.Y) - DragLineBeginPoint.Y)};
            const TBirdseyeElement element = AnotherRectMoving;
            AnotherRectMoving = TBirdseyeElement::None;
            if (TCADImageForm* w0 = Host_.CADImageForm(0)) {
                MoveViewBounds(w0->View.DisplayPointMin, w0->View.DisplayPointMax, element, d, View.MirrorMode, View.RotationAngle);
                w0->DrawStructure(w0->StructureIndex);
            }
        }
        MouseLeftDragging = false;
        if (panBothWindows)
            for (TCADImageForm* w : PanWindows())
                w->MouseLeftDragging = false;
        // The press stopped the blink; a release that redraws nothing must not leave it stopped.
        Host_.UpdateBlinkTimer();
        return;
    }
    if (button != Qt::RightButton)
        return;
    // Menus open at the release point in screen coordinates; with no structure shown, every window
    // but the bird's-eye window opens the menu.
    const QPoint global = PanelMainCilent->mapToGlobal(QPoint(X, Y));
    if (StructureIndex < 0) {
        if (ImageIndex != 2)
            PopupCADImageMenu(global);
        return;
    }
    MouseRightDragging = false;
    // ZoomEndPoint changes only after a 10-pixel move, so a right click without that move opens
    // the menu.
    if (ZoomEndPoint == ZoomBeginPoint) {
        PopupCADImageMenu(global);
        return;
    }
    const TZoomBoxDecision decision = DecideZoomBox(View, ZoomBeginPoint, ZoomEndPoint, ImageIndex);
    if (decision.Kind == TZoomBoxKind::Zoom) {
        View.DisplayPointMin = decision.Min;
        View.DisplayPointMax = decision.Max;
        DrawStructure(StructureIndex);
    } else if (decision.Kind == TZoomBoxKind::Popup) {
        PopupCADImageMenu(global);
    }
}

// In window 0 with none of the listed tools on, a double-click opens the menu of structures under
// the cursor; when a ruler is selected, it asks to delete that ruler instead. In window 2 it
// centres window 0's view on the clicked CAD point.
void TCADImageForm::CADImageDblClick(int X, int Y)
{
    if (StructureIndex < 0)
        return;
    if (ImageIndex == 0) {
        for (TTool tool : {TTool::Ruler, TTool::AutoRuler, TTool::WireTrace, TTool::PolygonData, TTool::Memo, TTool::CrossSection})
            if (Host_.ToolIsOn(tool))
                return;
        const QPoint global = PanelMainCilent->mapToGlobal(QPoint(X, Y));
        if (RulerStore.SelectedRulerIndex < 0) {
            MakeStructuresUnderCursorMenu({X, Y});
            if (StructureMenuCount > 0)
                PopupMenu_StructuresUnderCursor->popup(global);
        } else {
            ConfirmRulerDelete(global);
        }
    } else if (ImageIndex == 2) {
        TCADImageForm* w0 = Host_.CADImageForm(0);
        if (w0 == nullptr)
            return;
        const TPoint p = CanvasToCADPoint(View, {X, Y});
        // The centre halves each bound before adding them, so the sum cannot overflow. For
        // example, Min (0,0) and Max (1000,400) give c (500,200); a click at (800,300) then shifts
        // the view by (300,100).
        const TPoint c{w0->View.DisplayPointMax.X / 2 + w0->View.DisplayPointMin.X / 2, w0->View.DisplayPointMax.Y / 2 + w0->View.DisplayPointMin.Y / 2};
        MoveViewBounds(w0->View.DisplayPointMin, w0->View.DisplayPointMax, TBirdseyeElement::Rectangle,
                       {ClampToInt32(static_cast<int64_t>(p.X) - c.X), ClampToInt32(static_cast<int64_t>(p.Y) - c.Y)}, false, 0);
        w0->DrawStructure(w0->StructureIndex);
    }
}

void TCADImageForm::ApplyCursor(THoverCursor cursor)
{
    switch (cursor) {
    // Unsetting lets the panel inherit its parent's cursor.
    case THoverCursor::Default: PanelMainCilent->unsetCursor(); break;
    case THoverCursor::Hand: PanelMainCilent->setCursor(Qt::PointingHandCursor); break;
    case THoverCursor::SizeWE: PanelMainCilent->setCursor(Qt::SizeHorCursor); break;
    case THoverCursor::SizeNS: PanelMainCilent->setCursor(Qt::SizeVerCursor); break;
    case THoverCursor::SizeAll: PanelMainCilent->setCursor(Qt::SizeAllCursor); break;
    }
}

// Runs the hover test at CanvasCusor in a fixed order: the cross-section line first, then a ruler,
// then the bird's-eye rectangle. Rulers are tested only when the cross-section tool, its mode and
// the ruler tool are all off. A rectangle hit in window 2 sets its own cursor over the hand cursor
// and returns.
void TCADImageForm::UpdateCursorSelection()
{
    const TPoint c = CanvasCusor;
    CrossSectionLineSelected = Host_.ToolIsOn(TTool::CrossSection) && CrossSectionLineAt(c);
    bool selected = CrossSectionLineSelected;
    RulerStore.SelectedRulerIndex = -1;
    if (!Host_.ToolIsOn(TTool::CrossSection) && !CrossSectionMode && !Host_.ToolIsOn(TTool::Ruler))
        RulerStore.SelectedRulerIndex = RulerIndexAt(c);
    selected = selected || RulerStore.SelectedRulerIndex >= 0;
    if (selected)
        ApplyCursor(THoverCursor::Hand);
    AnotherRectSelected = TBirdseyeElement::None;
    if (ImageIndex == 2) {
        AnotherRectSelected = HitBirdseyeRectangle(c, AnotherRectPointCenter, AnotherRectPointMin, AnotherRectPointMax);
        if (AnotherRectSelected != TBirdseyeElement::None) {
            ApplyCursor(BirdseyeCursor(AnotherRectSelected));
            return;
        }
    }
    if (!selected && ChangeCursorEnable)
        ApplyCursor(THoverCursor::Default);
}

// The timer is stopped first so that it fires only once; the redraw uses the CursorSolidLayer
// chosen at the press.
void TCADImageForm::TimerCADImageDrawTimer()
{
    TimerCADImageDraw->stop();
    DrawStructure(StructureIndex);
}

// Returns true only when a solid layer was still pending, which tells the caller to redraw.
bool TCADImageForm::EndPressReleasedElsewhere(bool left, bool right)
{
    // A popup opened by the press (the menu of a double-click) or a window that took the mouse
    // meanwhile received the release. A move with the button up ends that press here, so that the
    // cursor follows the mouse again at once.
    bool mayShowSolid = false;
    if (MouseLeftDragging && !left) {
        for (TCADImageForm* w : PanWindows()) {
            w->MouseLeftDragging = false;
            w->DragDiffPoint = {};
        }
        Host_.UpdateBlinkTimer();
        // The layer under the press, shown solid while the button was held, shows as usual again
        // at the caller's redraw; the timer that would show it solid is not due any more.
        if (CursorSolidLayer >= 0) {
            TimerCADImageDraw->stop();
            CursorSolidLayer = -1;
            mayShowSolid = true;
        }
    }
    if (MouseRightDragging && !right)
        MouseRightDragging = false;
    return mayShowSolid;
}

void TCADImageForm::ClearMouseDrags()
{
    MouseLeftDragging = false;
    MouseRightDragging = false;
    // Leaving ruler mode also drops the rubber band of a ruler that was begun but not finished.
    RulerStore.RulerMode = false;
}

// Does nothing when snap-to-shape is off or when the auto-ruler, cross-section, wire-trace or
// polygon-data tool is on. The ruler tool uses ruler snapping. CanvasCusor is not changed here, so
// hover tests keep using the grid point.
void TCADImageForm::SnapCursor(TPoint mouse)
{
    if (!Host_.MainFormData().SnapCursorToShape)
        return;
    TSnapPoint snapped;
    if (Host_.ToolIsOn(TTool::Ruler)) {
        snapped = SnapRulerPoint(mouse);
    } else {
        for (TTool tool : {TTool::AutoRuler, TTool::CrossSection, TTool::WireTrace, TTool::PolygonData})
            if (Host_.ToolIsOn(tool))
                return;
        snapped = SnapCursorPoint(mouse);
    }
    CursorCADPoint = snapped.Point;
    CursorLayer = snapped.Layer;
    CursorPoint = CADToCanvasPoint(View, CursorCADPoint);
}
