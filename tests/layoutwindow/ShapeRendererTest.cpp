// The tile shape renderer on layouts built record by record: which shapes and instances are
// painted, raster marks and their colours, fills, orientation, and identical pictures whatever
// the thread count or the spatial index.
#include "DrawFixture.h"

#include "common/ParallelFor.h"
#include "layoutdb/CADFunctions.h"
#include "layoutwindow/ByteRaster.h"
#include "layoutwindow/TileWalk.h"
#include "tests/support/GdsBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

using P = GdsBuilder::Point;

const QRgb Black = qRgb(0, 0, 0);

// Box helper: layer, lower-left corner and size.
GdsBuilder& Box(GdsBuilder& b, uint16_t layer, int x, int y, int w, int h)
{
    return b.BoundaryElement(layer, {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}});
}

// Structure CELL: an asymmetric L of two boxes on layers 1 and 2 and a triangle on layer 3.
GdsBuilder& Cell(GdsBuilder& b)
{
    b.Structure("CELL");
    Box(b, 1, 0, 0, 40, 10);
    Box(b, 2, 0, 10, 10, 30);
    b.BoundaryElement(3, {{12, 12}, {36, 12}, {12, 30}, {12, 12}});
    return b.EndStr();
}

}  // namespace

TEST(ShapeRenderer, ShapesAtTheSizeLimitAndAfterItAreNotPainted)
{
    // At zoom 0.1 (single precision) the size limit is 6 units and the pixel limit 9 units.
    GdsBuilder b;
    b.Begin().Structure("TOP");
    Box(b, 1, 0, 0, 2560, 2560);
    Box(b, 2, 300, 300, 100, 100);  // painted
    Box(b, 2, 1000, 1000, 6, 6);    // SideMax 6 = the size limit: ends the list
    Box(b, 2, 1500, 1500, 5, 5);
    b.EndStr().EndLib();
    TDrawFixture f;
    f.Load(b.Bytes());
    f.SetLayer(0, 0xFFFFFF);
    f.SetLayer(1, MakeTColor(255, 0, 0));
    ASSERT_TRUE(f.Show(0, {0, 0}, {2560, 2560}, 256, 256));
    ASSERT_EQ(f.Image->Limits.SizeLimitInCADSize, 6);
    const QImage picture = f.Draw();
    const QRgb red = qRgb(255, 0, 0);
    EXPECT_EQ(picture.pixel(30, 256 - 30), red);  // corner of the 100-unit box
    EXPECT_EQ(picture.pixel(100, 256 - 100), Black);
    EXPECT_EQ(picture.pixel(150, 256 - 150), Black);
    EXPECT_EQ(CountPixels(picture, red), 4 * 10);
}

TEST(ShapeRenderer, InstancesAreCulledBySizeAndByTile)
{
    GdsBuilder b;
    b.Begin();
    b.Structure("SMALL");
    Box(b, 1, 0, 0, 12, 12);
    b.EndStr().Structure("LARGER");
    Box(b, 1, 0, 0, 14, 14);
    b.EndStr().Structure("TOP");
    Box(b, 2, 0, 0, 2560, 2560);
    b.SrefElement("SMALL", {100, 100}, 0, 0, 0.5);   // 12 x 0.5 = 6 = the size limit: skipped
    b.SrefElement("LARGER", {200, 200}, 0, 0, 0.5);  // 7: placed
    b.SrefElement("LARGER", {2000, 2000}, 0, 0, 0.5);  // another tile
    b.EndStr().EndLib();
    TDrawFixture f;
    f.Load(b.Bytes());
    ASSERT_TRUE(f.Show(f.Index("TOP"), {0, 0}, {2560, 2560}, 256, 256));
    const TRenderContext context = f.Context();
    // Tile (4, 7) covers pixels 0..63, 192..255: structure 0..640 in both axes.
    const TTileWalk walk = WalkTilePlacements(context, f.Image->DevidedBitmaps[4][7]);
    ASSERT_EQ(walk.Placements.size(), 1u);
    EXPECT_EQ(walk.Placements[0].StructureIndex, f.Index("LARGER"));
    EXPECT_EQ(walk.Placements[0].Origin, (TPoint{200, 200}));
    EXPECT_EQ(walk.Placements[0].SizeLimit, 12);  // the window's 6 divided by the magnification
}

