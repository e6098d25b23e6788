// The wire-trace tool in the running program: the palette's colour goes into a trace, the erase
// button removes the clicked net only, traced wires keep blinking after a pan, and a refusal to
// start names the technology file and the reason.
#include "layoutdb/TechnologyFile.h"
#include "layoutwindow/CADImageForm.h"
#include "mainwindow/ApplicationWindows.h"
#include "mainwindow/Main.h"
#include "mainwindow/StructureListView.h"
#include "mainwindow/WirePalette.h"
#include "tests/support/CountPixels.h"
#include "tests/support/GdsBuilder.h"
#include "tests/support/MessageBoxCapture.h"
#include "tests/support/MouseGesture.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr uint16_t Metal1 = 9;
constexpr TColor Metal1Colour = MakeTColor(102, 102, 102);

// TOP: two separate first-metal wires, net A below net B.
GdsBuilder TwoNets()
{
    GdsBuilder b;
    b.Begin().Structure("TOP");
    b.BoxElement(Metal1, {{0, 0}, {4000, 0}, {4000, 400}, {0, 400}, {0, 0}});
    b.BoxElement(Metal1, {{0, 2000}, {4000, 2000}, {4000, 2400}, {0, 2400}, {0, 2000}});
    b.EndStr().EndLib();
    return b;
}

class WireTraceToolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CreateApplicationWindows();
        MainForm->StartDetachedProcess = [](const QString&, const QStringList&) { return true; };
        MainForm->MouseButtonsNow = [] { return Qt::MouseButtons(Qt::NoButton); };
        const QString executable = Dir.filePath(QStringLiteral("quillane"));
        MainForm->InitApplication(executable, QStringList{executable});
        // The blink tick recomposes visible windows, and overlays are drawn while the program is active.
        MainForm->show();
        QApplication::setActiveWindow(MainForm);
    }
    void TearDown() override { DestroyApplicationWindows(); }

    // A technology file that gives layer 9 the role `wire`.
    QString WriteTechnology(const QString& name, uint8_t wire)
    {
        auto layers = std::make_unique<TLayerTable>();
        SetStartupLayerValues(*layers);
        (*layers)[Metal1 - 1].Wire = wire;
        (*layers)[Metal1 - 1].Color = Metal1Colour;
        const QString path = Dir.filePath(name);
        SaveTechnologyFile(path, *layers);
        return path;
    }
    // The layout with the one technology file beside it.
    void Open(uint8_t wire)
    {
        WriteTechnology(QStringLiteral("cmos.tec"), wire);
        const QString path = Dir.filePath(QStringLiteral("nets.gds"));
        ASSERT_TRUE(TwoNets().Save(path));
        MainForm->OpenDataFile(path);
        ASSERT_GE(Window()->StructureIndex, 0);
        ASSERT_EQ(MainForm->MetalLayerIndex[0], wire == 5 ? Metal1 : 0);
    }
    TCADImageForm* Window() const { return MainForm->CADImages[0]; }
    TWirePalette* Palette() const { return MainForm->WireColorButtons; }
    void TurnOnWireTrace() const
    {
        MainForm->ToolButtonWireTrace->setChecked(true);
        Q_EMIT MainForm->ToolButtonWireTrace->clicked(true);
    }
    // Picture pixel of a structure point of window 0.
    QPoint Pixel(TPoint p) const
    {
        const TPoint at = CADToCanvasPoint(Window()->View, p);
        return {at.X, at.Y};
    }
    // The trace colour of the first-metal element under net A's and net B's point, -1 untraced.
    std::vector<int64_t> TraceColours() const
    {
        std::vector<int64_t> colours;
        for (TPoint p : {NetA, NetB})
            for (const TWireElement& e : Window()->MetalWireElements[1])
                if (e.PointMin.X <= p.X && p.X <= e.PointMax.X && e.PointMin.Y <= p.Y && p.Y <= e.PointMax.Y)
                    colours.push_back(e.CenterWireIndex >= 0 ? static_cast<int64_t>(e.Color) : -1);
        return colours;
    }
    int PixelsOf(TColor colour) const { return CountPixels(Window()->CADImage.Image(), TColorToQRgb(colour)); }

    QTemporaryDir Dir;
    const TPoint NetA{2000, 200};
    const TPoint NetB{2000, 2200};
};

}  // namespace

