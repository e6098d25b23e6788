// quillane_bench pan: after a full redraw as `draw` does, times what moves the view without one:
// the recomposition, a drag preview of 48 moves, 90 held-key steps, and a bird's-eye window with
// the view rectangle of window 0. With --compare OTHER it then runs a simple compare against the
// largest structure of OTHER and times the compositions of window 0 with its differences, fitted
// and zoomed onto the middle of what differs, and the steps of the result search.
#include "bench/BenchCommands.h"

#include "analysis/CompareItemSearch.h"
#include "bench/BenchLayout.h"
#include "layoutwindow/CompareOverlay.h"
#include "layoutwindow/Overlays.h"
#include "layoutwindow/ScrollBuffer.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Takes the values by copy, so sorting leaves the caller's samples as they were. An empty list
// gives 0. An odd count gives the middle value, and an even count gives the mean of the two middle
// ones: {4, 1, 3} sorts to {1, 3, 4} and gives 3, while {1, 2, 3, 4} gives 2.5.
double Median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

// Median milliseconds of `runs` calls of what.
double MedianMs(int runs, const std::function<void()>& what)
{
    std::vector<double> times;
    QElapsedTimer timer;
    for (int k = 0; k < runs; ++k) {
        // Restarting before each call makes every sample one call alone, not a running total.
        timer.restart();
        what();
        times.push_back(Milliseconds(timer));
    }
    return Median(times);
}

// The result search's view of the bench's window 0: the rectangle it asks for.
class TBenchSearchHost : public TCompareSearchHost {
public:
    // Keeps a reference to the caller's pair of result lists, so that pair must outlive the host.
    // CompareResults indexes it by window without a range check, so only 0 and 1 are valid.
    explicit TBenchSearchHost(std::array<TCompareResultLists, 2>& results) : Results_(results) {}
    TCompareResultLists* CompareResults(int window) override { return &Results_[static_cast<size_t>(window)]; }
    // The window number is ignored. The asked-for rectangle is widened first, then stored in Min
    // and Max, which the search steps below pass on to BenchRedraw.
    void ShowCompareView(int, TPoint displayMin, TPoint displayMax) override
    {
        WidenToMinimumView(displayMin, displayMax);
        Min = displayMin;
        Max = displayMax;
    }
    TPoint Min, Max;

private:
    std::array<TCompareResultLists, 2>& Results_;
};

