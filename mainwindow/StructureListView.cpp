/*
 * Shows the structures of a GDS2 stream as a flat, sortable list with name, hierarchy,
 * element-count and stream-index columns. FillRows builds the rows, SortRows reorders them by a
 * signed column key, and FitColumnsToRows sizes the columns to their text. ShowRowAtTop can bring
 * even a last-page row to the top by raising the scroll bar's maximum. RowAtTopValue_ remembers
 * that position, KeepSearchedRowInPlace restores the raised range after the base class recomputes
 * it, and VerticalScrollChanged or any change to the rows drops it. Mouse moves are reported
 * through MouseMoved.
 */
#include "mainwindow/StructureListView.h"

#include "mainwindow/ReportListView.h"

#include "common/NumberText.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>
#include <cstdlib>

TStructureListView::TStructureListView(int tag, QWidget* parent) : QTreeWidget(parent), Tag(tag)
{
    setColumnCount(ColumnCount);
    setHeaderLabels({QStringLiteral(" --- Structure --- "), QString(), QStringLiteral("Hierarchy"), QStringLiteral("Element"),
                     QStringLiteral("Index")});
    SetUpReportListView(*this, DesignColumnWidths);
    for (int c : {HierarchyColumn, ElementColumn, IndexColumn})
        headerItem()->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    header()->setSectionsClickable(true);
    // Tracking makes mouseMoveEvent, and so MouseMoved, fire without a button held down.
    setMouseTracking(true);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &TStructureListView::VerticalScrollChanged);
    // A stored top position is a scroll value among the old rows, so inserting, removing or
    // resetting rows forgets it.
    for (auto rowsChanged : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(model(), rowsChanged, this, [this] { RowAtTopValue_ = -1; });
    connect(model(), &QAbstractItemModel::modelReset, this, [this] { RowAtTopValue_ = -1; });
    QFont listFont = font();
    listFont.setPointSize(9);
    setFont(listFont);
}

TStructureListView::~TStructureListView()
{
    // The base class empties the rows after this part is gone: nothing may reach it then.
    disconnect(model(), nullptr, this, nullptr);
    disconnect(verticalScrollBar(), nullptr, this, nullptr);
}

void TStructureListView::FillRows(const TGDS2Stream& stream)
{
    setUpdatesEnabled(false);
    clear();
    QList<QTreeWidgetItem*> rows;
    rows.reserve(static_cast<qsizetype>(stream.Structures.size()));
    // The smaller of the declared count and the vector's size bounds i, so a count larger than the
    // vector never indexes past its end.
    const int count = std::min<int>(stream.StructureCount, static_cast<int>(stream.Structures.size()));
    for (int i = 0; i < count; ++i) {
        const TSTRUCTURE& structure = stream.Structures[static_cast<size_t>(i)];
        // Unnamed structures get no row, but the Index column still shows i, so its numbers can
        // skip.
        if (structure.StructureName.isEmpty())
            continue;
        auto* row = new QTreeWidgetItem(QStringList{structure.StructureName, QString(), PaddedIntegerText(structure.hierarchy),
                                                    PaddedIntegerText(structure.TotalElementCount), PaddedIntegerText(i)});
        for (int c : {HierarchyColumn, ElementColumn, IndexColumn})
            row->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        // Names longer than LongStructureNameLength are drawn in red in every column.
        if (structure.StructureName.size() > LongStructureNameLength) {
            for (int c = 0; c < ColumnCount; ++c)
                row->setForeground(c, QColor(Qt::red));
        }
        rows.append(row);
    }
    // All rows go in at once while updates are off, which avoids a repaint for each row.
    addTopLevelItems(rows);
    setUpdatesEnabled(true);
}

int CompareStructureRows(const QTreeWidgetItem& a, const QTreeWidgetItem& b, int32_t listViewSort)
{
    // The magnitude is a 1-based column and the sign is the direction: -3 compares column 2,
    // Hierarchy, in descending order. Any key outside 1..ColumnCount ranks every pair as equal.
    const int key = std::abs(listViewSort);
    if (key < 1 || key > TStructureListView::ColumnCount)
        return 0;
    // Columns compare as text, so the number columns sort by their padded strings.
    const int result = QString::localeAwareCompare(a.text(key - 1), b.text(key - 1));
    return listViewSort < 0 ? -result : result;
}

void TStructureListView::SortRows(int32_t listViewSort)
{
    const int key = std::abs(listViewSort);
    if (key < 1 || key > ColumnCount)
        return;
    QTreeWidgetItem* selected = SelectedRow();
    setUpdatesEnabled(false);
    QList<QTreeWidgetItem*> rows;
    rows.reserve(topLevelItemCount());
    // Taking rows from the bottom and then reversing restores the current order, so stable_sort
    // keeps rows with equal keys in the order they were shown.
    while (topLevelItemCount() > 0)
        rows.append(takeTopLevelItem(topLevelItemCount() - 1));
    std::reverse(rows.begin(), rows.end());
    std::stable_sort(rows.begin(), rows.end(), [listViewSort](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
        return CompareStructureRows(*a, *b, listViewSort) < 0;
    });
    addTopLevelItems(rows);
    // The row that was selected before is selected again once it has been re-added.
    if (selected != nullptr)
        selected->setSelected(true);
    setUpdatesEnabled(true);
}

