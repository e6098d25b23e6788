/*
 * Sets up a QTreeWidget as a flat, read-only list where one whole row is selected at a time.
 */
#include "mainwindow/ReportListView.h"

#include <QHeaderView>

void SetUpReportListView(QTreeWidget& list, std::span<const int> columnWidths)
{
    // Column c gets columnWidths[c]. The last section is not stretched, so these widths hold.
    for (size_t c = 0; c < columnWidths.size(); ++c)
        list.setColumnWidth(static_cast<int>(c), columnWidths[c]);
    list.header()->setStretchLastSection(false);
    list.setRootIsDecorated(false);
    list.setUniformRowHeights(true);
    list.setItemsExpandable(false);
    list.setSelectionMode(QAbstractItemView::SingleSelection);
    list.setSelectionBehavior(QAbstractItemView::SelectRows);
    list.setEditTriggers(QAbstractItemView::NoEditTriggers);
    list.setAllColumnsShowFocus(true);
}
