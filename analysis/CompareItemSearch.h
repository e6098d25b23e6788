#pragma once
// The compare result search dialog: steps through the differences of one layer in layout windows
// 0 and 1, highlights the chosen one and zooms its window onto it. It also holds the highlight
// pen colour, brush and switch that the overlay drawing of differences reads.
#include "analysis/LayerCompare.h"
#include "common/Canvas.h"
#include "common/Color.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QSlider;
class QToolButton;

// What the dialog needs of the layout windows.
class TCompareSearchHost {
public:
    virtual ~TCompareSearchHost() = default;
    // The differences shown by layout window 0 or 1; nullptr when there is none.
    virtual TCompareResultLists* CompareResults(int window) = 0;
    // Shows the view rectangle (structure coordinates) in the window, centred at the closest zoom
    // the window allows, and draws its structure again.
    virtual void ShowCompareView(int window, TPoint displayMin, TPoint displayMax) = 0;
};

// --- Rules of the dialog, without widgets. ---

struct TCompareZoomStep {
    double Factor;  // half the view's extent over the difference's extent
    const char* Label;
};
// The zoom bar position (limited to 1..20) as factor and label.
TCompareZoomStep CompareZoomStep(int position);

// View rectangle centred on a difference's box: the box's extent times the factor each way from
// its centre, at least one unit, within the coordinate range.
void CompareSearchViewRect(TPoint boxMin, TPoint boxMax, double factor, TPoint& displayMin, TPoint& displayMax);

// The 1-based position after a step up (at most `count`) or down (at least 1).
int32_t CompareStepUp(int32_t position, int32_t count);
int32_t CompareStepDown(int32_t position);
// A typed position limited to 1..count; nothing when the text is not an integer.
std::optional<int32_t> CompareTypedPosition(const QString& text, int32_t count);

// Highlights difference `count` (0-based) of layer number `layerIndex` (slot + 1) in window
// `dataIndex` and zooms that window onto it; clears every other highlight first. False when there
// is no such difference.
bool SearchCompareItem(TCompareSearchHost& host, int32_t layerIndex, int dataIndex, int32_t count, double factor);

// The brush of a highlighted difference for an item of the brush box: 0 solid, 1 clear, 2 "/",
// 3 "\", 4 "+", 5 "x", 6 "-", 7 "|" hatches; any other item clear.
TBrushStyle CompareHighlightBrush(int itemIndex);

// Switches off the highlight of every difference of both windows.
void ClearCompareHighlights(TCompareSearchHost& host);

class TCompareItemSearchForm : public QDialog {
    Q_OBJECT
public:
    explicit TCompareItemSearchForm(TCompareSearchHost& host, QWidget* parent = nullptr);

    // Prepares the dialog for a layer (number = slot + 1) with the counts of its differences:
    // both sides from the start, the zoom as chosen before.
    void Prepare(int32_t layerIndex, int32_t compare0Max, int32_t compare1Max);

    // Read by the overlay drawing of differences.
    TColor HighlightPenColor() const;
    int HighlightBrushIndex() const;  // 0 bsSolid .. 7 bsVertical
    TBrushStyle HighlightBrushStyle() const;
    bool HighlightEnabled() const;

    void SpeedButtonCompare0CountUpClick();
    void SpeedButtonCompare0CountDownClick();
    void SpeedButtonCompare1CountUpClick();
    void SpeedButtonCompare1CountDownClick();
    void EditSearchItemEnter(int side);
    void TrackBarZoomChange();

    int32_t LayerIndex = 0;
    int32_t Compare0 = 0, Compare1 = 0;
    int32_t Compare0Max = 0, Compare1Max = 0;
    int32_t CurrentSelection = 0;

    QLineEdit* EditSearchItem0 = nullptr;
    QLineEdit* EditSearchItem1 = nullptr;
    QLabel* LabelCompare0TotalCount = nullptr;
    QLabel* LabelCompare1TotalCount = nullptr;
    QToolButton* SpeedButtonCompare0CountUp = nullptr;
    QToolButton* SpeedButtonCompare0CountDown = nullptr;
    QToolButton* SpeedButtonCompare1CountUp = nullptr;
    QToolButton* SpeedButtonCompare1CountDown = nullptr;
    QComboBox* ColorBoxHighlightPen = nullptr;
    QComboBox* ComboBoxHighlightBrush = nullptr;
    QToolButton* SpeedButtonHighLight = nullptr;
    QSlider* TrackBarZoom = nullptr;
    QLabel* LabelZoom = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;  // FormShow

private:
    void Search(int side, int32_t position);
    void Step(int side, bool up);

    TCompareSearchHost& Host_;
};
