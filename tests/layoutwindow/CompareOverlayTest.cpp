// The compare differences drawn through their kept layer give the pixels, and leave the pen and
// brush, that drawing every difference directly gives, over turned and mirrored views, every
// highlight brush, hidden layers, after each change the layer depends on, and when memory is
// short. The search grid finds exactly the differences whose boxes meet a rectangle.
#include "DrawFixture.h"
#include "analysis/AnalysisMemory.h"
#include "common/ParallelFor.h"
#include "layoutwindow/CompareDifferenceIndex.h"
#include "layoutwindow/CompareOverlay.h"
#include "layoutwindow/Overlays.h"
#include "tests/support/AddressSpaceLimit.h"
#include "tests/support/PoolThreads.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace {

constexpr int PictureWidth = 320;
constexpr int PictureHeight = 240;

// A fixed sequence of numbers (a linear congruential generator), the same on every platform.
class TNumbers {
public:
    explicit TNumbers(uint64_t seed) : State_(seed) {}
    int32_t Next(int32_t low, int32_t high)
    {
        State_ = State_ * 6364136223846793005ull + 1442695040888963407ull;
        return low + static_cast<int32_t>((State_ >> 33) % static_cast<uint64_t>(static_cast<int64_t>(high) - low + 1));
    }

private:
    uint64_t State_;
};

TCompareElement Difference(std::vector<TPoint> xy, int32_t peaks)
{
    TCompareElement e;
    e.XY = std::move(xy);
    e.Peaks = peaks;
    e.PointMin = e.PointMax = e.XY.front();
    for (const TPoint& p : e.XY) {
        e.PointMin = {std::min(e.PointMin.X, p.X), std::min(e.PointMin.Y, p.Y)};
        e.PointMax = {std::max(e.PointMax.X, p.X), std::max(e.PointMax.Y, p.Y)};
    }
    return e;
}

// Rectangles and triangles on layer slots 0, 3 and 7 around a structure of 0..4000 x 0..3000:
// from below a pixel to wider than the picture, inside and across the view's edges and outside
// it, a few not in use, a few with fewer points in use than stored, a few highlighted; on slot 3
// two that reach millions of pixels beyond the picture, and on slot 7 four just beyond it.
TCompareResultLists Differences()
{
    TCompareResultLists results;
    TNumbers numbers(17);
    for (const size_t slot : {size_t{0}, size_t{3}, size_t{7}}) {
        std::vector<TCompareElement>& list = results.CompareElements[slot];
        for (int k = 0; k < 150; ++k) {
            const int32_t x = numbers.Next(-1000, 5000), y = numbers.Next(-1000, 4000);
            const int size = numbers.Next(0, 9);
            const int32_t w = size < 3 ? numbers.Next(0, 12) : size < 9 ? numbers.Next(20, 400) : numbers.Next(2000, 6000);
            const int32_t h = size < 3 ? numbers.Next(0, 12) : size < 9 ? numbers.Next(20, 400) : numbers.Next(2000, 6000);
            TCompareElement e = numbers.Next(0, 2) == 0 ? Difference({{x, y}, {x + w, y}, {x, y + h}, {x, y}}, 4)
                                                        : Difference({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}}, 5);
            e.Using = numbers.Next(0, 19) != 0;
            if (numbers.Next(0, 19) == 0)
                e.Peaks = 3;
            list.push_back(std::move(e));
            if (numbers.Next(0, 14) == 0)
                results.SetHighLight(slot, list.size() - 1);
        }
    }
    std::vector<TCompareElement>& far = results.CompareElements[3];
    far.push_back(Difference({{-2000000000, 1200}, {2000000000, 1200}, {2000000000, 1300}, {-2000000000, 1300}, {-2000000000, 1200}}, 5));
    far.push_back(Difference({{1700, -2000000000}, {1800, 2000000000}, {1900, -2000000000}, {1700, -2000000000}}, 4));
    results.SetHighLight(3, far.size() - 1);
    // On slot 7, highlighted strips a pixel or two beyond each edge of the picture fitted to
    // 0..4000 x 0..3000 (12.5 units a pixel): only their 2-pixel outlines reach into it.
    std::vector<TCompareElement>& edges = results.CompareElements[7];
    for (const auto& [min, max] : {std::pair<TPoint, TPoint>{{-30, 500}, {-8, 2500}}, {{4008, 500}, {4030, 2500}},
                                   {{500, -30}, {3500, -8}}, {{500, 3008}, {3500, 3030}}}) {
        edges.push_back(Difference({min, {max.X, min.Y}, max, {min.X, max.Y}, min}, 5));
        results.SetHighLight(7, edges.size() - 1);
    }
    for (size_t slot = 0; slot < results.CompareElements.size(); ++slot)
        results.TotalLayerCompareCount[slot] = static_cast<int32_t>(results.CompareElements[slot].size());
    return results;
}

