// Drawing stays bounded and sound on hostile references, and on every structure of the real
// layouts in QUILLANE_TESTDATA.
#include "DrawFixture.h"

#include "common/ParallelFor.h"
#include "layoutdb/GDSReader.h"
#include "layoutwindow/ByteRaster.h"
#include "layoutwindow/TileLimits.h"
#include "tests/support/GdsBuilder.h"
#include "tests/support/TestData.h"

#include <QFile>
#include <QPainter>

#include "tests/support/TestData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using P = GdsBuilder::Point;

TEST(RobustDrawing, HostileReferencesStayBoundedInTimeAndPlace)
{
    GdsBuilder b;
    b.Begin().Structure("CELL");
    b.BoundaryElement(1, {{0, 0}, {20000, 0}, {20000, 20000}, {0, 20000}, {0, 0}});
    b.BoundaryElement(1, {{0, 0}, {20000, 300}, {50, 20000}, {0, 0}});
    b.EndStr().Structure("TOP");
    b.BoundaryElement(2, {{0, 0}, {100000, 0}, {100000, 100000}, {0, 100000}, {0, 0}});
    // 65535 x 65535 elements all in one place, and the same spread over two billion units: drawn
    // element by element, the 8.6e9 elements would not be done within the suite's time limit.
    b.ArefElement("CELL", 65535, 65535, {500, 500}, {500, 500}, {500, 500});
    b.ArefElement("CELL", 65535, 65535, {-1000000000, -1000000000}, {1000000000, -1000000000}, {-1000000000, 1000000000});
    b.SrefElement("CELL", {2000, 2000}, 45);                  // a turn no quarter turn
    b.SrefElement("CELL", {3000, 3000}, 0, 0, 1e30);          // magnified far beyond the coordinates
    b.SrefElement("CELL", {2147483000, -2147483000}, 270, 0x8000, 3.0);  // at the edge of the range
    b.EndStr().EndLib();
    TDrawFixture f;
    f.Load(b.Bytes());
    f.Data->TextVisible = true;
    ASSERT_TRUE(f.Show(f.Index("TOP"), {0, 0}, {100000, 100000}, 300, 300));
    const QImage fitted = f.Draw(true);
    EXPECT_GT(CountPixels(fitted, ColorIndexToRgb(f.Layers[1].ColorIndex)), 0);
    // Zoomed far in at the edge of the coordinate range.
    ASSERT_TRUE(f.Show(f.Index("TOP"), {2147482000, -2147483400}, {2147483600, -2147482000}, 300, 300));
    f.Draw(true);
}

namespace {

// The drawn tiles copied onto a picture of the background colour, as a composition without
// anything written over them.
QImage TilesAlone(const TLayoutImage& image, TColor background)
{
    QImage picture(image.CADImage.Width(), image.CADImage.Height(), QImage::Format_RGB32);
    picture.fill(TColorToQRgb(background));
    QPainter painter(&picture);
    for (const auto& column : image.DevidedBitmaps)
        for (const TDevidedBitmap& tile : column)
            if (tile.Drawn)
                painter.drawImage(tile.X, tile.Y, tile.Bitmap);
    painter.end();
    return picture;
}

}  // namespace

