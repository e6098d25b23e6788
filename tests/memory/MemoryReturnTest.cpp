// Memory that an analysis releases goes back to the system: once the wire-trace tool is turned
// off, the compare mode is left or a compared file is replaced, the program's resident memory is
// back near where it was before the analysis, so that the next analysis finds it available.
//
// The figures do not depend on the machine: resident memory is the allocator's (anonymous pages),
// counted exactly; the pool has four threads, so that the arenas lists are made in and the lists
// each drawing thread keeps are the same everywhere; and the analyses count against an available
// memory the test gives. What a release leaves is then what the program keeps on purpose: the
// data sets, the windows' pictures, four threads' drawing lists and arenas' ends below the
// allocator's thresholds, a few MB beside the tens of MB each analysis holds.
#include "analysis/AnalysisMemory.h"
#include "common/SystemMemory.h"
#include "layoutdb/TechnologyFile.h"
#include "layoutwindow/CADImageForm.h"
#include "layoutwindow/ViewGeometry.h"
#include "mainwindow/ApplicationWindows.h"
#include "mainwindow/Main.h"
#include "mainwindow/SelectWindow.h"
#include "tests/support/AddressSanitizer.h"
#include "tests/support/GdsBuilder.h"
#include "tests/support/MessageBoxCapture.h"
#include "tests/support/MouseGesture.h"
#include "tests/support/PoolThreads.h"

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

