// The mouse steps of the measuring and tracing tools: the rubber band under the mouse, the rulers
// in a pan preview, the ruler under the mouse and its delete confirmation, and the tools' clicks.
#include "layoutwindow/CADImageForm.h"
#include "layoutwindow/MouseDecisions.h"

namespace {

// The border row and column are excluded (1 to Width-1), unlike the inclusive test in
// InsidePicture.
bool InsideRubberBandArea(const TCanvas& picture, int X, int Y) { return X >= 1 && X < picture.Width() && Y >= 1 && Y < picture.Height(); }

}  // namespace

void TCADImageForm::DrawRubberBand(int X, int Y)
{
    if (!RulerStore.RulerMode || !InsideRubberBandArea(CADImage, X, Y))
        return;
    // The rubber band ends at the CursorCADPoint and CursorLayer that MouseMove just set.
    RulerStore.MoveRubberBand(CursorCADPoint, CursorLayer);
    DrawRuler(RulerStore.RubberBand, false);
}

// During a pan preview, the rubber band ends at CADPoint, or at the ruler-snapped point when
// snapping is on. Used rulers are drawn as fixed. The fixed ruler is drawn only when both offsets
// are nonzero, and on the partner only if the partner has the same offset.
void TCADImageForm::DrawDraggingRulers(int X, int Y, TPoint CADPoint)
{
    const TMainFormData& data = Host_.MainFormData();
    if (RulerStore.RulerMode && InsideRubberBandArea(CADImage, X, Y)) {
        TPoint end = CADPoint;
        int16_t layer = CursorLayer;
        if (data.SnapCursorToShape) {
            const TSnapPoint snapped = SnapRulerPoint({X, Y});
            end = snapped.Point;
            layer = snapped.Layer;
        }
        RulerStore.MoveRubberBand(end, layer);
        DrawRuler(RulerStore.RubberBand, false);
    }
    if (RulerStore.RulerUsing)
        for (const TRuler& ruler : RulerStore.Rulers)
            if (ruler.Using)
                DrawRuler(ruler, true);
    if (data.DisplayFixRuler && DragDiffPoint.X != 0 && DragDiffPoint.Y != 0) {
        DrawFixRuler();
        if (TCADImageForm* partner = Partner(); partner != nullptr && partner->DragDiffPoint == DragDiffPoint)
            partner->DrawFixRuler();
    }
}

// Returns the first used slot whose canvas line is hit, or -1 when none is.
int TCADImageForm::RulerIndexAt(TPoint c)
{
    for (int slot = 0; slot < RulerSlotCount; ++slot) {
        const TRuler& ruler = RulerStore.Rulers[static_cast<size_t>(slot)];
        if (ruler.Using && HitRulerLine(c, CADToCanvasPoint(View, ruler.BeginPoint), CADToCanvasPoint(View, ruler.EndPoint)))
            return slot;
    }
    return -1;
}

void TCADImageForm::ConfirmRulerDelete(QPoint globalPosition) { ConfirmDeleteRuler(globalPosition); }

// With the ruler tool, the first click starts a ruler at the snapped point and the second finishes
// it. An auto-ruler is made only strictly inside the picture and only when no ruler is selected.
void TCADImageForm::ToolClick(TTool tool, TPoint p, int X, int Y)
{
    switch (tool) {
    case TTool::Ruler:
        if (!RulerStore.RulerMode) {
            TPoint point = p;
            int16_t layer = -1;
            if (Host_.MainFormData().SnapCursorToShape) {
                const TSnapPoint snapped = SnapRulerPoint({X, Y});
                point = snapped.Point;
                layer = snapped.Layer;
            }
            RulerStore.StartRuler(point, layer);
        } else {
            RulerStore.FinishRuler();
        }
        break;
    case TTool::CrossSection: CrossSectionClick(p); break;
    case TTool::WireTrace: WireTraceStart(StructureIndex, {X, Y}); break;
    case TTool::PolygonData: GetPolygonData({X, Y}); break;
    case TTool::AutoRuler:
        if (X > 0 && X < CADImage.Width() && Y > 0 && Y < CADImage.Height() && RulerStore.SelectedRulerIndex == -1)
            MakeAutoRuler({X, Y});
        break;
    default: break;
    }
}