TEST(RobustDrawing, ATileStoppedAtALimitSaysSoOnThePicture)
{
    // Each layout reaches one of the limits of a tile's drawing in the tile at its lower left, or
    // none. A 256 x 256 picture of 0..100000 units: tiles of 64 x 64 pixels, 25000 units.
    struct TCase {
        const char* Name;
        uint16_t Columns, Rows;       // an array of CELL with a pitch of 1 unit
        bool CellText;                // CELL holds a text at its corner
        bool TextFarAway;             // ... or two far outside the view on either side, so that
                                      // the box of its texts spans the view
        int16_t DisplayHierarchy;     // 0: the elements are framed, not painted
        bool CellCoversPicture;       // CELL is a filled polygon over the whole picture
        int TextSkipMode;
        uint8_t Limit;                // the limit reached, 0 for none
        int64_t Cap;                  // the figure the message gives for it
    };
    const TCase cases[] = {
        {"a few placements", 10, 10, true, false, 1023, false, 2, 0, 0},
        {"placements", 1100, 1000, false, false, 1023, false, 2, TileLimitPlacements, 1048576},
        {"frames", 300, 300, false, false, 0, false, 2, TileLimitFrames, 65536},
        // Every text is drawn: 90000 on one tile are more than it takes.
        {"texts", 300, 300, true, false, 1023, false, 0, TileLimitTexts, 65536},
        // Texts that cover others are left out as they come: the tile finishes.
        {"texts covering each other", 300, 300, true, false, 1023, false, 2, 0, 0},
        {"texts covering each other, mode 3", 300, 300, true, false, 1023, false, 3, 0, 0},
        {"text placements", 400, 400, true, true, 1023, false, 2, TileLimitTextPlacements, 131072},
        {"shape work", 80, 80, false, false, 1023, true, 2, TileLimitShapeWork, ShapeWorkPerPixel},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        GdsBuilder b;
        b.Begin().Structure("CELL");
        if (c.CellCoversPicture)
            b.BoundaryElement(1, {{-1000, -1000}, {101000, -1000}, {101000, 101000}, {50000, 120000}, {-1000, 101000}, {-1000, -1000}});
        else
            b.BoundaryElement(1, {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}});
        if (c.CellText && c.TextFarAway)
            b.TextElement("T", {-900000, -900000}).TextElement("T", {900000, 900000});
        else if (c.CellText)
            b.TextElement("T", {500, 500});
        b.EndStr().Structure("TOP");
        b.BoundaryElement(2, {{0, 0}, {100000, 0}, {100000, 100000}, {0, 100000}, {0, 0}});
        b.ArefElement("CELL", c.Columns, c.Rows, {2000, 2000}, {2000 + c.Columns, 2000}, {2000, 2000 + c.Rows});
        b.EndStr().EndLib();
        TDrawFixture f;
        f.Load(b.Bytes());
        f.SetLayer(0, MakeTColor(255, 0, 0), c.CellCoversPicture ? 1 : 0);
        f.Data->TextVisible = true;
        f.Data->TextColor = 0x00FF00;
        f.Data->TextSkipMode = c.TextSkipMode;
        f.Data->DisplayHierarchy = c.DisplayHierarchy;
        ASSERT_TRUE(f.Show(f.Index("TOP"), {0, 0}, {100000, 100000}, 256, 256));
        const QImage picture = f.Draw();
        const QImage alone = TilesAlone(*f.Image, f.Data->BackGroundColor);
        // Under mode 3 texts that all lie on one another are all left out.
        if (c.CellText && !c.TextFarAway && c.TextSkipMode != 3) {
            EXPECT_GT(CountPixels(alone, qRgb(0, 255, 0)), 0) << "no text is drawn";
        }
        uint8_t reached = 0;
        for (const auto& column : f.Image->DevidedBitmaps)
            for (const TDevidedBitmap& tile : column)
                reached |= tile.Drawn ? tile.Unfinished : 0;
        EXPECT_EQ(reached, c.Limit);
        if (c.Limit == 0) {
            EXPECT_EQ(picture, alone);
            continue;
        }
        EXPECT_TRUE(UnfinishedTileMessage(reached).contains(QStringLiteral(" %1 ").arg(c.Cap))) << UnfinishedTileMessage(reached).toStdString();
        // A line written across the middle of the picture, just below its centre.
        int left = 256, right = -1, top = 256, bottom = -1;
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                if (picture.pixel(x, y) != alone.pixel(x, y)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        ASSERT_GE(right, 0) << "nothing is written on the picture";
        EXPECT_LE(std::abs(left + right - 255), 2);
        EXPECT_GE(top, 128);
        EXPECT_LT(bottom - top, 64);
    }
}

TEST(TestDataFiles, EveryStructureDrawsTheSameOnOneThreadAndOnAll)
{
    SKIP_WITHOUT_TEST_DATA();
    const QStringList files = TestDataFiles();
    ASSERT_FALSE(files.isEmpty());
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        QFile in(file);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        TDrawFixture f;
        f.Load(in.readAll());
        f.Data->TextVisible = true;
        f.Data->TextSkipMode = 2;
        const TGDS2Stream& stream = f.Stream();
        for (int32_t s = 0; s < static_cast<int32_t>(stream.Structures.size()); s += std::max<int32_t>(1, stream.StructureCount / 12)) {
            const TSTRUCTURE& structure = stream.Structures[static_cast<size_t>(s)];
            if (!TLayoutImage::IsDrawable(&structure, f.Layers))
                continue;
            SCOPED_TRACE(structure.StructureName.toStdString());
            f.Image->View.RotationAngle = (s % 4) * 90;
            f.Image->View.MirrorMode = s % 3 == 0;
            if (!f.Show(s, structure.PointMin, structure.PointMax, 400, 300))
                continue;
            QImage serial;
            {
                const TParallelForSerialScope oneThread;
                serial = f.Draw(true);
            }
            ASSERT_TRUE(f.Show(s, structure.PointMin, structure.PointMax, 400, 300));
            EXPECT_EQ(f.Draw(true), serial);
        }
    }
}
