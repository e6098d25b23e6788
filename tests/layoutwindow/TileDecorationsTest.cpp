// Axis lines, grid points and the placement of instance names.
#include "DrawFixture.h"

#include "layoutwindow/TileDecorations.h"
#include "tests/support/GdsBuilder.h"

#include <gtest/gtest.h>

namespace {

const QRgb Black = qRgb(0, 0, 0);
const QRgb White = qRgb(255, 255, 255);
const QRgb Grey = qRgb(204, 204, 204);

// A structure with one small box in the top-right corner of the view 0..256.
QByteArray CornerBox()
{
    GdsBuilder b;
    b.Begin().Structure("TOP");
    b.BoundaryElement(1, {{251, 251}, {255, 251}, {255, 255}, {251, 255}, {251, 251}});
    b.EndStr().EndLib();
    return b.Bytes();
}

// A picture of the corner box with a grid of 10 units (0.01 micrometre at 1 nm units), a major
// step of 10 minor steps, zoom 1.
QImage GridPicture(TColor background, int majorGrid, double minorGrid = 0.01)
{
    TDrawFixture f;
    f.Load(CornerBox());
    f.Data->BackGroundColor = background;
    f.Data->GridColor = 0xCCCCCC;
    f.Data->IsDrawGrid = true;
    f.Data->MinorGrid = minorGrid;
    f.Data->MajorGrid = majorGrid;
    f.Data->PixelPerMinorGrid = 5;
    EXPECT_TRUE(f.Show(0, {0, 0}, {256, 256}, 256, 256));
    return f.Draw();
}

}  // namespace

TEST(TileDecorations, GridPointsOnBlackAndWhite)
{
    const QImage black = GridPicture(0x000000, 10);
    // A minor point (30, 40) is one pixel; a major point (100, 100) a three-pixel cross.
    EXPECT_EQ(black.pixel(30, 216), Grey);
    EXPECT_EQ(black.pixel(31, 216), Black);
    EXPECT_EQ(black.pixel(30, 217), Black);
    for (const auto& [x, y] : {std::pair{99, 156}, std::pair{101, 156}, std::pair{100, 155}, std::pair{100, 157}})
        EXPECT_EQ(black.pixel(x, y), Grey);
    EXPECT_EQ(black.pixel(102, 156), Black);

    const QImage white = GridPicture(0xFFFFFF, 10);
    // On white a minor point is a three-pixel cross and a major one seven pixels across.
    EXPECT_EQ(white.pixel(31, 216), Grey);
    EXPECT_EQ(white.pixel(32, 216), White);
    EXPECT_EQ(white.pixel(31, 217), White);
    EXPECT_EQ(white.pixel(103, 156), Grey);
    EXPECT_EQ(white.pixel(100, 153), Grey);
    EXPECT_EQ(white.pixel(104, 156), White);
}

TEST(TileDecorations, GridSettingsThatWouldDivideByZero)
{
    // MajorGrid 0: minor points only, no major crosses.
    const QImage noMajor = GridPicture(0x000000, 0);
    EXPECT_EQ(noMajor.pixel(100, 156), Grey);
    EXPECT_EQ(noMajor.pixel(101, 156), Black);
    // MinorGrid 0 or below: no grid at all.
    for (const double minor : {0.0, -0.01})
        EXPECT_EQ(CountPixels(GridPicture(0x000000, 10, minor), Grey), 0) << minor;
    EXPECT_FALSE(GridZoomThreshold(1e-9, 0.0, 5).has_value());
    // PixelPerMinorGrid below 1 counts as 1: a step must still be a pixel long.
    EXPECT_EQ(*GridZoomThreshold(1e-9, 1.0, 0), *GridZoomThreshold(1e-9, 1.0, 1));
}

