// Snapping the cursor and the ruler to shape edges, the grid fallback and the outline collection.
#include "MeasureFixture.h"
#include "layoutwindow/ShapeSnap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

using Pt = GdsBuilder::Point;

// A 1000 x 1000 picture of -5000..15000: 20 units per pixel, size limit 12, cursor reach 96,
// ruler reach 192, snap grid 250 units.
struct TSnapFixture : TMeasureFixture {
    TSnapPaths Paths;
    TPoint ForSnap;

    template <typename Body>
    void Setup(Body body)
    {
        // The body adds its elements between Structure and EndStr, so every shape belongs to TOP,
        // the structure that is shown.
        ShowStructure(TopBytes([&](GdsBuilder& b) {
                          b.Structure("TOP");
                          body(b);
                          b.EndStr();
                      }),
                      "TOP", {-5000, -5000}, {15000, 15000});
    }
    // The cursor goes in as a pixel, so each CAD point is first rounded to the 20-unit pixel grid.
    // Paths and ForSnap are passed along and keep what SnapPoint leaves in them.
    TSnapPoint Snap(TPoint cad, bool ruler = false, bool rulerMode = false, TPoint begin = {})
    {
        TSnapRequest request;
        request.Pixel = Pixel(cad);
        request.Ruler = ruler;
        // With the size limit of 12, these factors of 8 and 16 give the cursor reach of 96 and the
        // ruler reach of 192.
        request.Coefficient = ruler ? 16 : 8;
        request.RulerMode = rulerMode;
        request.RulerBegin = begin;
        return SnapPoint(Context(), request, Paths, ForSnap);
    }
};

void ExpectSnap(const TSnapPoint& r, TPoint point, int layer)
{
    EXPECT_EQ(r.Point.X, point.X);
    EXPECT_EQ(r.Point.Y, point.Y);
    EXPECT_EQ(r.Layer, layer);
}

}  // namespace