TLayerTable DifferenceLayers()
{
    TLayerTable layers;
    SetStartupLayerValues(layers);
    layers[0].Color = 0x0000FF;
    layers[3].Color = 0x00FF00;
    layers[7].Color = 0xFF8000;
    return layers;
}

// The picture the differences are drawn over: every pixel different from its neighbours (a
// larger picture is covered by copies).
void FillBackground(TCanvas& canvas)
{
    static const QImage background = [] {
        QImage image(PictureWidth, PictureHeight, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgb((x * 7) & 0xFF, (y * 5) & 0xFF, ((x + y) * 3) & 0xFF));
        return image;
    }();
    for (int y = 0; y < canvas.Height(); y += PictureHeight)
        for (int x = 0; x < canvas.Width(); x += PictureWidth)
            canvas.Draw(x, y, background);
    canvas.Pen = {0x123456, TPenStyle::Dash, 3, TPenMode::Merge};
    canvas.Brush = {0x654321, TBrushStyle::Cross, {}};
}

struct TPicture {
    QImage Image;
    TCanvasPen Pen;
    TCanvasBrush Brush;
};

TPicture Picture(int width, int height, const std::function<void(TCanvas&)>& draw)
{
    TCanvas canvas(width, height);
    FillBackground(canvas);
    draw(canvas);
    return {canvas.TakeImage(), canvas.Pen, canvas.Brush};
}

// The kept layer's picture and the direct one, pixel for pixel, and the pen and brush they leave.
void ExpectSame(TCompareOverlay& overlay, const TViewGeometry& view, const TLayerTable& layers, const TCompareResultLists& results, int phase,
                const TCompareHighlightStyle& highlight, int width = PictureWidth, int height = PictureHeight)
{
    const TPicture kept = Picture(width, height, [&](TCanvas& c) { overlay.Draw(c, view, layers, results, phase, highlight); });
    const TPicture direct = Picture(width, height, [&](TCanvas& c) { DrawEveryDifference(c, view, layers, results, phase, highlight); });
    EXPECT_TRUE(kept.Image == direct.Image) << "phase " << phase;
    EXPECT_EQ(kept.Pen.Color, direct.Pen.Color);
    EXPECT_EQ(kept.Pen.Style, direct.Pen.Style);
    EXPECT_EQ(kept.Pen.Width, direct.Pen.Width);
    EXPECT_EQ(kept.Pen.Mode, direct.Pen.Mode);
    EXPECT_EQ(kept.Brush.Color, direct.Brush.Color);
    EXPECT_EQ(kept.Brush.Style, direct.Brush.Style);
    EXPECT_EQ(kept.Brush.Bitmap.isNull(), direct.Brush.Bitmap.isNull());
}

// 200000 small squares on slot 0 over 0..4000 x 0..3000.
TCompareResultLists ManyDifferences()
{
    TCompareResultLists results;
    for (int32_t x = 0; x < 4000; x += 8)
        for (int32_t y = 0; y < 3000; y += 7)
            if (results.CompareElements[0].size() < 200000)
                results.CompareElements[0].push_back(Difference({{x, y}, {x + 5, y}, {x + 5, y + 5}, {x, y + 5}, {x, y}}, 5));
    results.TotalLayerCompareCount[0] = static_cast<int32_t>(results.CompareElements[0].size());
    return results;
}

// Runs draw on the calling thread alone under an address-space limit: the process may grow by
// `room` bytes.
void RunUnderAddressLimit(uint64_t room, const std::function<void()>& draw)
{
    const TAddressSpaceLimit limit(room);
    ASSERT_TRUE(limit.Applied());
    const TParallelForSerialScope serial;
    draw();
}

constexpr uint64_t MB = uint64_t{1} << 20;

TViewGeometry WithMarginAndShift(TViewGeometry view, int margin, TPoint shift)
{
    view.DisplayMargin = margin;
    EXPECT_TRUE(CalcZoomRatioAndOrigin(view));
    view.PixelShift = shift;
    return view;
}

}  // namespace

