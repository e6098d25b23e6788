// Memos on the picture: the markers of the shown structure's memos, picking a memo by its marker,
// placing a new memo with a click and moving an active one by dragging it.
#include "layoutwindow/CADImageForm.h"

namespace {

// Whether pixel (X, Y) lies strictly inside a memo's marker box as last drawn.
bool MarkerHolds(const TGDSMemo& memo, int X, int Y)
{
    return memo.PointMin.X != memo.PointMax.X && memo.PointMin.Y != memo.PointMax.Y && memo.PointMin.X < X && X < memo.PointMax.X
        && memo.PointMin.Y < Y && Y < memo.PointMax.Y;
}

int FirstMarkerAt(const TGDSMemoSlots& memos, int X, int Y)
{
    for (int i = 0; i < GDSMemoCount; ++i)
        if (memos[static_cast<size_t>(i)].Using && MarkerHolds(memos[static_cast<size_t>(i)], X, Y))
            return i;
    return -1;
}

}  // namespace

int TCADImageForm::ActiveMemoAt(int X, int Y)
{
    const TGDSMemoSlots& memos = Host_.MainFormData().GDSMemo;
    const int hit = FirstMarkerAt(memos, X, Y);
    return hit >= 0 && memos[static_cast<size_t>(hit)].Active ? hit : -1;
}

bool TCADImageForm::MemoClick(TPoint p, int X, int Y)
{
    if (!Host_.ToolIsOn(TTool::Memo))
        return false;
    TGDSMemoSlots& memos = Host_.MainFormData().GDSMemo;
    if (GDSMemoAppendMode) {
        for (int i = 0; i < GDSMemoCount; ++i) {
            TGDSMemo& memo = memos[static_cast<size_t>(i)];
            if (memo.Using)
                continue;
            memo.Using = true;
            memo.XY = p;
            memo.StructureIndex = StructureIndex;
            memo.Memo = QStringLiteral("Comment%1: DoubleClick to edit.").arg(i + 1);
            memo.Checked = false;
            memo.PointMin = memo.PointMax = {};
            Host_.MakeGDSMemoList();
            break;
        }
        // With every slot in use nothing is placed; the add mode ends either way.
        GDSMemoAppendMode = false;
        return true;
    }
    const int hit = FirstMarkerAt(memos, X, Y);
    for (int i = 0; i < GDSMemoCount; ++i)
        memos[static_cast<size_t>(i)].Active = i == hit;
    if (hit < 0)
        return false;
    Host_.SelectGDSMemoRow(hit);
    return true;
}

void TCADImageForm::MoveMemo(int memoIndex, TPoint p)
{
    if (memoIndex >= 0 && memoIndex < GDSMemoCount)
        Host_.MainFormData().GDSMemo[static_cast<size_t>(memoIndex)].XY = p;
}

void TCADImageForm::DrawMemoOverlays()
{
    // Memos belong to structures of data set 0.
    if (DataIndex != 0 || StructureIndex < 0)
        return;
    TMainFormData& data = Host_.MainFormData();
    for (int i = 0; i < GDSMemoCount; ++i) {
        TGDSMemo& memo = data.GDSMemo[static_cast<size_t>(i)];
        if (!memo.Using || memo.StructureIndex != StructureIndex)
            continue;
        const TMemoMarkerBox box = DrawGDSMemo(CADImage, CADToCanvasPoint(View, memo.XY), i,
                                               memo.Active ? data.ActiveMemoColor : data.NonActiveMemoColor, data.BackGroundColor,
                                               data.DisplayFontName, data.DisplayFontSize);
        memo.PointMin = box.PointMin;
        memo.PointMax = box.PointMax;
    }
}
