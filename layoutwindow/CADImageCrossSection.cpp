// The cross-section tool of a layout window: the cut line and the cut that feeds the
// cross-section window.
#include "analysis/CrossSectionCut.h"
#include "analysis/CrossSectionModel.h"
#include "common/BusyGuard.h"
#include "common/Numbers.h"
#include "layoutdb/CADFunctions.h"
#include "layoutwindow/CADImageForm.h"

#include <QCoreApplication>

#include <cmath>
#include <optional>

// Only EndPoint is replaced by the snapped result, worked out from the data set's UnitSecond and
// the snap grid, so the begin point placed by the first click never moves.
void TCADImageForm::SnapCrossSectionLine()
{
    const TMainFormData& data = Host().MainFormData();
    const double unitSecond = data.GDS2Stream[static_cast<size_t>(DataIndex)].GDSHeader.UnitSecond;
    CrossSectionLine.EndPoint = ::SnapCrossSectionLine(CrossSectionLine.BeginPoint, CrossSectionLine.EndPoint, unitSecond, data.SnapGrid);
}

void TCADImageForm::DrawCrossSectionLine(TPoint P1, TPoint P2)
{
    const TPoint a = CADToCanvasPoint(View, P1), b = CADToCanvasPoint(View, P2);
    TRuler ruler;
    // CalcRulerTheta works on the canvas points; the line is drawn to the ruler's EndPoint as it
    // leaves it, and ThetaA and ThetaB give the directions of the end ticks.
    CalcRulerTheta(1, a.X, a.Y, b.X, b.Y, ruler);
    // A width of 4 in Copy mode paints the line over whatever the picture holds at those pixels.
    CADImage.Pen = {Host().MainFormData().RulerLineColor, TPenStyle::Solid, 4, TPenMode::Copy};
    CADImage.MoveTo(a.X, a.Y);
    CADImage.LineTo(ruler.EndPoint.X, ruler.EndPoint.Y);
    // Each tick runs from 10 canvas pixels out along ThetaA to 10 pixels out along ThetaB, both
    // measured from the end point, so its size does not change with the zoom.
    const auto tick = [&](TPoint at) {
        CADImage.MoveTo(at.X + RoundToInt32(10 * std::cos(ruler.ThetaA)), at.Y + RoundToInt32(10 * std::sin(ruler.ThetaA)));
        CADImage.LineTo(at.X + RoundToInt32(10 * std::cos(ruler.ThetaB)), at.Y + RoundToInt32(10 * std::sin(ruler.ThetaB)));
    };
    tick(a);
    tick(b);
    if (PanelMainCilent != nullptr)
        PanelMainCilent->update();
}

void TCADImageForm::DrawMovingCrossSectionLine()
{
    // The drag offset is taken in 64 bits and each moved coordinate is clamped back to 32 bits, so
    // a far drag saturates instead of wrapping; CrossSectionLine itself is left unchanged here.
    const int64_t dx = int64_t{DragLineEndPoint.X} - DragLineBeginPoint.X, dy = int64_t{DragLineEndPoint.Y} - DragLineBeginPoint.Y;
    const auto moved = [&](TPoint p) { return TPoint{ClampToInt32(p.X + dx), ClampToInt32(p.Y + dy)}; };
    DrawCrossSectionLine(moved(CrossSectionLine.BeginPoint), moved(CrossSectionLine.EndPoint));
}

void TCADImageForm::ClearCrossSectionLine()
{
    // Only the flags are reset; the end points keep their last values until the next first click
    // sets them.
    CrossSectionLine.Using = false;
    CrossSectionMode = false;
    CrossSectionLineSelected = false;
    CrossSectionLineMovingMode = false;
}

void TCADImageForm::MakeCrossSectionElements()
{
    // Each guard returns without any message, so a click with no selected structure, or one made
    // while another job runs, does nothing.
    if (ImageIndex < 0 || ImageIndex > 1 || Host().StructureListRowCount(0) <= 0 || !Host().StructureListHasSelection(0) || BusyGuard::IsBusy())
        return;
    const TMainFormData& data = Host().MainFormData();
    const TGDS2Stream& stream = data.GDS2Stream[static_cast<size_t>(DataIndex)];
    if (StructureIndex < 0 || static_cast<size_t>(StructureIndex) >= stream.Structures.size())
        return;
    // While messages are handled between layers nothing may replace the data set, the structure
    // or these lists.
    const BusyGuard busy;
    // Which slots hold data is copied before the analysis, so the cut works from this copy while
    // events are handled.
    std::array<bool, LayerSlotCount> layerUsing{};
    for (int slot = 0; slot < LayerSlotCount; ++slot)
        layerUsing[static_cast<size_t>(slot)] = Host().Layers()[static_cast<size_t>(slot)].DataUsing;
    // The region's flattening counts what the cut will hold; a refusal or a failure says so.
    TAnalysisMemory memory{QStringLiteral("cross-section cut"), stream.Structures[static_cast<size_t>(StructureIndex)].StructureName, 0, 0, 0,
                           AnalysisBudget()};
    TCrossSectionCut cut;
    TFlattenOutcome flatten;
    std::optional<TCrossSectionModel> model;  // made in the analysis: its room is taken there
    const bool ran = RunAnalysis(memory, [&] {
        cut = MakeCrossSectionCut(stream, StructureIndex, CrossSectionLine.BeginPoint, CrossSectionLine.EndPoint, layerUsing, memory.AvailableBytes,
                                  *this, flatten, [&] {
                                      // Each progress call copies the flattening's figures into
                                      // memory, so a refusal or a failure reports what the
                                      // flattening had counted up to that point.
                                      memory = flatten.Memory(memory.Analysis, memory.Structure);
                                      QCoreApplication::processEvents();
                                  });
        // A cut that met nothing (or a line of length 0) leaves the cross-section window as it was.
        if (flatten.Refused || cut.OverLimit() || cut.Intervals.empty() || cut.Xmax == 0)
            return;
        model.emplace();
        model->SetIntervals(cut.Intervals, 0, cut.Xmax);
        MakeCrossSection(*model, Host().Layers(), data.ProcessOrder);
    });
    // When the analysis did not complete, neither message below is shown and any model made is
    // dropped.
    if (!ran)
        return;
    if (flatten.Refused) {
        // The refusal text is built from the flattening's figures rather than the first estimate,
        // which counted nothing.
        Host().ShowMessageBox(flatten.Memory(memory.Analysis, memory.Structure).RefusalText());
        return;
    }
    if (cut.OverLimit()) {
        Host().ShowMessageBox(CrossSectionLimitText(cut.Stretches));
        return;
    }
    // A model exists only when the cut met something within the limit; otherwise the cross-section
    // window keeps its old contents.
    if (model)
        Host().ShowCrossSection(*model);
}