TEST(CompareOverlay, DrawsWhatDrawingEveryDifferenceDraws)
{
    const TCompareResultLists results = Differences();
    const struct {
        const char* Name;
        TViewGeometry View;
    } views[] = {
        {"fitted", FittedView({0, 0}, {4000, 3000}, PictureWidth, PictureHeight)},
        {"turned 90", FittedView({0, 0}, {4000, 3000}, PictureWidth, PictureHeight, false, 90)},
        {"mirrored, turned 180", FittedView({0, 0}, {4000, 3000}, PictureWidth, PictureHeight, true, 180)},
        {"mirrored, turned 270, zoomed in", FittedView({1500, 1000}, {2100, 1450}, PictureWidth, PictureHeight, true, 270)},
        {"zoomed in, margin, panned by keys", WithMarginAndShift(FittedView({1400, 900}, {2000, 1350}, PictureWidth, PictureHeight), 12, {37, -23})},
        {"close up", FittedView({1700, 1150}, {1800, 1225}, PictureWidth, PictureHeight, false, 90)},
    };
    const TBrushStyle brushes[] = {TBrushStyle::Solid,     TBrushStyle::Clear,      TBrushStyle::BDiagonal, TBrushStyle::FDiagonal,
                                   TBrushStyle::Cross,     TBrushStyle::DiagCross,  TBrushStyle::Horizontal, TBrushStyle::Vertical};
    for (const auto& v : views) {
        SCOPED_TRACE(v.Name);
        // Something of every view is drawn, highlighted too.
        TLayerTable layers = DifferenceLayers();
        const TCompareHighlightStyle solid{true, 0xFF00FF, TBrushStyle::Solid};
        const TPicture drawn = Picture(PictureWidth, PictureHeight, [&](TCanvas& c) { DrawEveryDifference(c, v.View, layers, results, 0, solid); });
        EXPECT_GT(CountPixels(drawn.Image, qRgb(255, 0, 255)), 0);
        EXPECT_GT(CountPixels(drawn.Image, qRgb(0, 255, 0)) + CountPixels(drawn.Image, qRgb(255, 0, 0)), 0);
        for (int style = 0; style <= 8; ++style) {
            const TCompareHighlightStyle highlight = style < 8 ? TCompareHighlightStyle{true, 0xFFFF00, brushes[style]} : TCompareHighlightStyle{};
            for (const bool hidden : {false, true}) {
                // One thread's share, or shares of a few differences each laid over each other:
                // each style both ways.
                const bool shared = (style + (hidden ? 1 : 0)) % 2 == 1;
                SCOPED_TRACE(testing::Message() << "highlight style " << style << (hidden ? ", slot 3 hidden" : "") << (shared ? ", shared out" : ""));
                layers[3].Visible = !hidden;
                TCompareOverlay overlay;
                overlay.ElementsPerThread = shared ? 7 : 100000;
                ExpectSame(overlay, v.View, layers, results, 0, highlight);
                if (style == 0)
                    ExpectSame(overlay, v.View, layers, results, 1, highlight);
            }
        }
    }
}

