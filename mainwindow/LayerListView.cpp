/*
 * Draws and fills the main window's layer list. FillRows builds one row per layer in use by
 * walking LayersDisplayOrder. Each row's first cell holds slot + 1, which RowSlot and the delegate
 * turn back into an index into Data.Layers. The delegate paints the swatch and box cells from the
 * live layer records, so a change of colour, visibility or compare flag shows on the next repaint
 * without a refill. ShowCompareCounts rewrites only the two count texts. The view and its delegate
 * both hold the same TMainFormData by reference, so it must outlive them.
 */
#include "mainwindow/LayerListView.h"

#include "mainwindow/ReportListView.h"

#include "common/Canvas.h"
#include "common/Numbers.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// Draws the swatch, the two boxes and the coloured compare counts; other cells as usual.
class TLayerCellDelegate : public QStyledItemDelegate {
public:
    TLayerCellDelegate(TMainFormData& data, QObject* parent) : QStyledItemDelegate(parent), Data(data) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The slot comes from the number cell of the same row, not from the row index, because
        // rows follow display order and skip unused layers: a row captioned "7" reads Layers[6]. A
        // caption that is not a number gives 0, so slot -1, and the cell is drawn as plain text.
        const int slot = index.siblingAtColumn(TLayerListView::NumberColumn).data().toInt() - 1;
        if (slot < 0 || slot >= LayerSlotCount) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const TLAYER& layer = Data.Layers[static_cast<size_t>(slot)];
        const QRect cell = option.rect;
        switch (index.column()) {
        case TLayerListView::SwatchColumn:
            // The swatch is rendered at the cell's exact size and drawn at its top-left, so
            // nothing is scaled.
            painter->drawImage(cell.topLeft(), LayerSwatchImage(layer, Data.BackGroundColor, cell.width(), cell.height()));
            return;
        case TLayerListView::VisibleColumn:
            DrawLayerCheckBox(painter, cell, layer.Visible, Data.DisplayScale);
            return;
        case TLayerListView::CompareColumn:
            // In single-image mode the compare box cell is left blank.
            if (!Data.IsSingleImage)
                DrawLayerCheckBox(painter, cell, layer.CompareEnable, Data.DisplayScale);
            return;
        case TLayerListView::Compare0Column:
        case TLayerListView::Compare1Column:
            if (!Data.IsSingleImage) {
                QStyleOptionViewItem coloured = option;
                // Only the text colour is chosen here, black for a SimpleCompare layer and red
                // otherwise; the count text itself comes from the item.
                coloured.palette.setColor(QPalette::Text, layer.SimpleCompare ? QColor(Qt::black) : QColor(Qt::red));
                QStyledItemDelegate::paint(painter, coloured, index);
            }
            return;
        default:
            QStyledItemDelegate::paint(painter, option, index);
        }
    }

private:
    TMainFormData& Data;
};

}  // namespace

// bottom is one past the cell's last pixel row, so the frame runs from top + 3 to bottom - 4. The
// frame's width scales with displayScale but its left inset does not: at scale 1.5 the right edge
// is left + 24 - 1 = left + 23. save and restore keep the caller's pen and brush. A width-0 pen is
// Qt's one-pixel cosmetic pen.
void DrawLayerCheckBox(QPainter* painter, const QRect& cell, bool checked, double displayScale)
{
    const double s = displayScale;
    const int left = cell.left();
    const int top = cell.top();
    const int bottom = cell.bottom() + 1;
    painter->save();
    painter->setPen(QPen(Qt::black, 0));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(QRect(QPoint(left + 3, top + 3), QPoint(left + RoundToInt32(16 * s) - 1, bottom - 3 - 1)));
    if (checked) {
        painter->setPen(QPen(Qt::red, 2));
        const QPoint tick[] = {{left + RoundToInt32(6 * s), top + RoundToInt32(6 * s)},
                               {left + RoundToInt32(9 * s), bottom - RoundToInt32(5 * s)},
                               {left + RoundToInt32(14 * s), top + RoundToInt32(2 * s)}};
        painter->drawPolyline(tick, 3);
    }
    painter->restore();
}

// A zero-sized cell still gets a 1x1 canvas. Background 0 merges the layer colour onto black, and
// any other background masks it. PatternIndex 0 draws only the outline. Index 1, or any index
// above MaxPatternIndex, fills solid. Any other index fills with the bitmap that was prepared for
// a black or non-black background.
QImage LayerSwatchImage(const TLAYER& layer, TColor background, int width, int height)
{
    TCanvas canvas(std::max(width, 1), std::max(height, 1));
    canvas.Brush.Color = background;
    canvas.FillRect(0, 0, canvas.Width(), canvas.Height());
    canvas.Pen = TCanvasPen{layer.Color, TPenStyle::Solid, 1, background == 0 ? TPenMode::Merge : TPenMode::Mask};
    if (layer.PatternIndex == 0) {
        canvas.Brush = TCanvasBrush{background, TBrushStyle::Clear, QImage()};
    } else if (layer.PatternIndex == 1 || layer.PatternIndex > MaxPatternIndex) {
        canvas.Brush = TCanvasBrush{layer.Color, TBrushStyle::Solid, QImage()};
    } else {
        const QImage& pattern = background == 0 ? layer.PatternBitmapBkBlack : layer.PatternBitmapBkWhite;
        canvas.Brush = TCanvasBrush{layer.Color, TBrushStyle::Solid, pattern};
    }
    canvas.Rectangle(1, 1, width - 2, height - 2);
    return canvas.Image();
}

