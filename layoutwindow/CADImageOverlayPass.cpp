// The overlays of a composition, in their order, and the two this window draws itself: the
// information block and the bird's-eye rectangle.
#include "layoutwindow/CADImageForm.h"

#include <QFileInfo>

#include <algorithm>
#include <span>

// A full composition draws rulers (true), polygon data and the bird's-eye rectangle
// unconditionally, and memos only with the memo tool. A partial one adds traces and compare marks,
// draws polygon data only with its tool, and draws the rectangle only in window 2.
void TCADImageForm::DrawOverlays(bool fullComposition)
{
    TMainFormData& data = Host_.MainFormData();
    // The information block is shown only in windows 0 and 1, and in snapshots only when
    // SnapshotShowInformation is set.
    const bool information = DrawPropatiesEnable && (ImageIndex == 0 || ImageIndex == 1) && (!SnapshotMode || SnapshotShowInformation);
    auto drawInformation = [&] {
        const TSTRUCTURE* shown = ShownStructure(data);
        if (!information || shown == nullptr)
            return;
        const TGDS2Stream& stream = data.GDS2Stream[static_cast<size_t>(DataIndex)];
        TInformationInput in;
        in.FileName = data.DataFileName[static_cast<size_t>(DataIndex)];
        in.LastModify = stream.GDSHeader.LastModify;
        in.StructureName = shown->StructureName;
        in.Hierarchy = shown->hierarchy;
        in.DisplayHierarchy = DisplayHierarchy;
        in.RotationAngle = View.RotationAngle;
        in.MirrorMode = View.MirrorMode;
        in.PointMin = shown->PointMin;
        in.PointMax = shown->PointMax;
        in.UnitSecond = stream.GDSHeader.UnitSecond;
        // The full block is shown when the view bounds equal the structure's bounds exactly, or
        // when DisplayFullInformation is set.
        in.Full = (View.DisplayPointMin == shown->PointMin && View.DisplayPointMax == shown->PointMax) || data.DisplayFullInformation;
        const TInformationStyle style{data.InformationColor, data.BackGroundColor, data.InformationFontName, data.InformationFontSize,
                                      data.InformationFontBold, data.InformationFontItalic, data.DisplayScale};
        DrawProperties(CADImage, in, style);
    };
    if (fullComposition) {
        DrawRulerOverlays(true);
        DrawPolygonDataOverlays();
        if (Host_.ToolIsOn(TTool::Memo))
            DrawMemoOverlays();
        ShowAscendStructurePanel();
        drawInformation();
        DrawCrossSectionOverlay(true);
        DrawStructureAnotherRect();
        return;
    }
    DrawRulerOverlays(false);
    DrawTraceOverlays();
    if (Host_.ToolIsOn(TTool::PolygonData))
        DrawPolygonDataOverlays();
    if (Host_.ToolIsOn(TTool::Memo))
        DrawMemoOverlays();
    DrawCompareOverlays();
    drawInformation();
    DrawCrossSectionOverlay(false);
    if (ImageIndex == 2)
        DrawStructureAnotherRect();
}

// Nothing is drawn for a structure of zero width or height, in snapshots, when window 0 shows the
// whole structure, or while the rectangle is being moved (MouseMove draws its ghost instead). Any
// other window asks a visible bird's-eye window to refresh so that it tracks window 0.
void TCADImageForm::DrawStructureAnotherRect()
{
    TMainFormData& data = Host_.MainFormData();
    const TSTRUCTURE* shown = ShownStructure(data);
    TCADImageForm* window0 = Host_.CADImageForm(0);
    if (shown == nullptr || window0 == nullptr || SnapshotMode || shown->PointMax.X == shown->PointMin.X || shown->PointMax.Y == shown->PointMin.Y)
        return;
    if (shown->PointMin == window0->View.DisplayPointMin && shown->PointMax == window0->View.DisplayPointMax)
        return;
    if (AnotherRectMoving != TBirdseyeElement::None)
        return;
    if (ImageIndex != 2) {
        TCADImageForm* birdseye = Host_.CADImageForm(2);
        if (birdseye != nullptr && birdseye != this && birdseye->isVisible())
            birdseye->CADImageRefresh();
        return;
    }
    if (!IsDrawable(shown, Host_.Layers()))
        return;
    // The placement is stored even when the rectangle is not visible, so the hover hit test uses
    // the current bounds.
    const TAnotherRect rect = PlaceAnotherRect(View, window0->View.DisplayPointMin, window0->View.DisplayPointMax, CADImage.Width(), CADImage.Height());
    AnotherRectPointMin = rect.PointMin;
    AnotherRectPointMax = rect.PointMax;
    AnotherRectPointCenter = rect.PointCenter;
    if (!rect.Visible)
        return;
    // The colour switches between the drag-line colour and the background colour with BlinkPhase.
    DrawAnotherRect(CADImage, rect, data.BlinkPhase == 0 ? data.DragLineColor : data.BackGroundColor);
    // Keeps blinking; a running timer is left alone so that recompositions do not hold its tick off.
    if (!Host_.BlinkTimerRunning())
        Host_.StartBlinkTimer();
}

// Draws six wire roles, PLY1 then ME1 to ME5; the index 1 and m select the role lists, while the
// layer tables start at 0. DrawTraceRoleWires sets lastColor, which is shared by all six calls.
void TCADImageForm::DrawTraceOverlays()
{
    const TMainFormData& data = Host_.MainFormData();
    const TLayerTable& layers = Host_.Layers();
    const bool shapes = data.DrawTraceWireAfterBoolean;
    // The count is clamped to the list size, and a negative count gives zero. A list of 4 with
    // count 7 yields 4 wires; count -2 yields none.
    auto firstOf = [](const auto& list, int32_t count) {
        return std::span<const TWireElement>(list.data(), std::min<size_t>(list.size(), static_cast<size_t>(std::max(count, 0))));
    };
    // PLY1, then ME1 to ME5; the pen changes only when the trace colour does.
    TColor lastColor = 0xFFFFFF;
    DrawTraceRoleWires<TWireElement>(CADImage, View, layers, data.PolyLayerIndex[0],
                                     shapes ? firstOf(PolyWireShapes[1], TotalPolyShapeCount[1]) : firstOf(PolyWireElements[1], TotalPolyCount[1]),
                                     data.BlinkPhase, lastColor);
    for (size_t m = 1; m <= 5; ++m)
        DrawTraceRoleWires<TWireElement>(CADImage, View, layers, data.MetalLayerIndex[m - 1],
                                         shapes ? firstOf(MetalWireShapes[m], TotalMetalShapeCount[m]) : firstOf(MetalWireElements[m], TotalMetalCount[m]),
                                         data.BlinkPhase, lastColor);
}

void TCADImageForm::ClearCompareElements()
{
    TCompareResultLists::ClearCompareElements();
    CompareOverlay.Release();
}

void TCADImageForm::DrawCompareOverlays()
{
    TCompareHighlightStyle highlight;
    // The host decides whether a highlight is shown and fills in its colour and brush.
    highlight.Shown = Host_.CompareHighlight(highlight.Color, highlight.Brush);
    CompareOverlay.Draw(CADImage, View, Host_.Layers(), *this, Host_.MainFormData().BlinkPhase, highlight);
}
