#include "layoutwindow/CompareOverlay.h"

#include "analysis/AnalysisMemory.h"
#include "common/ParallelFor.h"
#include "layoutwindow/Overlays.h"

#include <QThreadPool>

#include <algorithm>
#include <cmath>

namespace {

// How far beyond its mapped points a difference may set pixels: the 2-pixel pen of a highlight,
// whose mitred corners reach at most 4 pixels out, with room to spare.
constexpr int ReachPixels = 8;

size_t CountOf(const TCompareResultLists& results, size_t slot)
{
    return std::min<size_t>(results.CompareElements[slot].size(), static_cast<size_t>(std::max(results.TotalLayerCompareCount[slot], 0)));
}

std::span<const TCompareElement> ListOf(const TCompareResultLists& results, size_t slot)
{
    return {results.CompareElements[slot].data(), CountOf(results, slot)};
}

// The structure box whose differences can set pixels of a width x height picture: the picture
// widened by ReachPixels, mapped back. (Mapping back rounds by at most half a unit; as a box's
// corners are whole units, what maps within 4 pixels of the picture still lies in this box.)
void ReachBox(const TViewGeometry& view, int width, int height, TPoint& min, TPoint& max)
{
    const TPoint a = CanvasToCADPoint(view, {-ReachPixels, -ReachPixels});
    const TPoint b = CanvasToCADPoint(view, {width + ReachPixels, height + ReachPixels});
    min = {std::min(a.X, b.X), std::min(a.Y, b.Y)};
    max = {std::max(a.X, b.X), std::max(a.Y, b.Y)};
}

// The opaque pixels of `over` set over `under`, which is of the same size; rows share out among
// threads.
void LayOver(QImage& under, const QImage& over)
{
    uchar* const bits = under.bits();
    const qsizetype stride = under.bytesPerLine();
    const int width = under.width();
    constexpr int RowsPerBand = 32;
    ParallelFor(0, (under.height() - 1) / RowsPerBand, [&](int band) {
        for (int y = band * RowsPerBand; y < std::min(under.height(), (band + 1) * RowsPerBand); ++y) {
            auto* to = reinterpret_cast<QRgb*>(bits + y * stride);
            const auto* from = reinterpret_cast<const QRgb*>(over.constScanLine(y));
            for (int x = 0; x < width; ++x)
                if (qAlpha(from[x]) != 0)
                    to[x] = from[x];
        }
    });
}

}  // namespace

void DrawEveryDifference(TCanvas& canvas, const TViewGeometry& view, const TLayerTable& layers, const TCompareResultLists& results,
                         int blinkPhase, const TCompareHighlightStyle& highlight)
{
    for (size_t slot = 0; slot < results.CompareElements.size(); ++slot) {
        if (!layers[slot].Visible)
            continue;
        const std::vector<TCompareElement>& list = results.CompareElements[slot];
        for (size_t k = 0; k < CountOf(results, slot); ++k)
            if (list[k].Using)
                DrawCompareElement(canvas, view, layers, static_cast<int>(slot), list[k], blinkPhase, highlight.Shown, highlight.Color,
                                   highlight.Brush);
    }
}

void TCompareOverlay::Draw(TCanvas& canvas, const TViewGeometry& view, const TLayerTable& layers, const TCompareResultLists& results,
                           int blinkPhase, const TCompareHighlightStyle& highlight)
{
    if (!results.HasDifferences()) {
        Release();
        return;
    }
    // Phase 1 draws no difference and leaves the pen as it is.
    if (blinkPhase == 1)
        return;
    TLayerKey key;
    key.View = view;
    key.Width = canvas.Width();
    key.Height = canvas.Height();
    key.Lists = ListsKeyOf(results);
    key.HighLightGeneration = results.HighLightGeneration;
    key.Highlight = highlight.Shown ? highlight : TCompareHighlightStyle{};
    for (size_t slot = 0; slot < key.Layers.size(); ++slot)
        key.Layers[slot] = {layers[slot].Visible, layers[slot].Color};
    if (!Key_ || !(*Key_ == key)) {
        DropLayer();
        bool made = false;
        if (!RunUnlessOutOfMemory([&] { made = BuildLayer(canvas, view, layers, results, key.Highlight); }) || !made)
            Release();
        Direct_ = !made;
        Key_ = key;
    }
    if (Direct_) {
        // The layer did not fit: the differences are drawn one by one, or, when memory runs out
        // even for that, the picture goes without them.
        RunUnlessOutOfMemory([&] { DrawEveryDifference(canvas, view, layers, results, blinkPhase, highlight); });
        return;
    }
    if (LayerDrawn_)
        canvas.StretchDraw(0, 0, canvas.Width(), canvas.Height(), Layer_);
    if (PenLeft_) {
        canvas.Pen = PenLeft_->Pen;
        canvas.Brush = PenLeft_->Brush;
    }
}