TEST_F(WireTraceToolTest, ThePressedColourMarksTheTraceAndEraseRemovesOnlyTheClickedNet)
{
    Open(5);
    TurnOnWireTrace();
    ASSERT_TRUE(MainForm->ToolButtonWireTrace->isChecked());
    EXPECT_TRUE(MainForm->PanelHighlighter->isVisibleTo(Window()));
    ASSERT_NE(Palette(), nullptr);
    EXPECT_TRUE(Palette()->isVisibleTo(MainForm->PanelHighlighter));
    // The first colour at start: black.
    EXPECT_TRUE(Palette()->SpeedButtonWire[0]->isChecked());
    EXPECT_EQ(MainForm->GetWireColor(), MakeTColor(0, 0, 0));

    const TColor orange = MakeTColor(255, 128, 0);
    const TColor lilac = MakeTColor(255, 128, 255);
    Palette()->SpeedButtonWire[2]->click();
    EXPECT_FALSE(Palette()->SpeedButtonWire[0]->isChecked());
    EXPECT_EQ(MainForm->GetWireColor(), orange);
    LeftGesture(Window()->PanelMainCilent, Pixel(NetA), Pixel(NetA));
    Palette()->SpeedButtonWire[18]->click();
    EXPECT_EQ(MainForm->GetWireColor(), lilac);
    LeftGesture(Window()->PanelMainCilent, Pixel(NetB), Pixel(NetB));
    EXPECT_EQ(TraceColours(), (std::vector<int64_t>{orange, lilac}));
    MainForm->BlinkPhase = 0;
    Window()->CADImageRefresh();
    EXPECT_GT(PixelsOf(orange), 0);
    EXPECT_GT(PixelsOf(lilac), 0);

    // Erase: the colour is white and a click removes the clicked net, not the other one.
    Palette()->SpeedButtonWireErase->click();
    EXPECT_TRUE(MainForm->WireEraseDown());
    EXPECT_EQ(MainForm->GetWireColor(), MakeTColor(255, 255, 255));
    for (QToolButton* button : Palette()->SpeedButtonWire)
        EXPECT_FALSE(button->isChecked());
    LeftGesture(Window()->PanelMainCilent, Pixel(NetA), Pixel(NetA));
    EXPECT_EQ(TraceColours(), (std::vector<int64_t>{-1, lilac}));
    EXPECT_EQ(PixelsOf(orange), 0);
    EXPECT_GT(PixelsOf(lilac), 0);
    // Back to a colour: a click traces again instead of erasing.
    Palette()->SpeedButtonWire[2]->click();
    EXPECT_FALSE(MainForm->WireEraseDown());
    LeftGesture(Window()->PanelMainCilent, Pixel(NetA), Pixel(NetA));
    EXPECT_EQ(TraceColours(), (std::vector<int64_t>{orange, lilac}));
}

TEST_F(WireTraceToolTest, TracedWiresKeepBlinkingAfterAPan)
{
    Open(5);
    TurnOnWireTrace();
    const TColor orange = MakeTColor(255, 128, 0);
    Palette()->SpeedButtonWire[2]->click();
    LeftGesture(Window()->PanelMainCilent, Pixel(NetA), Pixel(NetA));
    ASSERT_EQ(TraceColours()[0], orange);
    ASSERT_TRUE(MainForm->TimerBlink->isActive());

    // The press stops the blink; the pan's redraw starts it again.
    const TPoint viewMin = Window()->View.DisplayPointMin;
    const QPoint from = Pixel({1000, 1200});
    LeftGesture(Window()->PanelMainCilent, from, from + QPoint(80, 0));
    ASSERT_NE(Window()->View.DisplayPointMin, viewMin);
    ASSERT_TRUE(MainForm->TimerBlink->isActive());
    // Two ticks: the trace colour shows in exactly one of the two phases.
    int shown[2] = {};
    for (int tick = 0; tick < 2; ++tick) {
        MainForm->TimerBlinkTimer();
        shown[MainForm->BlinkPhase] = PixelsOf(orange);
    }
    EXPECT_GT(shown[0], 0);
    EXPECT_EQ(shown[1], 0);
}

