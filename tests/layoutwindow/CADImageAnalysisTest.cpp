// The layout window's compare and wire trace with a fake main window: units that differ, empty
// windows, the refusal of a structure too large to flatten, and a trace started by a click,
// directly and through the mouse.
#include "common/BusyGuard.h"
#include "layoutdb/StructurePasses.h"
#include "layoutdb/ViaCells.h"
#include "layoutwindow/CADImageForm.h"
#include "tests/allocation/AllocationCount.h"
#include "tests/layoutwindow/AnalysisHost.h"
#include "common/ParallelFor.h"
#include "tests/support/GdsBuilder.h"
#include "tests/support/PoolThreads.h"
#include "tests/support/ReadBytes.h"
#include "tests/support/WireLayouts.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {


// TOP: metal 1 (layer 8) wire 0..1000 x 0..100 and a second wire touching it, a contact (layer 6)
// down to a poly (layer 5) wire.
QByteArray Layout(double metres = 1e-9, int32_t shift = 0)
{
    GdsBuilder b;
    b.Begin();
    b.Units(metres * 1e6, metres);
    b.Structure("TOP");
    b.BoxElement(8, {{shift, 0}, {shift + 1000, 0}, {shift + 1000, 100}, {shift, 100}, {shift, 0}});
    b.BoundaryElement(8, {{1000, 0}, {1100, 0}, {1100, 900}, {1000, 900}, {1000, 0}});
    b.BoundaryElement(6, {{500, 40}, {520, 40}, {520, 60}, {500, 60}, {500, 40}});
    b.BoundaryElement(5, {{480, -500}, {540, -500}, {540, 70}, {480, 70}, {480, -500}});
    b.EndStr().EndLib();
    return b.Bytes();
}

// TOP places CELL, a first-metal box, on a side x side lattice.
QByteArray Lattice(uint16_t side)
{
    GdsBuilder b;
    b.Begin().Structure("CELL").BoxElement(8, {{0, 0}, {50, 0}, {50, 20}, {0, 20}, {0, 0}}).EndStr();
    b.Structure("TOP").ArefElement("CELL", side, side, {0, 0}, {100 * side, 0}, {0, 100 * side}).EndStr().EndLib();
    return b.Bytes();
}

constexpr int64_t MB = 1024 * 1024;

struct TAnalysisFixture {
    TAnalysisHost Host;

    void Load(int slot, const QByteArray& bytes)
    {
        TGDS2Stream& stream = Host.Data->GDS2Stream[static_cast<size_t>(slot)];
        ASSERT_EQ(ReadGDSBytes(bytes, stream).Status, TGDSReadStatus::Ok);
        SearchStructureHierarchy(stream);
        SearchStructureSize(stream);
        CountAllElementInStructure(stream);
        auto& window = Host.Windows[static_cast<size_t>(slot)];
        window = std::make_unique<TCADImageForm>(Host, slot);
        window->PanelMainCilent->setFixedSize(400, 300);
        window->resize(440, 340);
        window->StructureIndex = StructureNameToIndex(stream, QStringLiteral("TOP"));
    }
};

// Runs an analysis while what is held may grow by only `bytes` (tests/allocation), its budget
// letting it start: an allocation inside it fails. Loops run on the calling thread.
template <class Analysis>
void RunUnderAllocationLimit(int64_t bytes, std::initializer_list<TCADImageForm*> windows, Analysis&& analysis)
{
    for (TCADImageForm* w : windows)
        w->AnalysisBudgetBytes = uint64_t{1} << 40;
    {
        const TParallelForSerialScope serial;
        const TAllocationLimit limit(bytes);
        analysis();
    }
    for (TCADImageForm* w : windows)
        w->AnalysisBudgetBytes = 0;
}

// TOP: on first metal a spine up the left side and `side` rows leaving it, each a spine 20 high
// with `side` teeth standing on it: a trace from the left spine marks the rows in its first
// wave and all side x side teeth in its second.
QByteArray RowsOfTeeth(uint16_t side)
{
    const int32_t length = 100 * side;
    GdsBuilder b;
    b.Begin().Structure("TOOTH").BoxElement(8, {{0, 20}, {50, 20}, {50, 80}, {0, 80}, {0, 20}}).EndStr();
    b.Structure("ROW").BoxElement(8, {{0, 0}, {length, 0}, {length, 20}, {0, 20}, {0, 0}});
    b.ArefElement("TOOTH", side, 1, {0, 0}, {length, 0}, {0, 100}).EndStr();
    b.Structure("TOP").BoxElement(8, {{-20, 0}, {0, 0}, {0, length}, {-20, length}, {-20, 0}});
    b.ArefElement("ROW", 1, side, {0, 0}, {length, 0}, {0, length}).EndStr().EndLib();
    return b.Bytes();
}

