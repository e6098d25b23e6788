// The rules behind the commands, without windows: turn and mirror, tool exclusions, font and
// hierarchy steps, dialog placement by the cursor and the key-polling tick.
#include "mainwindow/CommandSteps.h"
#include "mainwindow/ShortcutKeyTables.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(CommandSteps, TurnCyclesAndMirrorAboutYIsMirrorXTurnedHalfway)
{
    int angle = 0;
    const int expected[] = {90, 180, 270, 0};
    for (int step : expected) {
        angle = NextRotationAngle(angle);
        EXPECT_EQ(angle, step);
    }
    EXPECT_EQ(RotateIconOf(270), TRotateIcon::Angle270);
    const TMirrorYState on = MirrorYAxisStep(false);
    EXPECT_TRUE(on.XMirrorMode);
    EXPECT_EQ(on.RotationAngle, 180);
    EXPECT_TRUE(on.YMirrorDown);
    EXPECT_FALSE(on.RotateAndYMirrorEnabled);
    const TMirrorYState off = MirrorYAxisStep(on.XMirrorMode);
    EXPECT_FALSE(off.XMirrorMode);
    EXPECT_EQ(off.RotationAngle, 0);
    EXPECT_FALSE(off.YMirrorDown);
    EXPECT_TRUE(off.RotateAndYMirrorEnabled);
}

TEST(CommandSteps, FontAndHierarchySteps)
{
    int32_t size = 10;
    for (int i = 0; i < 10; ++i)
        size = FontSizeStep(size, +1);
    EXPECT_EQ(size, 17);
    EXPECT_EQ(FontSizeStep(0, -1), 0);

    // Depth 0 twice: n levels, then none, then all.
    THierarchyStep step = DisplayHierarchyStep(3, 0);
    EXPECT_EQ(step.DisplayHierarchy, 0);
    EXPECT_FALSE(step.SrefInsideDown);
    step = DisplayHierarchyStep(step.DisplayHierarchy, 0);
    EXPECT_EQ(step.DisplayHierarchy, 1023);
    EXPECT_TRUE(step.SrefInsideDown);
    step = DisplayHierarchyStep(1023, 4);
    EXPECT_EQ(step.DisplayHierarchy, 4);
    EXPECT_FALSE(step.SrefInsideDown);
    EXPECT_EQ(SrefIconOf(1023), TSrefIcon::AllLevels);
    EXPECT_EQ(SrefIconOf(0), TSrefIcon::TopOnly);
    EXPECT_EQ(SrefIconOf(4), TSrefIcon::Levels);
}

