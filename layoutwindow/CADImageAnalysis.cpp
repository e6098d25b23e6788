// The layout window's side of the compare and the wire trace: the shown structures flattened,
// the analyses run on them, the flattened lists released.
#include "layoutwindow/CADImageForm.h"

#include "common/BusyGuard.h"
#include "layoutdb/ViaCells.h"

#include <QApplication>
#include <QCursor>

namespace {

// The hourglass and the window's cursor changes off while an analysis runs.
class TAnalysisCursor {
public:
    explicit TAnalysisCursor(TCADImageForm& form) : Form_(form)
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        Form_.ChangeCursorEnable = false;
    }
    ~TAnalysisCursor()
    {
        Form_.ChangeCursorEnable = true;
        QApplication::restoreOverrideCursor();
    }
    TAnalysisCursor(const TAnalysisCursor&) = delete;
    TAnalysisCursor& operator=(const TAnalysisCursor&) = delete;

private:
    TCADImageForm& Form_;
};

} // namespace

TCompareOutcome TCADImageForm::CompareStructure(TCompareProgress& progress, const std::function<void()>& beforeLayers)
{
    TCADImageForm* other = Host().CADImageForm(1);
    if ((ImageIndex != 0 && ImageIndex != 1) || other == nullptr || Host().CADImageForm(0) != this)
        return TCompareOutcome::NotRun;
    if (Host().StructureListRowCount(0) < 1 || Host().StructureListRowCount(1) < 1 || StructureIndex < 0 || other->StructureIndex < 0)
        return TCompareOutcome::NotRun;
    TMainFormData& data = Host().MainFormData();
    const std::array<int32_t, 2> shown{StructureIndex, other->StructureIndex};
    for (int k = 0; k < 2; ++k)
        if (static_cast<size_t>(shown[static_cast<size_t>(k)]) >= data.GDS2Stream[static_cast<size_t>(k)].Structures.size())
            return TCompareOutcome::NotRun;
    const double unit0 = data.GDS2Stream[0].GDSHeader.UnitSecond;
    const double unit1 = data.GDS2Stream[1].GDSHeader.UnitSecond;
    if (unit0 != unit1) {
        Host().ShowMessageBox(QStringLiteral("The layouts have different database units (%1 m and %2 m); nothing was compared.")
                                  .arg(unit0, 0, 'g', 15)
                                  .arg(unit1, 0, 'g', 15));
        return TCompareOutcome::NotRun;
    }
    TCompareRequest request;
    for (int k = 0; k < 2; ++k) {
        const TSTRUCTURE& s = data.GDS2Stream[static_cast<size_t>(k)].Structures[static_cast<size_t>(shown[static_cast<size_t>(k)])];
        request.StructureMin[static_cast<size_t>(k)] = s.PointMin;
        request.StructureMax[static_cast<size_t>(k)] = s.PointMax;
    }
    if (!CompareBoxesLargeEnough(request.StructureMin[0], request.StructureMax[0], request.StructureMin[1], request.StructureMax[1]))
        return TCompareOutcome::NotRun;

    const BusyGuard busy;
    const TAnalysisCursor cursor(*this);
    const std::array<TCADImageForm*, 2> windows{this, other};
    auto release = [&] {
        for (TCADImageForm* w : windows)
            w->ClearFlatternLists();
    };
    // The interrupt button works from the flattening on; an interrupted flattening compares nothing.
    TWorkOptions options;
    options.Stop = [&progress] { return progress.Interrupted(); };
    options.UserInput = true;
    if (!FlatternStructureInit(1, 1, shown[1], options) || !FlatternStructureInit(0, 0, shown[0], options)) {
        release();
        return progress.Interrupted() ? TCompareOutcome::Interrupted : TCompareOutcome::NotRun;
    }
    request.Mode = data.CompareBooleanMode;
    request.AreaThreshold = CompareAreaThreshold(data.SnapGrid, unit0);
    request.Source = [&](int window, int slot, std::vector<TCompareLayerElement>& elements) {
        LayerCompareInit(data.GDS2Stream[static_cast<size_t>(window)], shown[static_cast<size_t>(window)], *windows[static_cast<size_t>(window)], slot,
                         elements);
    };
    TCompareOutcome outcome = TCompareOutcome::NotRun;
    try {
        if (beforeLayers)
            beforeLayers();
        outcome = CompareLayers(request, data.Layers, progress, *this, *other);
    } catch (...) {
        release();
        throw;
    }
    release();
    if (HasDifferences())
        Host().StartBlinkTimer();
    return outcome;
}