TEST(ShapeSnap, CursorTakesEdgesCornersAndTheGrid)
{
    TSnapFixture f;
    f.Setup([](GdsBuilder& b) {
        b.BoundaryElement(1, {{110, 110}, {10110, 110}, {10110, 10110}, {110, 10110}, {110, 110}});
        b.BoundaryElement(2, {{12000, 0}, {16000, 0}, {12000, 4000}, {12000, 0}});  // slanted hypotenuse
    });
    // Every expected point below assumes this limit, so the cursor reaches 8 x 12 = 96 units.
    ASSERT_EQ(f.Context().SizeLimitInCADSize, 12);
    struct Case {
        const char* what;
        TPoint cursor, expected;
        int layer;
    };
    // An axis-parallel edge gives one coordinate and the grid gives the other. At (10060, 5020),
    // the edge x = 10110 is 50 units away, within 96, and 5020 rounds to the grid value 5000. At
    // the end height 10110 the edge is not taken, so 10170 goes to 10250 and 10110 goes to 10000.
    // Layer -1 means no shape was used.
    const Case cases[] = {
        {"vertical edge, y on the grid", {10060, 5020}, {10110, 5000}, 0},
        {"horizontal edge, x on the grid", {5020, 10040}, {5000, 10110}, 0},
        {"corner: x from the vertical edge, y from the grid", {10060, 180}, {10110, 250}, 0},
        {"vertical edge beside the cursor", {10170, 10100}, {10110, 10000}, 0},
        {"vertical edge at exactly its end height gives nothing", {10170, 10110}, {10250, 10000}, -1},
        {"out of reach: grid only", {5000 + 20, 5000 - 20}, {5000, 5000}, -1},
        {"foot of the normal on a slanted edge", {14020, 2060}, {13980, 2020}, 1},
        {"foot beyond the edge offers its end point", {16060, -40}, {16000, 0}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectSnap(f.Snap(c.cursor), c.expected, c.layer);
    }
    // After the loop, ForSnap holds the cursor of the last case, not the point it snapped to.
    EXPECT_EQ(f.ForSnap, (TPoint{16060, -40}));
}

TEST(ShapeSnap, EqualDistancesGoToTheLayerDrawnLast)
{
    TSnapFixture f;
    f.Setup([](GdsBuilder& b) {
        b.BoxElement(1, {{0, 0}, {1000, 0}, {1000, 4000}, {0, 4000}, {0, 0}});
        b.BoxElement(2, {{1120, 0}, {2000, 0}, {2000, 4000}, {1120, 4000}, {1120, 0}});
    });
    // Both edges lie 60 units from x = 1060, so the tie is settled by LayersDisplayOrder and not
    // by the layer number.
    ExpectSnap(f.Snap({1060, 2000}), {1120, 2000}, 1);  // slot 1 is drawn after slot 0
    std::swap(f.Data->LayersDisplayOrder[0], f.Data->LayersDisplayOrder[1]);
    ExpectSnap(f.Snap({1060, 2000}), {1000, 2000}, 0);
    // A hidden slot is skipped, so slot 1 wins again even though slot 0 is now drawn last.
    f.Layers[0].Visible = false;
    ExpectSnap(f.Snap({1060, 2000}), {1120, 2000}, 1);
}

TEST(ShapeSnap, PointTakenAfterAnAxisEdgeStaysOnTheShape)
{
    // A vertical edge is taken first, then a nearer corner of a later outline: the cursor lands
    // on that corner, not on the corner's X with the grid's Y.
    TSnapFixture f;
    f.Setup([](GdsBuilder& b) {
        b.BoundaryElement(1, {{-4000, 0}, {0, 0}, {0, 4000}, {-4000, 4000}, {-4000, 0}});
        b.BoundaryElement(1, {{30, 2005}, {2000, 1000}, {2000, 3000}, {30, 2005}});
    });
    // The corner (30, 2005) is about 11 units from the cursor, nearer than the edge x = 0 at 20
    // units, so both of its coordinates are kept.
    ExpectSnap(f.Snap({20, 2000}), {30, 2005}, 0);
}

TEST(ShapeSnap, RulerSnapsPerpendicularFromItsStartAndAlongAxes)
{
    TSnapFixture f;
    // The hypotenuse runs on x + y = 4000. For the mouse at (2020, 2060), the foot of the normal
    // is ((4000 + 2020 - 2060) / 2, (4000 - 2020 + 2060) / 2) = (1980, 2020).
    f.Setup([](GdsBuilder& b) { b.BoundaryElement(1, {{4000, 0}, {0, 4000}, {0, 0}, {4000, 0}}); });
    // No measurement: the foot of the normal through the mouse, bounds included.
    ExpectSnap(f.Snap({2020, 2060}, true), {1980, 2020}, 0);
    // Measuring from (0, 0): the foot of the perpendicular from the start.
    ExpectSnap(f.Snap({2100, 1960}, true, true, {0, 0}), {2000, 2000}, 0);
    // A foot beyond the edge: its end point is taken only on an axis through the start.
    ExpectSnap(f.Snap({4060, 40}, true, true, {6000, 0}), {4000, 0}, 0);
    // From (6000, 50) the foot (4975, -975) is still past the end, and the end (4000, 0) lies on
    // neither axis through the start, so no shape is taken.
    EXPECT_EQ(f.Snap({4060, 40}, true, true, {6000, 50}).Layer, -1);
}

TEST(ShapeSnap, ZeroReachAndNoSearchGiveTheGridPoint)
{
    TMeasureFixture f;
    f.ShowStructure(TopBytes([](GdsBuilder& b) {
                        b.Structure("TOP");
                        b.BoundaryElement(1, {{0, 0}, {400, 0}, {400, 400}, {0, 400}, {0, 0}});
                        b.EndStr();
                    }),
                    "TOP", {0, 0}, {400, 400}, 800, 800);
    // 800 pixels over 400 units gives a size limit of zero, so there is no reach and only the grid
    // point can come back.
    ASSERT_EQ(f.Context().SizeLimitInCADSize, 0);  // two pixels per unit
    TSnapPaths paths;
    TPoint forSnap{-1, -1};
    TSnapRequest request;
    request.Pixel = f.Pixel({398, 200});
    const TSnapPoint zoomed = SnapPoint(f.Context(), request, paths, forSnap);
    EXPECT_EQ(zoomed.Layer, -1);
    // 398 rounds to 500 (102 away, against 148 for 250), and 200 rounds to 250.
    EXPECT_EQ(zoomed.Point, (TPoint{500, 250}));
    request.SearchAllowed = false;
    forSnap = {-1, -1};
    const TSnapPoint guarded = SnapPoint(f.Context(), request, paths, forSnap);
    EXPECT_EQ(guarded.Point, (TPoint{500, 250}));
    // With SearchAllowed false the grid point is still returned, and forSnap is left as it was.
    EXPECT_EQ(forSnap, (TPoint{-1, -1}));
}

namespace {

std::set<std::vector<std::pair<int64_t, int64_t>>> AsSet(const TSnapPaths& paths)
{
    std::set<std::vector<std::pair<int64_t, int64_t>>> set;
    for (int slot = 0; slot < LayerSlotCount; ++slot)
        for (const ClipperLib::Path& path : paths[static_cast<size_t>(slot)]) {
            // Each outline becomes the pair (slot, -1) followed by its points. The comparison then
            // ignores the order of outlines but keeps their slot, and equal outlines in one slot
            // count only once.
            std::vector<std::pair<int64_t, int64_t>> v{{slot, -1}};
            for (const ClipperLib::IntPoint& p : path)
                v.emplace_back(p.X, p.Y);
            set.insert(v);
        }
    return set;
}

}  // namespace

TEST(ShapeSnap, IndexFindsTheSameOutlinesAsTheWholeList)
{
    // A grid of boxes big enough for a spatial index, placed once directly and once turned,
    // mirrored and magnified, plus an array of them.
    TMeasureFixture f;
    f.ShowStructure(TopBytes([](GdsBuilder& b) {
                        b.Structure("GRID");
                        for (int i = 0; i < 30; ++i)
                            for (int j = 0; j < 30; ++j) {
                                const int x = i * 300, y = j * 300;
                                // The layers go 1 to 3 in turn, so the outlines spread over three
                                // slots.
                                b.BoxElement(static_cast<uint16_t>(1 + (i + j) % 3), {{x, y}, {x + 200, y}, {x + 200, y + 150}, {x, y + 150}, {x, y}});
                            }
                        b.EndStr();
                        b.Structure("TOP");
                        b.SrefElement("GRID", {0, 0});
                        // This copy is turned by 90 degrees, mirrored by the reflection bit and
                        // magnified 1.5 times, so the index must place its bounds the same way the
                        // scan places outlines.
                        b.SrefElement("GRID", {20000, 0}, 90, 0x8000, 1.5);
                        b.ArefElement("GRID", 3, 2, {0, 12000}, {3 * 9500, 12000}, {0, 12000 + 2 * 9500});
                        for (int i = 0; i < 200; ++i)
                            b.BoxElement(4, {{i * 150, -2000}, {i * 150 + 100, -2000}, {i * 150 + 100, -1000}, {i * 150, -1000}, {i * 150, -2000}});
                        b.EndStr();
                    }),
                    "TOP", {-1000, -3000}, {30000, 32000}, 1000, 1000, 100);
    const TMeasureContext context = f.Context();
    // A non-negative index shows that the layer-divided structure exists, so the first collection
    // can go through the index.
    ASSERT_GE(context.Structure()->DevidedStructureByLayerIndex, 0);
    int compared = 0;
    for (const TSnapRect rect : {TSnapRect{1000, 2000, 3000, 500}, TSnapRect{-500, 15000, 9000, 11000}, TSnapRect{14000, 9000, 18000, 1000},
                                 TSnapRect{0, -1200, 5000, -2500}, TSnapRect{-1000, 32000, 30000, -3000}}) {
        TSnapPaths indexed, scanned;
        TSnapPathsOptions options;
        MakeSnapSubjectPaths(context, rect, options, indexed);
        options.UseIndex = false;
        MakeSnapSubjectPaths(context, rect, options, scanned);
        const auto a = AsSet(indexed);
        EXPECT_EQ(a, AsSet(scanned));
        compared += static_cast<int>(a.size());
    }
    // With over 1000 outlines compared, equal sets cannot come from both lists being empty.
    EXPECT_GT(compared, 1000);
}

TEST(ShapeSnap, HugeArrayVisitsOnlyElementsNearTheCursor)
{
    TMeasureFixture f;
    f.ShowStructure(TopBytes([](GdsBuilder& b) {
                        b.Structure("CELL");
                        b.BoxElement(1, {{0, 0}, {600, 0}, {600, 600}, {0, 600}, {0, 0}});
                        b.EndStr();
                        b.Structure("TOP");
                        // There are 30000 x 30000 cells at a pitch of 30,000,000 / 30000 = 1000.
                        b.ArefElement("CELL", 30000, 30000, {0, 0}, {30000 * 1000, 0}, {0, 30000 * 1000});
                        b.ArefElement("CELL", 30000, 30000, {0, 0}, {0, 0}, {0, 0});  // zero pitch: one element
                        b.EndStr();
                    }),
                    "TOP", {500000, 500000}, {520000, 520000});
    TSnapPaths paths;
    TPoint forSnap;
    TSnapRequest request;
    // The nearest cell spans 510000..510600, so its right edge, 20 units away, gives x, and 510300
    // rounds to the grid value 510250.
    request.Pixel = f.Pixel({510620, 510300});
    const TSnapPoint r = SnapPoint(f.Context(), request, paths, forSnap);
    EXPECT_EQ(r.Point, (TPoint{510600, 510250}));
    EXPECT_EQ(r.Layer, 0);
    // A scan of every array element near the view would gather far more outlines than this bound
    // allows.
    EXPECT_LE(paths[0].size(), 4u);
}