// One overlay through a run of changes, each of which changes the picture: the kept layer never
// shows what was drawn before it.
TEST(CompareOverlay, KeepsNothingOfWhatChanged)
{
    TCompareResultLists results = Differences();
    TLayerTable layers = DifferenceLayers();
    TViewGeometry view = FittedView({1000, 700}, {3000, 2200}, PictureWidth, PictureHeight);
    TCompareHighlightStyle highlight{true, 0xFFFF00, TBrushStyle::DiagCross};
    int width = PictureWidth, height = PictureHeight;
    const struct {
        const char* Change;
        std::function<void()> Apply;
    } changes[] = {
        {"none", [] {}},
        {"origin", [&] { view.DisplayOrigin.X += 150; }},
        {"zoom", [&] { view.DisplayZoomRatio *= 1.25f; }},
        {"turn", [&] { view.RotationAngle = 90; }},
        {"mirror", [&] { view.MirrorMode = true; }},
        {"margin", [&] { view.DisplayMargin = 9; }},
        {"pixel shift", [&] { view.PixelShift = {5, -3}; }},
        {"picture height", [&] { height = PictureHeight - 40; }},
        {"picture width", [&] { width = PictureWidth - 50; }},
        {"highlight step", [&] {
             results.ClearHighLights();
             results.SetHighLight(3, 150);  // the band across the view
         }},
        {"highlight colour", [&] { highlight.Color = 0x00FFFF; }},
        {"highlight brush", [&] { highlight.Brush = TBrushStyle::Solid; }},
        {"highlight off", [&] { highlight.Shown = false; }},
        {"outlines moved in place", [&] {
             const TPoint by{1500, 900};
             for (TCompareElement& e : results.CompareElements[0]) {
                 for (TPoint& p : e.XY)
                     p = {p.X + by.X, p.Y + by.Y};
                 e.PointMin = {e.PointMin.X + by.X, e.PointMin.Y + by.Y};
                 e.PointMax = {e.PointMax.X + by.X, e.PointMax.Y + by.Y};
             }
             ++results.ListsGeneration;
         }},
        {"layer hidden", [&] { layers[0].Visible = false; }},
        {"layer colour", [&] { layers[7].Color = 0xFFFFFF; }},
        {"count", [&] { results.TotalLayerCompareCount[7] = 40; }},
        {"list replaced", [&] {
             results.CompareElements[3] = std::vector<TCompareElement>(results.CompareElements[7].begin(), results.CompareElements[7].end());
             results.TotalLayerCompareCount[3] = static_cast<int32_t>(results.CompareElements[3].size());
             ++results.ListsGeneration;
         }},
        {"results cleared", [&] { results.ClearCompareElements(); }},
    };
    TCompareOverlay overlay;
    for (const auto& c : changes) {
        SCOPED_TRACE(c.Change);
        const TPicture before = Picture(width, height, [&](TCanvas& canvas) { overlay.Draw(canvas, view, layers, results, 0, highlight); });
        c.Apply();
        if (std::string_view(c.Change) != "none") {
            const TPicture after = Picture(width, height, [&](TCanvas& canvas) { DrawEveryDifference(canvas, view, layers, results, 0, highlight); });
            ASSERT_FALSE(before.Image == after.Image) << "the change shows";
        }
        ExpectSame(overlay, view, layers, results, 0, highlight, width, height);
    }
}

TEST(CompareDifferenceIndex, FindsTheBoxesThatMeetARectangleInListOrder)
{
    // From points to boxes over the whole range, corners either way round, around the origin.
    TNumbers numbers(5);
    std::vector<TCompareElement> elements;
    for (int k = 0; k < 3000; ++k) {
        const int32_t x = numbers.Next(-50000, 50000), y = numbers.Next(-20000, 20000);
        const int size = numbers.Next(0, 99);
        const int32_t w = size < 60 ? numbers.Next(0, 40) : size < 98 ? numbers.Next(0, 3000) : numbers.Next(0, 2000000000);
        const int32_t h = size < 60 ? numbers.Next(0, 40) : size < 98 ? numbers.Next(0, 3000) : numbers.Next(0, 2000000000);
        TCompareElement e;
        e.PointMin = {x, y};
        e.PointMax = {static_cast<int32_t>(std::min<int64_t>(int64_t{x} + w, INT32_MAX)), static_cast<int32_t>(std::min<int64_t>(int64_t{y} + h, INT32_MAX))};
        if (size % 7 == 0)
            std::swap(e.PointMin, e.PointMax);
        elements.push_back(e);
    }
    // Measured only, the search tests every box; filed, it looks at a few cells.
    TCompareDifferenceIndex measured, index;
    measured.Measure(elements);
    index.Measure(elements);
    index.File(elements);
    auto meets = [](const TCompareElement& e, TPoint min, TPoint max) {
        return std::max(e.PointMin.X, e.PointMax.X) >= min.X && std::min(e.PointMin.X, e.PointMax.X) <= max.X
            && std::max(e.PointMin.Y, e.PointMax.Y) >= min.Y && std::min(e.PointMin.Y, e.PointMax.Y) <= max.Y;
    };
    std::vector<uint32_t> found;
    int64_t testedInSmall = 0, small = 0;
    for (int q = 0; q < 400; ++q) {
        const int32_t x = numbers.Next(-60000, 60000), y = numbers.Next(-25000, 25000);
        const int32_t w = q % 4 == 0 ? numbers.Next(0, 200000) : numbers.Next(0, 500);
        const int32_t h = q % 4 == 0 ? numbers.Next(0, 60000) : numbers.Next(0, 500);
        const TPoint min{x, y}, max{x + w, y + h};
        const int64_t tested = index.Find(elements, min, max, found);
        std::vector<uint32_t> expected;
        for (size_t k = 0; k < elements.size(); ++k)
            if (meets(elements[k], min, max))
                expected.push_back(static_cast<uint32_t>(k));
        ASSERT_EQ(found, expected) << "query " << q;
        measured.Find(elements, min, max, found);
        ASSERT_EQ(found, expected) << "query " << q << " without the grid";
        if (q % 4 != 0) {
            testedInSmall += tested;
            ++small;
        }
    }
    // A rectangle of a few cells looks at a few cells' worth of boxes, not at the list.
    EXPECT_LT(testedInSmall / small, static_cast<int64_t>(elements.size()) / 20);
}

