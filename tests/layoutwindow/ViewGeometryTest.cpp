// The view of a layout window: mappings between structure points and pixels in all eight
// orientations, zoom about the cursor, scroll bars, move-to and wheel pan.
#include "layoutdb/CADFunctions.h"
#include "layoutwindow/HierarchyPoint.h"
#include "layoutwindow/ViewGeometry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

namespace {

struct TOrientation {
    bool Mirror;
    int Angle;
};
const TOrientation Orientations[] = {{false, 0}, {false, 90}, {false, 180}, {false, 270},
                                     {true, 0},  {true, 90},  {true, 180},  {true, 270}};

// A fitted view of the rectangle min..max on a picture of the given size.
TViewGeometry FittedView(TOrientation o, TPoint min, TPoint max, int width = 800, int height = 600, int margin = 40)
{
    TViewGeometry view;
    view.MirrorMode = o.Mirror;
    view.RotationAngle = o.Angle;
    view.DisplayPointMin = min;
    view.DisplayPointMax = max;
    view.ImageWidth = width;
    view.ImageHeight = height;
    view.DisplayMargin = margin;
    CalcStructureRotate(view);
    EXPECT_TRUE(CalcZoomRatioAndOrigin(view));
    return view;
}

}  // namespace

TEST(ViewGeometry, CoefficientTurnsPointsAsTheMirrorAndTurnRoutine)
{
    const TPoint p{3, 4};
    for (const TOrientation o : Orientations) {
        SCOPED_TRACE(testing::Message() << o.Mirror << " " << o.Angle);
        const TPoint64 q = ApplyCoefficient(MirrorAndAngleCoefficientOf(o.Mirror, o.Angle), p);
        const TPoint expected = CalcMirrorAndRotate(p, o.Mirror, o.Angle);
        EXPECT_EQ(q, (TPoint64{expected.X, expected.Y}));
        // The inverse undoes it, and composing with another orientation matches applying both.
        EXPECT_EQ(ApplyCoefficient(InverseCoefficient(MirrorAndAngleCoefficientOf(o.Mirror, o.Angle)), q.X, q.Y), (TPoint64{3, 4}));
        const TMirrorAndAngleCoefficient turn90 = MirrorAndAngleCoefficientOf(false, 90);
        const TPoint64 both = ApplyCoefficient(turn90, q.X, q.Y);
        EXPECT_EQ(ApplyCoefficient(ComposeCoefficients(turn90, MirrorAndAngleCoefficientOf(o.Mirror, o.Angle)), p), both);
    }
    // Any other angle leaves points as they are, mirror included.
    EXPECT_EQ(ApplyCoefficient(MirrorAndAngleCoefficientOf(true, 45), p), (TPoint64{3, 4}));
}

TEST(ViewGeometry, MappingsRoundTripInEveryOrientation)
{
    for (const TOrientation o : Orientations) {
        SCOPED_TRACE(testing::Message() << o.Mirror << " " << o.Angle);
        // Zoomed in (several pixels per unit): every structure point comes back exactly.
        const TViewGeometry fine = FittedView(o, {-50, -20}, {70, 40});
        ASSERT_GT(fine.DisplayZoomRatio, 1.0f);
        for (const TPoint p : {TPoint{-50, -20}, TPoint{0, 0}, TPoint{13, -7}, TPoint{70, 40}})
            EXPECT_EQ(CanvasToCADPoint(fine, CADToCanvasPoint(fine, p)), p);
        // Zoomed out: every pixel comes back exactly.
        const TViewGeometry coarse = FittedView(o, {-500000, -200000}, {700000, 400000});
        ASSERT_LT(coarse.DisplayZoomRatio, 1.0f);
        for (const TPoint pixel : {TPoint{40, 40}, TPoint{123, 456}, TPoint{760, 560}})
            EXPECT_EQ(CADToCanvasPoint(coarse, CanvasToCADPoint(coarse, pixel)), pixel);
        // The view rectangle fills the picture inside the margins on one axis.
        const TPoint a = CADToCanvasPoint(coarse, coarse.DisplayPointMin);
        const TPoint b = CADToCanvasPoint(coarse, coarse.DisplayPointMax);
        const bool fillsWidth = std::abs(std::abs(a.X - b.X) - 720) <= 1;
        const bool fillsHeight = std::abs(std::abs(a.Y - b.Y) - 520) <= 1;
        EXPECT_TRUE(fillsWidth || fillsHeight);
    }
}

