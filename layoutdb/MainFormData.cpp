/*
 * Switches the fourteen display colours between their black-background and white-background
 * values. Both setters walk one table of pointers to members, so each colour is listed only once.
 * A new colour needs its three members added as one table row; a colour missing from the table
 * keeps its value when the background changes.
 */
#include "layoutdb/MainFormData.h"

namespace {

// Each display colour with its black-background and white-background value.
struct TColorSetField {
    // Only Current is written; BKBlack and BKWhite are only read, so the setters never change the
    // stored background sets.
    TColor TMainFormData::*Current;
    TColor TMainFormData::*BKBlack;
    TColor TMainFormData::*BKWhite;
};

// Member pointers need no object, so the table can be constexpr and serve any TMainFormData.
constexpr TColorSetField ColorSetFields[] = {
    {&TMainFormData::BackGroundColor, &TMainFormData::BackGroundColor_BKBlack, &TMainFormData::BackGroundColor_BKWhite},
    {&TMainFormData::GridColor, &TMainFormData::GridColor_BKBlack, &TMainFormData::GridColor_BKWhite},
    {&TMainFormData::TextColor, &TMainFormData::TextColor_BKBlack, &TMainFormData::TextColor_BKWhite},
    {&TMainFormData::InformationColor, &TMainFormData::InformationColor_BKBlack, &TMainFormData::InformationColor_BKWhite},
    {&TMainFormData::RulerFontColor, &TMainFormData::RulerFontColor_BKBlack, &TMainFormData::RulerFontColor_BKWhite},
    {&TMainFormData::RulerLineColor, &TMainFormData::RulerLineColor_BKBlack, &TMainFormData::RulerLineColor_BKWhite},
    {&TMainFormData::CrossCursorColor, &TMainFormData::CrossCursorColor_BKBlack, &TMainFormData::CrossCursorColor_BKWhite},
    {&TMainFormData::AxisColor, &TMainFormData::AxisColor_BKBlack, &TMainFormData::AxisColor_BKWhite},
    {&TMainFormData::ActiveMemoColor, &TMainFormData::ActiveMemoColor_BKBlack, &TMainFormData::ActiveMemoColor_BKWhite},
    {&TMainFormData::NonActiveMemoColor, &TMainFormData::NonActiveMemoColor_BKBlack, &TMainFormData::NonActiveMemoColor_BKWhite},
    {&TMainFormData::SrefNameColor, &TMainFormData::SrefNameColor_BKBlack, &TMainFormData::SrefNameColor_BKWhite},
    {&TMainFormData::SrefLineColor, &TMainFormData::SrefLineColor_BKBlack, &TMainFormData::SrefLineColor_BKWhite},
    {&TMainFormData::ArefLineColor, &TMainFormData::ArefLineColor_BKBlack, &TMainFormData::ArefLineColor_BKWhite},
    {&TMainFormData::DragLineColor, &TMainFormData::DragLineColor_BKBlack, &TMainFormData::DragLineColor_BKWhite},
};

} // namespace

void SetColorsBkBlack(TMainFormData& d)
{
    for (const TColorSetField& f : ColorSetFields)
        d.*f.Current = d.*f.BKBlack;
}

void SetColorsBkWhite(TMainFormData& d)
{
    for (const TColorSetField& f : ColorSetFields)
        d.*f.Current = d.*f.BKWhite;
}
