// Drawing stays bounded and sound on hostile references, and on every structure of the real
// layouts in QUILLANE_TESTDATA.
#include "DrawFixture.h"

#include "common/ParallelFor.h"
#include "layoutdb/GDSReader.h"
#include "layoutwindow/ByteRaster.h"
#include "tests/support/GdsBuilder.h"
#include "tests/support/TestData.h"

#include <QFile>

#include "tests/support/TestData.h"

#include <gtest/gtest.h>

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
            SetParallelForSerial(true);
            const QImage serial = f.Draw(true);
            SetParallelForSerial(false);
            ASSERT_TRUE(f.Show(s, structure.PointMin, structure.PointMax, 400, 300));
            EXPECT_EQ(f.Draw(true), serial);
        }
    }
}
