// The automatic ruler: nearest perpendicular boundaries on the four lines through a click.
#include "MeasureFixture.h"
#include "layoutwindow/AutoRuler.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Builds TOP from the body, shows it over −5000..15000 in both axes with the given mirror and
// rotation, and names slots 0 and 1 so that ruler comments read [M1] and [M2].
struct TAutoFixture : TMeasureFixture {
    template <typename Body>
    void Setup(Body body, bool mirror = false, int angle = 0)
    {
        Image->View.MirrorMode = mirror;
        Image->View.RotationAngle = angle;
        Layers[0].Name = QStringLiteral("M1");
        Layers[1].Name = QStringLiteral("M2");
        ShowStructure(TopBytes([&](GdsBuilder& b) {
                          b.Structure("TOP");
                          body(b);
                          b.EndStr();
                      }),
                      "TOP", {-5000, -5000}, {15000, 15000});
    }
    // Clicks at the pixel showing the CAD point; layer −1 lets every layer's shapes count, and
    // each click gets its own empty snap paths.
    std::vector<TRuler> Click(TPoint cad, int layer = -1)
    {
        TSnapPaths paths;
        return MakeAutoRulers(Context(), Pixel(cad), layer, paths).Rulers;
    }
};

// A closed five-point outline from (x1, y1) to (x2, y2).
void Box(GdsBuilder& b, uint16_t layer, int x1, int y1, int x2, int y2) { b.BoxElement(layer, {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}}); }

// Lengths are compared to within 1e-9, so an expected value must equal the stored RulerLength, not
// just come close to it.
void ExpectRuler(const TRuler& r, TPoint begin, TPoint end, double length, const char* comment)
{
    EXPECT_EQ(r.BeginPoint, begin);
    EXPECT_EQ(r.EndPoint, end);
    EXPECT_NEAR(r.RulerLength, length, 1e-9);
    EXPECT_EQ(r.Comment, QString::fromLatin1(comment));
    EXPECT_TRUE(r.Using);
}

}  // namespace

// In all eight views the rulers come back in CAD coordinates and in the same order: first the
// horizontal one across the 10000-wide box (10.0), then the vertical one across its 8000 height
// (8.0).
TEST(AutoRuler, InsideARectangleInEveryViewOrientation)
{
    for (const bool mirror : {false, true})
        for (const int angle : {0, 90, 180, 270}) {
            SCOPED_TRACE(::testing::Message() << "mirror " << mirror << " angle " << angle);
            TAutoFixture f;
            f.Setup([](GdsBuilder& b) { Box(b, 1, 0, 0, 10000, 8000); }, mirror, angle);
            const std::vector<TRuler> rulers = f.Click({5000, 5000});
            ASSERT_EQ(rulers.size(), 2u);  // the diagonals meet the sides at 45 degrees: none
            ExpectRuler(rulers[0], {0, 5000}, {10000, 5000}, 10.0, "[M1]");
            EXPECT_EQ(rulers[0].BeginPointLayer, 0);
            ExpectRuler(rulers[1], {5000, 0}, {5000, 8000}, 8.0, "[M1]");
            EXPECT_DOUBLE_EQ(rulers[1].Theta, 3 * std::numbers::pi / 2);
        }
}

