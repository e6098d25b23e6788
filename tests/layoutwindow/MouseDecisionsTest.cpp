// Pure decisions of the mouse handling: grid snap, click or drag, pan, zoom box, bird's-eye bounds
// and the hover hit tests.
#include "DrawFixture.h"
#include "layoutwindow/MouseDecisions.h"

#include <gtest/gtest.h>

namespace {

// A view at one pixel per unit over 0..800 x 0..600 on an 800 x 600 picture without margin.
TViewGeometry OnePixelPerUnit(bool mirror = false, int angle = 0) { return FittedView({0, 0}, {800, 600}, 800, 600, mirror, angle); }

}  // namespace

TEST(MouseDecisions, GridSnapAndNoGrid)
{
    // 0.25 um grid at 1 nm units: 250 units; halves go to even.
    EXPECT_EQ(SnapPointToGrid({130, 120}, 1e-9, 0.25), (TPoint{250, 0}));
    EXPECT_EQ(SnapPointToGrid({375, 625}, 1e-9, 0.25), (TPoint{500, 500}));
    EXPECT_EQ(SnapPointToGrid({-130, 0}, 1e-9, 0.25), (TPoint{-250, 0}));
    for (double grid : {0.0, -1.0})
        EXPECT_EQ(SnapPointToGrid({131, -77}, 1e-9, grid), (TPoint{131, -77})) << grid;
}

TEST(MouseDecisions, ClickOrDrag)
{
    EXPECT_TRUE(IsClickRelease({4, 4}));
    EXPECT_TRUE(IsClickRelease({-4, -4}));
    EXPECT_FALSE(IsClickRelease({5, 0}));
    EXPECT_FALSE(IsClickRelease({0, -5}));
}

TEST(MouseDecisions, PanWithAxisLock)
{
    const TViewGeometry view = OnePixelPerUnit();
    struct Case {
        TPoint press, release;
        std::optional<TPoint> pan;
    };
    const Case cases[] = {
        {{100, 100}, {300, 110}, TPoint{-200, 0}},    // 200 right, 10 down: horizontal only
        {{100, 100}, {300, 120}, TPoint{-200, 20}},   // 200 right, 20 down: both
        {{100, 100}, {108, 108}, std::nullopt},       // 8 and 8: nothing
        {{100, 100}, {110, 300}, TPoint{0, 200}},     // upright within 5 degrees
    };
    for (const Case& c : cases) {
        const auto pan = PanDisplacement(CanvasToCADPoint(view, c.press), CanvasToCADPoint(view, c.release));
        ASSERT_EQ(pan.has_value(), c.pan.has_value()) << c.release.X << "," << c.release.Y;
        if (pan) {
            EXPECT_EQ(*pan, *c.pan) << c.release.X << "," << c.release.Y;
        }
    }
}

TEST(MouseDecisions, ZoomBox)
{
    const TViewGeometry view = OnePixelPerUnit();
    // The 800 x 600 example: f = 4 about (200, 150), box (100, 75)-(300, 225).
    TZoomBoxDecision d = DecideZoomBox(view, {100, 100}, {300, 200}, 0);
    ASSERT_EQ(d.Kind, TZoomBoxKind::Zoom);
    EXPECT_EQ(d.Min, (TPoint{100, 600 - 225}));
    EXPECT_EQ(d.Max, (TPoint{300, 600 - 75}));
    // Up and to the left zooms out: a larger view about the box centre.
    d = DecideZoomBox(view, {300, 200}, {100, 100}, 0);
    ASSERT_EQ(d.Kind, TZoomBoxKind::Zoom);
    EXPECT_GT(d.Max.X - d.Min.X, 800);
    EXPECT_GT(d.Max.Y - d.Min.Y, 600);
    EXPECT_EQ((d.Min.X + d.Max.X) / 2, 200);
    // A level or upright drag takes its factor from the other axis.
    d = DecideZoomBox(view, {100, 100}, {300, 100}, 0);
    ASSERT_EQ(d.Kind, TZoomBoxKind::Zoom);
    EXPECT_EQ(d.Max.X - d.Min.X, 200);
    EXPECT_EQ(d.Max.Y - d.Min.Y, 150);
    d = DecideZoomBox(view, {100, 100}, {100, 400}, 0);
    ASSERT_EQ(d.Kind, TZoomBoxKind::Zoom);
    EXPECT_EQ(d.Max.Y - d.Min.Y, 300);
    EXPECT_EQ(d.Max.X - d.Min.X, 400);
    // A box of 10 px or less opens the popup, except in the bird's-eye window.
    EXPECT_EQ(DecideZoomBox(view, {100, 100}, {108, 108}, 0).Kind, TZoomBoxKind::Popup);
    EXPECT_EQ(DecideZoomBox(view, {100, 100}, {108, 108}, 1).Kind, TZoomBoxKind::Popup);
    EXPECT_EQ(DecideZoomBox(view, {100, 100}, {108, 108}, 2).Kind, TZoomBoxKind::Ignore);
    // A picture with no room inside its margins ignores the box.
    TViewGeometry noRoom = view;
    noRoom.DisplayMargin = 400;
    EXPECT_EQ(DecideZoomBox(noRoom, {100, 100}, {300, 200}, 0).Kind, TZoomBoxKind::Ignore);
}