// What the layer takes is counted before it is made, by the rule the analyses' memory is counted
// by (half the available memory): as the available memory shrinks, four shares' pictures of 4 MB
// each become fewer, or none, and the differences are drawn one by one. The picture is the same
// each way. The available memory is given and the pool has four threads, so that the shares do
// not depend on the machine; the search over 454 differences counts a few kB beside the pictures.
TEST(CompareOverlay, WhatItMakesIsCountedFirstByTheAnalysesBudget)
{
    constexpr int Side = 1024;
    const TCompareResultLists results = Differences();
    const TLayerTable layers = DifferenceLayers();
    const TViewGeometry view = FittedView({0, 0}, {4000, 3000}, Side, Side);
    const TCompareHighlightStyle highlight{true, 0xFFFF00, TBrushStyle::Cross};
    const QImage expected = Picture(Side, Side, [&](TCanvas& c) { DrawEveryDifference(c, view, layers, results, 0, highlight); }).Image;
    const TPoolThreads threads(4);
    const struct {
        const char* Name;
        uint64_t Available;  // twice the budget
        int Shares;
    } cases[] = {
        {"room for every share", 2 * 64 * MB, 4},
        {"room for two", 2 * 11 * MB, 2},
        {"room for none", 2 * 3 * MB, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TAvailableMemoryOverride available(c.Available);
        TCompareOverlay overlay;
        overlay.ElementsPerThread = 1;
        TCanvas canvas(Side, Side);
        FillBackground(canvas);
        EXPECT_NO_THROW(overlay.Draw(canvas, view, layers, results, 0, highlight));
        EXPECT_EQ(overlay.Shares(), c.Shares);
        EXPECT_TRUE(canvas.TakeImage() == expected);
    }
}

// An allocation that fails while the layer is made (the budget allowing it) never leaves the
// drawing: a share whose picture could not be made is not laid over, a search grid that could not
// be made is given up, and the differences are drawn one by one. With the memory back the next
// view is drawn through the layer again.
TEST(CompareOverlay, AnAllocationThatFailsWhileDrawingNeverEscapes)
{
    if (!TAddressSpaceLimit::Possible())
        GTEST_SKIP() << "no address-space limit under AddressSanitizer";
    constexpr int Side = 1024;
    const TLayerTable layers = DifferenceLayers();
    const TCompareHighlightStyle highlight{true, 0xFFFF00, TBrushStyle::Solid};
    const TPoolThreads threads(4);
    const struct {
        const char* Name;
        TCompareResultLists Results;
        TViewGeometry View;
        uint64_t Room;   // left as one block: room for one share's picture
        size_t Spare;    // left in small blocks
    } cases[] = {
        {"the second share's picture", Differences(), FittedView({0, 0}, {4000, 3000}, Side, Side), 5 * MB, 0},
        {"the search grid", ManyDifferences(), FittedView({1000, 1000}, {1400, 1300}, Side, Side), 0, 256 << 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QImage expected = Picture(Side, Side, [&](TCanvas& canvas) { DrawEveryDifference(canvas, c.View, layers, c.Results, 0, highlight); }).Image;
        TCompareOverlay overlay;
        overlay.ElementsPerThread = 1;
        overlay.BudgetBytes = uint64_t{1} << 40;
        TCanvas canvas(Side, Side);
        FillBackground(canvas);
        {
            TTakenMemory taken;
            RunUnderAddressLimit(64 * MB, [&] {
                void* room = c.Room != 0 ? std::malloc(c.Room) : nullptr;
                taken.Take(c.Spare);
                std::free(room);
                EXPECT_NO_THROW(overlay.Draw(canvas, c.View, layers, c.Results, 0, highlight));
            });
        }
        EXPECT_EQ(overlay.Shares(), 0);
        EXPECT_TRUE(canvas.TakeImage() == expected);
        ExpectSame(overlay, FittedView({500, 500}, {3500, 2500}, PictureWidth, PictureHeight), layers, c.Results, 0, highlight);
        EXPECT_GT(overlay.Shares(), 0);
    }
}
