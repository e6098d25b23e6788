// quillane_bench pan: after a full redraw as `draw` does, times what moves the view without one:
// the recomposition, a drag preview of 48 moves, 90 held-key steps, and a bird's-eye window with
// the view rectangle of window 0.
#include "bench/BenchCommands.h"

#include "bench/BenchLayout.h"
#include "layoutwindow/Overlays.h"
#include "layoutwindow/ScrollBuffer.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

}  // namespace

int BenchPan(const QStringList& args)
{
    int width = 0;
    int height = 0;
    if (const int code = ParsePictureArguments(args, "pan FILE [STRUCTURE] [WIDTH HEIGHT]", width, height))
        return code;
    TBenchLayout layout;
    if (!LoadBenchLayout(args[0], args.size() >= 2 ? args[1] : QString(), layout))
        return 1;
    const TMainFormData& data = *layout.Data;
    const TSTRUCTURE& shown = layout.Shown();
    std::printf("load_ms %.1f\n", layout.LoadMs);
    std::printf("structure %s\n", qPrintable(shown.StructureName));

    auto image = std::make_unique<TLayoutImage>();
    TRenderContext context;
    const TBenchRedraw redraw = BenchRedraw(layout, *image, shown.PointMin, shown.PointMax, width, height, context);
    std::printf("draw_ms %.1f\n", redraw.DrawMs);
    std::printf("outer_ms %.1f\n", redraw.OuterMs);
    if (!redraw.Drawable) {
        std::fprintf(stderr, "error: the structure has nothing to draw\n");
        return 1;
    }
    QElapsedTimer timer;

    // Recomposition from the tiles.
    std::vector<double> refresh;
    for (int k = 0; k < 15; ++k) {
        timer.restart();
        image->ComposeTiles(data);
        refresh.push_back(Milliseconds(timer));
    }
    std::printf("refresh_ms %.3f\n", Median(refresh));

    // A drag of 48 moves from the centre out to 0.9 of the picture and back.
    const TDragPreviewWindow window{image.get(), &context};
    std::vector<double> frames;
    int rendered = 0;
    TPoint shownOffset{};
    for (int k = 1; k <= 48; ++k) {
        const double t = (k <= 24 ? k : 48 - k) / 24.0;
        const TPoint d{RoundToInt32(0.9 * width * t), RoundToInt32(0.9 * height * t)};
        timer.restart();
        const std::optional<TPoint> offset = DragPreviewOffset(d, shownOffset);
        if (!offset)
            continue;
        rendered += DrawDraggingTiles({&window, 1}, *offset, data.UseOuterImage, data);
        frames.push_back(Milliseconds(timer));
    }
    std::printf("frames %zu\n", frames.size());
    std::printf("frame_ms_median %.3f\n", Median(frames));
    std::printf("frame_ms_max %.3f\n", frames.empty() ? 0.0 : *std::max_element(frames.begin(), frames.end()));
    std::printf("rendered_tiles %d\n", rendered);

    // 90 held-key steps of 0.01 of the view.
    TScrollShift shift;
    std::vector<double> steps;
    for (int k = 0; k < 90; ++k) {
        timer.restart();
        const TShiftImageOutcome outcome = ShiftImageStep(image->View, shift, shown.PointMin, shown.PointMax, 0.01, 0.0);
        image->ComposeTiles(data);
        if (outcome == TShiftImageOutcome::ComposedAtLimit)
            DrawScrollBufferLimitMessage(image->CADImage, data.DisplayFontName, data.TextColor, data.BackGroundColor);
        steps.push_back(Milliseconds(timer));
    }
    std::printf("shift_ms_median %.3f\n", Median(steps));

    // The bird's-eye window: 480 x 500, fitted to the structure, window 0 on its middle ninth.
    const int64_t w = static_cast<int64_t>(shown.PointMax.X) - shown.PointMin.X;
    const int64_t h = static_cast<int64_t>(shown.PointMax.Y) - shown.PointMin.Y;
    const TPoint viewMin{ClampToInt32(shown.PointMin.X + w / 3), ClampToInt32(shown.PointMin.Y + h / 3)};
    const TPoint viewMax{ClampToInt32(shown.PointMin.X + 2 * w / 3), ClampToInt32(shown.PointMin.Y + 2 * h / 3)};
    auto birdseye = std::make_unique<TLayoutImage>();
    birdseye->ImageIndex = 2;
    TRenderContext birdseyeContext;
    timer.restart();
    const TBenchRedraw overview = BenchRedraw(layout, *birdseye, shown.PointMin, shown.PointMax, 480, 500, birdseyeContext);
    const double overviewMs = overview.DrawMs;
    timer.restart();
    TAnotherRect rect = PlaceAnotherRect(birdseye->View, viewMin, viewMax, 480, 500);
    DrawAnotherRect(birdseye->CADImage, rect, data.DragLineColor);
    std::printf("birdseye_ms %.1f\n", overviewMs + Milliseconds(timer));
    std::vector<double> birdseyeRefresh;
    for (int k = 0; k < 15; ++k) {
        timer.restart();
        birdseye->ComposeTiles(data);
        rect = PlaceAnotherRect(birdseye->View, viewMin, viewMax, 480, 500);
        DrawAnotherRect(birdseye->CADImage, rect, k % 2 == 0 ? data.DragLineColor : data.BackGroundColor);
        birdseyeRefresh.push_back(Milliseconds(timer));
    }
    std::printf("birdseye_refresh_ms %.3f\n", Median(birdseyeRefresh));
    return 0;
}
