// The cross-section tool of the layout window with a fake main window: the cut handed to the
// cross-section window, cuts that find nothing, the busy guard, the refusal of a structure too
// large to flatten, and the cut line on the picture.
#include "analysis/FlatternStructure.h"
#include "common/BusyGuard.h"
#include "common/ParallelFor.h"
#include "layoutdb/StructurePasses.h"
#include "layoutwindow/CADImageForm.h"
#include "tests/layoutwindow/AnalysisHost.h"
#include "tests/support/AddressSpaceLimit.h"
#include "tests/support/CombOutline.h"
#include "tests/support/GdsBuilder.h"
#include "tests/support/ReadBytes.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// TOP: a box on layer 1 from 0 to 1000 and, placed twice, CELL with a box on layer 2.
QByteArray Layout()
{
    GdsBuilder b;
    b.Begin().Structure("CELL").BoxElement(2, {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}}).EndStr();
    b.Structure("TOP").BoxElement(1, {{0, 0}, {1000, 0}, {1000, 300}, {0, 300}, {0, 0}});
    b.SrefElement("CELL", {200, 50}).SrefElement("CELL", {600, 50}, 90).EndStr().EndLib();
    return b.Bytes();
}

struct TCutFixture {
    TAnalysisHost Host;
    TCADImageForm* Window = nullptr;
    TCADImageForm* Other = nullptr;

    TCutFixture()
    {
        Host.Data->ProcessOrder[0] = 1;  // layer 1, then layer 2
        Host.Data->ProcessOrder[1] = 2;
        Host.Windows[0] = std::make_unique<TCADImageForm>(Host, 0);
        Host.Windows[1] = std::make_unique<TCADImageForm>(Host, 1);
        Window = Host.Windows[0].get();
        Other = Host.Windows[1].get();
        Show(Layout(), "TOP");
    }

    // Reads a layout into data set 0 and shows its structure `name` in window 0.
    void Show(const QByteArray& bytes, const char* name)
    {
        TGDS2Stream& stream = Host.Data->GDS2Stream[0];
        stream = {};
        EXPECT_EQ(ReadGDSBytes(bytes, stream).Status, TGDSReadStatus::Ok);
        SearchStructureHierarchy(stream);
        SearchStructureSize(stream);
        CountAllElementInStructure(stream);
        Window->StructureIndex = StructureNameToIndex(stream, QString::fromLatin1(name));
    }

    void Cut(TPoint b, TPoint e)
    {
        Window->CrossSectionLine = {b, e, true};
        Window->MakeCrossSectionElements();
    }
};

std::vector<std::tuple<int, int, int>> Intervals(const TCrossSectionModel& m)
{
    std::vector<std::tuple<int, int, int>> out;
    for (int i = 0; i < m.ElementCount; ++i) {
        const TCrossSectionElement& e = m.CrossSectionElement[static_cast<size_t>(i)];
        if (e.Using)
            out.emplace_back(e.Layer, e.X0, e.X1);
    }
    return out;
}

} // namespace

TEST(CrossSectionTool, CutIsHandedToTheCrossSectionWindowAndTheListsAreReleased)
{
    TCutFixture f;
    f.Cut({-100, 100}, {1100, 100});
    ASSERT_EQ(f.Host.CrossSections.size(), 1u);
    const TCrossSectionModel& m = f.Host.CrossSections[0];
    EXPECT_EQ(m.Xmax, 1200);
    // Layer 1 over the whole box, layer 2 in both placements (the turned one spans 500..600).
    EXPECT_EQ(Intervals(m), (std::vector<std::tuple<int, int, int>>{{1, 100, 1100}, {2, 300, 400}, {2, 600, 700}}));
    EXPECT_EQ(m.CrossElementList.size(), 3);
    EXPECT_TRUE(f.Window->FlatternListsEmpty());
    EXPECT_TRUE(f.Host.Messages.empty());
}

TEST(CrossSectionTool, CutsThatFindNothingLeaveTheWindowAlone)
{
    TCutFixture f;
    f.Cut({-100, 1000}, {1100, 1000});  // beside everything
    f.Cut({500, 100}, {500, 100});      // a double click: length 0
    f.Host.Data->Layers[0].DataUsing = f.Host.Data->Layers[1].DataUsing = false;
    f.Cut({-100, 100}, {1100, 100});    // no layer in use
    EXPECT_TRUE(f.Host.CrossSections.empty());
    EXPECT_TRUE(f.Window->FlatternListsEmpty());
}