// The trace layout in window 0 with its wire roles, shown whole.
TCADImageForm& ShowTraceLayout(TAnalysisFixture& f)
{
    f.Load(0, Layout());
    TMainFormData& data = *f.Host.Data;
    data.PolyLayerIndex[0] = 5;
    data.ViaLayerIndex[0] = 6;
    data.MetalLayerIndex[0] = 8;
    SearchViaHole(data.GDS2Stream[0], WireRolesOf(data));
    TCADImageForm& window = *f.Host.Windows[0];
    window.View.DisplayPointMin = {-100, -600};
    window.View.DisplayPointMax = {1200, 1000};
    window.DrawStructure(0);
    return window;
}

} // namespace

TEST(CADImageAnalysisTest, CompareRefusesDifferentUnitsAndEmptyWindows)
{
    TAnalysisFixture f;
    f.Load(0, Layout(1e-9));
    f.Load(1, Layout(1e-8));
    f.Host.Data->Layers[7].Compare0 = 3;
    TSilentCompareProgress progress;
    EXPECT_EQ(f.Host.Windows[0]->CompareStructure(progress), TCompareOutcome::NotRun);
    ASSERT_EQ(f.Host.Messages.size(), 1);
    EXPECT_TRUE(f.Host.Messages[0].contains(QStringLiteral("1e-09")) && f.Host.Messages[0].contains(QStringLiteral("1e-08")));
    EXPECT_EQ(f.Host.Data->Layers[7].Compare0, 3);  // nothing compared

    TAnalysisFixture g;
    g.Load(0, Layout());
    g.Load(1, Layout());
    g.Host.Windows[1]->StructureIndex = -1;
    EXPECT_EQ(g.Host.Windows[0]->CompareStructure(progress), TCompareOutcome::NotRun);
}

TEST(CADImageAnalysisTest, CompareFillsBothWindowsAndReleasesTheFlattening)
{
    TAnalysisFixture f;
    f.Load(0, Layout());
    f.Load(1, Layout(1e-9, 1));
    f.Host.Data->CompareBooleanMode = 0;
    TSilentCompareProgress progress;
    EXPECT_EQ(f.Host.Windows[0]->CompareStructure(progress), TCompareOutcome::Done);
    EXPECT_EQ(f.Host.Windows[0]->TotalLayerCompareCount[7], 1);
    EXPECT_EQ(f.Host.Windows[1]->TotalLayerCompareCount[7], 1);
    EXPECT_EQ(f.Host.Windows[0]->CompareElements[7][0].PointMin, (TPoint{1, 0}));
    EXPECT_TRUE(f.Host.Windows[0]->FlatternListsEmpty());
    EXPECT_TRUE(f.Host.Windows[1]->FlatternListsEmpty());

    // A structure too large for the flattening budget: its message, no compare.
    f.Host.Windows[0]->AnalysisBudgetBytes = 1;
    f.Host.Windows[1]->AnalysisBudgetBytes = 1;
    f.Host.Data->Layers[7].Compare0 = 9;
    bool started = false;
    EXPECT_EQ(f.Host.Windows[0]->CompareStructure(progress, [&] { started = true; }), TCompareOutcome::NotRun);
    EXPECT_FALSE(started);
    EXPECT_EQ(f.Host.Windows[0]->TotalLayerCompareCount[7], 1);
    EXPECT_EQ(f.Host.Messages.size(), 1);
    EXPECT_EQ(f.Host.Data->Layers[7].Compare0, 9);
}