TEST(AutoRuler, GapsUnionsSlantsAndTheBorder)
{
    {
        SCOPED_TRACE("gap between two layers");
        TAutoFixture f;
        f.Setup([](GdsBuilder& b) {
            Box(b, 1, 0, 0, 4000, 10000);
            Box(b, 2, 6000, 0, 10000, 10000);
        });
        const std::vector<TRuler> rulers = f.Click({5000, 5000});
        ASSERT_EQ(rulers.size(), 1u);
        // The ray to the left ends at M1's edge at 4000 and the ray to the right at M2's edge at
        // 6000, so the comment names both layers; up and down meet no edge inside the gap.
        ExpectRuler(rulers[0], {4000, 5000}, {6000, 5000}, 2.0, "[M1/M2]");
        // With layer slot 1 chosen, only its shapes count: nothing on the left.
        EXPECT_TRUE(f.Click({5000, 5000}, 1).empty());
    }
    {
        SCOPED_TRACE("overlapping shapes of one layer end at their union");
        TAutoFixture f;
        f.Setup([](GdsBuilder& b) {
            Box(b, 1, 0, 0, 6000, 10000);
            Box(b, 1, 4000, 0, 10000, 10000);
        });
        const std::vector<TRuler> rulers = f.Click({5000, 5000});
        ASSERT_EQ(rulers.size(), 2u);
        // The inner edges at 4000 and 6000 lie inside the union and do not stop the ray.
        ExpectRuler(rulers[0], {0, 5000}, {10000, 5000}, 10.0, "[M1]");
    }
    {
        SCOPED_TRACE("a nearer slanted boundary: no ruler on that line");
        TAutoFixture f;
        f.Setup([](GdsBuilder& b) {
            Box(b, 1, 0, 0, 10000, 10000);
            b.BoundaryElement(2, {{7000, 4000}, {9000, 6000}, {9000, 4000}, {7000, 4000}});
        });
        const std::vector<TRuler> rulers = f.Click({5000, 5000});
        // The slanted edge from (7000, 4000) to (9000, 6000) crosses y = 5000 at x = 8000, nearer
        // than the box side at 10000, so only the vertical ruler remains.
        ASSERT_EQ(rulers.size(), 1u);
        ExpectRuler(rulers[0], {5000, 0}, {5000, 10000}, 10.0, "[M1]");
    }
    {
        SCOPED_TRACE("a shape running past the picture's border");
        TAutoFixture f;
        f.Setup([](GdsBuilder& b) { Box(b, 1, 0, 0, 30000, 10000); });
        const std::vector<TRuler> rulers = f.Click({5000, 5000});
        // The box's right side at 30000 lies past the picture's edge at 15000, so the horizontal
        // line gets no ruler.
        ASSERT_EQ(rulers.size(), 1u);
        EXPECT_EQ(rulers[0].BeginPoint, (TPoint{5000, 0}));
    }
    {
        SCOPED_TRACE("a diagonal meeting perpendicular edges");
        TAutoFixture f;
        f.Setup([](GdsBuilder& b) { b.BoundaryElement(1, {{0, 4000}, {4000, 0}, {10000, 6000}, {6000, 10000}, {0, 4000}}); });
        // The line y = 10000 − x meets the edges at (3000, 7000) and (7000, 3000), 4000·√2 ≈
        // 5656.85 units, expected as 5.657. The line y = x meets them at (2000, 2000) and (8000,
        // 8000), 6000·√2 ≈ 8485.28, expected as 8.485.
        const std::vector<TRuler> rulers = f.Click({5000, 5000});
        ASSERT_EQ(rulers.size(), 2u);  // both diagonals, no axis line
        ExpectRuler(rulers[0], {3000, 7000}, {7000, 3000}, 5.657, "[M1]");
        EXPECT_DOUBLE_EQ(rulers[0].Theta, std::numbers::pi / 4);
        ExpectRuler(rulers[1], {2000, 2000}, {8000, 8000}, 8.485, "[M1]");
        EXPECT_DOUBLE_EQ(rulers[1].Theta, 7 * std::numbers::pi / 4);
    }
}

TEST(AutoRuler, FullStoreKeepsOnlyTheFirstRuler)
{
    TAutoFixture f;
    f.Setup([](GdsBuilder& b) { Box(b, 1, 0, 0, 10000, 8000); });
    TRulerStore store;
    TRuler any;
    any.EndPoint = {1, 1};
    // Filling RulerSlotCount − 1 slots leaves exactly one free.
    for (int i = 0; i < RulerSlotCount - 1; ++i)
        store.AddRuler(any);
    for (const TRuler& r : f.Click({5000, 5000}))
        store.AddRuler(r);
    EXPECT_EQ(store.FirstFreeSlot(), -1);
    // The first automatic ruler, the horizontal one ending at (10000, 5000), takes the last free
    // slot, and the second is not stored.
    EXPECT_EQ(store.Rulers[99].Comment, QStringLiteral("[M1]"));
    EXPECT_EQ(store.Rulers[99].EndPoint, (TPoint{10000, 5000}));
    EXPECT_EQ(store.RulerCount, 99);
}

