// quillane_bench draw: reads a file, runs the post-load passes and draws one structure fitted
// into a picture exactly as a layout window's full redraw does, timing the visible picture and
// the outer ring.
#include "bench/BenchCommands.h"

#include "bench/BenchLayout.h"

#include <algorithm>
#include <cstdio>
#include <memory>

int BenchDraw(const QStringList& arguments)
{
    QStringList args = arguments;
    // Texts are drawn as with the program's Show Text button down.
    const bool texts = args.removeAll(QStringLiteral("--texts")) > 0;
    QString pngFile;
    const int pngAt = static_cast<int>(args.indexOf(QStringLiteral("--png")));
    if (pngAt >= 0) {
        if (pngAt + 1 >= args.size()) {
            std::fprintf(stderr, "usage: quillane_bench draw FILE [STRUCTURE] [WIDTH HEIGHT] [--texts] [--png OUT]\n");
            return 2;
        }
        pngFile = args[pngAt + 1];
        args.remove(pngAt, 2);
    }
    int width = 0;
    int height = 0;
    if (const int code = ParsePictureArguments(args, "draw FILE [STRUCTURE] [WIDTH HEIGHT] [--texts] [--png OUT]", width, height))
        return code;

    TBenchLayout layout;
    if (!LoadBenchLayout(args[0], args.size() >= 2 ? args[1] : QString(), layout))
        return 1;
    layout.Data->TextVisible = texts;
    std::printf("load_ms %.1f\n", layout.LoadMs);
    const TSTRUCTURE& shown = layout.Shown();
    std::printf("structure %s\n", qPrintable(shown.StructureName));

    auto image = std::make_unique<TLayoutImage>();
    TRenderContext context;
    const TBenchRedraw redraw = BenchRedraw(layout, *image, shown.PointMin, shown.PointMax, width, height, context);
    const double drawMs = redraw.DrawMs;
    const double outerMs = redraw.OuterMs;
    std::printf("draw_ms %.1f\n", drawMs);
    std::printf("outer_ms %.1f\n", outerMs);
    std::printf("total_ms %.1f\n", drawMs + outerMs);
    std::printf("zoom %.9g\n", static_cast<double>(image->View.DisplayZoomRatio));
    // Tiles stopped at one of their limits, and the most shape work spent on one tile.
    int unfinished = 0;
    int64_t workMax = 0;
    for (const auto& column : image->DevidedBitmaps)
        for (const TDevidedBitmap& tile : column) {
            unfinished += tile.Drawn && tile.Unfinished != 0 ? 1 : 0;
            workMax = std::max(workMax, tile.ShapeWork);
        }
    std::printf("unfinished_tiles %d\n", unfinished);
    std::printf("tile_work_max %lld\n", static_cast<long long>(workMax));
    if (!pngFile.isEmpty() && !image->CADImage.Image().save(pngFile, "PNG")) {
        std::fprintf(stderr, "error: cannot write %s\n", qPrintable(pngFile));
        return 1;
    }
    return 0;
}