TEST(CrossSectionTool, ABusyCutStartsNoSecondCut)
{
    TCutFixture f;
    bool busyDuringCut = false;
    // Runs while the cut lets messages through between layers.
    QTimer::singleShot(0, [&] {
        busyDuringCut = BusyGuard::IsBusy();
        f.Cut({-100, 250}, {1100, 250});
    });
    f.Cut({-100, 100}, {1100, 100});
    EXPECT_TRUE(busyDuringCut);
    ASSERT_EQ(f.Host.CrossSections.size(), 1u);
    EXPECT_EQ(std::get<1>(Intervals(f.Host.CrossSections[0])[1]), 300);  // the first cut's, not the second's
    EXPECT_FALSE(BusyGuard::IsBusy());
}

TEST(CrossSectionTool, AStructureTooLargeIsRefusedWithAMessage)
{
    TCutFixture f;
    f.Window->AnalysisBudgetBytes = 1;
    f.Cut({-100, 100}, {1100, 100});
    EXPECT_TRUE(f.Host.CrossSections.empty());
    ASSERT_EQ(f.Host.Messages.size(), 1);
    EXPECT_TRUE(f.Host.Messages[0].startsWith(QStringLiteral("Not enough memory for the cross-section cut of structure TOP: ")));

    // The entry point of the other analyses: the target window's lists, or a refusal.
    EXPECT_FALSE(f.Window->FlatternStructureInit(0, 1, f.Window->StructureIndex));
    EXPECT_EQ(f.Host.Messages.size(), 2);
    EXPECT_TRUE(f.Other->FlatternListsEmpty());
    f.Window->AnalysisBudgetBytes = 0;
    EXPECT_TRUE(f.Window->FlatternStructureInit(0, 1, f.Window->StructureIndex));
    EXPECT_EQ(f.Other->FlatternElementSRef.size(), 2u);
    EXPECT_TRUE(f.Window->FlatternListsEmpty());
}

// Beside the region's lists the cut counts its stretches: room for the lists alone is refused.
TEST(CrossSectionTool, TheCutCountsItsStretchesBeforeItStarts)
{
    TCutFixture f;
    const TFlattenRegion region{{-100, 100}, {1100, 100}};
    TFlatternLists lists;
    const TFlattenOutcome alone =
        FlatternStructure(f.Host.Data->GDS2Stream[0], f.Window->StructureIndex, uint64_t{1} << 40, lists, &region);
    ASSERT_TRUE(alone.Made);
    f.Window->AnalysisBudgetBytes = alone.Count.NeedBytes();
    f.Cut(region.Begin, region.End);
    EXPECT_TRUE(f.Host.CrossSections.empty());
    ASSERT_EQ(f.Host.Messages.size(), 1);
    EXPECT_EQ(f.Host.Messages[0], QStringLiteral("Not enough memory for the cross-section cut of structure TOP: 3 shapes in 2 placed instances need "
                                                 "1 MB; 0 MB are available."))
        << f.Host.Messages[0].toStdString();
    EXPECT_TRUE(f.Window->FlatternListsEmpty());
}

TEST(CrossSectionTool, ACutOverTheLimitIsRefusedWithTheNumbers)
{
    // TOP2: 8193 boxes on layer 3 along one row, each crossed once.
    GdsBuilder b;
    b.Begin().Structure("TOP2");
    for (int k = 0; k < CrossSectionElementCapacity + 1; ++k)
        b.BoxElement(3, {{20 * k, 0}, {20 * k + 10, 0}, {20 * k + 10, 10}, {20 * k, 10}, {20 * k, 0}});
    b.EndStr().EndLib();
    TCutFixture f;
    f.Show(b.Bytes(), "TOP2");
    f.Cut({-5, 5}, {20 * (CrossSectionElementCapacity + 1), 5});
    EXPECT_TRUE(f.Host.CrossSections.empty());
    ASSERT_EQ(f.Host.Messages.size(), 1);
    EXPECT_TRUE(f.Host.Messages[0].contains(QStringLiteral("8193")) && f.Host.Messages[0].contains(QStringLiteral("8192")))
        << f.Host.Messages[0].toStdString();
    EXPECT_TRUE(f.Window->FlatternListsEmpty());

    // One box fewer along the line: the whole cut is shown.
    f.Cut({-5, 5}, {20 * CrossSectionElementCapacity - 5, 5});
    ASSERT_EQ(f.Host.CrossSections.size(), 1u);
    EXPECT_EQ(f.Host.CrossSections[0].ElementCount, CrossSectionElementCapacity);
    EXPECT_EQ(f.Host.Messages.size(), 1);
}