TEST(ViewGeometry, UnturnedOriginMapsToTheMarginCorner)
{
    TViewGeometry view;
    view.ImageHeight = 600;
    view.DisplayMargin = 40;
    EXPECT_EQ(CADToCanvasPoint(view, {0, 0}), (TPoint{40, 560}));
}

TEST(ViewGeometry, RotateRevInvertsRotateInEveryOrientation)
{
    for (const TOrientation o : Orientations) {
        TViewGeometry view;
        view.MirrorMode = o.Mirror;
        view.RotationAngle = o.Angle;
        view.ScreenPointMin = {-300, 20};
        view.ScreenPointMax = {900, 77};
        CalcStructureRotateRev(view);
        CalcStructureRotate(view);
        EXPECT_EQ(view.ScreenPointMin, (TPoint{-300, 20}));
        EXPECT_EQ(view.ScreenPointMax, (TPoint{900, 77}));
    }
}

TEST(ViewGeometry, PictureTooSmallForItsMarginsIsDegenerate)
{
    TViewGeometry view;
    view.ScreenPointMin = {0, 0};
    view.ScreenPointMax = {1000, 1000};
    view.ImageWidth = 80;
    view.ImageHeight = 600;
    view.DisplayMargin = 40;
    view.DisplayZoomRatio = 0.25f;
    EXPECT_FALSE(CalcZoomRatioAndOrigin(view));
    EXPECT_EQ(view.DisplayZoomRatio, 0.25f);
}

TEST(ViewGeometry, ZoomKeepsThePointUnderTheCursor)
{
    for (const TOrientation o : Orientations) {
        SCOPED_TRACE(testing::Message() << o.Mirror << " " << o.Angle);
        for (const bool in : {true, false}) {
            TViewGeometry view = FittedView(o, {0, 0}, {100000, 60000});
            const TPoint cursor{250, 170};
            const TPoint before = CanvasToCADPoint(view, cursor);
            ZoomStepRectangle(view, cursor, in);
            CalcStructureRotate(view);
            ASSERT_TRUE(CalcZoomRatioAndOrigin(view));
            const TPoint after = CADToCanvasPoint(view, before);
            EXPECT_LE(std::abs(after.X - cursor.X), 1);
            EXPECT_LE(std::abs(after.Y - cursor.Y), 1);
        }
    }
}

TEST(ViewGeometry, ZoomStepSizesAndOutsideCursor)
{
    TViewGeometry view = FittedView({false, 0}, {0, 0}, {100000, 50000});
    ZoomStepRectangle(view, {-5, 10}, true);  // cursor outside: about the centre
    EXPECT_EQ(view.DisplayPointMin, (TPoint{20000, 10000}));
    EXPECT_EQ(view.DisplayPointMax, (TPoint{80000, 40000}));
    ZoomStepRectangle(view, {-5, 10}, false);
    // In then out leaves 0.6 x 1.4 = 84 %.
    EXPECT_EQ(view.DisplayPointMax.X - view.DisplayPointMin.X, 84000);
    EXPECT_EQ(view.DisplayPointMax.Y - view.DisplayPointMin.Y, 42000);
}

TEST(ViewGeometry, ZoomOutRefusedOnlyWhenTheStructureLiesStrictlyInside)
{
    TViewGeometry view;
    view.DisplayPointMin = {-10, -10};
    view.DisplayPointMax = {110, 110};
    EXPECT_FALSE(ZoomOutAllowed(view, {0, 0}, {100, 100}));
    view.DisplayPointMin = {0, -10};  // touches the left edge
    EXPECT_TRUE(ZoomOutAllowed(view, {0, 0}, {100, 100}));
}

