// The layout window's measuring tools: rulers, snapping, the cursor marker, the automatic ruler
// and the polygon-data tool, painted from their layouts.
#include "layoutwindow/AutoRuler.h"
#include "layoutwindow/CADImageForm.h"
#include "layoutwindow/ConfirmMessage.h"
#include "layoutwindow/CursorMarker.h"
#include "layoutwindow/RulerLayout.h"

#include <QGuiApplication>
#include <QPalette>

namespace {

// Orientation is passed through so the same settings can give a rotated font.
TCanvasFont RulerFont(const TMainFormData& data, int orientation)
{
    TCanvasFont font = MakeDisplayFont(data.RulerFontName, data.RulerFontSize, orientation);
    font.Font.setBold(data.RulerFontBold);
    font.Font.setItalic(data.RulerFontItalic);
    font.Color = data.RulerFontColor;
    return font;
}

// Each line gets its own width, and the pen returns to width 1 afterwards so later drawing on the
// canvas starts thin.
void PaintLines(TCanvas& canvas, const std::vector<TLayoutLine>& lines)
{
    for (const TLayoutLine& line : lines) {
        canvas.Pen.Width = line.Width;
        canvas.MoveTo(line.A.X, line.A.Y);
        canvas.LineTo(line.B.X, line.B.Y);
    }
    canvas.Pen.Width = 1;
}

void PaintTexts(TCanvas& canvas, const std::vector<TLayoutText>& texts)
{
    for (const TLayoutText& text : texts)
        canvas.TextOut(text.Origin.X, text.Origin.Y, text.Text);
}

// Releases the automatic ruler's busy flag on every way out.
struct TBusyFlag {
    // Holds a reference, so the flag must outlive the guard.
    bool& Flag;
    explicit TBusyFlag(bool& flag) : Flag(flag) { Flag = true; }
    ~TBusyFlag() { Flag = false; }
};

}  // namespace

TMeasureContext TCADImageForm::MeasureContext() const { return MakeMeasureContext(*this, Host_.MainFormData(), Host_.Layers()); }

// Lays out a ruler using the level font to measure text, then paints it. stored selects a saved
// ruler rather than the rubber band.
void TCADImageForm::DrawRuler(const TRuler& ruler, bool stored)
{
    const TMainFormData& data = Host_.MainFormData();
    TRulerSettings settings;
    // DataIndex indexes GDS2Stream directly and must be a valid data set here.
    settings.UnitSecond = data.GDS2Stream[static_cast<size_t>(DataIndex)].GDSHeader.UnitSecond;
    settings.SnapGrid = data.SnapGrid;
    settings.Direction = data.Direction;
    settings.Step = Ruler;
    // Text is measured with an unrotated font, even though painting uses layout.Orientation.
    const TCanvasFont level = RulerFont(data, 0);
    const TRulerLayout layout = RulerLayout(ruler, stored, View, DragDiffPoint, settings, Host_.Layers(),
                                            [&](const QString& text) { return MeasureText(level.Font, text); });
    if (!layout.Drawn)
        return;
    // Only the rubber band keeps its computed end point, length and angles, so later readers of
    // RubberBand see the last drawn values.
    if (!stored) {
        RulerStore.RubberBand.EndPoint = layout.EndPoint;
        RulerStore.RubberBand.RulerLength = layout.RulerLength;
        RulerStore.RubberBand.Theta = layout.Theta;
        RulerStore.RubberBand.ThetaA = layout.ThetaA;
        RulerStore.RubberBand.ThetaB = layout.ThetaB;
    }
    TCanvas& canvas = CADImage;
    canvas.Pen = {data.RulerLineColor, TPenStyle::Solid, 1, TPenMode::Copy};
    canvas.Brush = {data.BackGroundColor, TBrushStyle::Clear, {}};
    canvas.Font = RulerFont(data, layout.Orientation);
    PaintLines(canvas, layout.Lines);
    PaintTexts(canvas, layout.Texts);
    PanelMainCilent->update();
}

