#pragma once
// The report-style list both side lists use: one selectable row per item, fixed column widths,
// nothing editable or expandable.
#include <QTreeWidget>

#include <span>

void SetUpReportListView(QTreeWidget& list, std::span<const int> columnWidths);
