#include "layoutdb/MainFormData.h"

void SetColorsBkBlack(TMainFormData& d)
{
    d.BackGroundColor = d.BackGroundColor_BKBlack;
    d.GridColor = d.GridColor_BKBlack;
    d.TextColor = d.TextColor_BKBlack;
    d.InformationColor = d.InformationColor_BKBlack;
    d.RulerFontColor = d.RulerFontColor_BKBlack;
    d.RulerLineColor = d.RulerLineColor_BKBlack;
    d.CrossCursorColor = d.CrossCursorColor_BKBlack;
    d.AxisColor = d.AxisColor_BKBlack;
    d.ActiveMemoColor = d.ActiveMemoColor_BKBlack;
    d.NonActiveMemoColor = d.NonActiveMemoColor_BKBlack;
    d.SrefNameColor = d.SrefNameColor_BKBlack;
    d.SrefLineColor = d.SrefLineColor_BKBlack;
    d.ArefLineColor = d.ArefLineColor_BKBlack;
    d.DragLineColor = d.DragLineColor_BKBlack;
}

void SetColorsBkWhite(TMainFormData& d)
{
    d.BackGroundColor = d.BackGroundColor_BKWhite;
    d.GridColor = d.GridColor_BKWhite;
    d.TextColor = d.TextColor_BKWhite;
    d.InformationColor = d.InformationColor_BKWhite;
    d.RulerFontColor = d.RulerFontColor_BKWhite;
    d.RulerLineColor = d.RulerLineColor_BKWhite;
    d.CrossCursorColor = d.CrossCursorColor_BKWhite;
    d.AxisColor = d.AxisColor_BKWhite;
    d.ActiveMemoColor = d.ActiveMemoColor_BKWhite;
    d.NonActiveMemoColor = d.NonActiveMemoColor_BKWhite;
    d.SrefNameColor = d.SrefNameColor_BKWhite;
    d.SrefLineColor = d.SrefLineColor_BKWhite;
    d.ArefLineColor = d.ArefLineColor_BKWhite;
    d.DragLineColor = d.DragLineColor_BKWhite;
}
