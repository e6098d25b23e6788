#pragma once
// A structure list: one row per named structure of a data set, with its hierarchy depth, its
// element count and its index, sortable by the shared key ListViewSort.
#include "layoutdb/GDSConst.h"

#include <QTreeWidget>

#include <functional>

class TStructureListView : public QTreeWidget {
    Q_OBJECT
public:
    enum Column { NameColumn, MarkColumn, HierarchyColumn, ElementColumn, IndexColumn, ColumnCount };

    TStructureListView(int tag, QWidget* parent = nullptr);
    ~TStructureListView() override;

    const int Tag;  // the data set
    static constexpr int DesignColumnWidths[ColumnCount] = {180, 24, 50, 100, 100};

    // One row per structure with a name, in index order; names longer than 32 characters red.
    void FillRows(const TGDS2Stream& stream);
    // Sorts the rows by ListViewSort: |key| 1 the name, 2..5 the columns after it, negative
    // descending, 0 (or a key naming no column) leaves the order.
    void SortRows(int32_t listViewSort);
    // Columns 0, 2, 3 and 4 become their widest text + 16 pixels; without rows every column
    // takes its width at creation, widened to its caption.
    void FitColumnsToRows();
    // Widest row caption in pixels.
    int WidestCaption() const;

    // The first row whose caption equals text ignoring case, or nullptr.
    QTreeWidgetItem* FindRowByName(const QString& text) const;
    // Scrolls so that the row is the top visible row, also a row of the last page.
    void ShowRowAtTop(QTreeWidgetItem* row);

    int RowCount() const { return topLevelItemCount(); }
    QTreeWidgetItem* Row(int i) const { return topLevelItem(i); }
    QTreeWidgetItem* SelectedRow() const;
    // Every caption in the current order, each followed by CR LF.
    QString AllCaptionsText() const;
    // Scrolling to a row already in view leaves the list as it is, also with a searched row at
    // the top of the last page (the list scrolls to its current row a moment after a click).
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

Q_SIGNALS:
    void MouseMoved();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void updateGeometries() override;

private:
    void VerticalScrollChanged(int value);
    // Runs a step of the base class that sets the scroll range to the rows' own and would pull a
    // searched row of the last page back from the top; the row stays where it was.
    void KeepSearchedRowInPlace(const std::function<void()>& step);

    int RowAtTopValue_ = -1;  // the scroll value that shows the searched row at the top; -1 none
    int NaturalScrollMaximum_ = 0;
    bool SettingScrollRange_ = false;  // the base class is setting the range: its moves are not the user's
};

// Rows whose name is longer than this are drawn in red.
constexpr int LongStructureNameLength = 32;

// Compares two rows for ListViewSort: < 0, 0 or > 0.
int CompareStructureRows(const QTreeWidgetItem& a, const QTreeWidgetItem& b, int32_t listViewSort);
