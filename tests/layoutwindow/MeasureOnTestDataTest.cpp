// The polygon-data tool on real layouts: the pruned walk gives the literal walk's text at a grid
// of points, fitted and zoomed in.
#include "MeasureFixture.h"
#include "common/ParallelFor.h"
#include "layoutwindow/PolygonData.h"
#include "tests/support/TestData.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

TEST(MeasureOnTestData, PrunedPolygonDataEqualsTheLiteralWalk)
{
    SKIP_WITHOUT_TEST_DATA();
    struct Case {
        const char* file;
        int grid;  // points per side
    };
    // ringo.gds gets a 12 x 12 grid of probes per layer and zoom pass and the other file 3 x 3, so
    // the first gives 2 layers x 2 passes x 144 = 576 probe pairs.
    for (const Case c : {Case{"ringo.gds", 12}, Case{"sram_2p_1024x32.gds", 3}}) {
        SCOPED_TRACE(c.file);
        QFile file(TestDataDir() + QStringLiteral("/") + QString::fromLatin1(c.file));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        TMeasureFixture f;
        f.Load(file.readAll());
        TGDS2Stream& stream = f.Stream();
        // The shown structure is the one with the most elements below it; the comparison is
        // strict, so on a tie the lowest index is kept.
        int32_t top = 0;
        for (int32_t i = 0; i < static_cast<int32_t>(stream.Structures.size()); ++i)
            if (stream.Structures[static_cast<size_t>(i)].TotalElementCount > stream.Structures[static_cast<size_t>(top)].TotalElementCount)
                top = i;
        const TSTRUCTURE& shown = stream.Structures[static_cast<size_t>(top)];
        // The two layers with the most shapes below the structure.
        std::array<int, LayerSlotCount> order{};
        // order starts as the identity and is sorted by descending shape count, so order[0] and
        // order[1] are the two busiest layer slots of the shown structure.
        for (int s = 0; s < LayerSlotCount; ++s)
            order[static_cast<size_t>(s)] = s;
        std::sort(order.begin(), order.end(), [&](int a, int b) { return shown.TotalShapesCountByLayer[static_cast<size_t>(a)] > shown.TotalShapesCountByLayer[static_cast<size_t>(b)]; });
        int hits = 0;
        // Pass 0 probes the fitted view; pass 3 zooms in three times about the picture centre
        // (400, 300), re-initialising the structure bitmap after each step so the context built
        // below reads the new view.
        for (const int zoomSteps : {0, 3}) {
            // Show runs again before each pass, so the zoomed pass starts from the fitted view and
            // not from where the previous pass left it.
            ASSERT_TRUE(f.Show(top, shown.PointMin, shown.PointMax, 800, 600));
            for (int k = 0; k < zoomSteps; ++k) {
                ZoomStepRectangle(f.Image->View, {400, 300}, true);
                ASSERT_TRUE(f.Image->DrawStructureBitmapInit(top, *f.Data, f.Layers));
            }
            struct Probe {
                int Slot;
                TPoint Pixel;
                TPolygonDataResult Pruned, Literal;
            };
            std::vector<Probe> probes;
            // For grid 12, i = 1 gives x = 800 / 13 + 3 = 64 and y = 600 / 13 + 1 = 47; i and j
            // run 1..grid, so no probe sits on the picture border.
            for (const int slot : {order[0], order[1]})
                for (int i = 1; i <= c.grid; ++i)
                    for (int j = 1; j <= c.grid; ++j)
                        probes.push_back({slot, {800 * i / (c.grid + 1) + 3, 600 * j / (c.grid + 1) + 1}, {}, {}});
            // The probes read the same data set and share nothing else: they run side by side.
            const TMeasureContext context = f.Context();
            // The bounds are 0 and size - 1, each n indexes one probe, and only that call writes
            // it.
            ParallelFor(0, static_cast<int>(probes.size()) - 1, [&](int n) {
                Probe& p = probes[static_cast<size_t>(n)];
                p.Pruned = GetPolygonData(context, p.Slot, p.Pixel, TPolygonDataMode::PeaksAndCenter);
                // The trailing true asks for the literal walk; its text must match the pruned
                // walk's text for every probe.
                p.Literal = GetPolygonData(context, p.Slot, p.Pixel, TPolygonDataMode::PeaksAndCenter, true);
            });
            for (const Probe& p : probes) {
                // Only the text lines are compared; hits adds the polygons the pruned walk found
                // over both passes and both layers.
                ASSERT_EQ(p.Pruned.Lines, p.Literal.Lines) << "slot " << p.Slot << " at " << p.Pixel.X << ", " << p.Pixel.Y;
                hits += static_cast<int>(p.Pruned.Polygons.size());
            }
        }
        // At least one probe must land on a shape, otherwise every equality above could hold with
        // empty results.
        EXPECT_GT(hits, 0);
    }
}