TEST(ShapeRenderer, ArrayInteriorWithoutFullArrayGetsFramesInsteadOfShapes)
{
    GdsBuilder b;
    b.Begin().Structure("CELL");
    Box(b, 1, 0, 0, 8, 8);
    b.EndStr().Structure("TOP");
    b.ArefElement("CELL", 5, 4, {5, 5}, {55, 5}, {5, 45});  // pitch 10 x 10
    Box(b, 2, 250, 250, 5, 5);
    b.EndStr().EndLib();
    TDrawFixture f;
    f.Load(b.Bytes());
    f.Data->DisplayFullArray = false;
    ASSERT_TRUE(f.Show(f.Index("TOP"), {0, 0}, {256, 256}, 256, 256));
    TTileWalk walk = WalkTilePlacements(f.Context(), f.Image->DevidedBitmaps[4][7]);
    EXPECT_EQ(walk.Placements.size(), 20u);
    std::set<QString> labels;
    for (TDrawElementSRef& frame : walk.Frames) {
        FillFrameTexts(f.Stream(), walk, frame);
        labels.insert(frame.SNAME);
    }
    const std::set<QString> expected{"A(2, 2): CELL", "A(2, 3): CELL", "A(3, 2): CELL", "A(3, 3): CELL", "A(4, 2): CELL", "A(4, 3): CELL"};
    EXPECT_EQ(labels, expected);

    f.Data->SrefLineColor = MakeTColor(0, 0, 255);
    const QImage picture = f.Draw();
    const QRgb cellColour = ColorIndexToRgb(f.Layers[0].ColorIndex);
    // Element (col 0, row 0) is on the border: its box edge is painted; element (2, 1) is interior.
    EXPECT_EQ(picture.pixel(5, 256 - 5), cellColour);
    EXPECT_NE(picture.pixel(25, 256 - 15), cellColour);
    EXPECT_GT(CountPixels(picture, qRgb(0, 0, 255)), 0);  // the dashed frames
}

TEST(ShapeRenderer, DisplayHierarchyZeroPaintsOwnShapesAndFramesPlacements)
{
    GdsBuilder b;
    b.Begin();
    Cell(b);
    b.Structure("TOP");
    Box(b, 4, 0, 0, 5, 5);
    b.SrefElement("CELL", {100, 100});
    b.SrefElement("CELL", {150, 20}, 0, 0, 0.1);
    b.ArefElement("CELL", 2, 1, {10, 150}, {110, 150}, {10, 150});
    b.EndStr().EndLib();
    TDrawFixture f;
    f.Load(b.Bytes());
    f.Data->DisplayHierarchy = 0;
    f.Data->ArefLineColor = MakeTColor(0, 0, 255);
    ASSERT_TRUE(f.Show(f.Index("TOP"), {0, 0}, {256, 256}, 256, 256));
    TTileWalk walk;
    std::set<std::pair<QString, QString>> frames;
    int arrays = 0;
    for (int i = 4; i <= 7; ++i)
        for (int j = 4; j <= 7; ++j) {
            WalkTilePlacements(f.Context(), f.Image->DevidedBitmaps[static_cast<size_t>(i)][static_cast<size_t>(j)], walk);
            EXPECT_EQ(walk.Depth, 0);
            for (TDrawElementSRef& e : walk.Frames) {
                FillFrameTexts(f.Stream(), walk, e);
                frames.insert({e.SNAME, e.MAG});
            }
            arrays += static_cast<int>(walk.ArrayFrames.size());
        }
    const std::set<std::pair<QString, QString>> expected{
        {"CELL", ""}, {"CELL", "(x0.100000001490116)"}, {"A(1, 1): CELL", ""}, {"A(2, 1): CELL", ""}};
    EXPECT_EQ(frames, expected);
    EXPECT_GT(arrays, 0);
    // Only the shown structure's own shapes are painted: nothing of CELL's layers.
    const QImage picture = f.Draw();
    EXPECT_EQ(CountPixels(picture, ColorIndexToRgb(f.Layers[0].ColorIndex)), 0);
    EXPECT_GT(CountPixels(picture, ColorIndexToRgb(f.Layers[3].ColorIndex)), 0);
}

TEST(ShapeRenderer, RasterColoursOutlinesAndFills)
{
    GdsBuilder b;
    b.Begin().Structure("TOP");
    Box(b, 1, 10, 10, 2, 2);    // 3 x 3 pixels on an outline layer
    Box(b, 2, 40, 40, 30, 20);  // black layer, solid
    Box(b, 3, 100, 100, 40, 40);  // solid red
    Box(b, 4, 120, 120, 40, 40);  // solid blue, overlapping
    Box(b, 5, 250, 250, 5, 5);
    b.EndStr().EndLib();
    TDrawFixture f;
    f.Load(b.Bytes());
    f.SetLayer(0, MakeTColor(255, 102, 0));
    f.SetLayer(1, MakeTColor(0, 0, 0), 1);
    f.SetLayer(2, MakeTColor(255, 0, 0), 1);
    f.SetLayer(3, MakeTColor(0, 0, 255), 1);
    ASSERT_TRUE(f.Show(0, {0, 0}, {256, 256}, 256, 256));
    QImage picture = f.Draw();
    // Colour index 17 marks come out as exactly red 255, green 102, blue 0; the centre of the
    // 3 x 3 box keeps the background.
    EXPECT_EQ(CountPixels(picture, qRgb(255, 102, 0)), 8);
    EXPECT_EQ(picture.pixel(11, 256 - 11), Black);
    // The black layer leaves neither marks nor a visible fill.
    EXPECT_EQ(picture.pixel(40, 256 - 40), Black);
    EXPECT_EQ(picture.pixel(55, 256 - 50), Black);
    // Red and blue fills ORed on black: magenta where they overlap.
    EXPECT_EQ(picture.pixel(130, 256 - 130), qRgb(255, 0, 255));
    EXPECT_EQ(picture.pixel(110, 256 - 110), qRgb(255, 0, 0));

    // On white the fills are ANDed: yellow and cyan give green.
    f.Data->BackGroundColor = 0xFFFFFF;
    f.SetLayer(2, MakeTColor(255, 255, 0), 1);
    f.SetLayer(3, MakeTColor(0, 255, 255), 1);
    ASSERT_TRUE(f.Show(0, {0, 0}, {256, 256}, 256, 256));
    picture = f.Draw();
    EXPECT_EQ(picture.pixel(130, 256 - 130), qRgb(0, 255, 0));

    // Without HatchEnable every layer, the solid ones too, shows outlines only.
    f.Data->BackGroundColor = 0;
    f.Data->HatchEnable = false;
    ASSERT_TRUE(f.Show(0, {0, 0}, {256, 256}, 256, 256));
    picture = f.Draw();
    EXPECT_EQ(picture.pixel(110, 256 - 110), Black);
    EXPECT_EQ(picture.pixel(100, 256 - 110), qRgb(255, 255, 0));
}

