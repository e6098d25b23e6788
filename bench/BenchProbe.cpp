// quillane_bench probe: the measuring tools at one pixel of a drawn structure: the cursor and
// ruler snaps, the automatic ruler and the polygon-data tool, five times each, with the median
// times and their results; --scan adds the snap without the spatial index and the polygon-data
// walk that tries every shape, and whether they agree.
#include "bench/BenchCommands.h"

#include "layoutdb/LayerTable.h"
#include "layoutdb/MainFormData.h"
#include "layoutdb/StructurePasses.h"
#include "layoutwindow/AutoRuler.h"
#include "layoutwindow/LayoutImage.h"
#include "layoutwindow/PolygonData.h"
#include "layoutwindow/ShapeSnap.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>
#include <vector>

namespace {

constexpr const char* ProbeUsage = "usage: quillane_bench probe FILE [STRUCTURE] [WIDTH HEIGHT] [--zoom N] [--at X Y] [--layer L] [--scan]\n";

// Converts nanoseconds to milliseconds: 1,500,000 ns gives 1.5.
double Milliseconds(const QElapsedTimer& timer) { return static_cast<double>(timer.nsecsElapsed()) / 1e6; }

// Runs the body five times, sorts the times and returns the third, which is the median of five.
template <typename Body>
double MedianMs(Body body)
{
    std::vector<double> times;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer timer;
        timer.start();
        body();
        times.push_back(Milliseconds(timer));
    }
    std::sort(times.begin(), times.end());
    return times[2];
}

// Turns each path into a key of its slot followed by its X and Y pairs, so slot 3 with (0,0),(5,0)
// becomes {3, 0, 0, 5, 0}. Stored in a set, the keys compare equal regardless of path order or
// repeated paths.
std::set<std::vector<int64_t>> OutlineSet(const TSnapPaths& paths)
{
    std::set<std::vector<int64_t>> set;
    for (int slot = 0; slot < LayerSlotCount; ++slot)
        for (const ClipperLib::Path& path : paths[static_cast<size_t>(slot)]) {
            std::vector<int64_t> v{slot};
            for (const ClipperLib::IntPoint& p : path) {
                v.push_back(p.X);
                v.push_back(p.Y);
            }
            set.insert(std::move(v));
        }
    return set;
}

// Takes "--name" and its count values out of args; false when the values are missing or not
// integers.
bool TakeOption(QStringList& args, const char* name, int count, std::vector<int>& values, bool& present)
{
    // Only the first occurrence is looked at. An absent option is not an error. With "--at 5" at
    // index 2 of four words, 2 + 2 ≥ 4 makes it fail. Values read before a bad one stay pushed,
    // and the words are removed only on success.
    const int at = static_cast<int>(args.indexOf(QLatin1String(name)));
    present = at >= 0;
    if (!present)
        return true;
    if (at + count >= args.size())
        return false;
    for (int k = 1; k <= count; ++k) {
        bool ok = false;
        values.push_back(args[at + k].toInt(&ok));
        if (!ok)
            return false;
    }
    args.remove(at, count + 1);
    return true;
}

}  // namespace