TEST(TileDecorations, AxisLinesThroughTheOriginOrTheCentre)
{
    TDrawFixture f;
    f.Load(CornerBox());
    f.Data->AxisColor = 0x00FF00;
    f.Data->AxisLineMode = 1;
    ASSERT_TRUE(f.Show(0, {-100, -50}, {156, 206}, 256, 256));
    QImage picture = f.Draw();
    const QRgb green = qRgb(0, 255, 0);
    // The structure origin lies at pixel (100, 206).
    EXPECT_EQ(picture.pixel(100, 3), green);
    EXPECT_EQ(picture.pixel(250, 206), green);
    EXPECT_EQ(picture.pixel(101, 3), Black);

    f.Data->AxisLineMode = 2;
    picture = f.Draw();
    EXPECT_EQ(picture.pixel(128, 10), green);
    EXPECT_EQ(picture.pixel(10, 128), green);
    EXPECT_EQ(picture.pixel(100, 3), Black);

    f.Image->SnapshotMode = true;
    f.Image->SnapshotShowOrigin = false;
    picture = f.Draw();
    EXPECT_EQ(CountPixels(picture, green), 0);
}

namespace {

// Texts measure 5 pixels per character and 20 pixels high at 20 points, in proportion at other
// sizes.
TSize FixedMeasure(const QString& text, int points)
{
    return {static_cast<int32_t>(text.size()) * 5 * points / 20, points};
}

}  // namespace

TEST(TileDecorations, NameSizeAndPlacement)
{
    // A frame 200 x 100 with a name of 100 x 20 pixels at 20 points: rw = 6, rh = 2; 26 points is
    // the first size below the limits 160 and 80.
    const QString name(20, u'N');
    TNameLayout layout = LayoutFrameName(0, 200, 0, 100, 0, false, name, {}, 1.0f, FixedMeasure);
    ASSERT_TRUE(layout.Drawn);
    EXPECT_EQ(layout.SizeIndex, 13);
    EXPECT_EQ(layout.Width, 156);
    EXPECT_EQ(layout.Height, 52);
    EXPECT_EQ(layout.Left, 100 - 78);
    EXPECT_EQ(layout.Top, 50 - 26);
    EXPECT_EQ(layout.Right, 100 + 78);
    EXPECT_EQ(layout.Bottom, 50 + 26);

    // The magnification line adds its height to the choice of size.
    const TNameLayout twoLines = LayoutFrameName(0, 200, 0, 100, 0, false, name, "(x2)", 1.0f, FixedMeasure);
    ASSERT_TRUE(twoLines.Drawn);
    EXPECT_LT(twoLines.SizeIndex, layout.SizeIndex);

    // Too small for 7 points, or turned by another angle: the frame has no name.
    EXPECT_FALSE(LayoutFrameName(0, 30, 0, 100, 0, false, name, {}, 1.0f, FixedMeasure).Drawn);
    EXPECT_FALSE(LayoutFrameName(0, 200, 0, 100, 450, false, name, {}, 1.0f, FixedMeasure).Drawn);

    // Turned by 90 degrees the name runs up the frame: a tall frame takes it, a wide one not.
    EXPECT_TRUE(LayoutFrameName(0, 100, 0, 200, 900, false, name, {}, 1.0f, FixedMeasure).Drawn);
    EXPECT_FALSE(LayoutFrameName(0, 200, 0, 40, 900, false, name, {}, 1.0f, FixedMeasure).Drawn);

    // In every turn the name is centred on the frame; mirroring exchanges the edges across the
    // text line.
    for (const int angle : {0, 900, 1800, 2700}) {
        for (const bool mirrored : {false, true}) {
            SCOPED_TRACE(testing::Message() << angle << " " << mirrored);
            const TNameLayout l = LayoutFrameName(10, 310, 20, 320, angle, mirrored, name, {}, 1.0f, FixedMeasure);
            ASSERT_TRUE(l.Drawn);
            EXPECT_EQ((l.Left + l.Right) / 2, 160);
            EXPECT_EQ((l.Top + l.Bottom) / 2, 170);
            const bool level = angle == 0 || angle == 1800;
            EXPECT_EQ(std::abs(l.Right - l.Left), (level ? l.Width : l.Height) / 2 * 2);
            EXPECT_EQ(level ? l.Top > l.Bottom : l.Left > l.Right, mirrored);
        }
    }
    // The drawn box shrinks with the display scale.
    const TNameLayout scaled = LayoutFrameName(0, 200, 0, 100, 0, false, name, {}, 2.0f, FixedMeasure);
    EXPECT_EQ(scaled.Right - scaled.Left, 78);
}

