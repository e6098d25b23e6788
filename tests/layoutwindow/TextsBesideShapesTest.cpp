// Texts of a placed structure that lie away from its shapes, found through the window as the
// user gets to them: the view moved onto the text and zoomed in step by step.
#include "FakeHost.h"
#include "common/Color.h"
#include "layoutwindow/CADImageForm.h"
#include "tests/support/CountPixels.h"
#include "tests/support/GdsBuilder.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr TColor LabelColor = 0x0080FF;  // red 255, green 128, blue 0

// CELL: the box (1000, 1000)-(2000, 2000) and one text; TOP: CELL placed by place(), and a few
// small boxes near (6000, 0).
template <class TPlace>
QByteArray LabelledCell(GdsBuilder::Point label, TPlace place)
{
    GdsBuilder b;
    b.Begin().Structure("CELL");
    b.BoundaryElement(1, {{1000, 1000}, {2000, 1000}, {2000, 2000}, {1000, 2000}, {1000, 1000}});
    b.TextElement("FARLABEL", label);
    b.EndStr().Structure("TOP");
    place(b);
    b.BoundaryElement(1, {{6000, 0}, {6100, 0}, {6100, 100}, {6000, 100}, {6000, 0}});
    b.BoundaryElement(1, {{6200, 0}, {6300, 0}, {6300, 100}, {6200, 100}, {6200, 0}});
    b.BoundaryElement(1, {{6000, 200}, {6100, 200}, {6100, 300}, {6000, 300}, {6000, 200}});
    b.EndStr().EndLib();
    return b.Bytes();
}

struct TLabelCase {
    const char* Name;
    QByteArray Layout;
    TPoint Anchor;            // where the text lies in TOP
    TPoint ShapeMin, ShapeMax;  // TOP's box: that of its shapes and the placed shapes
};

}  // namespace

TEST(TextsBesideShapes, AreDrawnAtEveryZoomOnceTheViewMovesOntoThem)
{
    const auto sref = [](GdsBuilder::Point at, double angle = 0, uint16_t strans = 0, double mag = 1.0) {
        return [=](GdsBuilder& b) { b.SrefElement("CELL", at, angle, strans, mag); };
    };
    const TLabelCase cases[] = {
        {"beside the shapes", LabelledCell({5000, 1500}, sref({0, 0})), {5000, 1500}, {1000, 0}, {6300, 2000}},
        {"at the cell's origin", LabelledCell({0, 0}, sref({0, 0})), {0, 0}, {1000, 0}, {6300, 2000}},
        {"inside the shapes", LabelledCell({1500, 1500}, sref({0, 0})), {1500, 1500}, {1000, 0}, {6300, 2000}},
        {"placed mirrored and magnified 2", LabelledCell({5000, 1500}, sref({0, 0}, 0, 0x8000, 2.0)), {10000, -3000}, {2000, -4000}, {6300, 300}},
        // Columns step along +Y in TOP: the text of the third column lies far from every shape.
        {"third column of an array turned by 90 degrees",
         LabelledCell({5000, 1500}, [](GdsBuilder& b) { b.ArefElement("CELL", 3, 1, {0, 0}, {0, 30000}, {0, 0}, 90); }),
         {-1500, 25000},
         {-2000, 0},
         {6300, 22000}},
    };
    for (const TLabelCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TFakeHost host;
        Load(host.Data->GDS2Stream[0], c.Layout);
        host.Data->AxisLineMode = 0;
        host.Data->IsDrawGrid = false;
        host.Data->TextVisible = true;
        host.Data->TextColor = LabelColor;
        auto window = std::make_unique<TCADImageForm>(host, 0);
        window->PanelMainCilent->setFixedSize(400, 300);
        window->adjustSize();
        host.Windows[0] = window.get();
        window->MaxStringWidth = CalcStructureFontSize(host.Data->GDS2Stream[0], host.Data->DisplayFontName, host.Data->DisplayFontSize);

        // Fit and the information block's Size line read the structure's box: that of the shapes.
        ASSERT_TRUE(host.SelectStructureRowByName(0, QStringLiteral("TOP"), false));
        const TSTRUCTURE& top = host.Data->GDS2Stream[0].Structures[static_cast<size_t>(window->StructureIndex)];
        EXPECT_EQ(top.PointMin, c.ShapeMin);
        EXPECT_EQ(top.PointMax, c.ShapeMax);
        EXPECT_EQ(window->View.DisplayPointMin, c.ShapeMin);
        EXPECT_EQ(window->View.DisplayPointMax, c.ShapeMax);

        window->MoveToXY(c.Anchor.X, c.Anchor.Y);
        const QPoint centre{200, 150};
        for (int step = 0; step <= 6; ++step) {
            SCOPED_TRACE(testing::Message() << "zoomed in " << step << " steps");
            const TPoint at = CADToCanvasPoint(window->View, c.Anchor);
            const int reach = window->MaxStringWidth;
            const QImage picture = window->CADImage.Image();
            const QRect around = QRect(at.X - reach, at.Y - reach, 2 * reach + 1, 2 * reach + 1).intersected(picture.rect());
            ASSERT_FALSE(around.isEmpty());
            EXPECT_GT(CountPixels(picture.copy(around), TColorToQRgb(LabelColor)), 0);
            window->DrawZoomAt(centre, true);
        }
        host.Windows[0] = nullptr;
    }
}