TEST(ShapeRenderer, LaterLayerMarksCoverEarlierOnesAndPatternsJoinAcrossTiles)
{
    GdsBuilder b;
    b.Begin().Structure("TOP");
    Box(b, 1, 20, 20, 200, 100);
    Box(b, 2, 20, 20, 200, 100);
    b.EndStr().EndLib();
    TDrawFixture f;
    f.Load(b.Bytes());
    f.SetLayer(0, MakeTColor(255, 0, 0), 4);  // hatch pattern: a diagonal line of dots
    f.SetLayer(1, MakeTColor(0, 255, 0));
    ASSERT_TRUE(f.Show(0, {0, 0}, {256, 256}, 256, 256));
    QImage picture = f.Draw();
    EXPECT_EQ(picture.pixel(20, 256 - 60), qRgb(0, 255, 0));  // layer 2 is drawn after layer 1
    std::swap(f.Data->LayersDisplayOrder[0], f.Data->LayersDisplayOrder[1]);
    picture = f.Draw();
    EXPECT_EQ(picture.pixel(20, 256 - 60), qRgb(255, 0, 0));

    // The hatch continues from the picture's top-left pixel across the tile edge at x = 64.
    const QImage pattern = f.Layers[0].PatternBitmapBkBlack.convertToFormat(QImage::Format_RGB32);
    for (int x = 56; x < 72; ++x)
        for (int y = 150; y < 200; ++y)
            ASSERT_EQ(picture.pixel(x, y), pattern.pixel(x % 8, y % 8)) << x << "," << y;
}

TEST(ShapeRenderer, ManySmallPolygonsLeaveLaterLayersOfTheirTileDrawn)
{
    // 4096 triangles about one pixel across fill the lower-left 64 x 64 tile; two boxes of a
    // later layer lie in the same tile. Polygons cost what their own few pixels cost, so the
    // tile's work limit is far off and both boxes are painted.
    GdsBuilder b;
    b.Begin().Structure("TOP");
    for (int i = 0; i < 64; ++i)
        for (int j = 0; j < 64; ++j)
            b.BoundaryElement(1, {{i * 10, j * 10}, {i * 10 + 10, j * 10}, {i * 10, j * 10 + 10}, {i * 10, j * 10}});
    Box(b, 2, 20, 20, 300, 300);
    Box(b, 2, 400, 400, 200, 200);
    Box(b, 3, 2550, 2550, 10, 10);  // the far corner, for a fitted view of 0..2560
    b.EndStr().EndLib();
    TDrawFixture f;
    f.Load(b.Bytes());
    f.SetLayer(0, MakeTColor(255, 0, 0));
    f.SetLayer(1, MakeTColor(0, 255, 0));
    ASSERT_TRUE(f.Show(0, {0, 0}, {2560, 2560}, 256, 256));
    ASSERT_EQ(f.Image->DevidedBitmapWidth, 64);
    const QImage picture = f.Draw();
    const QRgb green = qRgb(0, 255, 0);
    EXPECT_EQ(picture.pixel(2, 256 - 17), green);   // the larger box's left edge
    EXPECT_EQ(picture.pixel(40, 256 - 50), green);  // the smaller one's, painted after it
    EXPECT_EQ(picture.pixel(35, 256 - 35), qRgb(255, 0, 0));  // a triangle between them
}

namespace {

// An annulus as one polygon of `vertices` points: the outer circle counter-clockwise, then the
// inner one back, open along the positive x axis.
std::vector<P> RingPoints(int cx, int cy, int outer, int inner, int vertices)
{
    std::vector<P> points;
    const int half = vertices / 2;
    for (int pass = 0; pass < 2; ++pass) {
        for (int k = 0; k < half; ++k) {
            const int step = pass == 0 ? k : half - 1 - k;
            const double a = 2.0 * M_PI * step / (half - 1);
            const double r = pass == 0 ? outer : inner;
            points.emplace_back(cx + RoundToInt32(r * std::cos(a)), cy + RoundToInt32(r * std::sin(a)));
        }
    }
    points.push_back(points.front());
    return points;
}

}  // namespace