bool TCADImageForm::WireTraceInit()
{
    TMainFormData& data = Host().MainFormData();
    if (BusyGuard::IsBusy() || StructureIndex < 0)
        return false;
    const TGDS2Stream& stream = data.GDS2Stream[static_cast<size_t>(DataIndex)];
    if (static_cast<size_t>(StructureIndex) >= stream.Structures.size())
        return false;
    const TSTRUCTURE& s = stream.Structures[static_cast<size_t>(StructureIndex)];
    if (s.PointMax.X == s.PointMin.X || s.PointMax.Y == s.PointMin.Y)
        return false;
    const BusyGuard busy;
    const TAnalysisCursor cursor(*this);
    if (!FlatternStructureInit(DataIndex, ImageIndex, StructureIndex))
        return false;
    const TWireRoles roles = WireRolesOf(data);
    const TColor textColor = data.TextColor;
    const int32_t structure = StructureIndex;
    // Made off the interface thread, taken over here.
    TWireTraceLists made;
    bool built = false;
    const TWorkEnd end = RunWhileHandlingEvents([&] {
        built = BuildWireTraceLists(made, roles, s.PointMin, s.PointMax, textColor, WireShapesFromFlattern(stream, structure, *this));
    });
    ClearFlatternLists();
    if (end == TWorkEnd::Stopped || !built)
        return false;
    // Without a single metal element there is nothing a click could start from.
    if (made.WireTraceListsEmpty()) {
        ClearWireTraceLists();
        return false;
    }
    static_cast<TWireTraceLists&>(*this) = std::move(made);
    return true;
}

void TCADImageForm::WireTraceStart(int32_t StructureIndex, TPoint P)
{
    if (StructureIndex < 0 || BusyGuard::IsBusy())
        return;
    const TMainFormData& data = Host().MainFormData();
    TWireTraceSettings settings;
    settings.Roles = WireRolesOf(data);
    for (int slot = 0; slot < LayerSlotCount; ++slot)
        settings.Visible[static_cast<size_t>(slot)] = data.Layers[static_cast<size_t>(slot)].Visible;
    settings.TraceLimitDistance = data.TraceLimitDistance;
    settings.TextColor = data.TextColor;
    const TPoint point = CanvasToCADPoint2(View, P);
    const bool erase = Host().WireEraseDown();
    const TColor color = Host().GetWireColor();

    const BusyGuard busy;
    const TAnalysisCursor cursor(*this);
    const bool scrollEnable = ImageScrollEnable;
    ImageScrollEnable = false;
    TWireTraceOutcome outcome;
    {
        // The waves have the lists meanwhile; they come back however the trace ends.
        struct THandOver {
            TWireTraceLists& Window;
            TWireTraceLists Lists;
            explicit THandOver(TWireTraceLists& window) : Window(window), Lists(std::move(window)) { Window.ClearWireTraceLists(); }
            ~THandOver() { Window = std::move(Lists); }
            THandOver(const THandOver&) = delete;
            THandOver& operator=(const THandOver&) = delete;
        } handOver(*this);
        RunWhileHandlingEvents([&] { outcome = ::WireTraceStart(handOver.Lists, settings, point, erase, color); });
    }
    ImageScrollEnable = scrollEnable;
    if (outcome.BlinkOn)
        Host().StartBlinkTimer();
    if (outcome.Hit)
        CADImageRefresh();
}

void TCADImageForm::ClearWireTrace()
{
    if (!BusyGuard::IsBusy())
        ClearWireTraceLists();
}
