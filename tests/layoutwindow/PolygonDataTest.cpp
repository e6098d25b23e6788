// The polygon-data tool: lines, stored polygons, the placement walk and its pruned form.
#include "MeasureFixture.h"
#include "layoutwindow/PolygonData.h"

#include <gtest/gtest.h>

namespace {

using Pt = GdsBuilder::Point;

QByteArray Rectangle1001()
{
    return TopBytes([](GdsBuilder& b) {
        b.Structure("TOP");
        b.BoxElement(3, {{0, 0}, {1001, 0}, {1001, 11}, {0, 11}, {0, 0}});
        b.EndStr();
    });
}

// A cell with a box and a triangle, placed plainly, turned, mirrored and magnified, in a 3 x 2
// array, and inside an array placed in another array.
QByteArray Hierarchy()
{
    return TopBytes([](GdsBuilder& b) {
        b.Structure("CELL");
        b.BoxElement(1, {{0, 0}, {400, 0}, {400, 300}, {0, 300}, {0, 0}});
        b.BoundaryElement(1, {{100, 100}, {500, 100}, {100, 500}, {100, 100}});
        b.BoxElement(2, {{0, 0}, {50, 0}, {50, 50}, {0, 50}, {0, 0}});
        b.EndStr();
        b.Structure("ROW");
        b.ArefElement("CELL", 3, 2, {0, 0}, {3 * 600, 0}, {0, 2 * 700});
        b.SrefElement("CELL", {2000, 0}, 90, 0x8000, 1.5);
        b.EndStr();
        b.Structure("TOP");
        b.SrefElement("CELL", {-1000, -1000});
        b.SrefElement("CELL", {-1000, -1000});  // the same place again
        b.ArefElement("ROW", 2, 2, {0, 3000}, {2 * 3500, 3000}, {0, 3000 + 2 * 2000}, 270);
        b.SrefElement("ROW", {4000, -2000}, 180, 0, 0.5);
        b.BoxElement(1, {{-3000, 2500}, {-2000, 2500}, {-2000, 3500}, {-3000, 3500}, {-3000, 2500}});
        b.EndStr();
    });
}

struct TPolygonFixture : TMeasureFixture {
    TPolygonDataResult Click(TPoint cad, int slot, TPolygonDataMode mode = TPolygonDataMode::Peaks, bool literal = false)
    {
        return GetPolygonData(Context(), slot, Pixel(cad), mode, literal);
    }
};

}  // namespace

TEST(PolygonData, RectangleLinesWithCentreByteForByte)
{
    TPolygonFixture f;
    f.ShowStructure(Rectangle1001(), "TOP", {-500, -500}, {1500, 1500});
    const TPolygonDataResult r = f.Click({500, 5}, 2, TPolygonDataMode::PeaksAndCenter);
    EXPECT_EQ(PolygonDataClipboardText(r.Lines),
              QStringLiteral("Layer=3\r\nCenter=0.5005, 0.0055\r\n0, 0\r\n1.001, 0\r\n1.001, 0.011\r\n0, 0.011\r\n0, 0\r\n\r\n"));
    EXPECT_EQ(PolygonDataClipboardText(f.Click({500, 5}, 2, TPolygonDataMode::Center).Lines),
              QStringLiteral("Layer=3\r\nCenter=0.5005, 0.0055\r\n\r\n"));
    EXPECT_TRUE(f.Click({500, 5}, 1).Lines.isEmpty());     // another layer
    EXPECT_TRUE(f.Click({500, 300}, 2).Lines.isEmpty());   // beside the shape
    ASSERT_EQ(r.Polygons.size(), 1u);
    EXPECT_EQ(r.Polygons[0].Layer, 3);
    EXPECT_EQ(r.Polygons[0].Vertices, (TArrayPoint{{0, 0}, {1001, 0}, {1001, 11}, {0, 11}, {0, 0}}));
}

TEST(PolygonData, StoreKeepsDistinctPolygonsOnly)
{
    TPolygonDataElements elements;
    ResetPolygonDataElements(elements);
    const TArrayPoint square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const TArrayPoint rotated{{10, 0}, {10, 10}, {0, 10}, {0, 0}};
    EXPECT_EQ(AddPolygonDataElement(elements, 3, 4, square), 0);
    EXPECT_EQ(AddPolygonDataElement(elements, 3, 4, square), -1);  // the same polygon
    EXPECT_EQ(AddPolygonDataElement(elements, 4, 4, square), 1);   // another layer
    EXPECT_EQ(AddPolygonDataElement(elements, 3, 4, rotated), 2);  // another start vertex
    EXPECT_EQ(elements[2].PointMin, (TPoint{0, 0}));
    EXPECT_EQ(elements[2].PointMax, (TPoint{10, 10}));
    for (int i = 3; i < PolygonDataElementCount; ++i)
        ASSERT_EQ(AddPolygonDataElement(elements, 1, 4, TArrayPoint{{i, 0}, {i + 1, 0}, {i + 1, 1}, {i, 1}}), i);
    EXPECT_EQ(AddPolygonDataElement(elements, 1, 4, TArrayPoint{{-5, 0}, {-4, 0}, {-4, 1}, {-5, 1}}), -1);  // the 201st
    elements[7].Using = false;
    EXPECT_EQ(AddPolygonDataElement(elements, 1, 4, TArrayPoint{{-5, 0}, {-4, 0}, {-4, 1}, {-5, 1}}), 7);
}

