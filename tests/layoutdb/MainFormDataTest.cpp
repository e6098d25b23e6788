/*
 * Checks that SetColorsBkWhite and SetColorsBkBlack copy each of the fourteen per-background
 * colours into its matching active colour field, so that switching the background swaps the whole
 * colour set at once.
 */
#include "layoutdb/MainFormData.h"

#include <gtest/gtest.h>

TEST(MainFormData, ColourSetsCopyEachColourFromItsOwnField)
{
    TMainFormData d;
    // Distinct values everywhere, so a colour taken from the wrong field shows.
    TColor next = 1;
    // The white set takes 1 to 14 in this list order, so BackGroundColor is 1, AxisColor 8 and
    // DragLineColor 14.
    for (TColor* c : {&d.BackGroundColor_BKWhite, &d.GridColor_BKWhite, &d.TextColor_BKWhite, &d.InformationColor_BKWhite,
                      &d.RulerFontColor_BKWhite, &d.RulerLineColor_BKWhite, &d.CrossCursorColor_BKWhite, &d.AxisColor_BKWhite,
                      &d.ActiveMemoColor_BKWhite, &d.NonActiveMemoColor_BKWhite, &d.SrefNameColor_BKWhite, &d.SrefLineColor_BKWhite,
                      &d.ArefLineColor_BKWhite, &d.DragLineColor_BKWhite})
        *c = next++;
    // The black set continues from 15, so after SetColorsBkBlack each active field must equal its
    // place in this list plus 14. Any value from 1 to 14 left behind would mean a field still held
    // the white colour.
    for (TColor* c : {&d.BackGroundColor_BKBlack, &d.GridColor_BKBlack, &d.TextColor_BKBlack, &d.InformationColor_BKBlack,
                      &d.RulerFontColor_BKBlack, &d.RulerLineColor_BKBlack, &d.CrossCursorColor_BKBlack, &d.AxisColor_BKBlack,
                      &d.ActiveMemoColor_BKBlack, &d.NonActiveMemoColor_BKBlack, &d.SrefNameColor_BKBlack, &d.SrefLineColor_BKBlack,
                      &d.ArefLineColor_BKBlack, &d.DragLineColor_BKBlack})
        *c = next++;
    SetColorsBkWhite(d);
    EXPECT_EQ(d.BackGroundColor, 1u);
    EXPECT_EQ(d.AxisColor, 8u);
    EXPECT_EQ(d.DragLineColor, 14u);
    SetColorsBkBlack(d);
    EXPECT_EQ(d.BackGroundColor, 15u);
    EXPECT_EQ(d.GridColor, 16u);
    EXPECT_EQ(d.TextColor, 17u);
    EXPECT_EQ(d.InformationColor, 18u);
    EXPECT_EQ(d.RulerFontColor, 19u);
    EXPECT_EQ(d.RulerLineColor, 20u);
    EXPECT_EQ(d.CrossCursorColor, 21u);
    EXPECT_EQ(d.AxisColor, 22u);
    EXPECT_EQ(d.ActiveMemoColor, 23u);
    EXPECT_EQ(d.NonActiveMemoColor, 24u);
    EXPECT_EQ(d.SrefNameColor, 25u);
    EXPECT_EQ(d.SrefLineColor, 26u);
    EXPECT_EQ(d.ArefLineColor, 27u);
    EXPECT_EQ(d.DragLineColor, 28u);
}