namespace {

// TOP places the 30 x 30 cell C at each point given.
QByteArray Placements(const std::vector<GdsBuilder::Point>& at)
{
    GdsBuilder b;
    b.Begin().Structure("C").BoundaryElement(1, {{0, 0}, {30, 0}, {30, 30}, {0, 30}, {0, 0}}).EndStr();
    b.Structure("TOP");
    for (const GdsBuilder::Point& p : at)
        b.SrefElement("C", p);
    b.EndStr().EndLib();
    return b.Bytes();
}

}  // namespace

// Names that lie apart are all written, however many share a tile (the tile's area bounds
// them); a stack of overlapping names stops after a bounded number.
TEST(TileDecorations, EveryNameApartFromTheOthersIsWrittenAndAStackIsBounded)
{
    std::vector<GdsBuilder::Point> grid;
    for (int i = 0; i < 63; ++i)
        for (int j = 0; j < 44; ++j)
            grid.push_back({i * 32, j * 32});
    TDrawFixture f;
    f.Load(Placements(grid));
    f.Data->DisplayHierarchy = 0;
    // One structure unit to a pixel: tile (4, 4) holds the pixels 0..499 x 0..349.
    ASSERT_TRUE(f.Show(f.Index("TOP"), {0, 0}, {2000, 1400}, 2000, 1400));
    TDevidedBitmap& tile = f.Image->DevidedBitmaps[4][4];
    ASSERT_EQ(tile.X, 0);
    ASSERT_EQ(tile.Y, 0);
    const TTileWalk walk = WalkTilePlacements(f.Context(), tile);
    tile.Bitmap.fill(Black);
    DrawSrefFrames(f.Context(), tile, walk);
    int inside = 0;
    int named = 0;
    for (const GdsBuilder::Point& p : grid) {
        const int left = p.first, right = p.first + 30, top = 1400 - p.second - 30, bottom = 1400 - p.second;
        if (right >= tile.Bitmap.width() || bottom >= tile.Bitmap.height() || top < 0)
            continue;
        ++inside;
        bool ink = false;
        for (int x = left + 2; x <= right - 2 && !ink; ++x)
            for (int y = top + 2; y <= bottom - 2 && !ink; ++y)
                ink = tile.Bitmap.pixel(x, y) != Black;
        named += ink;
    }
    EXPECT_GT(inside, 128);
    EXPECT_EQ(named, inside) << "every frame on the tile shows its name";

    // A thousand instances a unit apart along the picture's diagonal: their names lie on one another.
    std::vector<GdsBuilder::Point> stack;
    for (int k = 0; k < 1000; ++k)
        stack.push_back({k, 1000 - k});
    TDrawFixture g;
    g.Load(Placements(stack));
    g.Data->DisplayHierarchy = 0;
    ASSERT_TRUE(g.Show(g.Index("TOP"), {0, 0}, {1030, 1030}, 1030, 1030));
    TDevidedBitmap& stacked = g.Image->DevidedBitmaps[5][5];
    const TTileWalk crowd = WalkTilePlacements(g.Context(), stacked);
    ASSERT_GT(crowd.Frames.size(), 200u);
    EXPECT_LT(DrawSrefFrames(g.Context(), stacked, crowd), 200) << "names on names stop at a bound";
}
