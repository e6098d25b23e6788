// The layout window's side of the compare and the wire trace: the shown structures flattened,
// the analyses run on them, the flattened lists released.
#include "layoutwindow/CADImageForm.h"

#include "common/BusyGuard.h"
#include "common/Numbers.h"
#include "common/SystemMemory.h"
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

    // Both flattenings and the working lists of the largest compared layer, counted first.
    std::array<TFlattenLayerCounts, 2> counts;
    for (int k = 0; k < 2; ++k)
        counts[static_cast<size_t>(k)] = CountFlattenedLayers(data.GDS2Stream[static_cast<size_t>(k)], shown[static_cast<size_t>(k)]);
    std::array<bool, LayerSlotCount> compared{};
    for (int slot = 0; slot < LayerSlotCount; ++slot)
        compared[static_cast<size_t>(slot)] = data.Layers[static_cast<size_t>(slot)].CompareEnable && data.Layers[static_cast<size_t>(slot)].DataUsing;
    const std::array<uint64_t, 2> flattenBytes{counts[0].Total.NeedBytes(), counts[1].Total.NeedBytes()};
    const uint64_t workingBytes = CompareWorkingBytes(counts, compared);
    TAnalysisMemory memory;
    memory.Analysis = QStringLiteral("compare");
    memory.Structure = QStringLiteral("%1 and %2").arg(data.GDS2Stream[0].Structures[static_cast<size_t>(shown[0])].StructureName,
                                                       data.GDS2Stream[1].Structures[static_cast<size_t>(shown[1])].StructureName);
    memory.Shapes = SaturatingAdd(counts[0].Total.Shapes, counts[1].Total.Shapes);
    memory.Instances = SaturatingAdd(counts[0].Total.Instances, counts[1].Total.Instances);
    memory.NeedBytes = AddBytes(AddBytes(flattenBytes[0], flattenBytes[1]), workingBytes);
    memory.AvailableBytes = AnalysisBudget();

    request.Mode = data.CompareBooleanMode;
    request.AreaThreshold = CompareAreaThreshold(data.SnapGrid, unit0);
    request.Source = [&](int window, int slot, TCompareLayerElementList& elements) {
        LayerCompareInit(data.GDS2Stream[static_cast<size_t>(window)], shown[static_cast<size_t>(window)], *windows[static_cast<size_t>(window)], slot,
                         elements);
    };
    request.SpareBytes = memory.Fits() ? memory.AvailableBytes - memory.NeedBytes : 0;
    TCompareOutcome outcome = TCompareOutcome::NotRun;
    bool started = false;
    const bool ran = RunAnalysis(memory, [&] {
        // The interrupt button works from the flattening on; an interrupted flattening compares
        // nothing. Each flattening may take what the other and the working lists leave (the
        // need fits, so that is at least its own).
        TWorkOptions options;
        options.Stop = [&progress] { return progress.Interrupted(); };
        options.UserInput = true;
        for (int k : {1, 0}) {
            const uint64_t others = AddBytes(flattenBytes[static_cast<size_t>(1 - k)], workingBytes);
            if (!FlatternStructureInit(k, k, shown[static_cast<size_t>(k)], options, memory.AvailableBytes - others,
                                       memory.Analysis)) {
                outcome = progress.Interrupted() ? TCompareOutcome::Interrupted : TCompareOutcome::NotRun;
                return;
            }
        }
        started = true;
        if (beforeLayers)
            beforeLayers();
        outcome = CompareLayers(request, data.Layers, progress, *this, *other);
    });
    // The flattenings and the layers' working lists go back to the system; the results stay.
    ReturnReleasedMemory(release);
    if (!ran) {
        // Nothing of a compare that ran out of memory is kept.
        if (started) {
            ClearCompareResults(*this, *other, data.Layers);
            return TCompareOutcome::NotRun;
        }
        return outcome;
    }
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
    const TWireRoles roles = WireRolesOf(data);
    const TColor textColor = data.TextColor;
    const int32_t structure = StructureIndex;
    // The flattening and the lists made from it, counted first.
    const TFlattenLayerCounts counts = CountFlattenedLayers(stream, structure);
    const uint64_t setUpBytes = WireTraceSetUpBytes(roles, counts);
    TAnalysisMemory memory{QStringLiteral("wire trace set-up"), s.StructureName, counts.Total.Shapes, counts.Total.Instances,
                           AddBytes(counts.Total.NeedBytes(), setUpBytes), AnalysisBudget()};
    bool made = false;
    RunAnalysis(memory, [&] {
        if (!FlatternStructureInit(DataIndex, ImageIndex, structure, {}, memory.AvailableBytes - setUpBytes,
                                   memory.Analysis))
            return;
        // Made off the interface thread, taken over here. The set-up counts its indexes once it
        // knows the boxes, and the figures of a refusal or a failure from then on are that count.
        TWireTraceLists lists;
        bool built = false;
        TWireTraceBudget budget{memory, counts.Total.NeedBytes()};
        const TWorkEnd end = RunWhileHandlingEvents([&] {
            built = BuildWireTraceLists(lists, roles, s.PointMin, s.PointMax, textColor, WireShapesFromFlattern(stream, structure, *this),
                                        &budget);
        });
        ClearFlatternLists();
        // Without a single metal element there is nothing a click could start from.
        if (end == TWorkEnd::Stopped || !built || lists.WireTraceListsEmpty())
            return;
        static_cast<TWireTraceLists&>(*this) = std::move(lists);
        made = true;
    });
    // The flattening and what the set-up made from it on the way go back to the system.
    ReturnReleasedMemory([&] {
        ClearFlatternLists();
        if (!made)
            ClearWireTraceLists();
    });
    return made;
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
    // The waves, counted first; memory that runs out ends the trace with the message and without
    // its marks.
    const TGDS2Stream& stream = data.GDS2Stream[static_cast<size_t>(DataIndex)];
    const TAnalysisMemory memory{QStringLiteral("wire trace"),
                                 static_cast<size_t>(StructureIndex) < stream.Structures.size()
                                     ? stream.Structures[static_cast<size_t>(StructureIndex)].StructureName
                                     : QString(),
                                 TraceableElements(), 0, WireTraceWaveBytes(*this), AnalysisBudget()};
    const bool ran = RunAnalysis(memory, [&] {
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
    });
    ImageScrollEnable = scrollEnable;
    if (outcome.BlinkOn)
        Host().StartBlinkTimer();
    if (outcome.Hit || !ran)
        CADImageRefresh();
}

void TCADImageForm::ClearWireTrace()
{
    if (BusyGuard::IsBusy())
        return;
    if (WireTraceListsEmpty())
        ClearWireTraceLists();
    else
        ReturnReleasedMemory([this] { ClearWireTraceLists(); });
}
