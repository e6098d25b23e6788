/*
 * Drives the compare result search dialog. Small rules without widgets (zoom steps, view
 * rectangle, step and typed positions) feed SearchCompareItem, which clears the highlights of both
 * windows, marks one difference, boxes its points and asks the host to show a view around that
 * box. The form builds its widgets once. Prepare must be called for each layer, before any search,
 * to set LayerIndex and the two maxima. The arrow buttons, Enter in an edit and a zoom drag all
 * end in Search. Search turns the 1-based side position (0 meaning none chosen yet) into the
 * 0-based index SearchCompareItem takes.
 */
#include "analysis/CompareItemSearch.h"

#include "common/Numbers.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QSlider>
#include <QToolButton>

#include <algorithm>
#include <array>

namespace {

// Indexed by zoom bar position minus one. Each label shows 50 divided by the factor as a
// percentage: factor 0.5 gives a view as large as the difference's box, labelled 100%, and factor
// 2500 gives 0.02%.
constexpr std::array<TCompareZoomStep, 20> ZoomSteps{{
    {2500, " Zoom: 0.02% "}, {1000, " Zoom: 0.05% "}, {500, " Zoom: 0.1% "}, {250, " Zoom: 0.2% "},
    {100, " Zoom: 0.5% "}, {50, " Zoom: 1% "}, {25, " Zoom: 2% "}, {12.5, " Zoom: 4% "},
    {8.333333, " Zoom: 6% "}, {6.25, " Zoom: 8% "}, {5, " Zoom: 10% "}, {3.333333, " Zoom: 15% "},
    {2.5, " Zoom: 20% "}, {2, " Zoom: 25% "}, {1.666667, " Zoom: 30% "}, {1.25, " Zoom: 40% "},
    {1, " Zoom: 50% "}, {0.769231, " Zoom: 65% "}, {0.625, " Zoom: 80% "}, {0.5, " Zoom: 100% "},
}};

// Kept in the same order as BrushStyles and the brush box items, so item i has name BrushNames[i]
// and style BrushStyles[i].
const char* const BrushNames[] = {"bsSolid", "bsClear", "bsBDiagonal", "bsFDiagonal", "bsCross", "bsDiagCross", "bsHorizontal", "bsVertical"};
const TBrushStyle BrushStyles[] = {TBrushStyle::Solid, TBrushStyle::Clear, TBrushStyle::BDiagonal, TBrushStyle::FDiagonal,
                                   TBrushStyle::Cross, TBrushStyle::DiagCross, TBrushStyle::Horizontal, TBrushStyle::Vertical};

struct NamedColor {
    const char* Name;
    TColor Color;
};
// Colours are packed with red in the low byte and blue in the third, so "Red" is 0x0000FF and
// "Blue" is 0xFF0000 (see ToQColor).
const NamedColor PenColors[] = {
    {"White", 0xFFFFFF}, {"Red", 0x0000FF}, {"Lime", 0x00FF00}, {"Blue", 0xFF0000}, {"Yellow", 0x00FFFF},
    {"Fuchsia", 0xFF00FF}, {"Aqua", 0xFFFF00}, {"Gray", 0x808080}, {"Black", 0x000000},
};

// Unpacks TColor with red in bits 0–7, green in 8–15 and blue in 16–23.
QColor ToQColor(TColor c) { return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF)); }

// The brush as the layout window draws it, on white.
QIcon BrushIcon(int index)
{
    // Draws through the same TCanvas Rectangle and CompareHighlightBrush path as the overlay, with
    // a black pen and a black hatch over white, so the icon matches the drawn highlight; the clear
    // brush leaves only the outline.
    TCanvas canvas(16, 16);
    canvas.Image().fill(Qt::white);
    canvas.Pen = {0x000000, TPenStyle::Solid, 1, TPenMode::Copy};
    canvas.Brush = {0x000000, CompareHighlightBrush(index), {}};
    canvas.Rectangle(0, 0, 16, 16);
    return QIcon(QPixmap::fromImage(canvas.Image()));
}

} // namespace

TBrushStyle CompareHighlightBrush(int itemIndex)
{
    // An index outside 0..7, such as -1 from an empty combo box, falls back to the clear brush.
    return itemIndex >= 0 && itemIndex < static_cast<int>(std::size(BrushStyles)) ? BrushStyles[itemIndex] : TBrushStyle::Clear;
}

TCompareZoomStep CompareZoomStep(int position)
{
    // Clamped before indexing, so position 0 reads step 1 (factor 2500) and position 25 reads step
    // 20 (factor 0.5).
    return ZoomSteps[static_cast<size_t>(std::clamp(position, 1, 20) - 1)];
}