TEST(CADImageAnalysisTest, TraceFromAClickInTheWindow)
{
    TAnalysisFixture f;
    TCADImageForm& window = ShowTraceLayout(f);
    TMainFormData& data = *f.Host.Data;
    ASSERT_TRUE(window.WireTraceInit());
    ASSERT_EQ(window.MetalWireElements[1].size(), 2u);
    // Picture pixel of structure point (200, 50).
    const TPoint pixel = CADToCanvasPoint(window.View, {200, 50});
    window.WireTraceStart(0, pixel);
    int traced = 0;
    for (const TWireElement& e : window.MetalWireElements[1])
        traced += e.Traced ? 1 : 0;
    EXPECT_EQ(traced, 2);
    ASSERT_EQ(window.PolyWireElements[1].size(), 1u);
    EXPECT_TRUE(window.PolyWireElements[1][0].Traced);
    EXPECT_EQ(window.PolyWireElements[1][0].Color, 0x00FF00u);
    EXPECT_GT(f.Host.BlinkStarts, 0);

    window.ClearWireTrace();
    EXPECT_TRUE(window.MetalWireElements[1].empty());
    // Without metal to start from there is no trace mode, and a click traces nothing.
    data.MetalLayerIndex[0] = 0;
    EXPECT_FALSE(window.WireTraceInit());
    window.WireTraceStart(0, pixel);
    EXPECT_TRUE(window.MetalWireElements[1].empty());
    EXPECT_TRUE(window.PolyWireElements[1].empty());
}

// The set-up and a click's waves run off the interface thread: an event posted before each call
// is handled while it runs, with the busy guard held and before the window has the lists (the
// set-up hands them over when done; the waves have them meanwhile).
TEST(CADImageAnalysisTest, TheTraceSetUpAndWavesLeaveTheInterfaceHandlingEvents)
{
    TAnalysisFixture f;
    TCADImageForm& window = ShowTraceLayout(f);
    struct TSeen {
        bool Handled = false;
        bool Busy = false;
        bool WindowHasLists = true;
    };
    auto watch = [&](TSeen& seen) {
        QTimer::singleShot(0, [&] {
            seen.Handled = true;
            seen.Busy = BusyGuard::IsBusy();
            seen.WindowHasLists = !window.MetalWireElements[1].empty();
        });
    };
    TSeen setUp, waves;
    watch(setUp);
    ASSERT_TRUE(window.WireTraceInit());
    EXPECT_TRUE(setUp.Handled);
    EXPECT_TRUE(setUp.Busy);
    EXPECT_FALSE(setUp.WindowHasLists);
    ASSERT_EQ(window.MetalWireElements[1].size(), 2u);

    watch(waves);
    window.WireTraceStart(0, CADToCanvasPoint(window.View, {200, 50}));
    EXPECT_TRUE(waves.Handled);
    EXPECT_TRUE(waves.Busy);
    EXPECT_FALSE(waves.WindowHasLists);
    ASSERT_EQ(window.MetalWireElements[1].size(), 2u);
    EXPECT_TRUE(window.MetalWireElements[1][1].Traced);
    EXPECT_TRUE(window.PolyWireElements[1][0].Traced);
}

TEST(CADImageAnalysisTest, WireTraceToolClickStartsTheTrace)
{
    TAnalysisFixture f;
    TCADImageForm& window = ShowTraceLayout(f);
    ASSERT_TRUE(window.WireTraceInit());
    f.Host.Tools[static_cast<size_t>(TTool::WireTrace)] = true;
    const TPoint pixel = CADToCanvasPoint(window.View, {200, 50});
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        const QPointF at(pixel.X, pixel.Y);
        QMouseEvent e(type, at, window.PanelMainCilent->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, {});
        QApplication::sendEvent(window.PanelMainCilent, &e);
    }
    ASSERT_EQ(window.MetalWireElements[1].size(), 2u);
    EXPECT_TRUE(window.MetalWireElements[1][0].Traced);
    EXPECT_TRUE(window.MetalWireElements[1][1].Traced);
}

// The set-up counts the lists it makes beside the flattening: room for the flattening alone is
// not enough, and nothing is made. The count's margin grows with the threads: the pool has four.
TEST(CADImageAnalysisTest, TheTraceSetUpIsRefusedUpFrontWithItsFigures)
{
    const TPoolThreads threads(4);
    TAnalysisFixture f;
    TCADImageForm& window = ShowTraceLayout(f);
    window.AnalysisBudgetBytes = CountFlattenedStructure(f.Host.Data->GDS2Stream[0], window.StructureIndex).NeedBytes() + 1;
    EXPECT_FALSE(window.WireTraceInit());
    ASSERT_EQ(f.Host.Messages.size(), 1);
    EXPECT_TRUE(f.Host.Messages[0].startsWith(QStringLiteral("Not enough memory for the wire trace set-up of structure TOP: 4 shapes need 2 MB; 0 MB")))
        << f.Host.Messages[0].toStdString();
    EXPECT_TRUE(window.WireTraceListsEmpty());
    EXPECT_TRUE(window.FlatternListsEmpty());
    window.AnalysisBudgetBytes = 0;
    EXPECT_TRUE(window.WireTraceInit());
    EXPECT_EQ(f.Host.Messages.size(), 1);
}