void TStructureListView::FitColumnsToRows()
{
    // Without rows the headers keep room for their captions.
    if (topLevelItemCount() == 0) {
        for (int c = 0; c < ColumnCount; ++c)
            setColumnWidth(c, std::max(DesignColumnWidths[c], header()->sectionSizeHint(c)));
        return;
    }
    const QFontMetrics metrics(font());
    for (int c : {NameColumn, HierarchyColumn, ElementColumn, IndexColumn}) {
        int widest = 0;
        for (int i = 0; i < topLevelItemCount(); ++i)
            widest = std::max(widest, metrics.horizontalAdvance(topLevelItem(i)->text(c)));
        // Adds 16 pixels of margin beyond the widest text. Column 1, which has an empty header,
        // keeps its width.
        setColumnWidth(c, widest + 16);
    }
}

int TStructureListView::WidestCaption() const
{
    const QFontMetrics metrics(font());
    int widest = 0;
    // The pixel width of the widest name, without margin; 0 when the list is empty.
    for (int i = 0; i < topLevelItemCount(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(topLevelItem(i)->text(NameColumn)));
    return widest;
}

QTreeWidgetItem* TStructureListView::FindRowByName(const QString& text) const
{
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = topLevelItem(i);
        // Returns the first case-insensitive match, or nullptr.
        if (row->text(NameColumn).compare(text, Qt::CaseInsensitive) == 0)
            return row;
    }
    return nullptr;
}

void TStructureListView::ShowRowAtTop(QTreeWidgetItem* row)
{
    if (row == nullptr)
        return;
    scrollToItem(row, QAbstractItemView::PositionAtTop);
    // A row of the last page cannot reach the top within the list's own scroll range: the range
    // grows to let it, until the user scrolls back into the rows or the rows change.
    QScrollBar* bar = verticalScrollBar();
    // Stored in scroll-bar units: the item index when scrolling per item, pixels otherwise. For
    // example, value 100 with the row still 40 pixels below the top gives 140.
    RowAtTopValue_ = verticalScrollMode() == ScrollPerItem ? indexOfTopLevelItem(row) : bar->value() + visualItemRect(row).top();
    bar->setMaximum(std::max(bar->maximum(), RowAtTopValue_));
    bar->setValue(RowAtTopValue_);
}

void TStructureListView::updateGeometries()
{
    // The base class resets the range to fit the rows; the wrapper raises it again while a row is
    // held at the top.
    KeepSearchedRowInPlace([this] { QTreeWidget::updateGeometries(); });
}

void TStructureListView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    const QRect row = visualRect(index);
    // Visible here means wholly inside the viewport.
    const bool rowInView = row.isValid() && row.top() >= 0 && row.bottom() < viewport()->height();
    // An EnsureVisible request keeps the held position only when the row is already wholly
    // visible; otherwise the base class may scroll freely.
    if (hint == EnsureVisible && rowInView)
        KeepSearchedRowInPlace([&] { QTreeWidget::scrollTo(index, hint); });
    else
        QTreeWidget::scrollTo(index, hint);
}

void TStructureListView::KeepSearchedRowInPlace(const std::function<void()>& step)
{
    QScrollBar* bar = verticalScrollBar();
    const int value = bar->value();
    // The base class's step may come back here (a layout inside a layout).
    const bool outer = SettingScrollRange_;
    SettingScrollRange_ = true;
    step();
    SettingScrollRange_ = outer;
    // The base class's range without the raise, which VerticalScrollChanged tests against.
    NaturalScrollMaximum_ = bar->maximum();
    // Raises the maximum again and restores the value that the step may have clamped.
    if (RowAtTopValue_ > NaturalScrollMaximum_) {
        bar->setMaximum(RowAtTopValue_);
        bar->setValue(value);
    }
}

void TStructureListView::VerticalScrollChanged(int value)
{
    // A value beyond the natural maximum, or the held value itself, means the user is still in the
    // raised area, so the hold stays.
    if (SettingScrollRange_ || RowAtTopValue_ < 0 || value == RowAtTopValue_ || value > NaturalScrollMaximum_)
        return;
    // Any other value is a scroll back into the rows: the hold ends and the range shrinks to its
    // natural size.
    RowAtTopValue_ = -1;
    verticalScrollBar()->setMaximum(NaturalScrollMaximum_);
}

QTreeWidgetItem* TStructureListView::SelectedRow() const
{
    const QList<QTreeWidgetItem*> rows = selectedItems();
    // The first of the selected rows, or nullptr when none is selected.
    return rows.isEmpty() ? nullptr : rows.front();
}

QString TStructureListView::AllCaptionsText() const
{
    QString text;
    for (int i = 0; i < topLevelItemCount(); ++i)
        text += topLevelItem(i)->text(NameColumn) + QStringLiteral("\r\n");
    return text;
}

void TStructureListView::mouseMoveEvent(QMouseEvent* event)
{
    // Emitted before the base class handles the move.
    Q_EMIT MouseMoved();
    QTreeWidget::mouseMoveEvent(event);
}