void CompareSearchViewRect(TPoint boxMin, TPoint boxMax, double factor, TPoint& displayMin, TPoint& displayMax)
{
    // The sum is taken in 64 bits so that two large int32 corners cannot overflow; the division
    // truncates toward zero.
    const int64_t cx = (int64_t{boxMax.X} + boxMin.X) / 2;
    const int64_t cy = (int64_t{boxMax.Y} + boxMin.Y) / 2;
    // Half the view's width is the box's width times the factor, at least 1, so a box of a single
    // point still gets a view. For example, box 0..100 at factor 0.5 gives centre 50, half-width
    // 50, view 0..100.
    const int64_t hx = std::max<int64_t>(1, RoundToInt64(static_cast<double>(int64_t{boxMax.X} - boxMin.X) * factor));
    const int64_t hy = std::max<int64_t>(1, RoundToInt64(static_cast<double>(int64_t{boxMax.Y} - boxMin.Y) * factor));
    // The saturating add and the int32 clamp keep a huge factor, such as 2500, from leaving the
    // coordinate range.
    displayMin = {ClampToInt32(SaturatingAdd(cx, -hx)), ClampToInt32(SaturatingAdd(cy, -hy))};
    displayMax = {ClampToInt32(SaturatingAdd(cx, hx)), ClampToInt32(SaturatingAdd(cy, hy))};
}

// With count 0 a step up from 0 stays at 0, which the later search rejects as index -1.
int32_t CompareStepUp(int32_t position, int32_t count) { return std::min(position + 1, count); }

// From the starting position 0, a step down lands on 1.
int32_t CompareStepDown(int32_t position) { return std::max(position - 1, 1); }

std::optional<int32_t> CompareTypedPosition(const QString& text, int32_t count)
{
    bool ok = false;
    // toInt fails on empty text, on stray signs such as "1-2" and on values outside the int range;
    // any of these leaves the position unchanged.
    const int32_t n = text.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    // For example, " 7 " with count 5 gives 5 and "-3" gives 1; with count 0 the result is 0.
    return std::min(std::max(n, 1), count);
}

void ClearCompareHighlights(TCompareSearchHost& host)
{
    for (int window = 0; window < 2; ++window)
        if (TCompareResultLists* lists = host.CompareResults(window))
            lists->ClearHighLights();
}

bool SearchCompareItem(TCompareSearchHost& host, int32_t layerIndex, int dataIndex, int32_t count, double factor)
{
    // Highlights are cleared before any check, so a rejected search still leaves both windows
    // without a highlight.
    ClearCompareHighlights(host);
    TCompareResultLists* lists = host.CompareResults(dataIndex);
    if (!lists || layerIndex < 1 || layerIndex > LayerSlotCount)
        return false;
    const size_t slot = static_cast<size_t>(layerIndex - 1);
    // The index must be below both the recorded total for the slot and the number of elements
    // actually held.
    if (count < 0 || count >= lists->TotalLayerCompareCount[slot] || static_cast<size_t>(count) >= lists->CompareElements[slot].size())
        return false;
    lists->SetHighLight(slot, static_cast<size_t>(count));
    const TCompareElement& element = lists->CompareElements[slot][static_cast<size_t>(count)];
    // The box starts at the first point, or at PointMin when the element has no points.
    TPoint min = element.XY.empty() ? element.PointMin : element.XY.front();
    TPoint max = min;
    // Only the first Peaks points count, and never more than XY holds; with Peaks 0 the box is the
    // single start point.
    for (int32_t k = 0; k < element.Peaks && static_cast<size_t>(k) < element.XY.size(); ++k) {
        const TPoint p = element.XY[static_cast<size_t>(k)];
        min = {std::min(min.X, p.X), std::min(min.Y, p.Y)};
        max = {std::max(max.X, p.X), std::max(max.Y, p.Y)};
    }
    TPoint displayMin, displayMax;
    CompareSearchViewRect(min, max, factor, displayMin, displayMax);
    host.ShowCompareView(dataIndex, displayMin, displayMax);
    return true;
}