// A refusal names the technology file and, on a second line, why: no first-metal role, or no
// shape of the structure on a metal layer. The button stays up.
TEST_F(WireTraceToolTest, ARefusalSaysWhyTheTraceCannotStart)
{
    Open(0);
    const QString noRole = QStringLiteral("Wire setting wrong. Pleanse check [cmos.tec]\nNo layer in use has the first-metal role (ME1).");
    EXPECT_EQ(MessageShownBy([this] { TurnOnWireTrace(); }), noRole);
    EXPECT_FALSE(MainForm->ToolButtonWireTrace->isChecked());
    EXPECT_FALSE(MainForm->PanelHighlighter->isVisibleTo(Window()));

    // The role is there but TOP holds no first-metal shape: the second-metal layer has the role
    // too, and nothing on it either.
    GdsBuilder other;
    other.Begin().Structure("TOP").BoxElement(Metal1 + 1, {{0, 0}, {4000, 0}, {4000, 400}, {0, 400}, {0, 0}}).EndStr();
    other.Structure("SUB").BoxElement(Metal1, {{0, 0}, {4000, 0}, {4000, 400}, {0, 400}, {0, 0}}).EndStr();
    other.Structure("M2").BoxElement(Metal1 + 2, {{0, 0}, {400, 0}, {400, 400}, {0, 400}, {0, 0}}).EndStr().EndLib();
    ASSERT_TRUE(other.Save(Dir.filePath(QStringLiteral("other.gds"))));
    auto layers = std::make_unique<TLayerTable>();
    SetStartupLayerValues(*layers);
    (*layers)[Metal1 - 1].Wire = 5;
    (*layers)[Metal1 + 1].Wire = 7;
    (*layers)[Metal1].Wire = 6;
    const QString tec = Dir.filePath(QStringLiteral("roles.tec"));
    SaveTechnologyFile(tec, *layers);
    MainForm->ReplaceDataSet(0, Dir.filePath(QStringLiteral("other.gds")));
    MainForm->DropFile(tec);
    MainForm->StructureLists[0]->clearSelection();
    for (int i = 0; i < MainForm->StructureLists[0]->RowCount(); ++i)
        MainForm->StructureLists[0]->Row(i)->setSelected(MainForm->StructureLists[0]->Row(i)->text(0) == QStringLiteral("TOP"));
    MainForm->StructureListViewClick(0);
    ASSERT_EQ(MainForm->MetalLayerIndex[0], Metal1);
    ASSERT_EQ(MainForm->GDS2Stream[0].Structures[static_cast<size_t>(Window()->StructureIndex)].StructureName, QStringLiteral("TOP"));
    EXPECT_EQ(MessageShownBy([this] { TurnOnWireTrace(); }),
              QStringLiteral("Wire setting wrong. Pleanse check [roles.tec]\nThe structure TOP has no shape on a metal layer "
                             "(ME1 layer 9, ME2 layer 11)."));
    EXPECT_FALSE(MainForm->ToolButtonWireTrace->isChecked());

    // With a first-metal shape in the structure the tool starts, silently.
    MainForm->ReplaceDataSet(0, Dir.filePath(QStringLiteral("nets.gds")));
    MainForm->DropFile(tec);
    EXPECT_EQ(MessageShownBy([this] { TurnOnWireTrace(); }), QString());
    EXPECT_TRUE(MainForm->ToolButtonWireTrace->isChecked());
}

// Turning the tool off, and choosing a structure, give the lists' memory back.
TEST_F(WireTraceToolTest, ClearedListsGiveTheirMemoryBack)
{
    Open(5);
    const auto room = [this] {
        const TCADImageForm& w = *Window();
        size_t bytes = w.MetalWireElements[1].Elements.capacity() + w.MetalWireElements[1].Points.capacity()
            + w.MetalSearch[1].Entries.capacity() + w.MetalSearch[1].CellStart.capacity();
        for (const auto& column : w.MetalWireXYIndex[1])
            for (const auto& cell : column)
                bytes += cell.capacity();
        return bytes;
    };
    TurnOnWireTrace();
    ASSERT_EQ(Window()->MetalWireElements[1].size(), 2u);
    ASSERT_GT(room(), 0u);
    MainForm->ToolButtonWireTrace->setChecked(false);
    Q_EMIT MainForm->ToolButtonWireTrace->clicked(false);
    EXPECT_EQ(room(), 0u);

    TurnOnWireTrace();
    ASSERT_GT(room(), 0u);
    MainForm->StructureListViewClick(0);
    EXPECT_FALSE(MainForm->ToolButtonWireTrace->isChecked());
    EXPECT_EQ(room(), 0u);
}