TEST(CommandSteps, DialogByCursorStaysOnItsScreen)
{
    const QSize dialog(300, 200);
    const QRect screen(0, 0, 1000, 800);
    const struct {
        QPoint Cursor;
        QPoint TopLeft;
    } cases[] = {
        {{100, 100}, {100, 110}},   // upper left quarter: right of and below the cursor
        {{700, 100}, {400, 110}},   // right half: left of the cursor
        {{100, 600}, {100, 410}},   // lower half: above the cursor
        {{990, 795}, {690, 600}},   // bottom right corner
        {{499, 399}, {499, 409}},   // just left of and above the middle
        {{100, 790}, {100, 600}},   // cy + 10 - h stays on screen
        {{0, 0}, {0, 10}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DialogPositionByCursor(c.Cursor, dialog, screen), c.TopLeft) << c.Cursor.x() << "," << c.Cursor.y();
    // A dialog taller than the screen keeps its title bar on the screen; a second screen right of
    // the first uses its own halves.
    EXPECT_EQ(DialogPositionByCursor({10, 10}, QSize(100, 900), screen), QPoint(10, 0));
    EXPECT_EQ(DialogPositionByCursor({1100, 100}, dialog, QRect(1000, 0, 1000, 800)), QPoint(1100, 110));
    EXPECT_EQ(DialogPositionByCursor({1990, 700}, dialog, QRect(1000, 0, 1000, 800)), QPoint(1690, 510));
}

TEST(CommandSteps, ToolExclusions)
{
    // The tools that can be on together with each other.
    auto turnsOff = [](TTool on, TTool other) {
        for (const TToolOff& off : ToolsTurnedOff(on)) {
            if (off.Tool == other)
                return true;
        }
        return false;
    };
    EXPECT_FALSE(turnsOff(TTool::Ruler, TTool::Memo));
    EXPECT_FALSE(turnsOff(TTool::Ruler, TTool::WireTrace));
    EXPECT_FALSE(turnsOff(TTool::Memo, TTool::Ruler));
    EXPECT_FALSE(turnsOff(TTool::WireTrace, TTool::Memo));
    EXPECT_TRUE(turnsOff(TTool::Ruler, TTool::AutoRuler));
    EXPECT_TRUE(turnsOff(TTool::AutoRuler, TTool::Ruler));
    for (int t = 0; t < ToolCount; ++t)
        EXPECT_FALSE(turnsOff(static_cast<TTool>(t), static_cast<TTool>(t)));
    EXPECT_TRUE(ToolsTurnedOff(TTool::BirdseyeView).empty());
}

TEST(CommandSteps, CompositionEnablesWindowZeroToolsOnlyInSingleWindowMode)
{
    for (TTool tool : {TTool::WireTrace, TTool::PolygonData, TTool::Memo, TTool::CrossSection, TTool::BirdseyeView}) {
        EXPECT_TRUE(ToolEnabledAfterDraw(tool, true));
        EXPECT_FALSE(ToolEnabledAfterDraw(tool, false));
    }
    EXPECT_TRUE(ToolEnabledAfterDraw(TTool::Ruler, false));
    EXPECT_TRUE(ToolEnabledAfterDraw(TTool::AutoRuler, false));
}

TEST(CommandSteps, KeyPollingPansWhileHeldAndZoomsOnce)
{
    auto data = std::make_unique<TMainFormData>();
    InitializeShortcurKey(*data);
    data->CADMoveShortcutKeys[2].ShortcutKeyString[1] = QStringLiteral("Num4");
    DecodeShortcurKey(*data);
    TPressedKeys held;
    using A = TKeyPollAction;

    held.Press(38, {});  // Up
    EXPECT_EQ(KeyPollActions(*data, held), (std::vector<A>{{A::Shift, 0.0, 0.01}}));
    held.Press(39, {});  // Up and Right: the first row of the alternative wins
    EXPECT_EQ(KeyPollActions(*data, held), (std::vector<A>{{A::Shift, 0.0, 0.01}}));
    held.Press(100, {});  // Num4, the second alternative of Left
    EXPECT_EQ(KeyPollActions(*data, held), (std::vector<A>{{A::Shift, 0.0, 0.01}, {A::Shift, -0.01, 0.0}}));
    held.Clear();

    // Zoom in by Ctrl+Z: the modifiers of Z's press must equal the row's.
    const TKeyModifiers ctrl{false, true, false, false};
    held.Press(90, {});
    EXPECT_TRUE(KeyPollActions(*data, held).empty());
    held.Press(90, {true, true, false, false});
    EXPECT_TRUE(KeyPollActions(*data, held).empty());
    held.Press(90, ctrl);
    EXPECT_EQ(KeyPollActions(*data, held), (std::vector<A>{{A::ZoomIn}}));
    held.Clear();
    held.Press(189, {});  // "-" zooms out through the third alternative
    EXPECT_EQ(KeyPollActions(*data, held), (std::vector<A>{{A::ZoomOut}}));
    held.Press(189, ctrl);  // Ctrl+- is no zoom row
    EXPECT_TRUE(KeyPollActions(*data, held).empty());
    held.Clear();
    EXPECT_TRUE(KeyPollActions(*data, held).empty());
}

}  // namespace
