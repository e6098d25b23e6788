/*
 * Selects the memo rows for the shown structure, collects the names of structures that hold memos,
 * and places the memo edit window.
 */
#include "mainwindow/GDSMemoList.h"

namespace {
bool IsStructureOfDataSet0(int32_t index, int32_t structureCount) { return index >= 0 && index < structureCount; }
}  // namespace

std::vector<TMemoListRow> MemoListRows(const TGDSMemoSlots& memos, int32_t shownStructure, int32_t structureCount)
{
    std::vector<TMemoListRow> rows;
    // Example: shownStructure -1 (no window 0) or equal to structureCount gives no rows.
    if (!IsStructureOfDataSet0(shownStructure, structureCount))
        return rows;
    for (size_t i = 0; i < memos.size(); ++i) {
        const TGDSMemo& memo = memos[i];
        if (memo.Using && memo.StructureIndex == shownStructure)
            rows.push_back({static_cast<int>(i), memo.Checked, memo.Memo});
    }
    return rows;
}

QSet<QString> MemoStructureNames(const TGDSMemoSlots& memos, int32_t structureCount, const TStructureNameOf& structureName)
{
    QSet<QString> names;
    for (const TGDSMemo& memo : memos) {
        if (memo.Using && IsStructureOfDataSet0(memo.StructureIndex, structureCount))
            names.insert(structureName(memo.StructureIndex));
    }
    return names;
}

QPoint MemoEditPosition(const QPoint& cursor, const QSize& windowSize, const QRect& workArea)
{
    int left = cursor.x();
    const int areaRight = workArea.x() + workArea.width();
    // An empty work area skips the shift; example: cursor x 1900, width 320, area right 1920 gives
    // left 1600.
    if (!workArea.isEmpty() && left + windowSize.width() > areaRight)
        left = areaRight - windowSize.width();
    // The top is never clamped to the work area.
    return {left, cursor.y() - 12};
}