TEST(ShapeRenderer, ManyVertexPolygonsPiledOnATileLeaveEveryShapeDrawn)
{
    // 400-vertex rings across every tile of a 256 x 256 picture (tiles of 64 x 64), with boxes on
    // two later layers where the rings pass. Each ring costs the tile its edge steps, not its
    // vertex count times its box, so none of it uses up the tile.
    for (const int pattern : {0, 1, 7}) {
        SCOPED_TRACE(pattern);
        GdsBuilder b;
        b.Begin().Structure("RING");
        b.BoundaryElement(1, RingPoints(1280, 1280, 1200, 1100, 400));
        b.EndStr().Structure("RINGS");
        for (int k = 0; k < 30; ++k)
            b.BoundaryElement(1, RingPoints(1280, 1280, 1200 - 36 * k, 1170 - 36 * k, 400));
        b.EndStr().Structure("INNER");  // the innermost of RINGS alone
        b.BoundaryElement(1, RingPoints(1280, 1280, 1200 - 36 * 29, 1170 - 36 * 29, 400));
        b.EndStr();
        for (const int placements : {1, 60}) {
            b.Structure(placements == 1 ? "ONCE" : "PILED");
            for (int k = 0; k < placements; ++k)
                b.SrefElement("RING", {0, 0});
            Box(b, 2, 2300, 1150, 200, 200);
            Box(b, 3, 60, 1150, 150, 150);
            Box(b, 3, 1200, 30, 160, 100);
            b.EndStr();
        }
        b.EndLib();
        TDrawFixture f;
        f.Load(b.Bytes());
        f.SetLayer(0, MakeTColor(255, 0, 0), pattern);
        f.SetLayer(1, MakeTColor(0, 255, 0));
        f.SetLayer(2, MakeTColor(0, 0, 255));
        ASSERT_TRUE(f.Show(f.Index("ONCE"), {0, 0}, {2560, 2560}, 256, 256));
        const QImage once = f.Draw(true);
        ASSERT_EQ(f.Image->DevidedBitmapWidth, 64);
        // The outlines of the boxes: 20 x 20 pixels on layer 2, 15 x 15 and 16 x 10 on layer 3.
        EXPECT_GE(CountPixels(once, qRgb(0, 255, 0)), 4 * 20);
        EXPECT_GE(CountPixels(once, qRgb(0, 0, 255)), 4 * 15 + 2 * (16 + 10));
        ASSERT_TRUE(f.Show(f.Index("PILED"), {0, 0}, {2560, 2560}, 256, 256));
        EXPECT_EQ(f.Draw(true), once);

        // Rings drawn after many others in the same tiles keep every pixel they have alone.
        ASSERT_TRUE(f.Show(f.Index("INNER"), {0, 0}, {2560, 2560}, 256, 256));
        const QImage inner = f.Draw(true);
        ASSERT_TRUE(f.Show(f.Index("RINGS"), {0, 0}, {2560, 2560}, 256, 256));
        const QImage rings = f.Draw(true);
        const QRgb red = qRgb(255, 0, 0);
        int innerPixels = 0;
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                if (inner.pixel(x, y) == red) {
                    ++innerPixels;
                    ASSERT_EQ(rings.pixel(x, y), red) << x << "," << y;
                }
        EXPECT_GT(innerPixels, 60);
    }
}

