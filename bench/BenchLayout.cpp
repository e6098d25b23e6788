/*
 * Loads a layout for the drawing verbs and times a full redraw of one structure. LoadBenchLayout
 * reads the file into the layout's first stream, runs the post-load passes in a fixed order, and
 * picks either the named structure or the one with the most elements. BenchRedraw then uses that
 * layout: it sets the view to the given bounds and draws the visible tiles and the composed
 * picture, then the outer ring, timing each part on its own. ParsePictureArguments checks the
 * command line before either runs.
 */
#include "bench/BenchLayout.h"

#include "bench/BenchCommands.h"

#include "layoutdb/GDSReader.h"
#include "layoutdb/ReferenceGraph.h"
#include "layoutdb/SpatialIndex.h"
#include "layoutdb/StructurePasses.h"

#include <cstdio>

// Converts nanoseconds to fractional milliseconds, e.g. 2,500,000 ns becomes 2.5; declared in
// BenchLayout.h for the other drawing verbs.
double Milliseconds(const QElapsedTimer& timer) { return static_cast<double>(timer.nsecsElapsed()) / 1e6; }

int ParsePictureArguments(const QStringList& args, const char* usage, int& width, int& height)
{
    // Only 1, 2 or 4 arguments are accepted (FILE, FILE STRUCTURE, or FILE STRUCTURE WIDTH
    // HEIGHT); three is refused because a width needs its height.
    if (args.isEmpty() || args.size() > 4 || args.size() == 3) {
        std::fprintf(stderr, "usage: quillane_bench %s\n", usage);
        return 2;
    }
    width = 1200;
    height = 900;
    if (args.size() == 4) {
        bool okW = false, okH = false;
        width = args[2].toInt(&okW);
        height = args[3].toInt(&okH);
        // Each side must parse as a whole number in 1..20000, so "0 900" or "1200 abc" exits with
        // 2 before anything is read.
        if (!okW || !okH || width <= 0 || height <= 0 || width > 20000 || height > 20000) {
            std::fprintf(stderr, "error: WIDTH and HEIGHT must be 1..20000\n");
            return 2;
        }
    }
    return 0;
}

// Returns the index with the highest TotalElementCount; a tie keeps the earlier index because the
// comparison is strict, and an empty stream gives -1.
int32_t LargestStructure(const TGDS2Stream& stream)
{
    int32_t best = -1;
    for (int32_t i = 0; i < static_cast<int32_t>(stream.Structures.size()); ++i)
        if (best < 0 || stream.Structures[static_cast<size_t>(i)].TotalElementCount > stream.Structures[static_cast<size_t>(best)].TotalElementCount)
            best = i;
    return best;
}

bool LoadBenchLayout(const QString& file, const QString& structureName, TBenchLayout& layout)
{
    TMainFormData& data = *layout.Data;
    TGDS2Stream& stream = data.GDS2Stream[0];
    QElapsedTimer timer;
    timer.start();
    const TGDSReadResult result = ReadGDSFile(file, stream);
    if (result.Status != TGDSReadStatus::Ok) {
        std::fprintf(stderr, "error: %s\n", qPrintable(result.Message.isEmpty() ? QStringLiteral("cannot read %1").arg(file) : result.Message));
        return false;
    }
    CutReferenceCycles(stream);
    SearchStructureHierarchy(stream);
    SearchStructureSize(stream);
    CountAllElementInStructure(stream);
    MakeDevidedStructure(stream, data.ElementCountLimitToMakeAddressIndex);
    layout.MaxStringWidth = CalcStructureFontSize(stream, data.DisplayFontName, data.DisplayFontSize);
    // For example, a UnitSecond of 1e-9 gives a UnitFactor of 0.001.
    stream.UnitFactor = stream.GDSHeader.UnitSecond * 1e6;
    // LoadMs covers the read and every pass, but not the choice of structure.
    layout.LoadMs = Milliseconds(timer);

    // The largest structure is the default; a given name replaces it, and an unknown name is an
    // error rather than a fallback.
    layout.Structure = LargestStructure(stream);
    if (!structureName.isEmpty()) {
        layout.Structure = StructureNameToIndex(stream, structureName);
        if (layout.Structure < 0) {
            std::fprintf(stderr, "error: no structure named %s\n", qPrintable(structureName));
            return false;
        }
    }
    // Reached only when no name was given and the file has no structures.
    if (layout.Structure < 0) {
        std::fprintf(stderr, "error: the file holds no structure\n");
        return false;
    }
    // Layers start with the values the program uses at start-up.
    SetStartupLayerValues(layout.Layers);
    return true;
}

TBenchRedraw BenchRedraw(const TBenchLayout& layout, TLayoutImage& image, TPoint min, TPoint max, int width, int height, TRenderContext& context)
{
    TBenchRedraw redraw;
    image.MaxStringWidth = layout.MaxStringWidth;
    image.View.DisplayPointMin = min;
    image.View.DisplayPointMax = max;
    QElapsedTimer timer;
    timer.start();
    // DrawMs covers the canvas clear, the bitmap setup, the render context, the first drawing pass
    // and the tile composition.
    image.CanvasClear(width, height, layout.Data->BackGroundColor);
    image.StructureIndex = layout.Structure;
    image.DrawStructureBitmapInit(layout.Structure, *layout.Data, layout.Layers);
    // The context is written into the caller's object so it outlives this call and can be reused
    // for later draws.
    context = image.MakeRenderContext(layout.Structure, *layout.Data, layout.Layers);
    // When the structure is not drawable, nothing is drawn and both timings cover only the setup.
    redraw.Drawable = TLayoutImage::IsDrawable(&layout.Shown(), layout.Layers);
    if (redraw.Drawable) {
        image.DrawStructureBitmapByLayer(context, false);
        image.ComposeTiles(*layout.Data);
    }
    redraw.DrawMs = Milliseconds(timer);
    timer.restart();
    if (redraw.Drawable)
        image.DrawStructureBitmapByLayer(context, true);
    redraw.OuterMs = Milliseconds(timer);
    return redraw;
}
