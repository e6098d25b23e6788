// The polygon-data output-mode buttons: one group, exactly one down, "Peaks" at start.
#include "mainwindow/PolygonDataPanel.h"

#include <QToolButton>

#include <gtest/gtest.h>

// The three mode buttons form one exclusive group; the test checks each hint and 30 by 30 size,
// that Peaks is down at start, and that clicks set the mode.
TEST(PolygonDataPanel, OneModeDownAtATime)
{
    TPolygonDataPanel panel;
    // Listed in hint order, so the second is SpeedButtonGetPolygon3 and the third
    // SpeedButtonGetPolygon2.
    const QToolButton* buttons[] = {panel.SpeedButtonGetPolygon1, panel.SpeedButtonGetPolygon3, panel.SpeedButtonGetPolygon2};
    const char* hints[] = {"Peaks", "Peaks and Center", "Center"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(buttons[i]->toolTip(), QString::fromLatin1(hints[i]));
        EXPECT_EQ(buttons[i]->size(), QSize(30, 30));
    }
    EXPECT_EQ(panel.Mode(), TPolygonDataMode::Peaks);
    panel.SpeedButtonGetPolygon2->click();
    EXPECT_EQ(panel.Mode(), TPolygonDataMode::Center);
    // Pressing another button releases the one that was down.
    EXPECT_FALSE(panel.SpeedButtonGetPolygon1->isChecked());
    panel.SpeedButtonGetPolygon3->click();
    EXPECT_EQ(panel.Mode(), TPolygonDataMode::PeaksAndCenter);
    panel.SpeedButtonGetPolygon3->click();  // clicking the down button keeps it down
    EXPECT_TRUE(panel.SpeedButtonGetPolygon3->isChecked());
    EXPECT_EQ(panel.Mode(), TPolygonDataMode::PeaksAndCenter);
}