TEST(MouseDecisions, ZoomBoxInTurnedViewsKeepsOrderedCorners)
{
    for (bool mirror : {false, true})
        for (int angle : {0, 90, 180, 270}) {
            const TViewGeometry view = OnePixelPerUnit(mirror, angle);
            const TZoomBoxDecision d = DecideZoomBox(view, {100, 100}, {300, 200}, 0);
            ASSERT_EQ(d.Kind, TZoomBoxKind::Zoom) << mirror << angle;
            EXPECT_LT(d.Min.X, d.Max.X);
            EXPECT_LT(d.Min.Y, d.Max.Y);
            // The centre pixel of the box is the centre of the new view.
            const TPoint centre = CanvasToCADPoint(view, {200, 150});
            EXPECT_NEAR((d.Min.X + d.Max.X) / 2.0, centre.X, 1.0) << mirror << angle;
            EXPECT_NEAR((d.Min.Y + d.Max.Y) / 2.0, centre.Y, 1.0) << mirror << angle;
        }
}

TEST(MouseDecisions, BirdseyeBoundsAtEachSideInEightOrientations)
{
    // Which bound lies at the left, right, top and bottom of the picture, per orientation.
    enum Bound { MinX, MaxX, MinY, MaxY };
    struct Row {
        bool mirror;
        int angle;
        Bound left, right, top, bottom;
    };
    const Row rows[] = {
        {false, 0, MinX, MaxX, MaxY, MinY},  {false, 90, MaxY, MinY, MaxX, MinX}, {false, 180, MaxX, MinX, MinY, MaxY},
        {false, 270, MinY, MaxY, MinX, MaxX}, {true, 0, MinX, MaxX, MinY, MaxY},   {true, 90, MinY, MaxY, MaxX, MinX},
        {true, 180, MaxX, MinX, MaxY, MinY},  {true, 270, MaxY, MinY, MinX, MaxX},
    };
    const TPoint d{7, 11};
    auto moved = [&](Bound b) {
        TPoint min{0, 0}, max{1000, 1000};
        int32_t& v = (b == MinX) ? min.X : (b == MaxX) ? max.X : (b == MinY) ? min.Y : max.Y;
        v += (b == MinX || b == MaxX) ? d.X : d.Y;
        return std::pair{min, max};
    };
    for (const Row& r : rows) {
        const std::pair<TBirdseyeElement, Bound> edges[] = {
            {TBirdseyeElement::Left, r.left}, {TBirdseyeElement::Right, r.right}, {TBirdseyeElement::Top, r.top}, {TBirdseyeElement::Bottom, r.bottom}};
        for (const auto& [element, bound] : edges) {
            TPoint min{0, 0}, max{1000, 1000};
            MoveViewBounds(min, max, element, d, r.mirror, r.angle);
            EXPECT_EQ(std::pair(min, max), moved(bound)) << r.mirror << " " << r.angle << " " << static_cast<int>(element);
        }
        // The top-left corner moves the top and the left bound together.
        TPoint min{0, 0}, max{1000, 1000};
        MoveViewBounds(min, max, TBirdseyeElement::TopLeft, d, r.mirror, r.angle);
        auto [m1, x1] = moved(r.top);
        auto [m2, x2] = moved(r.left);
        EXPECT_EQ(min, (TPoint{std::max(m1.X, m2.X), std::max(m1.Y, m2.Y)})) << r.mirror << " " << r.angle;
        EXPECT_EQ(max, (TPoint{std::max(x1.X, x2.X), std::max(x1.Y, x2.Y)})) << r.mirror << " " << r.angle;
    }
    // The whole rectangle, and an edge dragged past the opposite one (ordered afterwards).
    TPoint min{0, 0}, max{1000, 1000};
    MoveViewBounds(min, max, TBirdseyeElement::Rectangle, {-5, 5}, false, 0);
    EXPECT_EQ(min, (TPoint{-5, 5}));
    EXPECT_EQ(max, (TPoint{995, 1005}));
    min = {0, 0}, max = {1000, 1000};
    MoveViewBounds(min, max, TBirdseyeElement::Left, {1500, 0}, false, 0);
    EXPECT_EQ(min, (TPoint{1000, 0}));
    EXPECT_EQ(max, (TPoint{1500, 1000}));
}