int BenchProbe(const QStringList& arguments)
{
    QStringList args = arguments;
    std::vector<int> zoomValue, atValue, layerValue, none;
    bool hasZoom = false, hasAt = false, hasLayer = false, scan = false;
    // `--scan` is removed before the other options are parsed.
    const int scanAt = static_cast<int>(args.indexOf(QStringLiteral("--scan")));
    if (scanAt >= 0) {
        scan = true;
        args.remove(scanAt);
    }
    // Once the options are removed, 1, 2 or 4 words may remain: 3 would be a width without a
    // height. A leftover word starting with `--` is an unknown option. Zoom must lie in 0..60.
    if (!TakeOption(args, "--zoom", 1, zoomValue, hasZoom) || !TakeOption(args, "--at", 2, atValue, hasAt)
        || !TakeOption(args, "--layer", 1, layerValue, hasLayer) || args.isEmpty() || args.size() > 4 || args.size() == 3
        || std::any_of(args.begin(), args.end(), [](const QString& a) { return a.startsWith(QStringLiteral("--")); })
        || (hasZoom && (zoomValue[0] < 0 || zoomValue[0] > 60))) {
        std::fprintf(stderr, "%s", ProbeUsage);
        return 2;
    }
    // The defaults are 1200 × 900. Given sizes must lie in 1..20000.
    int width = 1200, height = 900;
    if (args.size() == 4) {
        bool okW = false, okH = false;
        width = args[2].toInt(&okW);
        height = args[3].toInt(&okH);
        if (!okW || !okH || width <= 0 || height <= 0 || width > 20000 || height > 20000) {
            std::fprintf(stderr, "%s", ProbeUsage);
            return 2;
        }
    }
    // The default pixel is the centre. Any pixel must lie strictly inside the picture, so row and
    // column 0, and X = width or Y = height, are rejected.
    const TPoint pixel = hasAt ? TPoint{atValue[0], atValue[1]} : TPoint{width / 2, height / 2};
    if (pixel.X <= 0 || pixel.Y <= 0 || pixel.X >= width || pixel.Y >= height) {
        std::fprintf(stderr, "%s", ProbeUsage);
        return 2;
    }

    auto data = std::make_unique<TMainFormData>();
    double readMs = 0.0, loadMs = 0.0;
    if (!LoadLayout(args[0], data->GDS2Stream[0], readMs, loadMs))
        return 1;
    const TGDS2Stream& stream = data->GDS2Stream[0];
    const int32_t maxStringWidth = CalcStructureFontSize(data->GDS2Stream[0], data->DisplayFontName, data->DisplayFontSize);
    const QString name = args.size() >= 2 ? args[1] : QString();
    // Without a name, the largest structure is used. A negative index means there is no structure,
    // or no structure by that name.
    const int32_t structure = name.isEmpty() ? LargestStructure(stream) : StructureNameToIndex(stream, name);
    if (structure < 0) {
        std::fprintf(stderr, "error: %s\n", name.isEmpty() ? "the file holds no structure" : qPrintable(QStringLiteral("no structure named %1").arg(name)));
        return 1;
    }
    const TSTRUCTURE& shown = stream.Structures[static_cast<size_t>(structure)];
    int slot = 0;
    if (hasLayer) {
        slot = LayerNumberToSlot(layerValue[0]);
        if (slot < 0) {
            std::fprintf(stderr, "error: no layer %d\n", layerValue[0]);
            return 1;
        }
    } else {
        // Without `--layer`, the slot with the most shapes is used, and a tie takes the first such
        // slot.
        slot = static_cast<int>(std::max_element(shown.TotalShapesCountByLayer.begin(), shown.TotalShapesCountByLayer.end())
                                - shown.TotalShapesCountByLayer.begin());
    }
    TLayerTable layers;
    SetStartupLayerValues(layers);
    std::printf("structure %s\n", qPrintable(shown.StructureName));
    // Slot 255 prints as 0; any other slot prints as slot + 1.
    std::printf("layer %d\n", slot == 255 ? 0 : slot + 1);

    // Fitted, then zoomed in about the centre, then drawn as a full redraw draws the picture.
    auto image = std::make_unique<TLayoutImage>();
    image->MaxStringWidth = maxStringWidth;
    // The view is fitted to the structure first. Each zoom step narrows it about the picture's
    // centre and reinitialises the bitmap for the new view.
    image->View.DisplayPointMin = shown.PointMin;
    image->View.DisplayPointMax = shown.PointMax;
    image->CanvasClear(width, height, data->BackGroundColor);
    image->StructureIndex = structure;
    image->DrawStructureBitmapInit(structure, *data, layers);
    for (int i = 0; i < (hasZoom ? zoomValue[0] : 0); ++i) {
        ZoomStepRectangle(image->View, {width / 2, height / 2}, true);
        image->DrawStructureBitmapInit(structure, *data, layers);
    }
    QElapsedTimer timer;
    // draw_ms covers only the final draw and composition, not the loading or the zoom steps; an
    // undrawable structure draws nothing.
    timer.start();
    if (TLayoutImage::IsDrawable(&shown, layers)) {
        image->DrawStructureBitmapByLayer(image->MakeRenderContext(structure, *data, layers), false);
        image->ComposeTiles(*data);
    }
    std::printf("draw_ms %.1f\n", Milliseconds(timer));
    std::printf("zoom %.9g\n", static_cast<double>(image->View.DisplayZoomRatio));

    const TMeasureContext context = MakeMeasureContext(*image, *data, layers);

    TSnapPaths paths;
    TPoint forSnap;
    TSnapRequest request;
    request.Pixel = pixel;
    request.Coefficient = data->SnapCoefficientOfCursor;
    TSnapPoint snapped;
    // SnapPoint fills `paths` and `forSnap`. The indexed outlines are copied right after the
    // cursor snap, because the ruler snap that follows writes into the same `paths`.
    const double snapMs = MedianMs([&] { snapped = SnapPoint(context, request, paths, forSnap); });
    const auto indexedOutlines = OutlineSet(paths);
    TSnapRequest rulerRequest = request;
    rulerRequest.Ruler = true;
    rulerRequest.Coefficient = data->SnapCoefficientOfRuler;
    const double rulerSnapMs = MedianMs([&] { SnapPoint(context, rulerRequest, paths, forSnap); });
    size_t autoRulers = 0;
    const double autoMs = MedianMs([&] { autoRulers = MakeAutoRulers(context, pixel, slot, paths).Rulers.size(); });
    TPolygonDataResult polygons;
    const double polyMs = MedianMs([&] { polygons = GetPolygonData(context, slot, pixel, TPolygonDataMode::PeaksAndCenter); });
    std::printf("snap_ms %.3f\n", snapMs);
    std::printf("ruler_snap_ms %.3f\n", rulerSnapMs);
    std::printf("autoruler_ms %.3f\n", autoMs);
    std::printf("polydata_ms %.3f\n", polyMs);
    std::printf("snap %d %d %d\n", snapped.Point.X, snapped.Point.Y, snapped.Layer);
    std::printf("autorulers %zu\n", autoRulers);
    std::printf("polygons %zu\n", polygons.Polygons.size());
    if (scan) {
        // Reruns the cursor snap without the spatial index, so its outlines can be set against the
        // indexed ones.
        request.UseIndex = false;
        const double scanSnapMs = MedianMs([&] { SnapPoint(context, request, paths, forSnap); });
        const auto scannedOutlines = OutlineSet(paths);
        TPolygonDataResult literal;
        timer.restart();
        literal = GetPolygonData(context, slot, pixel, TPolygonDataMode::PeaksAndCenter, true);
        // The literal walk can take seconds: one run, unless it is quick.
        double scanPolyMs = Milliseconds(timer);
        // Only a run under two seconds is repeated for a five-run median; a slower one reports its
        // single time.
        if (scanPolyMs < 2000.0)
            scanPolyMs = MedianMs([&] { literal = GetPolygonData(context, slot, pixel, TPolygonDataMode::PeaksAndCenter, true); });
        std::printf("scan_snap_ms %.3f\n", scanSnapMs);
        std::printf("scan_polydata_ms %.3f\n", scanPolyMs);
        // "same" needs both equal outline sets and equal polygon lines.
        const bool same = scannedOutlines == indexedOutlines && literal.Lines == polygons.Lines;
        std::printf("same %s\n", same ? "yes" : "no");
    }
    return 0;
}