TCompareItemSearchForm::TCompareItemSearchForm(TCompareSearchHost& host, QWidget* parent)
    : QDialog(parent), Host_(host)
{
    setWindowTitle(QStringLiteral("Search Compare Result"));
    setFixedSize(448, 142);
    auto* grid = new QGridLayout(this);
    auto side = [&](int row, const QString& caption, QLineEdit*& edit, QLabel*& total, QToolButton*& up, QToolButton*& down) {
        grid->addWidget(new QLabel(caption, this), row, 0);
        edit = new QLineEdit(QStringLiteral("0"), this);
        // Validator and mask are removed; filtering is left to the textEdited handler below. The
        // event filter lets Return in this edit start a search.
        edit->setValidator(nullptr);
        edit->setInputMask(QString());
        edit->installEventFilter(this);
        grid->addWidget(edit, row, 1);
        total = new QLabel(QStringLiteral("/ 0"), this);
        grid->addWidget(total, row, 2);
        up = new QToolButton(this);
        up->setArrowType(Qt::UpArrow);
        down = new QToolButton(this);
        down->setArrowType(Qt::DownArrow);
        grid->addWidget(up, row, 3);
        grid->addWidget(down, row, 4);
    };
    side(0, QStringLiteral("Compare0"), EditSearchItem0, LabelCompare0TotalCount, SpeedButtonCompare0CountUp, SpeedButtonCompare0CountDown);
    side(1, QStringLiteral("Compare1"), EditSearchItem1, LabelCompare1TotalCount, SpeedButtonCompare1CountUp, SpeedButtonCompare1CountDown);
    // Number fields take digits only (and a sign).
    for (QLineEdit* edit : {EditSearchItem0, EditSearchItem1})
        connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
            // textEdited fires only on user edits, not on setText, so rewriting the text here does
            // not call the handler again. A '-' is kept wherever it is typed.
            QString digits;
            for (QChar c : text)
                if (c.isDigit() || c == QLatin1Char('-'))
                    digits += c;
            if (digits != text)
                edit->setText(digits);
        });

    ColorBoxHighlightPen = new QComboBox(this);
    for (const NamedColor& c : PenColors) {
        QPixmap swatch(12, 12);
        swatch.fill(ToQColor(c.Color));
        // The packed colour is stored as item data, and HighlightPenColor reads it back from
        // there.
        ColorBoxHighlightPen->addItem(QIcon(swatch), QString::fromLatin1(c.Name), static_cast<uint>(c.Color));
    }
    ColorBoxHighlightPen->setCurrentIndex(0);
    grid->addWidget(ColorBoxHighlightPen, 0, 5);
    ComboBoxHighlightBrush = new QComboBox(this);
    // Eight items, matching BrushNames and BrushStyles.
    for (int i = 0; i < 8; ++i)
        ComboBoxHighlightBrush->addItem(BrushIcon(i), QString::fromLatin1(BrushNames[i]));
    // Item 5 makes the diagonal cross hatch the default brush.
    ComboBoxHighlightBrush->setCurrentIndex(5);
    grid->addWidget(ComboBoxHighlightBrush, 1, 5);
    SpeedButtonHighLight = new QToolButton(this);
    SpeedButtonHighLight->setText(QStringLiteral("SelectItem HighLight"));
    SpeedButtonHighLight->setCheckable(true);
    SpeedButtonHighLight->setChecked(true);
    grid->addWidget(SpeedButtonHighLight, 2, 5);
    TrackBarZoom = new QSlider(Qt::Horizontal, this);
    // The range matches the 20 ZoomSteps, and 20 is the 100% step.
    TrackBarZoom->setRange(1, 20);
    TrackBarZoom->setValue(20);
    grid->addWidget(TrackBarZoom, 2, 0, 1, 4);
    LabelZoom = new QLabel(this);
    // As wide as its longest text, so that nothing moves when the zoom changes.
    LabelZoom->ensurePolished();
    // Sets each label in turn to measure it, then restores the 100% label at the end.
    int labelWidth = 0;
    for (const TCompareZoomStep& step : ZoomSteps) {
        LabelZoom->setText(QString::fromLatin1(step.Label));
        labelWidth = std::max(labelWidth, LabelZoom->sizeHint().width());
    }
    LabelZoom->setFixedWidth(labelWidth);
    LabelZoom->setText(QString::fromLatin1(CompareZoomStep(20).Label));
    grid->addWidget(LabelZoom, 2, 4);

    connect(SpeedButtonCompare0CountUp, &QToolButton::clicked, this, &TCompareItemSearchForm::SpeedButtonCompare0CountUpClick);
    connect(SpeedButtonCompare0CountDown, &QToolButton::clicked, this, &TCompareItemSearchForm::SpeedButtonCompare0CountDownClick);
    connect(SpeedButtonCompare1CountUp, &QToolButton::clicked, this, &TCompareItemSearchForm::SpeedButtonCompare1CountUpClick);
    connect(SpeedButtonCompare1CountDown, &QToolButton::clicked, this, &TCompareItemSearchForm::SpeedButtonCompare1CountDownClick);
    connect(TrackBarZoom, &QSlider::valueChanged, this, &TCompareItemSearchForm::TrackBarZoomChange);
}