// Wires across the whole structure are filed in every index cell they cover, more than the count
// before the set-up allows: a budget that admits that count refuses the set-up once the indexes
// are counted from the boxes, with the figures of that count, before they are made. The count's
// margin grows with the threads: the pool has four.
TEST(CADImageAnalysisTest, TheTraceSetUpIsRefusedOnceItsIndexesAreCountedFromTheBoxes)
{
    const TPoolThreads threads(4);
    TAnalysisFixture f;
    f.Load(0, LongWires(300));
    TMainFormData& data = *f.Host.Data;
    const TWireRoles roles = WireLayoutRoles();
    data.MetalLayerIndex = roles.MetalLayerIndex;
    data.ViaLayerIndex = roles.ViaLayerIndex;
    TGDS2Stream& stream = data.GDS2Stream[0];
    SearchViaHole(stream, roles);
    TCADImageForm& window = *f.Host.Windows[0];
    const TFlattenLayerCounts counts = CountFlattenedLayers(stream, window.StructureIndex);
    const uint64_t counted = counts.Total.NeedBytes() + WireTraceSetUpBytes(roles, counts);
    window.AnalysisBudgetBytes = counted;
    EXPECT_FALSE(window.WireTraceInit());
    ASSERT_EQ(f.Host.Messages.size(), 1);
    EXPECT_TRUE(f.Host.Messages[0].startsWith(QStringLiteral("Not enough memory for the wire trace set-up of structure TOP: 900 shapes in 900 placed "
                                                             "instances need 3 MB; 1 MB are available.")))
        << f.Host.Messages[0].toStdString();
    EXPECT_TRUE(window.WireTraceListsEmpty());
    EXPECT_TRUE(window.FlatternListsEmpty());
    EXPECT_FALSE(BusyGuard::IsBusy());

    window.AnalysisBudgetBytes = 0;
    ASSERT_TRUE(window.WireTraceInit());
    EXPECT_EQ(window.MetalWireElements[1].size(), 300u);
    EXPECT_EQ(f.Host.Messages.size(), 1);
}

// The compare counts both flattenings and the working lists of its largest layer.
TEST(CADImageAnalysisTest, TheCompareIsRefusedUpFrontWithItsFigures)
{
    TAnalysisFixture f;
    f.Load(0, Layout());
    f.Load(1, Layout(1e-9, 1));
    f.Host.Data->CompareBooleanMode = 0;
    f.Host.Data->Layers[7].Compare0 = 9;
    const uint64_t flattenings = 2 * CountFlattenedStructure(f.Host.Data->GDS2Stream[0], 0).NeedBytes();
    f.Host.Windows[0]->AnalysisBudgetBytes = flattenings + 1;
    TSilentCompareProgress progress;
    bool started = false;
    EXPECT_EQ(f.Host.Windows[0]->CompareStructure(progress, [&] { started = true; }), TCompareOutcome::NotRun);
    EXPECT_FALSE(started);
    ASSERT_EQ(f.Host.Messages.size(), 1);
    EXPECT_TRUE(f.Host.Messages[0].startsWith(QStringLiteral("Not enough memory for the compare of structure TOP and TOP: 8 shapes need 1 MB; 0 MB")))
        << f.Host.Messages[0].toStdString();
    EXPECT_EQ(f.Host.Data->Layers[7].Compare0, 9);
    f.Host.Windows[0]->AnalysisBudgetBytes = 0;
    EXPECT_EQ(f.Host.Windows[0]->CompareStructure(progress), TCompareOutcome::Done);
    EXPECT_EQ(f.Host.Windows[0]->TotalLayerCompareCount[7], 1);
}