TLayerListView::TLayerListView(TMainFormData& data, QWidget* parent) : QTreeWidget(parent), Data(data)
{
    setColumnCount(ColumnCount);
    // The captions follow the Column enum; the swatch column has no caption.
    setHeaderLabels({QStringLiteral("No."), QStringLiteral("Name"), QString(), QStringLiteral("V"), QStringLiteral("C"),
                     QStringLiteral("C0"), QStringLiteral("C1")});
    headerItem()->setTextAlignment(VisibleColumn, Qt::AlignCenter);
    headerItem()->setTextAlignment(Compare0Column, Qt::AlignRight | Qt::AlignVCenter);
    headerItem()->setTextAlignment(Compare1Column, Qt::AlignRight | Qt::AlignVCenter);
    // Widths in Column order: number 32, name 42, swatch 30, V 20, C 20, and each count 36.
    const int widths[ColumnCount] = {32, 42, 30, 20, 20, 36, 36};
    SetUpReportListView(*this, widths);
    // The delegate is parented to the view, so it is deleted with it.
    setItemDelegate(new TLayerCellDelegate(data, this));
}

void TLayerListView::FillRows(bool zeroCompareCounts)
{
    // Updates stay off while the list is rebuilt, so it repaints once.
    setUpdatesEnabled(false);
    clear();
    QList<QTreeWidgetItem*> rows;
    for (int position = 0; position < LayerSlotCount; ++position) {
        const int slot = Data.LayersDisplayOrder[static_cast<size_t>(position)];
        // An order entry outside 0..255, or a layer not in use, gives no row, so a row's index is
        // never its slot.
        if (slot < 0 || slot >= LayerSlotCount)
            continue;
        const TLAYER& layer = Data.Layers[static_cast<size_t>(slot)];
        if (!layer.DataUsing)
            continue;
        QStringList texts{QString::number(slot + 1), layer.Name, QString(), QString(), QString()};
        // In single-image mode a row gets only five texts, and the count columns are hidden below.
        if (!Data.IsSingleImage) {
            texts << (zeroCompareCounts ? QStringLiteral("0") : QString::number(layer.Compare0))
                  << (zeroCompareCounts ? QStringLiteral("0") : QString::number(layer.Compare1));
        }
        auto* row = new QTreeWidgetItem(texts);
        row->setTextAlignment(Compare0Column, Qt::AlignRight | Qt::AlignVCenter);
        row->setTextAlignment(Compare1Column, Qt::AlignRight | Qt::AlignVCenter);
        rows.append(row);
    }
    addTopLevelItems(rows);
    // The difference counts are a column pair of two-window mode only.
    setColumnHidden(Compare0Column, Data.IsSingleImage);
    setColumnHidden(Compare1Column, Data.IsSingleImage);
    setUpdatesEnabled(true);
}

// Only the count texts change, so row order and selection stay as they are.
void TLayerListView::ShowCompareCounts()
{
    if (Data.IsSingleImage)
        return;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = topLevelItem(i);
        const int slot = RowSlot(row);
        if (slot < 0 || slot >= LayerSlotCount)
            continue;
        const TLAYER& layer = Data.Layers[static_cast<size_t>(slot)];
        row->setText(Compare0Column, QString::number(layer.Compare0));
        row->setText(Compare1Column, QString::number(layer.Compare1));
    }
}

void TLayerListView::FitNameColumn()
{
    const QFontMetrics metrics(font());
    int widest = 0;
    // All 256 records are measured, not just the listed rows. If no layer is in use, or every name
    // is empty, the current width stays.
    for (const TLAYER& layer : Data.Layers) {
        if (layer.DataUsing)
            widest = std::max(widest, metrics.horizontalAdvance(layer.Name));
    }
    if (widest > 0)
        setColumnWidth(NameColumn, widest + 16);
}

int TLayerListView::RowSlot(const QTreeWidgetItem* row)
{
    if (row == nullptr)
        return -1;
    bool ok = false;
    const int number = row->text(NumberColumn).toInt(&ok);
    // Captions 1..LayerSlotCount map to slots 0..LayerSlotCount-1. Anything else gives -1, the
    // same as a null row.
    return ok && number >= 1 && number <= LayerSlotCount ? number - 1 : -1;
}

int TLayerListView::SelectedSlot() const
{
    const QList<QTreeWidgetItem*> rows = selectedItems();
    // Only the first selected row counts.
    return rows.isEmpty() ? -1 : RowSlot(rows.front());
}

void TLayerListView::mouseReleaseEvent(QMouseEvent* event)
{
    // The base handler runs first, so the selection has settled before MouseReleased. x is
    // relative to the viewport, which is why receivers subtract the horizontal scroll.
    QTreeWidget::mouseReleaseEvent(event);
    Q_EMIT MouseReleased(event->button(), event->position().toPoint().x());
}