TEST(ShapeRenderer, ManyVertexOutlinesMarkTheSamePixelsAsTheirEdgesOneByOne)
{
    // An outline of many vertices has the edges that lie beyond a side of the tile sorted out
    // before they are placed; a filled polygon has every edge walked. With a black fill, which
    // adds nothing to a black picture, both must mark the same pixels: in every orientation, at
    // magnifications, fitted and zoomed in far enough that a unit is more than a pixel.
    GdsBuilder b;
    b.Begin().Structure("RING");
    b.BoundaryElement(1, RingPoints(300, 200, 250, 215, 400));
    std::vector<P> star;
    for (int k = 0; k < 120; ++k) {
        const double a = 2.0 * M_PI * k / 120, r = k % 2 == 0 ? 160 : 60;
        star.emplace_back(320 + RoundToInt32(r * std::cos(a)), 180 + RoundToInt32(r * std::sin(a)));
    }
    star.push_back(star.front());
    b.BoundaryElement(1, star);
    b.EndStr().Structure("TOP");
    const struct {
        P At;
        double Angle;
        uint16_t Strans;
        double Mag;
    } refs[] = {{{0, 0}, 0, 0, 1.0},      {{900, 0}, 90, 0, 1.0},     {{1400, 700}, 180, 0, 1.0}, {{200, 1300}, 270, 0, 1.0},
                {{700, 900}, 0, 0x8000, 1.0}, {{1500, 1500}, 90, 0x8000, 0.7}, {{-300, 800}, 0, 0, 1.3}};
    for (const auto& r : refs)
        b.SrefElement("RING", r.At, r.Angle, r.Strans, r.Mag);
    b.EndStr().EndLib();
    TDrawFixture f;
    f.Load(b.Bytes());
    const TPoint views[][2] = {{{-600, -600}, {2000, 2000}}, {{180, 0}, {420, 240}}, {{500, 140}, {620, 250}}, {{1760, 1650}, {1880, 1760}}};
    for (const auto& view : views) {
        SCOPED_TRACE(testing::Message() << view[0].X << "," << view[0].Y);
        f.SetLayer(0, MakeTColor(255, 102, 0), 0);
        ASSERT_TRUE(f.Show(f.Index("TOP"), view[0], view[1], 300, 256));
        const QImage outlined = f.Draw(true);
        f.SetLayer(0, MakeTColor(255, 102, 0), 5);
        f.Layers[0].PatternBitmapBkBlack.fill(Qt::black);
        ASSERT_TRUE(f.Show(f.Index("TOP"), view[0], view[1], 300, 256));
        EXPECT_EQ(f.Draw(true), outlined);
        EXPECT_GT(CountPixels(outlined, qRgb(255, 102, 0)), 100);
    }
}

TEST(ShapeRenderer, AStackOfIdenticalInstancesPaintsAsOneAndEveryOtherInstanceIsPainted)
{
    // The same cell placed again and again at one place, between instances that differ from it
    // only in turn, mirror, magnification or place, and the same placements written once each,
    // with a dot placed between them so that no two placements in a row are alike.
    struct TRef {
        P At;
        double Angle;
        uint16_t Strans;
        double Mag;
    };
    const TRef refs[] = {{{60, 70}, 0, 0, 1.0}, {{60, 70}, 0, 0, 1.0}, {{60, 70}, 90, 0, 1.0}, {{60, 70}, 90, 0, 1.0},
                         {{60, 70}, 90, 0x8000, 1.0}, {{60, 70}, 0, 0, 2.0}, {{60, 70}, 0, 0, 2.0}, {{61, 70}, 0, 0, 1.0},
                         {{60, 70}, 0, 0, 1.0}};
    GdsBuilder b;
    b.Begin();
    Cell(b);
    b.Structure("DOT");
    Box(b, 9, 240, 240, 20, 20);
    b.EndStr().Structure("MID");  // a stack one level down: its repeats are repeats of whole subtrees
    for (const TRef& r : refs)
        b.SrefElement("CELL", r.At, r.Angle, r.Strans, r.Mag);
    b.EndStr().Structure("STACKED");
    for (int k = 0; k < 3; ++k)
        b.SrefElement("MID", {10, 5});
    b.SrefElement("DOT", {0, 0});
    Box(b, 9, 0, 0, 1, 1);
    Box(b, 9, 999, 999, 1, 1);
    b.EndStr().Structure("ONCE");
    const auto sameAsBefore = [&](size_t k) {
        return k > 0 && refs[k].At == refs[k - 1].At && refs[k].Angle == refs[k - 1].Angle && refs[k].Strans == refs[k - 1].Strans
            && refs[k].Mag == refs[k - 1].Mag;
    };
    for (size_t k = 0; k < std::size(refs); ++k) {
        if (sameAsBefore(k))
            continue;
        b.SrefElement("CELL", {refs[k].At.first + 10, refs[k].At.second + 5}, refs[k].Angle, refs[k].Strans, refs[k].Mag);
        b.SrefElement("DOT", {0, 0});
    }
    Box(b, 9, 0, 0, 1, 1);
    Box(b, 9, 999, 999, 1, 1);
    b.EndStr().EndLib();
    TDrawFixture f;
    f.Load(b.Bytes());
    for (int slot = 0; slot < 3; ++slot)
        f.SetLayer(slot, ColorPaletteRGB[static_cast<size_t>(slot * 5 + 3)], slot);
    ASSERT_TRUE(f.Show(f.Index("STACKED"), {0, 0}, {1000, 1000}, 256, 256));
    const QImage stacked = f.Draw(true);
    ASSERT_TRUE(f.Show(f.Index("ONCE"), {0, 0}, {1000, 1000}, 256, 256));
    const QImage once = f.Draw(true);
    EXPECT_EQ(stacked, once);
    // Every distinct instance shows: the turned, mirrored and magnified ones reach apart. All
    // lie in one tile, where their placements follow one another.
    EXPECT_GT(CountPixels(once, ColorIndexToRgb(f.Layers[0].ColorIndex)), 20);
}