TEST(ViewGeometry, ScrollBarsCompareTheViewWithTheStructureInViewOrientation)
{
    // A wide structure fitted in a turned and mirrored view: the bars show the whole extent.
    for (const TOrientation o : Orientations) {
        SCOPED_TRACE(testing::Message() << o.Mirror << " " << o.Angle);
        const TPoint min{-1000, 0}, max{9000, 2000};
        TViewGeometry view = FittedView(o, min, max);
        TScrollBarSetting h, v;
        ScrollBarsFromView(view, min, max, h, v);
        EXPECT_EQ(h.PageSize, 1000);
        EXPECT_EQ(h.Position, -500);
        EXPECT_EQ(v.PageSize, 1000);
        EXPECT_EQ(v.Position, -500);
        // The fitted view does not move when its own bar position is applied.
        const TPoint screenMin = view.ScreenPointMin, screenMax = view.ScreenPointMax;
        ViewFromHorizontalBar(view, min, max, h);
        ViewFromVerticalBar(view, min, max, v);
        EXPECT_EQ(view.ScreenPointMin, screenMin);
        EXPECT_EQ(view.ScreenPointMax, screenMax);
        // One page along and back restores the view rectangle.
        const TPoint displayMin = view.DisplayPointMin, displayMax = view.DisplayPointMax;
        ViewFromHorizontalBar(view, min, max, {h.Position + 200, h.PageSize});
        EXPECT_NE(view.DisplayPointMin, displayMin);
        ViewFromHorizontalBar(view, min, max, h);
        EXPECT_EQ(view.DisplayPointMin, displayMin);
        EXPECT_EQ(view.DisplayPointMax, displayMax);
    }
}

TEST(ViewGeometry, MoveToCentresTheViewAndWheelStopsBeyondTheStructure)
{
    TViewGeometry view = FittedView({false, 90}, {0, 0}, {1000, 1000});
    MoveViewTo(view, 5000, -200);
    EXPECT_EQ((view.ScreenPointMin.X + view.ScreenPointMax.X) / 2, 5000);
    EXPECT_EQ((view.ScreenPointMin.Y + view.ScreenPointMax.Y) / 2, -200);
    // The view lies wholly right of the structure in view orientation: no further right, but back
    // to the left.
    const TPoint min = view.ScreenPointMin;
    ShiftViewByFraction(view, {0, 0}, {1000, 1000}, 0.5, 0.0);
    EXPECT_EQ(view.ScreenPointMin, min);
    ShiftViewByFraction(view, {0, 0}, {1000, 1000}, -0.5, 0.0);
    EXPECT_EQ(view.ScreenPointMin.X, min.X - 500);
}

TEST(HierarchyPoint, ArrayElementsDecodeToDistinctPlacesAndChainsCompose)
{
    TDisplayDrawFactor chain{};
    chain[0] = {{1000, 0}, false, 90.0, 1.0, {0, 0}, {1, 1}};
    chain[1] = {{0, 0}, false, 0.0, 1.0, {10, 100}, {3, 2}};
    EXPECT_EQ(CalcArrayElementCount(chain, 2), 6);
    std::set<std::pair<int, int>> places;
    for (int e = 1; e <= 6; ++e) {
        const TPoint q = CalcHierarchyPoint(chain, {0, 0}, 2, e);
        places.insert({q.X, q.Y});
    }
    EXPECT_EQ(places.size(), 6u);
    // Element (column 3, row 2) at offset (20, 100), turned by 90 and moved by (1000, 0).
    EXPECT_TRUE(places.count({1000 - 100, 20}));
    EXPECT_EQ(CalcHierarchyPoint(chain, {5, 6}, 0, 1), (TPoint{5, 6}));
    chain[0].MAG = 2.0;
    EXPECT_EQ(CalcHierarchyPoint(chain, {3, 0}, 1, 1), (TPoint{1000, 6}));
}
