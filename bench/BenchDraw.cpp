// quillane_bench draw: reads a file, runs the post-load passes and draws one structure fitted
// into a picture exactly as a layout window's full redraw does, timing the visible picture and
// the outer ring.
#include "bench/BenchCommands.h"

#include "layoutdb/GDSReader.h"
#include "layoutdb/LayerTable.h"
#include "layoutdb/MainFormData.h"
#include "layoutdb/ReferenceGraph.h"
#include "layoutdb/SpatialIndex.h"
#include "layoutdb/StructurePasses.h"
#include "layoutwindow/LayoutImage.h"

#include <QElapsedTimer>

#include <cstdio>
#include <memory>

namespace {

double Milliseconds(const QElapsedTimer& timer) { return static_cast<double>(timer.nsecsElapsed()) / 1e6; }

}  // namespace

int32_t LargestStructure(const TGDS2Stream& stream)
{
    int32_t best = -1;
    for (int32_t i = 0; i < static_cast<int32_t>(stream.Structures.size()); ++i)
        if (best < 0 || stream.Structures[static_cast<size_t>(i)].TotalElementCount > stream.Structures[static_cast<size_t>(best)].TotalElementCount)
            best = i;
    return best;
}

int BenchDraw(const QStringList& arguments)
{
    QStringList args = arguments;
    QString pngFile;
    const int pngAt = static_cast<int>(args.indexOf(QStringLiteral("--png")));
    if (pngAt >= 0) {
        if (pngAt + 1 >= args.size()) {
            std::fprintf(stderr, "usage: quillane_bench draw FILE [STRUCTURE] [WIDTH HEIGHT] [--png OUT]\n");
            return 2;
        }
        pngFile = args[pngAt + 1];
        args.remove(pngAt, 2);
    }
    if (args.isEmpty() || args.size() > 4 || args.size() == 3) {
        std::fprintf(stderr, "usage: quillane_bench draw FILE [STRUCTURE] [WIDTH HEIGHT] [--png OUT]\n");
        return 2;
    }
    int width = 1200;
    int height = 900;
    if (args.size() == 4) {
        bool okW = false, okH = false;
        width = args[2].toInt(&okW);
        height = args[3].toInt(&okH);
        if (!okW || !okH || width <= 0 || height <= 0 || width > 20000 || height > 20000) {
            std::fprintf(stderr, "error: WIDTH and HEIGHT must be 1..20000\n");
            return 2;
        }
    }

    auto data = std::make_unique<TMainFormData>();
    TGDS2Stream& stream = data->GDS2Stream[0];
    QElapsedTimer timer;
    timer.start();
    const TGDSReadResult result = ReadGDSFile(args[0], stream);
    if (result.Status != TGDSReadStatus::Ok) {
        std::fprintf(stderr, "error: %s\n", qPrintable(result.Message.isEmpty() ? QStringLiteral("cannot read %1").arg(args[0]) : result.Message));
        return 1;
    }
    CutReferenceCycles(stream);
    SearchStructureHierarchy(stream);
    SearchStructureSize(stream);
    CountAllElementInStructure(stream);
    MakeDevidedStructure(stream, data->ElementCountLimitToMakeAddressIndex);
    const int32_t maxStringWidth = CalcStructureFontSize(stream, data->DisplayFontName, data->DisplayFontSize);
    stream.UnitFactor = stream.GDSHeader.UnitSecond * 1e6;
    std::printf("load_ms %.1f\n", Milliseconds(timer));

    int32_t structure = LargestStructure(stream);
    if (args.size() >= 2 && !args[1].isEmpty()) {
        structure = StructureNameToIndex(stream, args[1]);
        if (structure < 0) {
            std::fprintf(stderr, "error: no structure named %s\n", qPrintable(args[1]));
            return 1;
        }
    }
    if (structure < 0) {
        std::fprintf(stderr, "error: the file holds no structure\n");
        return 1;
    }
    TLayerTable layers;
    SetStartupLayerValues(layers);
    const TSTRUCTURE& shown = stream.Structures[static_cast<size_t>(structure)];
    std::printf("structure %s\n", qPrintable(shown.StructureName));

    auto image = std::make_unique<TLayoutImage>();
    image->MaxStringWidth = maxStringWidth;
    image->View.DisplayPointMin = shown.PointMin;
    image->View.DisplayPointMax = shown.PointMax;

    timer.restart();
    image->CanvasClear(width, height, data->BackGroundColor);
    image->StructureIndex = structure;
    image->DrawStructureBitmapInit(structure, *data, layers);
    const TRenderContext context = image->MakeRenderContext(structure, *data, layers);
    const bool drawable = TLayoutImage::IsDrawable(&shown, layers);
    if (drawable) {
        image->DrawStructureBitmapByLayer(context, false);
        image->ComposeTiles(data->BackGroundColor);
    }
    const double drawMs = Milliseconds(timer);
    timer.restart();
    if (drawable)
        image->DrawStructureBitmapByLayer(context, true);
    const double outerMs = Milliseconds(timer);
    std::printf("draw_ms %.1f\n", drawMs);
    std::printf("outer_ms %.1f\n", outerMs);
    std::printf("total_ms %.1f\n", drawMs + outerMs);
    std::printf("zoom %.9g\n", static_cast<double>(image->View.DisplayZoomRatio));
    if (!pngFile.isEmpty() && !image->CADImage.Image().save(pngFile, "PNG")) {
        std::fprintf(stderr, "error: cannot write %s\n", qPrintable(pngFile));
        return 1;
    }
    return 0;
}