TEST(ShapeRenderer, OutlinesOfTensOfThousandsOfPointsAreDrawnWhenFittedIntoThePicture)
{
    // A circle given by many points (over several XY records) spans most of the picture, alone or
    // placed side by side, so every one is drawn whatever its point count: its four extreme
    // points are marked.
    constexpr int32_t R = 1000000;
    struct Case {
        int Points;
        int Placements;  // in a parent, three to a row; 0: the circle is shown itself
    };
    for (const Case c : {Case{20000, 0}, Case{60000, 0}, Case{20000, 5}}) {
        SCOPED_TRACE(std::to_string(c.Points) + " points, " + std::to_string(c.Placements) + " placements");
        std::vector<P> circle;
        for (int i = 0; i < c.Points; ++i) {
            const double a = 2.0 * M_PI * i / c.Points;
            circle.emplace_back(RoundToInt32(R * std::cos(a)), RoundToInt32(R * std::sin(a)));
        }
        std::vector<TPoint> centres{{0, 0}};
        GdsBuilder b;
        b.Begin().Structure("CIRCLE").Boundary().Layer(1).XYInRecords(circle).EndEl().EndStr();
        if (c.Placements > 0) {
            centres.clear();
            b.Structure("TOP");
            for (int k = 0; k < c.Placements; ++k) {
                centres.push_back({k % 3 * 3 * R, k / 3 * 3 * R});
                b.SrefElement("CIRCLE", {centres.back().X, centres.back().Y});
            }
            b.EndStr();
        }
        b.EndLib();
        TDrawFixture f;
        f.Load(b.Bytes());
        f.SetLayer(0, MakeTColor(255, 0, 0));
        const int32_t shown = f.Index(c.Placements > 0 ? "TOP" : "CIRCLE");
        const TSTRUCTURE& s = f.Stream().Structures[static_cast<size_t>(shown)];
        ASSERT_TRUE(f.Show(shown, {s.PointMin.X - R / 2, s.PointMin.Y - R / 2}, {s.PointMax.X + R / 2, s.PointMax.Y + R / 2}, 256, 256));
        const QImage picture = f.Draw(true);
        const auto markedNear = [&picture](TPoint pixel) {
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (picture.valid(pixel.X + dx, pixel.Y + dy) && picture.pixel(pixel.X + dx, pixel.Y + dy) == qRgb(255, 0, 0))
                        return true;
            return false;
        };
        for (const TPoint& centre : centres) {
            for (const TPoint extreme : {TPoint{R, 0}, TPoint{0, R}, TPoint{-R, 0}, TPoint{0, -R}}) {
                const TPoint pixel = CADToCanvasPoint(f.Image->View, {centre.X + extreme.X, centre.Y + extreme.Y});
                EXPECT_TRUE(markedNear(pixel)) << "circle at " << centre.X << "," << centre.Y << ", pixel " << pixel.X << "," << pixel.Y;
            }
        }
    }
}

TEST(ShapeRenderer, PathCentreLineIsDrawnOverItsFill)
{
    GdsBuilder b;
    b.Begin().Structure("TOP");
    b.PathElement(1, 40, {{20, 100}, {200, 100}});
    Box(b, 2, 250, 250, 5, 5);
    b.EndStr().EndLib();
    TDrawFixture f;
    f.Load(b.Bytes());
    f.SetLayer(0, MakeTColor(255, 0, 0), 4);
    ASSERT_TRUE(f.Show(0, {0, 0}, {256, 256}, 256, 256));
    const QImage picture = f.Draw();
    for (int x = 20; x < 200; ++x)
        ASSERT_EQ(picture.pixel(x, 156), qRgb(255, 0, 0)) << x;
    EXPECT_EQ(picture.pixel(100, 150), Black);  // the fill's hatch leaves gaps off the centre line
}

TEST(ShapeRenderer, HugePolygonsAreCutToTheTileAndFilledExactly)
{
    // A triangle 30 tile widths wide reaching far left and right of the picture.
    GdsBuilder b;
    b.Begin().Structure("TOP");
    b.BoundaryElement(1, {{-20000, 0}, {20000, 0}, {-20000, 40000}, {-20000, 0}});
    b.EndStr().EndLib();
    TDrawFixture f;
    f.Load(b.Bytes());
    f.SetLayer(0, MakeTColor(0, 255, 0), 1);
    ASSERT_TRUE(f.Show(0, {0, 0}, {256, 256}, 256, 256));
    const QImage picture = f.Draw();
    // The hypotenuse x + y = 20000 lies far outside: the whole picture is inside the triangle.
    EXPECT_EQ(CountPixels(picture, qRgb(0, 255, 0)), 256 * 256);
}

