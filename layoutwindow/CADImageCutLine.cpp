// The cut line of the cross-section tool under the mouse: placing it with two clicks, following
// the cursor with its second end, hovering and dragging it, and drawing it over the picture.
#include "layoutwindow/CADImageForm.h"

// The first click pins both ends to p. The line becomes visible only once CutLineFollowCursor sets
// Using, and the second click makes the cut from the line as the cursor left it.
void TCADImageForm::CrossSectionClick(TPoint p)
{
    if (!CrossSectionMode) {
        CrossSectionMode = true;
        CrossSectionLine.BeginPoint = CrossSectionLine.EndPoint = p;
        return;
    }
    CrossSectionMode = false;
    MakeCrossSectionElements();
}

bool TCADImageForm::CrossSectionLineAt(TPoint c)
{
    if (!CrossSectionLine.Using)
        return false;
    return HitCutLine(c, CADToCanvasPoint(View, CrossSectionLine.BeginPoint), CADToCanvasPoint(View, CrossSectionLine.EndPoint));
}

// During a drag only DragLineEndPoint follows the cursor. While the line is being placed, EndPoint
// follows and is then snapped.
void TCADImageForm::CutLineFollowCursor()
{
    if (CrossSectionLineMovingMode) {
        DragLineEndPoint = CursorCADPoint;
    } else if (CrossSectionMode) {
        CrossSectionLine.EndPoint = CursorCADPoint;
        SnapCrossSectionLine();
        CrossSectionLine.Using = true;
    }
}

void TCADImageForm::CrossSectionMouseMove(int, int)
{
    if (CrossSectionLineMovingMode) {
        if (DragLineEndPoint.X != DragLineBeginPoint.X && DragLineEndPoint.Y != DragLineBeginPoint.Y)
            DrawMovingCrossSectionLine();
        return;
    }
    if (CrossSectionMode)
        DrawCrossSectionLine(CrossSectionLine.BeginPoint, CrossSectionLine.EndPoint);
}

// Both ends move by the same offset with 32-bit clamping, and then the cut is remade from the
// moved line.
void TCADImageForm::EndCrossSectionLineMove()
{
    const int64_t dx = static_cast<int64_t>(DragLineEndPoint.X) - DragLineBeginPoint.X;
    const int64_t dy = static_cast<int64_t>(DragLineEndPoint.Y) - DragLineBeginPoint.Y;
    for (TPoint* end : {&CrossSectionLine.BeginPoint, &CrossSectionLine.EndPoint})
        *end = {ClampToInt32(end->X + dx), ClampToInt32(end->Y + dy)};
    MakeCrossSectionElements();
}

void TCADImageForm::DrawCrossSectionOverlay(bool fullComposition)
{
    if (!CrossSectionLine.Using)
        return;
    // A partial redraw during a drag shows the moved copy, while a full composition draws the line
    // at its stored place.
    if (!fullComposition && CrossSectionLineMovingMode)
        DrawMovingCrossSectionLine();
    else
        DrawCrossSectionLine(CrossSectionLine.BeginPoint, CrossSectionLine.EndPoint);
}