// Window 0's compositions with the differences of a simple compare against `other`.
int TimeCompareOverlay(TBenchLayout& layout, const QString& other, int width, int height)
{
    const TMainFormData& data = *layout.Data;
    const TSTRUCTURE& shown = layout.Shown();
    auto results = std::make_unique<std::array<TCompareResultLists, 2>>();
    QElapsedTimer timer;
    timer.start();
    // A failed compare returns 1 before anything about it is printed.
    if (!BenchSimpleCompare(data.GDS2Stream[0], layout.Structure, other, layout.Layers, *results))
        return 1;
    std::printf("compare_ms %.1f\n", Milliseconds(timer));
    // Only window 0's lists are read from here on.
    const TCompareResultLists& lists = (*results)[0];
    int64_t differences = 0;
    size_t largestSlot = 0;
    // One pass sums every slot's count and picks the slot with the most differences. The
    // comparison is strict, so a tie keeps the earlier slot, and with no differences at all slot 0
    // is kept.
    for (size_t slot = 0; slot < lists.CompareElements.size(); ++slot) {
        differences += lists.TotalLayerCompareCount[slot];
        if (lists.TotalLayerCompareCount[slot] > lists.TotalLayerCompareCount[largestSlot])
            largestSlot = slot;
    }
    std::printf("differences %lld\n", static_cast<long long>(differences));
    const TCompareHighlightStyle highlight{true, 0x00FFFF, TBrushStyle::DiagCross};

    // Zoomed in onto the middle of what differs (of the structure where nothing does), an eighth
    // of the structure across.
    TPoint low = shown.PointMin, high = shown.PointMax;
    // The first difference replaces the structure's bounds instead of joining them, so the box is
    // that of the differences alone. With none, low and high stay the structure's bounds.
    bool first = true;
    for (size_t slot = 0; slot < lists.CompareElements.size(); ++slot)
        for (int32_t k = 0; k < lists.TotalLayerCompareCount[slot]; ++k) {
            const TCompareElement& e = lists.CompareElements[slot][static_cast<size_t>(k)];
            low = first ? e.PointMin : TPoint{std::min(low.X, e.PointMin.X), std::min(low.Y, e.PointMin.Y)};
            high = first ? e.PointMax : TPoint{std::max(high.X, e.PointMax.X), std::max(high.Y, e.PointMax.Y)};
            first = false;
        }
    // The sums are taken in 64 bits because two 32-bit coordinates can overflow when added. For
    // example, low.X 0 and high.X 1000 give a centre X of 500.
    const TPoint centre{ClampToInt32((int64_t{low.X} + high.X) / 2), ClampToInt32((int64_t{low.Y} + high.Y) / 2)};
    // Width and height are 64-bit because the difference of two 32-bit bounds may not fit in 32
    // bits.
    const int64_t w = static_cast<int64_t>(shown.PointMax.X) - shown.PointMin.X;
    const int64_t h = static_cast<int64_t>(shown.PointMax.Y) - shown.PointMin.Y;
    // The zoomed view reaches w/16 each side of the centre, so it is an eighth of the structure
    // across. For example, w = 16000 gives centre.X ± 1000, a span of 2000.
    const struct {
        const char* Name;
        TPoint Min, Max;
    } views[] = {
        {"fitted", shown.PointMin, shown.PointMax},
        {"zoomed", {ClampToInt32(centre.X - w / 16), ClampToInt32(centre.Y - h / 16)}, {ClampToInt32(centre.X + w / 16), ClampToInt32(centre.Y + h / 16)}},
    };
    // One image and one render context serve both views and then the search steps.
    auto image = std::make_unique<TLayoutImage>();
    TRenderContext context;
    for (const auto& v : views) {
        // Each view gets a full redraw first, so the timings below measure composition alone.
        BenchRedraw(layout, *image, v.Min, v.Max, width, height, context);
        TCanvas& canvas = image->CADImage;
        TCompareOverlay overlay;
        // Every timed composition composes the tiles and then draws the overlay over them, in that
        // order.
        auto compose = [&](int phase) {
            image->ComposeTiles(data);
            overlay.Draw(canvas, image->View, layout.Layers, lists, phase, highlight);
        };
        // Composing the tiles without the overlay gives a baseline for the overlay's cost.
        std::printf("%s_refresh_ms %.3f\n", v.Name, MedianMs(15, [&] { image->ComposeTiles(data); }));
        timer.restart();
        // The first composition with this overlay is timed on its own, and its held bytes and
        // visited element count are read right after it.
        compose(0);
        std::printf("%s_first_ms %.1f\n", v.Name, Milliseconds(timer));
        std::printf("%s_held_kb %zu\n", v.Name, overlay.HeldBytes() / 1024);
        std::printf("%s_visited %lld\n", v.Name, static_cast<long long>(overlay.ElementsVisited()));
        // A new view each time: the picture moved by a pixel.
        int shift = 0;
        // `shift ^= 1` alternates the shift 1, 0, 1, …, so every run sees a view different from
        // the one before it.
        std::printf("%s_view_ms %.1f\n", v.Name, MedianMs(7, [&] {
                        image->View.PixelShift.X = (shift ^= 1);
                        compose(0);
                    }));
        // Puts the view back unshifted and composes once, so the tick timings start from a
        // settled, unshifted view.
        image->View.PixelShift.X = 0;
        compose(0);
        std::printf("%s_tick0_ms %.3f\n", v.Name, MedianMs(15, [&] { compose(0); }));
        std::printf("%s_tick1_ms %.3f\n", v.Name, MedianMs(15, [&] { compose(1); }));
        // Draws the differences through DrawEveryDifference instead of a TCompareOverlay, over
        // three runs, for comparison with the overlay timings.
        std::printf("%s_direct_ms %.1f\n", v.Name, MedianMs(3, [&] {
                        image->ComposeTiles(data);
                        DrawEveryDifference(canvas, image->View, layout.Layers, lists, 0, highlight);
                    }));
    }

    // The result search stepping through the largest layer's differences.
    TBenchSearchHost host(*results);
    // A fresh overlay is used here, separate from the ones in the view loop.
    TCompareOverlay overlay;
    std::vector<double> search, redraw, composition;
    const int32_t count = lists.TotalLayerCompareCount[largestSlot];
    // There are at most ten steps, and the item index is step × (count / 10) in integer division.
    // A count of 25 gives indexes 0, 2, …, 18. A count of 7 gives seven steps, all at index 0,
    // because 7 / 10 is 0.
    for (int32_t step = 0; step < std::min<int32_t>(count, 10); ++step) {
        timer.restart();
        // The slot is passed as largestSlot + 1, for window 0.
        SearchCompareItem(host, static_cast<int32_t>(largestSlot) + 1, 0, step * (count / 10), CompareZoomStep(17).Factor);
        search.push_back(Milliseconds(timer));
        timer.restart();
        // The redraw uses the rectangle the search left in host.Min and host.Max.
        BenchRedraw(layout, *image, host.Min, host.Max, width, height, context);
        redraw.push_back(Milliseconds(timer));
        timer.restart();
        image->ComposeTiles(data);
        overlay.Draw(image->CADImage, image->View, layout.Layers, lists, 0, highlight);
        composition.push_back(Milliseconds(timer));
    }
    std::printf("step_search_ms %.3f\n", Median(search));
    std::printf("step_redraw_ms %.1f\n", Median(redraw));
    std::printf("step_composition_ms %.3f\n", Median(composition));
    return 0;
}

}  // namespace