TEST(MouseDecisions, BirdseyeHoverHits)
{
    const TPoint min{100, 100}, max{200, 180}, centre{150, 140};
    struct Case {
        TPoint c;
        TBirdseyeElement hit;
        THoverCursor cursor;
    };
    const Case cases[] = {
        {{150, 140}, TBirdseyeElement::Rectangle, THoverCursor::Hand},
        {{159, 149}, TBirdseyeElement::Rectangle, THoverCursor::Hand},
        {{160, 140}, TBirdseyeElement::None, THoverCursor::Default},  // strict: 10 px away is outside
        {{101, 140}, TBirdseyeElement::Left, THoverCursor::SizeWE},
        {{204, 106}, TBirdseyeElement::Right, THoverCursor::SizeWE},
        {{130, 96}, TBirdseyeElement::Top, THoverCursor::SizeNS},
        {{130, 184}, TBirdseyeElement::Bottom, THoverCursor::SizeNS},
        {{100, 103}, TBirdseyeElement::TopLeft, THoverCursor::SizeAll},
        {{98, 178}, TBirdseyeElement::LeftBottom, THoverCursor::SizeAll},
        {{203, 183}, TBirdseyeElement::BottomRight, THoverCursor::SizeAll},
        {{199, 100}, TBirdseyeElement::RightTop, THoverCursor::SizeAll},
        {{95, 140}, TBirdseyeElement::None, THoverCursor::Default},
        {{300, 300}, TBirdseyeElement::None, THoverCursor::Default},
    };
    for (const Case& c : cases) {
        const TBirdseyeElement hit = HitBirdseyeRectangle(c.c, centre, min, max);
        EXPECT_EQ(hit, c.hit) << c.c.X << "," << c.c.Y;
        EXPECT_EQ(BirdseyeCursor(hit), c.cursor) << c.c.X << "," << c.c.Y;
    }
}

TEST(MouseDecisions, RulerAndCutLineHits)
{
    EXPECT_TRUE(HitRulerLine({105, 50}, {100, 0}, {100, 100}));
    EXPECT_TRUE(HitRulerLine({100, 109}, {100, 0}, {100, 100}));  // 10 px beyond an end
    EXPECT_FALSE(HitRulerLine({110, 50}, {100, 0}, {100, 100}));
    EXPECT_TRUE(HitRulerLine({50, 55}, {0, 0}, {100, 100}));       // slanted: 5 px off the line
    EXPECT_FALSE(HitRulerLine({50, 62}, {0, 0}, {100, 100}));
    EXPECT_TRUE(HitCutLine({50, 5}, {0, 0}, {100, 0}));
    EXPECT_FALSE(HitCutLine({5, 5}, {0, 0}, {100, 0}));  // near an end
    EXPECT_FALSE(HitCutLine({50, 50}, {0, 0}, {100, 100}));  // slanted lines are never hit
}