void TCompareOverlay::DropLayer()
{
    Key_.reset();
    Layer_ = QImage();
    LayerDrawn_ = false;
    Shares_ = 0;
    Direct_ = false;
    PenLeft_.reset();
}

void TCompareOverlay::Release()
{
    DropLayer();
    IndexKey_ = {};
    for (TCompareDifferenceIndex& index : Indexes_)
        index.Clear();
    IndexMade_.fill(false);
}

size_t TCompareOverlay::HeldBytes() const
{
    size_t bytes = static_cast<size_t>(Layer_.sizeInBytes());
    for (const TCompareDifferenceIndex& index : Indexes_)
        bytes += index.HeldBytes();
    return bytes;
}

TCompareOverlay::TListsKey TCompareOverlay::ListsKeyOf(const TCompareResultLists& results)
{
    TListsKey key;
    key.Results = &results;
    key.Generation = results.ListsGeneration;
    for (size_t slot = 0; slot < key.Lists.size(); ++slot)
        key.Lists[slot] = {results.CompareElements[slot].data(), results.CompareElements[slot].size(), results.TotalLayerCompareCount[slot]};
    return key;
}

bool TCompareOverlay::BuildLayer(const TCanvas& canvas, const TViewGeometry& view, const TLayerTable& layers,
                                 const TCompareResultLists& results, const TCompareHighlightStyle& highlight)
{
    const int width = canvas.Width(), height = canvas.Height();
    const uint64_t budget = BudgetBytes != 0 ? BudgetBytes : AnalysisMemoryBudget();
    const TSearchPlan plan = PlanSearch(view, width, height, layers, results);
    const uint64_t pictureBytes = TimesBytes(width, TimesBytes(height, sizeof(QRgb)));
    // The search and one share's picture at the least, counted before they are made.
    if (AddBytes(plan.Bytes, pictureBytes) > budget)
        return false;
    TCandidates candidates;
    const size_t total = FindCandidates(plan, results, candidates);
    PenLeft_ = PenLeftByLastDifference(view, layers, results, highlight);
    if (total == 0)
        return true;
    // Shares of the drawing order, each drawn by one thread on a layer of its own; laid over each
    // other in order they give the pixels of drawing them one after another, as every pixel drawn
    // is opaque. Each takes a whole picture: no more are made than the budget holds.
    const uint64_t sharesThatFit = std::max<uint64_t>((budget - plan.Bytes) / std::max<uint64_t>(pictureBytes, 1), 1);
    const size_t threads = static_cast<size_t>(std::min<uint64_t>(
        sharesThatFit, std::clamp<size_t>(total / static_cast<size_t>(std::max<int64_t>(ElementsPerThread, 1)), 1,
                                          static_cast<size_t>(std::max(QThreadPool::globalInstance()->maxThreadCount(), 1)))));
    std::vector<QImage> images(threads);
    std::vector<char> drawn(threads, 0);
    ParallelFor(0, static_cast<int>(threads) - 1, [&](int t) {
        const auto k = static_cast<size_t>(t);
        TCanvas share;
        share.SetTransparentSize(width, height);
        if (share.Image().isNull())
            return;
        drawn[k] = DrawShare(share, view, layers, results, highlight, candidates, total * k / threads, total * (k + 1) / threads) ? 1 : 0;
        images[k] = share.TakeImage();
    });
    // A share whose picture could not be made would leave its differences out.
    if (std::any_of(images.begin(), images.end(), [](const QImage& image) { return image.isNull(); }))
        return false;
    for (size_t k = 1; k < threads; ++k)
        if (drawn[k] != 0)
            LayOver(images[0], images[k]);
    Layer_ = std::move(images[0]);
    LayerDrawn_ = std::any_of(drawn.begin(), drawn.end(), [](char d) { return d != 0; });
    Shares_ = static_cast<int>(threads);
    return true;
}

TCompareOverlay::TSearchPlan TCompareOverlay::PlanSearch(const TViewGeometry& view, int width, int height, const TLayerTable& layers,
                                                         const TCompareResultLists& results)
{
    // The search grids are made once per result, each when a view first shows part of its layer.
    const TListsKey listsKey = ListsKeyOf(results);
    if (!(listsKey == IndexKey_)) {
        for (TCompareDifferenceIndex& index : Indexes_)
            index.Clear();
        IndexMade_.fill(false);
        IndexKey_ = listsKey;
    }
    TSearchPlan plan;
    ReachBox(view, width, height, plan.ReachMin, plan.ReachMax);
    for (size_t slot = 0; slot < Indexes_.size(); ++slot) {
        const size_t count = CountOf(results, slot);
        if (!layers[slot].Visible || count == 0)
            continue;
        plan.Shown.push_back(slot);
        if (!IndexMade_[slot]) {
            Indexes_[slot].Measure(ListOf(results, slot));
            IndexMade_[slot] = true;
        }
        // A view that holds all of a layer's differences needs no grid.
        if (!Indexes_[slot].Holds(plan.ReachMin, plan.ReachMax))
            plan.Bytes = AddBytes(plan.Bytes, Indexes_[slot].FilingBytes());
        // The positions found, with the room a growing list takes, and the search's marks.
        plan.Bytes = AddBytes(plan.Bytes, AddBytes(TimesBytes(static_cast<int64_t>(count), 2 * sizeof(uint32_t)),
                                                   TCompareDifferenceIndex::SearchBytes(count)));
    }
    return plan;
}