// A line along concave shapes crosses each many times. Beyond what a cross-section holds the cut
// only counts the stretches, so it keeps within what it counted: under an address-space limit
// that leaves room for that count, the cut of 25000 combs of 10 teeth ends with the limit's
// message, and the window cuts again afterwards.
TEST(CrossSectionTool, ALineAlongManyCombsIsCutWithinItsCount)
{
    if (!TAddressSpaceLimit::Possible())
        GTEST_SKIP() << "no address-space limit under AddressSanitizer";
    // ROW: 100 combs side by side, their teeth 20 apart throughout; COMBS: 250 rows in a row.
    constexpr int teeth = 10, perRow = 100, rows = 250, combs = perRow * rows;
    GdsBuilder b;
    b.Begin().Structure("ROW");
    for (int c = 0; c < perRow; ++c) {
        std::vector<GdsBuilder::Point> comb = CombOutline(teeth);
        for (auto& p : comb)
            p.first += 20 * teeth * c;
        b.BoundaryElement(3, comb);
    }
    b.EndStr();
    b.Structure("COMBS").ArefElement("ROW", rows, 1, {0, 0}, {combs * 20 * teeth, 0}, {0, 200}).EndStr().EndLib();
    TCutFixture f;
    f.Show(b.Bytes(), "COMBS");
    {
        const TParallelForSerialScope serial;
        const TAddressSpaceLimit limit(3 * 1024 * 1024);
        ASSERT_TRUE(limit.Applied());
        f.Cut({-5, 50}, {combs * 20 * teeth, 50});
    }
    EXPECT_TRUE(f.Host.CrossSections.empty());
    ASSERT_EQ(f.Host.Messages.size(), 1);
    EXPECT_EQ(f.Host.Messages[0], CrossSectionLimitText(int64_t{combs} * teeth));
    EXPECT_TRUE(f.Window->FlatternListsEmpty());
    EXPECT_FALSE(BusyGuard::IsBusy());

    f.Cut({-5, 50}, {395, 50});  // the first 20 teeth
    ASSERT_EQ(f.Host.CrossSections.size(), 1u);
    EXPECT_EQ(f.Host.CrossSections[0].ElementCount, 20);
}

TEST(CrossSectionTool, SnappedEndAndTheLineOnThePicture)
{
    TCutFixture f;
    f.Host.Data->GDS2Stream[0].GDSHeader.UnitSecond = 1e-9;
    f.Host.Data->SnapGrid = 0.0;  // allowed by the settings file: no grid, the point stays put
    f.Window->CrossSectionLine = {{0, 0}, {1130, 40}, true};
    f.Window->SnapCrossSectionLine();
    EXPECT_EQ(f.Window->CrossSectionLine.EndPoint, (TPoint{1130, 0}));

    f.Window->CADImage.SetSize(200, 100);
    f.Window->CADImage.Brush = {0x000000, TBrushStyle::Solid, QImage()};
    f.Window->CADImage.FillRect(0, 0, 200, 100);
    f.Window->View.DisplayZoomRatio = 1.0f;
    f.Host.Data->RulerLineColor = 0x00FF00;
    const TPoint a = CanvasToCADPoint(f.Window->View, {20, 50}), b = CanvasToCADPoint(f.Window->View, {180, 50});
    f.Window->DrawCrossSectionLine(a, b);
    const TPoint mid = CADToCanvasPoint(f.Window->View, {(a.X + b.X) / 2, (a.Y + b.Y) / 2});
    EXPECT_EQ(f.Window->CADImage.Pixel(mid.X, mid.Y), 0x00FF00u);
    EXPECT_EQ(f.Window->CADImage.Pixel(mid.X, mid.Y - 20), 0x000000u);
}
