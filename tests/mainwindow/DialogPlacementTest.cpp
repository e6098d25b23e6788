#include "mainwindow/CommandSteps.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct PlacementCase {
    QPoint Cursor;
    QPoint Expected;
};

// A 300 x 200 dialog on a 1000 x 800 screen.
TEST(DialogPlacement, SideByCursorHalfAndKeptOnScreen)
{
    const QSize dialog(300, 200);
    const QRect screen(0, 0, 1000, 800);
    const std::vector<PlacementCase> cases = {
        {{100, 100}, {100, 110}},  // upper left: right of and below the cursor
        {{600, 100}, {300, 110}},  // right half: ends at the cursor
        {{499, 399}, {499, 409}},  // just left of and above the middle
        {{500, 400}, {200, 210}},  // the middle counts as right and lower
        {{100, 700}, {100, 510}},  // lower half: ends 10 below the cursor
        {{900, 795}, {600, 600}},  // lower right corner: the bottom is kept on the screen
        {{950, 5}, {650, 15}},     // upper right
        {{100, 150}, {100, 160}},
        {{10, 790}, {10, 600}},    // cy + 10 - h = 600, already inside
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Cursor.x() << "," << c.Cursor.y());
        EXPECT_EQ(DialogPositionByCursor(c.Cursor, dialog, screen), c.Expected);
    }
}

TEST(DialogPlacement, ClampedIntoScreenAndLargeDialogKeepsItsCorner)
{
    const QRect screen(0, 0, 1000, 800);
    // Upper half, but a tall dialog below the cursor would pass the bottom edge.
    EXPECT_EQ(DialogPositionByCursor({100, 300}, QSize(300, 600), screen), QPoint(100, 200));
    // Lower half, a tall dialog above the cursor would pass the top edge.
    EXPECT_EQ(DialogPositionByCursor({100, 500}, QSize(300, 600), screen), QPoint(100, 0));
    // Larger than the screen: its top-left corner stays on it.
    EXPECT_EQ(DialogPositionByCursor({900, 700}, QSize(1200, 900), screen), QPoint(0, 0));
    // A screen that does not start at the origin.
    EXPECT_EQ(DialogPositionByCursor({1100, 100}, QSize(300, 200), QRect(1000, 0, 1000, 800)), QPoint(1100, 110));
}

}  // namespace