namespace {

constexpr uint64_t MB = 1024 * 1024;
// GDSII layers and their wire roles (the technology file's Wire codes).
constexpr uint16_t Metal1 = 9, Via1 = 10, Metal2 = 11;
constexpr uint8_t Metal1Role = 5, Via1Role = 6, Metal2Role = 7;
constexpr int WiresPerCell = 64;
constexpr int Placements = 80;  // per side of the array
constexpr int32_t CellPitch = 2000;

// TOP: CELL placed 80 x 80 times, and one long first-metal wire below the array, which the trace
// starts from. CELL holds 64 short wires on each metal layer, crossing, with a cut at each
// crossing, all moved right by `shift`: 1.2 million shapes, in lists of a size that glibc keeps
// in its arenas, so that layouts of different shifts pair only the long wire in a compare.
GdsBuilder Wires(int32_t shift)
{
    GdsBuilder b;
    b.Begin().Structure("CELL");
    for (int i = 0; i < WiresPerCell; ++i) {
        const int32_t x = shift + (i % 8) * 240, y = (i / 8) * 240;
        b.BoxElement(Metal1, {{x, y}, {x + 200, y}, {x + 200, y + 100}, {x, y + 100}, {x, y}});
        b.BoxElement(Metal2, {{x, y}, {x + 100, y}, {x + 100, y + 200}, {x, y + 200}, {x, y}});
        b.BoxElement(Via1, {{x + 20, y + 20}, {x + 80, y + 20}, {x + 80, y + 80}, {x + 20, y + 80}, {x + 20, y + 20}});
    }
    b.EndStr();
    const int32_t span = Placements * CellPitch;
    b.Structure("TOP").ArefElement("CELL", Placements, Placements, {0, 0}, {span, 0}, {0, span});
    b.BoxElement(Metal1, {{0, -8000}, {span, -8000}, {span, -2000}, {0, -2000}, {0, -8000}}).EndStr().EndLib();
    return b;
}

constexpr int BarsPerLayer = 128;
constexpr int BarColumns = 8000;
constexpr int32_t BarPitch = 4000, BarHeight = 1000;

// TOP: BARS placed 8000 times in a row, BARS holding 128 upright bars on each metal layer (and a
// cut between them, for the wire roles): a cut line along the row meets two million shapes, whose
// flattening lies in two lists of 16 MB, a size that glibc keeps in its arenas.
GdsBuilder Bars()
{
    GdsBuilder b;
    b.Begin().Structure("BARS");
    for (int i = 0; i < BarsPerLayer; ++i) {
        for (const auto& [layer, x] : {std::pair{Metal1, i * 30}, std::pair{Metal2, i * 30 + 15}})
            b.BoxElement(layer, {{x, 0}, {x + 10, 0}, {x + 10, BarHeight}, {x, BarHeight}, {x, 0}});
    }
    b.BoxElement(Via1, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
    b.EndStr();
    b.Structure("TOP").ArefElement("BARS", BarColumns, 1, {0, 0}, {BarColumns * BarPitch, 0}, {0, BarPitch}).EndStr().EndLib();
    return b;
}

constexpr int ManyStructureCount = 2000, ShapesPerStructure = 200;

// 2000 structures of 200 L-shaped first-metal outlines each: 400,000 shapes in 33 MB, in lists of
// a few kB each, which glibc keeps in its arenas.
GdsBuilder ManyStructures()
{
    GdsBuilder b;
    b.Begin();
    for (int s = 0; s < ManyStructureCount; ++s) {
        b.Structure("S" + QByteArray::number(s));
        for (int i = 0; i < ShapesPerStructure; ++i) {
            const int32_t x = i * 100;
            b.BoundaryElement(Metal1, {{x, 0}, {x + 60, 0}, {x + 60, 20}, {x + 20, 20}, {x + 20, 60}, {x, 60}, {x, 0}});
        }
        b.EndStr();
    }
    b.EndLib();
    return b;
}

class MemoryReturnTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (UnderAddressSanitizer())
            GTEST_SKIP() << "AddressSanitizer's allocator keeps freed memory in quarantine";
        CreateApplicationWindows();
        MainForm->StartDetachedProcess = [](const QString&, const QStringList&) { return true; };
        const QString executable = Dir.filePath(QStringLiteral("quillane"));
        MainForm->InitApplication(executable, {executable});
        MainForm->show();
        // The technology file beside the layouts gives the layers their wire roles.
        auto layers = std::make_unique<TLayerTable>();
        SetStartupLayerValues(*layers);
        (*layers)[Metal1 - 1].Wire = Metal1Role;
        (*layers)[Via1 - 1].Wire = Via1Role;
        (*layers)[Metal2 - 1].Wire = Metal2Role;
        SaveTechnologyFile(Dir.filePath(QStringLiteral("wires.tec")), *layers);
        for (int k = 0; k < 2; ++k) {
            Files[static_cast<size_t>(k)] = Dir.filePath(QStringLiteral("wires%1.gds").arg(k));
            ASSERT_TRUE(Wires(k * 10).Save(Files[static_cast<size_t>(k)]));
        }
    }
    void TearDown() override
    {
        if (MainForm != nullptr)
            DestroyApplicationWindows();
    }
    // Both layouts open side by side.
    void OpenPair()
    {
        MainForm->OpenDataFile(Files[0]);
        MainForm->ToolButtonCompareWindow->click();
        MainForm->OpenDataFile(Files[1]);
        ASSERT_GE(MainForm->CADImages[1]->StructureIndex, 0);
    }
    // Twice: the analysis and its release, given the resident memory while the analysis held its
    // lists, which must show (tens of MB at least); once they are released the resident memory is
    // within a third of that above where it was before the analysis. The second time matters:
    // left to itself, glibc raises its thresholds at the first free of a large list, and from
    // then on keeps what a release frees.
    static void ExpectReturned(const std::function<uint64_t()>& analysisHeldThenReleased)
    {
        for (int cycle = 1; cycle <= 2; ++cycle) {
            const uint64_t before = Resident();
            const uint64_t held = analysisHeldThenReleased();
            ASSERT_GT(held, before + 30 * MB) << "the analysis holds too little to show";
            const uint64_t after = Resident();
            EXPECT_LT(after, before + (held - before) / 3) << "cycle " << cycle << ": before " << before / MB << " MB, analysis "
                                                           << held / MB << " MB, released " << after / MB << " MB";
        }
    }
    static void ExpectReturned(const std::function<void()>& analysis, const std::function<void()>& release)
    {
        ExpectReturned([&] {
            analysis();
            const uint64_t held = Resident();
            release();
            return held;
        });
    }
    static uint64_t Resident() { return ProcessMappingsBytes("Anonymous"); }

    const TPoolThreads Threads{4};
    // Far more than the analyses count to need (a few hundred MB), so that none is refused.
    const TAvailableMemoryOverride Available{uint64_t{8} << 30};
    QTemporaryDir Dir;
    std::array<QString, 2> Files;
};

} // namespace