TEST(ShapeRenderer, ShapesLandWhereTheViewMapsThemInEveryOrientation)
{
    GdsBuilder b;
    b.Begin();
    Cell(b);
    b.Structure("TOP");
    b.SrefElement("CELL", {60, 70});
    b.EndStr().EndLib();
    TDrawFixture f;
    f.Load(b.Bytes());
    for (const bool mirror : {false, true}) {
        for (const int angle : {0, 90, 180, 270}) {
            SCOPED_TRACE(testing::Message() << mirror << " " << angle);
            f.Image->View.MirrorMode = mirror;
            f.Image->View.RotationAngle = angle;
            ASSERT_TRUE(f.Show(f.Index("TOP"), {0, 0}, {160, 160}, 256, 256));
            const QImage picture = f.Draw();
            const QRgb layer1 = ColorIndexToRgb(f.Layers[0].ColorIndex);
            // The corners of CELL's first box (placed at 60, 70) are marked where the view maps them.
            for (const TPoint corner : {TPoint{60, 70}, TPoint{100, 70}, TPoint{100, 80}}) {
                const TPoint pixel = CADToCanvasPoint(f.Image->View, corner);
                EXPECT_EQ(picture.pixel(pixel.X, pixel.Y), layer1) << corner.X << "," << corner.Y;
            }
        }
    }
}

TEST(ShapeRenderer, TurnedMirroredAndMagnifiedInstancesMatchTheirFlattenedShapes)
{
    struct TPlacement {
        double Angle;
        bool Mirror;
        double Mag;
    };
    const TPlacement placements[] = {{90, false, 1.0}, {180, true, 1.0}, {270, true, 2.0}, {0, true, 0.5}};
    for (const TPlacement& p : placements) {
        SCOPED_TRACE(testing::Message() << p.Angle << " " << p.Mirror << " " << p.Mag);
        const TPoint origin{120, 110};
        // The same shapes written out by hand.
        const auto place = [&](int x, int y) {
            const TPoint t = CalcMirrorAndRotate({RoundToInt32(x * p.Mag), RoundToInt32(y * p.Mag)}, p.Mirror, p.Angle);
            return P{origin.X + t.X, origin.Y + t.Y};
        };
        GdsBuilder b;
        b.Begin();
        Cell(b);
        b.Structure("PLACED");
        b.SrefElement("CELL", {origin.X, origin.Y}, p.Angle, p.Mirror ? 0x8000 : 0, p.Mag);
        Box(b, 9, 0, 0, 1, 1);
        Box(b, 9, 249, 249, 1, 1);
        b.EndStr().Structure("FLAT");
        const auto box = [&](uint16_t layer, int x, int y, int w, int h) {
            b.BoundaryElement(layer, {place(x, y), place(x + w, y), place(x + w, y + h), place(x, y + h), place(x, y)});
        };
        box(1, 0, 0, 40, 10);
        box(2, 0, 10, 10, 30);
        b.BoundaryElement(3, {place(12, 12), place(36, 12), place(12, 30), place(12, 12)});
        Box(b, 9, 0, 0, 1, 1);
        Box(b, 9, 249, 249, 1, 1);
        b.EndStr().EndLib();
        TDrawFixture f;
        f.Load(b.Bytes());
        for (int slot = 0; slot < 3; ++slot)
            f.SetLayer(slot, ColorPaletteRGB[static_cast<size_t>(slot * 5)], slot == 1 ? 1 : 0);
        ASSERT_TRUE(f.Show(f.Index("PLACED"), {0, 0}, {250, 250}, 256, 256));
        const QImage placed = f.Draw();
        ASSERT_TRUE(f.Show(f.Index("FLAT"), {0, 0}, {250, 250}, 256, 256));
        const QImage flat = f.Draw();
        EXPECT_GT(CountPixels(placed, ColorIndexToRgb(f.Layers[0].ColorIndex)), 20);
        EXPECT_EQ(placed, flat);
    }
}

TEST(ShapeRenderer, ArraysMatchTheirElementsPlacedOneByOne)
{
    struct TArray {
        int Cols, Rows;
        P Col, Row;  // parent-coordinate step of a column and of a row
        double Angle;
        bool Mirror;
    };
    const TArray arrays[] = {
        {1, 9, {0, 0}, {0, 30}, 0, false},     // one column: no column pitch
        {7, 1, {35, 0}, {0, 0}, 0, false},     // one row
        {4, 5, {0, 45}, {-50, 0}, 90, false},  // turned: columns run up, rows to the left
        {5, 3, {-48, 0}, {0, 55}, 180, true},
        {3, 6, {0, -47}, {52, 0}, 270, true},
    };
    for (const TArray& a : arrays) {
        SCOPED_TRACE(testing::Message() << a.Cols << "x" << a.Rows << " " << a.Angle << " " << a.Mirror);
        const P origin{130, 120};
        const uint16_t strans = a.Mirror ? 0x8000 : 0;
        GdsBuilder b;
        b.Begin();
        Cell(b);
        b.Structure("ARRAY");
        b.ArefElement("CELL", static_cast<uint16_t>(a.Cols), static_cast<uint16_t>(a.Rows), origin,
                      {origin.first + a.Col.first * a.Cols, origin.second + a.Col.second * a.Cols},
                      {origin.first + a.Row.first * a.Rows, origin.second + a.Row.second * a.Rows}, a.Angle, strans);
        b.EndStr().Structure("ONEBYONE");
        for (int c = 0; c < a.Cols; ++c)
            for (int r = 0; r < a.Rows; ++r)
                b.SrefElement("CELL", {origin.first + c * a.Col.first + r * a.Row.first, origin.second + c * a.Col.second + r * a.Row.second},
                              a.Angle, strans);
        b.EndStr().EndLib();
        TDrawFixture f;
        f.Load(b.Bytes());
        ASSERT_TRUE(f.Show(f.Index("ARRAY"), {-150, -160}, {450, 440}, 256, 256));
        const QImage arrayPicture = f.Draw(true);
        ASSERT_TRUE(f.Show(f.Index("ONEBYONE"), {-150, -160}, {450, 440}, 256, 256));
        EXPECT_EQ(arrayPicture, f.Draw(true));
        EXPECT_GT(CountPixels(arrayPicture, ColorIndexToRgb(f.Layers[0].ColorIndex)), 20 * a.Cols * a.Rows);
    }
}