void TCADImageForm::DrawFixRuler()
{
    const TMainFormData& data = Host_.MainFormData();
    const int width = CADImage.Width(), height = CADImage.Height();
    // The top strip is one strip size wider than the picture, so it also spans the corner above
    // the left strip.
    ImageTopRuler.SetSize(width + FixRulerStripSize, FixRulerStripSize);
    ImageLeftRuler.SetSize(FixRulerStripSize, height);
    const TColor face = QColorToTColor(QGuiApplication::palette().color(QPalette::Button));
    TRulerSettings settings;
    settings.UnitSecond = data.GDS2Stream[static_cast<size_t>(DataIndex)].GDSHeader.UnitSecond;
    settings.SnapGrid = data.SnapGrid;
    settings.Step = Ruler;
    TCanvasFont font = MakeDisplayFont(data.RulerFontName, 2);  // 8 points
    const TFixRulerLayout layout = FixRulerLayout(View, DragDiffPoint, settings, [&](const QString& text) { return MeasureText(font.Font, text); });
    // Both strips are filled with the platform's button colour, then switched to an outline pen
    // with a clear brush for the marks.
    for (TCanvas* canvas : {&ImageTopRuler, &ImageLeftRuler}) {
        canvas->Pen = {face, TPenStyle::Solid, 1, TPenMode::Copy};
        canvas->Brush = {face, TBrushStyle::Solid, {}};
        canvas->Rectangle(0, 0, canvas->Width(), canvas->Height());
        canvas->Pen.Color = 0;
        canvas->Brush.Style = TBrushStyle::Clear;
    }
    // An unscaled layout leaves the strips blank but still repaints them, so old marks vanish.
    if (!layout.Scaled) {
        PanelTopRuler->update();
        PanelLeftRuler->update();
        return;
    }
    ImageTopRuler.Font = font;
    PaintLines(ImageTopRuler, layout.TopLines);
    PaintTexts(ImageTopRuler, layout.TopTexts);
    // The same font is rotated for the left strip only after the top strip has been painted.
    font.Orientation = 900;
    ImageLeftRuler.Font = font;
    PaintLines(ImageLeftRuler, layout.LeftLines);
    PaintTexts(ImageLeftRuler, layout.LeftTexts);
    PanelTopRuler->update();
    PanelLeftRuler->update();
}

void TCADImageForm::DeleteRuler()
{
    // A recomposition happens only when the store reports that something was deleted.
    if (RulerStore.DeleteRuler())
        CADImageRefresh();
}

void TCADImageForm::DeleteRulerIfSame(int slot, const TRuler& ruler)
{
    if (RulerStore.DeleteRulerIfSame(slot, ruler))
        CADImageRefresh();
}

void TCADImageForm::ConfirmDeleteRuler(QPoint globalPos)
{
    const int slot = RulerStore.SelectedRulerIndex;
    // Nothing happens without a confirmation form or without a selected ruler in slot range.
    if (ConfirmMessageForm == nullptr || slot < 0 || slot >= RulerSlotCount)
        return;
    ConfirmMessageForm->AskDeleteRuler(this, slot, RulerStore.Rulers[static_cast<size_t>(slot)], globalPos);
}

namespace {

// Ruler snaps use the ruler coefficient and cursor snaps the cursor one. Geometry search is
// allowed only in windows with an index of at most 1, with a structure shown and a selected
// structure row.
TSnapRequest SnapRequestOf(const TCADImageForm& form, TCADImageHost& host, TPoint pixel, bool ruler)
{
    const TMainFormData& data = host.MainFormData();
    TSnapRequest request;
    request.Pixel = pixel;
    request.Ruler = ruler;
    request.Coefficient = ruler ? data.SnapCoefficientOfRuler : data.SnapCoefficientOfCursor;
    request.RulerMode = form.RulerStore.RulerMode;
    request.RulerBegin = form.RulerStore.RubberBand.BeginPoint;
    request.SearchAllowed = form.StructureIndex >= 0 && form.ImageIndex <= 1 && host.StructureListRowCount(0) > 0 && host.StructureListHasSelection(0);
    return request;
}

}  // namespace