TEST_F(MemoryReturnTest, TurningTheWireTraceOffGivesItsListsBack)
{
    MainForm->OpenDataFile(Files[0]);
    TCADImageForm* window = MainForm->CADImages[0];
    ASSERT_EQ(MainForm->MetalLayerIndex[0], Metal1);
    ExpectReturned(
        [window] {
            MainForm->ToolButtonWireTrace->click();
            ASSERT_TRUE(MainForm->ToolButtonWireTrace->isChecked());
            const TPoint wire = CADToCanvasPoint(window->View, {Placements * CellPitch / 2, -5000});
            LeftGesture(window->PanelMainCilent, {wire.X, wire.Y}, {wire.X, wire.Y});
            ASSERT_TRUE(window->MetalTraced(1));
        },
        [] { MainForm->ToolButtonWireTrace->click(); });
}

TEST_F(MemoryReturnTest, LeavingTheCompareModeGivesTheDifferencesBack)
{
    OpenPair();
    ExpectReturned(
        [] {
            if (MainForm->IsSingleImage)
                MainForm->ToolButtonCompareWindow->click();
            MainForm->CompareWithMode(0);
            ASSERT_EQ(MainForm->Layers[Metal1 - 1].Compare0, WiresPerCell * Placements * Placements);
        },
        [] { MainForm->ToolButtonCompareWindow->click(); });
}

TEST_F(MemoryReturnTest, ReplacingAComparedFileGivesTheDifferencesBack)
{
    OpenPair();
    ExpectReturned([] { MainForm->CompareWithMode(0); },
                   [this] {
                       MainForm->OpenDataFile(Files[1]);
                       ASSERT_TRUE(SelectWindowForm->isVisible());
                       SelectWindowForm->Button3->click();
                       ASSERT_EQ(MainForm->Layers[Metal1 - 1].Compare0, 0);
                   });
}

TEST_F(MemoryReturnTest, ACutGivesItsFlatteningBack)
{
    const QString file = Dir.filePath(QStringLiteral("bars.gds"));
    ASSERT_TRUE(Bars().Save(file));
    MainForm->OpenDataFile(file);
    TCADImageForm* window = MainForm->CADImages[0];
    ASSERT_GE(window->StructureIndex, 0);
    window->CrossSectionLine = {{-100, BarHeight / 2}, {BarColumns * BarPitch + 100, BarHeight / 2}, true};
    ExpectReturned([window] {
        uint64_t held = 0;
        // The cut lets messages through between its layers, its flattening made.
        QTimer::singleShot(0, [&held] { held = Resident(); });
        // Two million stretches are more than a cross-section holds, which the cut says.
        EXPECT_FALSE(MessageShownBy([window] { window->MakeCrossSectionElements(); }).isEmpty());
        return held;
    });
}

TEST_F(MemoryReturnTest, AReplacedDataSetGoesBackBeforeTheNextFileIsRead)
{
    const QString many = Dir.filePath(QStringLiteral("many.gds"));
    ASSERT_TRUE(ManyStructures().Save(many));
    OpenPair();
    const auto replaceWindow0 = [](const QString& file) {
        MainForm->OpenDataFile(file);
        ASSERT_TRUE(SelectWindowForm->isVisible());
        SelectWindowForm->Button2->click();
        ASSERT_EQ(MainForm->DataFileName[0], file);
    };
    for (int cycle = 1; cycle <= 2; ++cycle) {
        const uint64_t before = Resident();
        replaceWindow0(many);
        const uint64_t held = Resident();
        ASSERT_GT(held, before + 30 * MB) << "the data set holds too little to show";
        uint64_t reading = 0;
        // The read lets messages through as it starts.
        QTimer::singleShot(0, [&reading] { reading = Resident(); });
        replaceWindow0(Files[0]);
        ASSERT_GT(reading, 0u);
        EXPECT_LT(reading, before + (held - before) / 3) << "cycle " << cycle << ": before " << before / MB << " MB, data set "
                                                         << held / MB << " MB, reading the next file " << reading / MB << " MB";
    }
}