// An allocation that fails inside the set-up ends it with a message in words; nothing of it is
// kept and the window goes on: with the memory back the same set-up is made.
TEST(CADImageAnalysisTest, MemoryRunningOutInTheTraceSetUpEndsItWithAMessage)
{
    TAnalysisFixture f;
    f.Load(0, Lattice(500));
    f.Host.Data->MetalLayerIndex[0] = 8;
    TCADImageForm& window = *f.Host.Windows[0];
    bool made = true;
    RunUnderAllocationLimit(4 * MB, {&window}, [&] { made = window.WireTraceInit(); });
    EXPECT_FALSE(made);
    ASSERT_EQ(f.Host.Messages.size(), 1);
    EXPECT_TRUE(f.Host.Messages[0].startsWith(QStringLiteral("There was not enough memory for the wire trace set-up of structure TOP (")))
        << f.Host.Messages[0].toStdString();
    EXPECT_TRUE(window.WireTraceListsEmpty());
    EXPECT_TRUE(window.FlatternListsEmpty());
    EXPECT_FALSE(BusyGuard::IsBusy());
    EXPECT_TRUE(window.WireTraceInit());
    EXPECT_EQ(window.MetalWireElements[1].size(), 250000u);
}

// A click whose trace runs out of memory (64 kB left to it) ends with the shared message and leaves
// no mark; the window goes on, and with the memory back the same click traces the whole net.
TEST(CADImageAnalysisTest, MemoryRunningOutInATraceClickEndsItWithAMessage)
{
    constexpr uint16_t side = 300;
    constexpr int64_t net = 1 + side + int64_t{side} * side;
    TAnalysisFixture f;
    f.Load(0, RowsOfTeeth(side));
    f.Host.Data->MetalLayerIndex[0] = 8;
    TCADImageForm& window = *f.Host.Windows[0];
    window.View.DisplayPointMin = {-100, 0};
    window.View.DisplayPointMax = {300, 300};
    window.DrawStructure(window.StructureIndex);
    ASSERT_TRUE(window.WireTraceInit());
    ASSERT_EQ(static_cast<int64_t>(window.MetalWireElements[1].size()), net);
    const TPoint spine = CADToCanvasPoint(window.View, {-10, 150});
    const auto traced = [&] {
        int64_t n = 0;
        for (const TWireElement& e : window.MetalWireElements[1])
            n += e.Traced ? 1 : 0;
        return n;
    };
    RunUnderAllocationLimit(64 << 10, {&window}, [&] { window.WireTraceStart(window.StructureIndex, spine); });
    ASSERT_EQ(f.Host.Messages.size(), 1);
    EXPECT_TRUE(f.Host.Messages[0].startsWith(QStringLiteral("There was not enough memory for the wire trace of structure TOP (")))
        << f.Host.Messages[0].toStdString();
    EXPECT_FALSE(BusyGuard::IsBusy());
    ASSERT_EQ(static_cast<int64_t>(window.MetalWireElements[1].size()), net);
    EXPECT_EQ(traced(), 0);

    window.WireTraceStart(window.StructureIndex, spine);
    EXPECT_EQ(traced(), net);
    EXPECT_EQ(f.Host.Messages.size(), 1);
}

TEST(CADImageAnalysisTest, MemoryRunningOutInACompareEndsItWithAMessage)
{
    TAnalysisFixture f;
    f.Load(0, Lattice(500));
    f.Load(1, Lattice(500));
    f.Host.Data->CompareBooleanMode = 0;
    TCADImageForm& window = *f.Host.Windows[0];
    TSilentCompareProgress progress;
    TCompareOutcome outcome = TCompareOutcome::Done;
    RunUnderAllocationLimit(4 * MB, {&window, f.Host.Windows[1].get()}, [&] { outcome = window.CompareStructure(progress); });
    EXPECT_EQ(outcome, TCompareOutcome::NotRun);
    ASSERT_EQ(f.Host.Messages.size(), 1);
    EXPECT_TRUE(f.Host.Messages[0].startsWith(QStringLiteral("There was not enough memory for the compare of structure TOP and TOP (")))
        << f.Host.Messages[0].toStdString();
    EXPECT_TRUE(window.FlatternListsEmpty());
    EXPECT_TRUE(f.Host.Windows[1]->FlatternListsEmpty());
    EXPECT_FALSE(window.HasDifferences());
    EXPECT_FALSE(BusyGuard::IsBusy());
    EXPECT_EQ(window.CompareStructure(progress), TCompareOutcome::Done);
    EXPECT_EQ(f.Host.Data->Layers[7].Compare0, 0);  // the same layout: nothing differs
}