TSnapPoint TCADImageForm::SnapCursorPoint(TPoint pixel)
{
    // When search is allowed, scrolling and cursor changes are off for the search and on again
    // afterwards. Otherwise the flags are left untouched.
    const TSnapRequest request = SnapRequestOf(*this, Host_, pixel, false);
    if (!request.SearchAllowed)
        return SnapPoint(MeasureContext(), request, PathsSubjectForSnap, CursorCADPointForSnap);
    ImageScrollEnable = ChangeCursorEnable = false;
    const TSnapPoint r = SnapPoint(MeasureContext(), request, PathsSubjectForSnap, CursorCADPointForSnap);
    ImageScrollEnable = ChangeCursorEnable = true;
    return r;
}

TSnapPoint TCADImageForm::SnapRulerPoint(TPoint pixel)
{
    // Ruler snaps leave the enable flags as they are.
    return SnapPoint(MeasureContext(), SnapRequestOf(*this, Host_, pixel, true), PathsSubjectForSnap, CursorCADPointForSnap);
}

void TCADImageForm::DrawCursorMarker() { DrawCursorMarker(DataIndex, CursorCADPoint); }

void TCADImageForm::DrawCursorMarker(int dataIndex, TPoint cadPoint)
{
    TMainFormData& data = Host_.MainFormData();
    // Only data sets 0 and 1 get a marker. Other indices return before anything is read.
    if (dataIndex < 0 || dataIndex > 1)
        return;
    TCursorMarkerInput in;
    in.CursorPoint = CursorPoint;
    in.CADPoint = cadPoint;
    in.Width = CADImage.Width();
    in.Height = CADImage.Height();
    in.SnapshotMode = SnapshotMode;
    in.ApplicationActive = Host_.IsApplicationActive();
    in.CursorStyle = data.CursorStyle;
    in.DisplayZoomRatio = View.DisplayZoomRatio;
    in.UnitSecond = data.GDS2Stream[static_cast<size_t>(dataIndex)].GDSHeader.UnitSecond;
    in.RulerTool = Host_.ToolIsOn(TTool::Ruler);
    in.AutoRulerTool = Host_.ToolIsOn(TTool::AutoRuler);
    in.WireTraceTool = Host_.ToolIsOn(TTool::WireTrace);
    in.MemoTool = Host_.ToolIsOn(TTool::Memo);
    in.RulerMode = RulerStore.RulerMode;
    in.GDSMemoAppendMode = GDSMemoAppendMode;
    in.CursorLayer = CursorLayer;
    // Layer rows start at 1, so the slot is the row minus one, and row 0 gives -1.
    in.SelectedLayerSlot = Host_.SelectedLayerRow() - 1;
    in.Layers = &Host_.Layers();
    TCanvas& canvas = CADImage;
    // The canvas font must be set before the layout, because the measure lambda reads it.
    canvas.Font = RulerFont(data, 0);
    const TCursorMarkerLayout layout = CursorMarkerLayout(in, [&](const QString& text) { return MeasureText(canvas.Font.Font, text); });
    if (!layout.Drawn)
        return;
    canvas.Pen = {data.CrossCursorColor, TPenStyle::Solid, 1, TPenMode::Copy};
    canvas.Brush = {data.BackGroundColor, TBrushStyle::Clear, {}};
    // PolylineWidths runs parallel to Polylines, with one width per polyline.
    for (size_t i = 0; i < layout.Polylines.size(); ++i) {
        canvas.Pen.Width = layout.PolylineWidths[i];
        canvas.Polyline(layout.Polylines[i]);
    }
    canvas.Pen.Width = 1;
    PaintTexts(canvas, layout.Texts);
    // Every window draws its cursor again when it is recomposed (the blink does all of them);
    // the status bar names the point of the window under the mouse only.
    if (!layout.StatusText.isEmpty() && ImageIndex == data.MouseImageIndex)
        Host_.SetStatusText(1, layout.StatusText);
    PanelMainCilent->update();
}

