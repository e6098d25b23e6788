#pragma once
// The compare differences of one layout window over its composed picture. They are drawn once per
// view into a transparent layer of their own, which every later composition in blink phase 0 lays
// over the picture and phase 1 leaves out; so a composition at rest costs the same however many
// differences there are. The layer is made again when anything it depends on changes: the view,
// the picture size, the lists or their highlights, the highlight style, a layer's visibility or
// colour. Only the differences whose boxes meet the view are visited (a search grid per layer,
// made once per result); many are drawn by several threads.
#include "analysis/LayerCompare.h"
#include "common/Canvas.h"
#include "layoutdb/LayerTable.h"
#include "layoutwindow/CompareDifferenceIndex.h"
#include "layoutwindow/ViewGeometry.h"

#include <QImage>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// How a highlighted difference is drawn (the search dialog's switch, pen colour and brush).
struct TCompareHighlightStyle {
    bool Shown = false;
    TColor Color = 0xFFFFFF;
    TBrushStyle Brush = TBrushStyle::Clear;
    friend bool operator==(const TCompareHighlightStyle&, const TCompareHighlightStyle&) = default;
};

// Every difference in use drawn directly with DrawCompareElement, layer slot by slot (visible
// layers only) and in list order: what TCompareOverlay draws from its layer, and the reference it
// is tested and measured against.
void DrawEveryDifference(TCanvas& canvas, const TViewGeometry& view, const TLayerTable& layers, const TCompareResultLists& results,
                         int blinkPhase, const TCompareHighlightStyle& highlight);

class TCompareOverlay {
public:
    // Draws the differences of `results` over the canvas in blink phase blinkPhase: the pixels and
    // the pen and brush left behind are those of DrawEveryDifference.
    void Draw(TCanvas& canvas, const TViewGeometry& view, const TLayerTable& layers, const TCompareResultLists& results, int blinkPhase,
              const TCompareHighlightStyle& highlight);
    // Gives back the layer and the search grids.
    void Release();

    // Differences in one thread's share at the least when the layer is drawn.
    int64_t ElementsPerThread = 20000;
    // What the layer's shares and the search may take: this many bytes, or when 0 what an analysis
    // may take (AnalysisMemoryBudget). Counted before they are made; fewer shares are drawn when
    // not all fit, and the differences are drawn one by one when not even one does.
    uint64_t BudgetBytes = 0;
    // The shares the layer was last drawn in; 0 when it is not drawn, or the differences are
    // drawn one by one.
    int Shares() const { return Shares_; }

    // Differences visited so far: looked at by the searches, and from the end of the lists for the
    // pen the last one leaves.
    int64_t ElementsVisited() const { return ElementsVisited_; }
    // Bytes of the layer and the search grids.
    size_t HeldBytes() const;

private:
    // What a list holds as the drawing reads it.
    struct TListShape {
        const TCompareElement* Data = nullptr;
        size_t Size = 0;
        int32_t Count = 0;
        friend bool operator==(const TListShape&, const TListShape&) = default;
    };
    struct TListsKey {
        const TCompareResultLists* Results = nullptr;
        uint64_t Generation = 0;
        std::array<TListShape, LayerSlotCount> Lists{};
        friend bool operator==(const TListsKey&, const TListsKey&) = default;
    };
    struct TLayerLook {
        bool Visible = false;
        TColor Color = 0;
        friend bool operator==(const TLayerLook&, const TLayerLook&) = default;
    };
    // Everything the layer's pixels and the pen left behind depend on.
    struct TLayerKey {
        TViewGeometry View;
        int Width = 0, Height = 0;
        TListsKey Lists;
        uint64_t HighLightGeneration = 0;
        TCompareHighlightStyle Highlight;
        std::array<TLayerLook, LayerSlotCount> Layers{};
        friend bool operator==(const TLayerKey&, const TLayerKey&) = default;
    };
    // The pen and brush the last difference drawn leaves.
    struct TPenLeft {
        TCanvasPen Pen;
        TCanvasBrush Brush;
    };

    // Per layer slot the positions of the differences that may reach the picture.
    using TCandidates = std::array<std::vector<uint32_t>, LayerSlotCount>;

    // The layers a search visits, the structure box it looks in and the bytes it will take: the
    // search grids still to be filed and what it finds.
    struct TSearchPlan {
        std::vector<size_t> Shown;
        TPoint ReachMin, ReachMax;
        uint64_t Bytes = 0;
    };

    static TListsKey ListsKeyOf(const TCompareResultLists& results);
    // Draws the layer; false, with what it made left to be released, when it does not fit the
    // budget or a share's picture could not be made.
    bool BuildLayer(const TCanvas& canvas, const TViewGeometry& view, const TLayerTable& layers, const TCompareResultLists& results,
                    const TCompareHighlightStyle& highlight);
    void DropLayer();
    // Measures the visible layers' differences for a width x height picture.
    TSearchPlan PlanSearch(const TViewGeometry& view, int width, int height, const TLayerTable& layers, const TCompareResultLists& results);
    // Fills candidates as planned and returns how many.
    size_t FindCandidates(const TSearchPlan& plan, const TCompareResultLists& results, TCandidates& candidates);
    // Draws candidates begin..end - 1 of the drawing order; false when none was drawn.
    static bool DrawShare(TCanvas& share, const TViewGeometry& view, const TLayerTable& layers, const TCompareResultLists& results,
                          const TCompareHighlightStyle& highlight, const TCandidates& candidates, size_t begin, size_t end);
    std::optional<TPenLeft> PenLeftByLastDifference(const TViewGeometry& view, const TLayerTable& layers, const TCompareResultLists& results,
                                                    const TCompareHighlightStyle& highlight);

    std::optional<TLayerKey> Key_;
    QImage Layer_;             // transparent where no difference is drawn
    bool LayerDrawn_ = false;  // some pixel of the layer may be set
    bool Direct_ = false;      // no layer fits for Key_: the differences are drawn one by one
    int Shares_ = 0;
    std::optional<TPenLeft> PenLeft_;

    TListsKey IndexKey_;
    std::array<TCompareDifferenceIndex, LayerSlotCount> Indexes_;
    std::array<bool, LayerSlotCount> IndexMade_{};

    int64_t ElementsVisited_ = 0;
};
