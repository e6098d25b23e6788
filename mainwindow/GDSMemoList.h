#pragma once
// What the memo window lists and what the structure list marks, from the memo slots, and where
// the memo edit window opens.
#include "layoutdb/GDSMemo.h"
#include "mainwindow/MemoFile.h"

#include <QPoint>
#include <QRect>
#include <QSet>
#include <QString>

#include <vector>

struct TMemoListRow {
    int Slot = 0;  // the memo number is Slot + 1
    bool Checked = false;
    QString Text;
};

// The memos of structure `shownStructure` in slot order. Nothing is listed when the structure is
// not one of data set 0's `structureCount` structures (layout window 0 empty, or a memo index
// outside the data set).
std::vector<TMemoListRow> MemoListRows(const TGDSMemoSlots& memos, int32_t shownStructure, int32_t structureCount);

// The names of the structures of data set 0 that hold a memo in use; indices outside the data set
// name nothing.
QSet<QString> MemoStructureNames(const TGDSMemoSlots& memos, int32_t structureCount, const TStructureNameOf& structureName);

// The memo edit window's top-left corner for the cursor: its left edge at the cursor, moved left
// to end at the work area's right edge when it would cross it; its top 12 pixels above the cursor.
QPoint MemoEditPosition(const QPoint& cursor, const QSize& windowSize, const QRect& workArea);