void TCompareItemSearchForm::Prepare(int32_t layerIndex, int32_t compare0Max, int32_t compare1Max)
{
    // Positions go back to 0 (nothing chosen), so the first step up shows difference 1 and the
    // first step down shows it too.
    ClearCompareHighlights(Host_);
    LayerIndex = layerIndex;
    Compare0 = Compare1 = 0;
    Compare0Max = compare0Max;
    Compare1Max = compare1Max;
    EditSearchItem0->setText(QStringLiteral("0"));
    EditSearchItem1->setText(QStringLiteral("0"));
    LabelCompare0TotalCount->setText(QStringLiteral("/ ") + QString::number(compare0Max));
    LabelCompare1TotalCount->setText(QStringLiteral("/ ") + QString::number(compare1Max));
    // A side without differences has nothing to step through. The zoom stays as chosen.
    auto enable = [](bool on, QWidget* edit, QWidget* up, QWidget* down) {
        for (QWidget* control : {edit, up, down})
            control->setEnabled(on);
    };
    // The edit and both arrows of a side are disabled when that side has no differences.
    enable(compare0Max > 0, EditSearchItem0, SpeedButtonCompare0CountUp, SpeedButtonCompare0CountDown);
    enable(compare1Max > 0, EditSearchItem1, SpeedButtonCompare1CountUp, SpeedButtonCompare1CountDown);
}

TColor TCompareItemSearchForm::HighlightPenColor() const
{
    return static_cast<TColor>(ColorBoxHighlightPen->currentData().toUInt());
}

int TCompareItemSearchForm::HighlightBrushIndex() const { return ComboBoxHighlightBrush->currentIndex(); }

TBrushStyle TCompareItemSearchForm::HighlightBrushStyle() const { return CompareHighlightBrush(HighlightBrushIndex()); }

bool TCompareItemSearchForm::HighlightEnabled() const { return SpeedButtonHighLight->isChecked(); }

void TCompareItemSearchForm::Search(int side, int32_t position)
{
    CurrentSelection = side;
    // The zoom label follows the bar at each search, because keyboard moves of the bar do not
    // update it.
    const TCompareZoomStep step = CompareZoomStep(TrackBarZoom->value());
    LabelZoom->setText(QString::fromLatin1(step.Label));
    // Converts the 1-based position to a 0-based index; a position of 0 becomes -1, which
    // SearchCompareItem rejects after clearing highlights.
    SearchCompareItem(Host_, LayerIndex, side, position - 1, step.Factor);
}

void TCompareItemSearchForm::Step(int side, bool up)
{
    // Binds the chosen side's position so the step updates the stored field, which a later zoom
    // drag reuses.
    int32_t& position = side == 0 ? Compare0 : Compare1;
    position = up ? CompareStepUp(position, side == 0 ? Compare0Max : Compare1Max) : CompareStepDown(position);
    (side == 0 ? EditSearchItem0 : EditSearchItem1)->setText(QString::number(position));
    Search(side, position);
}

void TCompareItemSearchForm::SpeedButtonCompare0CountUpClick() { Step(0, true); }
void TCompareItemSearchForm::SpeedButtonCompare0CountDownClick() { Step(0, false); }
void TCompareItemSearchForm::SpeedButtonCompare1CountUpClick() { Step(1, true); }
void TCompareItemSearchForm::SpeedButtonCompare1CountDownClick() { Step(1, false); }

void TCompareItemSearchForm::EditSearchItemEnter(int side)
{
    const std::optional<int32_t> n = CompareTypedPosition((side == 0 ? EditSearchItem0 : EditSearchItem1)->text(),
                                                          side == 0 ? Compare0Max : Compare1Max);
    // Unparseable text leaves both the stored position and the view unchanged.
    if (!n)
        return;
    (side == 0 ? Compare0 : Compare1) = *n;
    Search(side, *n);
}

void TCompareItemSearchForm::TrackBarZoomChange()
{
    // Only a drag with the mouse searches again at once; a keyboard move waits for the next search.
    if (!TrackBarZoom->isSliderDown())
        return;
    // Repeats the last side's search at the new zoom; before any search this is side 0 at position
    // 0, which only clears highlights.
    Search(CurrentSelection, CurrentSelection == 0 ? Compare0 : Compare1);
}

void TCompareItemSearchForm::showEvent(QShowEvent* event)
{
    EditSearchItem0->setText(QStringLiteral("0"));
    EditSearchItem1->setText(QStringLiteral("0"));
    // Scales from the 96 DPI baseline; at 144 DPI the brush box becomes 33 high with 24×24 icons.
    const double scale = logicalDpiX() / 96.0;
    ComboBoxHighlightBrush->setFixedHeight(RoundToInt32(22 * scale));
    ComboBoxHighlightBrush->setIconSize(QSize(RoundToInt32(16 * scale), RoundToInt32(16 * scale)));
    QDialog::showEvent(event);
}

bool TCompareItemSearchForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Return or Enter in either edit is consumed so that QDialog does not also treat it as
        // pressing a default button; all other keys pass on.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (watched == EditSearchItem0 || watched == EditSearchItem1) {
                EditSearchItemEnter(watched == EditSearchItem0 ? 0 : 1);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}