size_t TCompareOverlay::FindCandidates(const TSearchPlan& plan, const TCompareResultLists& results, TCandidates& candidates)
{
    for (const size_t slot : plan.Shown)
        if (!Indexes_[slot].Holds(plan.ReachMin, plan.ReachMax))
            Indexes_[slot].File(ListOf(results, slot));
    std::vector<int64_t> lookedAt(plan.Shown.size());
    ParallelFor(0, static_cast<int>(plan.Shown.size()) - 1, [&](int k) {
        const size_t slot = plan.Shown[static_cast<size_t>(k)];
        lookedAt[static_cast<size_t>(k)] = Indexes_[slot].Find(ListOf(results, slot), plan.ReachMin, plan.ReachMax, candidates[slot]);
    });
    size_t total = 0;
    for (size_t k = 0; k < plan.Shown.size(); ++k) {
        ElementsVisited_ += lookedAt[k];
        total += candidates[plan.Shown[k]].size();
    }
    return total;
}

bool TCompareOverlay::DrawShare(TCanvas& share, const TViewGeometry& view, const TLayerTable& layers, const TCompareResultLists& results,
                                const TCompareHighlightStyle& highlight, const TCandidates& candidates, size_t begin, size_t end)
{
    const TCanvasMapper areaView(CompareAreaView(view));
    const TCanvasMapper mapper(view);
    bool drawn = false;
    std::vector<TPoint> pixels;
    int penSlot = -1;
    bool penHighlighted = false;
    // position: where the slot's candidates begin in the drawing order.
    size_t position = 0;
    for (size_t slot = 0; slot < candidates.size() && position < end; position += candidates[slot].size(), ++slot) {
        const std::vector<uint32_t>& positions = candidates[slot];
        const std::vector<TCompareElement>& list = results.CompareElements[slot];
        for (size_t k = begin > position ? begin - position : 0; k < positions.size() && position + k < end; ++k) {
            const TCompareElement& e = list[positions[k]];
            if (!e.Using || !CompareBoxHasAreaIn(areaView, e.PointMin, e.PointMax))
                continue;
            const bool highlighted = e.HighLight && highlight.Shown;
            if (penSlot != static_cast<int>(slot) || penHighlighted != highlighted) {
                SetCompareElementPen(share, layers, static_cast<int>(slot), highlighted, highlight.Color, highlight.Brush);
                penSlot = static_cast<int>(slot);
                penHighlighted = highlighted;
            }
            const size_t peaks = std::min<size_t>(e.XY.size(), static_cast<size_t>(std::max<int32_t>(e.Peaks, 0)));
            pixels.resize(peaks);
            for (size_t p = 0; p < peaks; ++p)
                pixels[p] = mapper.Map(e.XY[p]);
            share.Polygon(pixels);
            drawn = true;
        }
    }
    return drawn;
}

std::optional<TCompareOverlay::TPenLeft> TCompareOverlay::PenLeftByLastDifference(const TViewGeometry& view, const TLayerTable& layers,
                                                                                  const TCompareResultLists& results,
                                                                                  const TCompareHighlightStyle& highlight)
{
    // The last difference drawn, wherever it lies: usually the very last one.
    const TCanvasMapper areaView(CompareAreaView(view));
    for (size_t slot = results.CompareElements.size(); slot-- > 0;) {
        if (!layers[slot].Visible)
            continue;
        const std::vector<TCompareElement>& list = results.CompareElements[slot];
        for (size_t k = CountOf(results, slot); k-- > 0;) {
            ++ElementsVisited_;
            const TCompareElement& e = list[k];
            if (!e.Using || !CompareBoxHasAreaIn(areaView, e.PointMin, e.PointMax))
                continue;
            TCanvas pen;
            SetCompareElementPen(pen, layers, static_cast<int>(slot), e.HighLight && highlight.Shown, highlight.Color, highlight.Brush);
            return TPenLeft{pen.Pen, pen.Brush};
        }
    }
    return std::nullopt;
}