namespace {

// Many shapes on few layers: boxes, paths, polygons, arrays of a turned cell.
QByteArray BusyLayout()
{
    GdsBuilder b;
    b.Begin();
    Cell(b);
    b.Structure("TOP");
    for (int k = 0; k < 400; ++k) {
        const int x = (k * 37) % 1900, y = (k * 53) % 1900;
        Box(b, static_cast<uint16_t>(1 + k % 3), x, y, 5 + k % 90, 3 + (k * 7) % 60);
        if (k % 5 == 0)
            b.PathElement(static_cast<uint16_t>(1 + k % 2), 6, {{x, y}, {x + 80, y}, {x + 80, y + 40 + k % 30}});
        if (k % 7 == 0)
            b.BoundaryElement(3, {{x, y}, {x + 60, y + 10}, {x + 30, y + 50}, {x, y}});
        if (k % 11 == 0)
            b.TextElement(QByteArray("T") + QByteArray::number(k), {x, y});
    }
    b.ArefElement("CELL", 12, 9, {100, 100}, {100 + 12 * 60, 100}, {100, 100 + 9 * 55}, 90, 0x8000);
    b.SrefElement("CELL", {1500, 300}, 270, 0, 3.0);
    b.EndStr().EndLib();
    return b.Bytes();
}

std::vector<QImage> AllTiles(const TLayoutImage& image)
{
    std::vector<QImage> tiles;
    for (const auto& column : image.DevidedBitmaps)
        for (const TDevidedBitmap& tile : column)
            tiles.push_back(tile.Bitmap.copy());
    return tiles;
}

}  // namespace

TEST(ShapeRenderer, OneThreadAndAllThreadsGiveIdenticalPictures)
{
    TDrawFixture f;
    f.Load(BusyLayout());
    f.SetLayer(0, MakeTColor(255, 0, 0), 7);
    f.SetLayer(1, MakeTColor(0, 255, 0), 1);
    f.Data->IsDrawGrid = true;
    f.Data->AxisLineMode = 1;
    f.Data->TextVisible = true;
    f.Data->TextSkipMode = 0;
    // All levels, and the top level only with frames and names of the placed cells.
    for (const int16_t hierarchy : {int16_t{1023}, int16_t{0}}) {
        f.Data->DisplayHierarchy = hierarchy;
        ASSERT_TRUE(f.Show(f.Index("TOP"), {-200, -200}, {1200, 1100}, 500, 400));
        std::vector<QImage> serial;
        {
            const TParallelForSerialScope oneThread;
            f.Draw(true);
            serial = AllTiles(*f.Image);
        }
        ASSERT_TRUE(f.Show(f.Index("TOP"), {-200, -200}, {1200, 1100}, 500, 400));
        f.Draw(true);
        EXPECT_TRUE(AllTiles(*f.Image) == serial) << hierarchy;
    }
}

TEST(ShapeRenderer, SpatialIndexGivesTheSamePictureAsTheLayerLists)
{
    TDrawFixture plain;
    plain.Load(BusyLayout());
    TDrawFixture indexed;
    indexed.Load(BusyLayout(), 0);
    ASSERT_GE(indexed.Stream().Structures[static_cast<size_t>(indexed.Index("TOP"))].DevidedStructureByLayerIndex, 0);
    ASSERT_GE(indexed.Stream().Structures[static_cast<size_t>(indexed.Index("CELL"))].DevidedStructureByLayerIndex, 0);
    for (const TPoint& corner : {TPoint{-200, -200}, TPoint{333, 517}, TPoint{1400, 200}}) {
        for (const int angle : {0, 90}) {
            SCOPED_TRACE(testing::Message() << corner.X << "," << corner.Y << " " << angle);
            plain.Image->View.RotationAngle = indexed.Image->View.RotationAngle = angle;
            ASSERT_TRUE(plain.Show(plain.Index("TOP"), corner, {corner.X + 700, corner.Y + 500}, 300, 256));
            ASSERT_TRUE(indexed.Show(indexed.Index("TOP"), corner, {corner.X + 700, corner.Y + 500}, 300, 256));
            EXPECT_EQ(plain.Draw(true), indexed.Draw(true));
            EXPECT_TRUE(AllTiles(*plain.Image) == AllTiles(*indexed.Image));
        }
    }
}