TEST(PolygonData, PlacementsArraysAndDepth)
{
    TPolygonFixture f;
    f.ShowStructure(Hierarchy(), "TOP", {-4000, -5000}, {16000, 15000});
    // The two placements at the same place: two groups with the same vertices.
    const TPolygonDataResult twice = f.Click({-950, -950}, 0);
    ASSERT_EQ(twice.Polygons.size(), 2u);
    EXPECT_EQ(twice.Polygons[0].Vertices, twice.Polygons[1].Vertices);
    EXPECT_EQ(twice.Polygons[0].Vertices[0], (TPoint{-1000, -1000}));
    TPolygonDataElements store;
    ResetPolygonDataElements(store);
    int stored = 0;
    for (const TPolygonHit& hit : twice.Polygons)
        stored += AddPolygonDataElement(store, hit.Layer, static_cast<int32_t>(hit.Vertices.size()), hit.Vertices) >= 0 ? 1 : 0;
    EXPECT_EQ(stored, 1);

    // With the display depth 1 only the shown structure's own shapes are searched; 2 reaches the
    // cells placed in it.
    f.Image->DisplayHierarchy = 1;
    EXPECT_TRUE(f.Click({-950, -950}, 0).Polygons.empty());
    EXPECT_EQ(f.Click({-2500, 3000}, 0).Polygons.size(), 1u);
    f.Image->DisplayHierarchy = 2;
    EXPECT_EQ(f.Click({-950, -950}, 0).Polygons.size(), 2u);

    // Hidden layers and shapes far too small to be drawn are found all the same.
    f.Image->DisplayHierarchy = 1023;
    f.Layers[1].Visible = false;
    ASSERT_GT(f.Context().SizeLimitInCADSize, 10);
    EXPECT_EQ(f.Click({-975, -975}, 1).Polygons.size(), 2u);
}

TEST(PolygonData, PrunedWalkEqualsTheLiteralWalk)
{
    TPolygonFixture f;
    f.ShowStructure(Hierarchy(), "TOP", {-4000, -5000}, {16000, 15000});
    int hits = 0;
    for (const int slot : {0, 1})
        for (int x = -3500; x <= 15500; x += 150)
            for (int y = -4500; y <= 14500; y += 170) {
                const TPolygonDataResult pruned = f.Click({x, y}, slot, TPolygonDataMode::PeaksAndCenter);
                const TPolygonDataResult literal = f.Click({x, y}, slot, TPolygonDataMode::PeaksAndCenter, true);
                ASSERT_EQ(pruned.Lines, literal.Lines) << x << ", " << y;
                hits += static_cast<int>(pruned.Polygons.size());
            }
    EXPECT_GT(hits, 200);
}

TEST(PolygonData, ArrayElementsEachGiveTheirGroup)
{
    TPolygonFixture f;
    f.ShowStructure(TopBytes([](GdsBuilder& b) {
                        b.Structure("CELL");
                        b.BoxElement(1, {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}});
                        b.EndStr();
                        b.Structure("TOP");
                        b.ArefElement("CELL", 3, 2, {0, 0}, {3 * 500, 0}, {0, 2 * 700});  // overlapping elements
                        b.EndStr();
                    }),
                    "TOP", {-500, -500}, {3000, 3000});
    // (700, 800) lies in columns 0 and 1 of both rows; elements come in the order of their element
    // index (1-based, the innermost row first, a remainder of 0 standing for the last): index 1 is
    // column 3 row 1, 2 is column 1 row 2, 3 is column 1 row 1, and so on.
    const TPolygonDataResult r = f.Click({700, 800}, 0);
    ASSERT_EQ(r.Polygons.size(), 4u);
    std::vector<TPoint> corners;
    for (const TPolygonHit& hit : r.Polygons)
        corners.push_back(hit.Vertices[0]);
    EXPECT_EQ(corners, (std::vector<TPoint>{{0, 700}, {0, 0}, {500, 700}, {500, 0}}));
    EXPECT_EQ(r.Lines, f.Click({700, 800}, 0, TPolygonDataMode::Peaks, true).Lines);
}

TEST(PolygonData, HugeArrayTriesOnlyTheElementsUnderTheClick)
{
    TPolygonFixture f;
    f.ShowStructure(TopBytes([](GdsBuilder& b) {
                        b.Structure("CELL");
                        b.BoxElement(1, {{0, 0}, {600, 0}, {600, 600}, {0, 600}, {0, 0}});
                        b.EndStr();
                        b.Structure("TOP");
                        b.ArefElement("CELL", 30000, 30000, {0, 0}, {30000 * 1000, 0}, {0, 30000 * 1000});
                        b.EndStr();
                    }),
                    "TOP", {500000, 500000}, {520000, 520000});
    const TPolygonDataResult r = f.Click({510300, 510300}, 0);
    ASSERT_EQ(r.Polygons.size(), 1u);
    EXPECT_EQ(r.Polygons[0].Vertices[0], (TPoint{510000, 510000}));
}