void TCADImageForm::MakeAutoRuler(TPoint pixel)
{
    // Nothing runs while a search is under way, in the bird's-eye window, or without a shown
    // structure and a selected structure row.
    if (AutoRulerBusy || ImageIndex > 1 || StructureIndex < 0 || Host_.StructureListRowCount(0) <= 0 || !Host_.StructureListHasSelection(0))
        return;
    int layer = Host_.SelectedLayerRow() - 1;
    // A selected layer that is out of range, unused or hidden is unselected, and the search then
    // covers all layers (-1). The index is clamped before the lookup, so an oversized row reads
    // the last slot.
    if (layer >= 0) {
        const TLAYER& chosen = Host_.Layers()[static_cast<size_t>(std::min(layer, LayerSlotCount - 1))];
        if (layer >= LayerSlotCount || !chosen.DataUsing || !chosen.Visible) {
            Host_.UnselectLayerRow();
            layer = -1;
        }
    }
    {
        // The flag is set for the search and cleared when the block ends, before the refresh.
        const TBusyFlag busy(AutoRulerBusy);
        const TAutoRulerResult result = MakeAutoRulers(MeasureContext(), pixel, layer, PathsSubjectForSnap);
        // The click point and strips stay on the form after the search.
        CursorCADPointForSnap = result.ClickPoint;
        PathsClipForAutoRuler = result.Strips;
        for (const TRuler& ruler : result.Rulers)
            RulerStore.AddRuler(ruler);
    }
    CADImageRefresh();
}

void TCADImageForm::GetPolygonData(TPoint pixel)
{
    const int row = Host_.SelectedLayerRow();
    // Rows 1 to LayerSlotCount map to slots 0 to LayerSlotCount-1. Row 0 and rows beyond that
    // range do nothing.
    if (row <= 0 || row > LayerSlotCount || StructureIndex < 0)
        return;
    TMainFormData& data = Host_.MainFormData();
    const TPolygonDataResult result = ::GetPolygonData(MeasureContext(), row - 1, pixel, Host_.PolygonDataMode());
    // Text is appended, so repeated picks accumulate, and the whole accumulated text is copied to
    // the clipboard each time.
    data.PolygonDataText += result.Lines;
    for (const TPolygonHit& hit : result.Polygons)
        AddPolygonDataElement(PolygonDataElements, hit.Layer, static_cast<int32_t>(hit.Vertices.size()), hit.Vertices);
    Host_.PolygonDataTextChanged();
    Host_.SetClipboardText(PolygonDataClipboardText(data.PolygonDataText));
    // The polygons picked show filled at once; the recomposition wipes the marker, drawn again.
    CADImageRefresh();
    DrawCursorMarker();
}

void TCADImageForm::DrawRulerOverlays(bool fullComposition)
{
    const TMainFormData& data = Host_.MainFormData();
    // The fixed rulers and the rubber band are drawn only on full composition, while stored rulers
    // are drawn every time.
    if (fullComposition && data.DisplayFixRuler && ImageIndex <= 1)
        DrawFixRuler();
    if (fullComposition && RulerStore.RulerMode)
        DrawRuler(RulerStore.RubberBand, false);
    if (RulerStore.RulerUsing)
        for (const TRuler& ruler : RulerStore.Rulers)
            if (ruler.Using)
                DrawRuler(ruler, true);
    // The clear-ruler command stays enabled only while any ruler is in use.
    Host_.SetClearRulerEnabled(RulerStore.RulerUsing);
}

void TCADImageForm::DrawPolygonDataOverlays()
{
    const TColor color = Host_.MainFormData().DragLineColor;
    TCanvas& canvas = CADImage;
    // Each used element is filled in the drag-line colour. Its CAD vertices are mapped through the
    // current view every time, so the fill follows pans and zooms.
    for (const TTraceElement& element : PolygonDataElements) {
        if (!element.Using)
            continue;
        canvas.Pen = {color, TPenStyle::Solid, 1, TPenMode::Copy};
        canvas.Brush = {color, TBrushStyle::Solid, {}};
        std::vector<TPoint> pixels;
        pixels.reserve(element.XY.size());
        for (const TPoint& p : element.XY)
            pixels.push_back(CADToCanvasPoint(View, p));
        canvas.Polygon(pixels);
    }
}

void TCADImageForm::ClearRulers() { RulerStore.ClearRulers(); }

void TCADImageForm::ClearPolygonData() { ResetPolygonDataElements(PolygonDataElements); }