TEST(AutoRuler, HighZoomAtThePictureEdge)
{
    // Ten pixels per unit: the end of the ray to the left border rounds onto the click point.
    TMeasureFixture f;
    f.ShowStructure(TopBytes([](GdsBuilder& b) {
                        b.Structure("TOP");
                        Box(b, 1, -1000, 20, 1000, 80);
                        b.EndStr();
                    }),
                    "TOP", {0, 0}, {100, 100}, 1000, 1000);
    {
        TSnapPaths paths;
        const TAutoRulerResult r = MakeAutoRulers(f.Context(), {1, 500}, -1, paths);
        ASSERT_EQ(r.ClickPoint, (TPoint{0, 50}));
        ASSERT_EQ(r.Rulers.size(), 1u);  // the vertical line, still recognised as such
        // The box spans 20..80 in Y, 60 units, which gives a length of 0.06.
        ExpectRuler(r.Rulers[0], {0, 20}, {0, 80}, 0.06, "[L1]");
    }
    // Pixels next to each edge and corner must never produce an infinite or NaN length.
    for (const TPoint pixel : {TPoint{1, 1}, TPoint{1, 500}, TPoint{999, 998}, TPoint{500, 999}}) {
        TSnapPaths paths;
        const TAutoRulerResult r = MakeAutoRulers(f.Context(), pixel, -1, paths);
        for (const TRuler& ruler : r.Rulers)
            EXPECT_TRUE(std::isfinite(ruler.RulerLength));
    }
}

TEST(AutoRuler, MeasuresBetweenPlacedInstances)
{
    // Boxes of a placed cell in a 3 x 3 array (gaps of 1000) and one turned instance above.
    TMeasureFixture f;
    f.Layers[0].Name = QStringLiteral("M1");
    f.ShowStructure(TopBytes([](GdsBuilder& b) {
                        b.Structure("CELL");
                        Box(b, 1, 0, 0, 2000, 1000);
                        b.EndStr();
                        b.Structure("TOP");
                        // A 3 × 3 array with a pitch of 3000 each way; the 2000 × 1000 boxes leave
                        // gaps of 1000 between columns and 2000 between rows.
                        b.ArefElement("CELL", 3, 3, {0, 0}, {3 * 3000, 0}, {0, 3 * 3000});
                        // Turned by 90 degrees at (4000, 9500), the box covers 9500..11500 in Y.
                        b.SrefElement("CELL", {4000, 9500}, 90);
                        b.EndStr();
                    }),
                    "TOP", {-1000, -1000}, {10000, 13000});
    TSnapPaths paths;
    // The click lands on the structure point of its pixel.
    const auto at = [&](TPoint p) { return CanvasToCADPoint(f.Context().View, f.Pixel(p)); };
    const TPoint a = at({2500, 3500}), b = at({1500, 2000}), c = at({3500, 8500});
    const std::vector<TRuler> across = MakeAutoRulers(f.Context(), f.Pixel({2500, 3500}), -1, paths).Rulers;
    ASSERT_EQ(across.size(), 1u);  // nothing above or below in the column gap
    // (2500, 3500) lies in a column gap on the second row: the ray meets boxes at 2000 and 3000,
    // giving 1.0, and the gap holds nothing above or below.
    ExpectRuler(across[0], {2000, a.Y}, {3000, a.Y}, 1.0, "[M1]");
    const std::vector<TRuler> between = MakeAutoRulers(f.Context(), f.Pixel({1500, 2000}), -1, paths).Rulers;
    ASSERT_EQ(between.size(), 1u);
    // (1500, 2000) lies between the first two rows of the first column: 1000 to 3000 gives 2.0,
    // and along y = 2000 nothing lies to either side.
    ExpectRuler(between[0], {b.X, 1000}, {b.X, 3000}, 2.0, "[M1]");
    // The turned instance spans 3000..4000 in X above the array: measured up to it.
    const std::vector<TRuler> up = MakeAutoRulers(f.Context(), f.Pixel({3500, 8500}), -1, paths).Rulers;
    ASSERT_EQ(up.size(), 1u);
    // From the top row's edge at 7000 up to the turned instance at 9500 gives 2.5.
    ExpectRuler(up[0], {c.X, 7000}, {c.X, 9500}, 2.5, "[M1]");
}