int BenchPan(const QStringList& arguments)
{
    // Works on a copy, so removing `--compare` leaves the caller's list untouched.
    QStringList args = arguments;
    QString other;
    // Removes `--compare` and its value. min(2, size − at) removes only the flag when it is the
    // last word.
    if (const auto at = args.indexOf(QStringLiteral("--compare")); at >= 0) {
        other = args.value(at + 1);
        args.remove(at, std::min<qsizetype>(2, args.size() - at));
    }
    int width = 0;
    int height = 0;
    // A non-zero code from ParsePictureArguments is returned as it is.
    if (const int code = ParsePictureArguments(args, "pan FILE [STRUCTURE] [WIDTH HEIGHT] [--compare OTHER]", width, height))
        return code;
    // Checks the original arguments, since `--compare` is gone from args. A `--compare` with no
    // value leaves `other` empty and ends with the usage line and code 2.
    if (arguments.contains(QStringLiteral("--compare")) && other.isEmpty()) {
        std::fprintf(stderr, "usage: quillane_bench pan FILE [STRUCTURE] [WIDTH HEIGHT] [--compare OTHER]\n");
        return 2;
    }
    TBenchLayout layout;
    // The structure name is optional, taken from the second remaining argument when there is one.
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
    // The draw and outer times are printed even when the structure turns out to have nothing to
    // draw.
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
        // t climbs from k / 24 up to 1 at k = 24, then falls as (48 − k) / 24 down to 0 at k = 48.
        // With width 1200, k = 24 gives d.X = 1080.
        const double t = (k <= 24 ? k : 48 - k) / 24.0;
        const TPoint d{RoundToInt32(0.9 * width * t), RoundToInt32(0.9 * height * t)};
        timer.restart();
        // When DragPreviewOffset gives no offset, the move is skipped and not timed, so `frames`
        // can print fewer than 48.
        const std::optional<TPoint> offset = DragPreviewOffset(d, shownOffset);
        if (!offset)
            continue;
        rendered += DrawDraggingTiles({&window, 1}, *offset, data.UseOuterImage, data);
        frames.push_back(Milliseconds(timer));
    }
    std::printf("frames %zu\n", frames.size());
    std::printf("frame_ms_median %.3f\n", Median(frames));
    // The maximum is taken only when there are frames; otherwise 0 is printed.
    std::printf("frame_ms_max %.3f\n", frames.empty() ? 0.0 : *std::max_element(frames.begin(), frames.end()));
    std::printf("rendered_tiles %d\n", rendered);

    // 90 held-key steps of 0.01 of the view.
    TScrollShift shift;
    std::vector<double> steps;
    for (int k = 0; k < 90; ++k) {
        timer.restart();
        // Each step moves by 0.01. When the step ends at the limit, the limit message is drawn
        // over the composed picture, and that drawing is part of the step's time.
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
    // birdseye_ms adds BenchRedraw's own draw time to the time spent placing and drawing the
    // rectangle; the restart at the line before the redraw does not enter it.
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
        // The colour alternates between the drag-line colour on even passes and the background
        // colour on odd ones.
        DrawAnotherRect(birdseye->CADImage, rect, k % 2 == 0 ? data.DragLineColor : data.BackGroundColor);
        birdseyeRefresh.push_back(Milliseconds(timer));
    }
    std::printf("birdseye_refresh_ms %.3f\n", Median(birdseyeRefresh));
    // The compare timings run only when `--compare` named another file.
    return other.isEmpty() ? 0 : TimeCompareOverlay(layout, other, width, height);
}
