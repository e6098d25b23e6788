#include "layoutdb/ShapeGeometry.h"

#include <gtest/gtest.h>

#include <utility>

namespace {
std::vector<TPoint> Outline(std::vector<TPoint> centre, int32_t width, int32_t type = 0, int32_t bgn = 0, int32_t end = 0)
{
    std::vector<TPoint> out;
    ConvertPathToPolygon(centre, width, type, bgn, end, out);
    return out;
}
}

TEST(ConvertPathToPolygon, OutlinesOfStraightAndBentPaths)
{
    struct Case {
        const char* Name;
        std::vector<TPoint> Centre;
        int32_t Width, Type, Bgn, End;
        std::vector<TPoint> Expected;
    };
    const std::vector<Case> cases = {
        {"flush ends", {{0, 0}, {100, 0}}, 10, 0, 0, 0, {{0, -5}, {100, -5}, {100, 5}, {0, 5}, {0, -5}}},
        {"square ends", {{0, 0}, {100, 0}}, 10, 2, 0, 0, {{-5, -5}, {105, -5}, {105, 5}, {-5, 5}, {-5, -5}}},
        {"round ends drawn flush", {{0, 0}, {100, 0}}, 10, 1, 0, 0, {{0, -5}, {100, -5}, {100, 5}, {0, 5}, {0, -5}}},
        {"custom extensions", {{0, 0}, {100, 0}}, 10, 4, -3, 7, {{3, -5}, {107, -5}, {107, 5}, {3, 5}, {3, -5}}},
        {"negative width", {{0, 0}, {100, 0}}, -10, 0, 0, 0, {{0, -5}, {100, -5}, {100, 5}, {0, 5}, {0, -5}}},
        {"width 11 rounds to 6", {{0, 0}, {0, 100}}, 11, 0, 0, 0, {{6, 0}, {6, 100}, {-6, 100}, {-6, 0}, {6, 0}}},
        {"width 9 rounds to 4", {{0, 100}, {0, 0}}, 9, 0, 0, 0, {{-4, 100}, {-4, 0}, {4, 0}, {4, 100}, {-4, 100}}},
        {"L shape", {{0, 0}, {100, 0}, {100, 100}}, 10, 0, 0, 0, {{0, -5}, {105, -5}, {105, 100}, {95, 100}, {95, 5}, {0, 5}, {0, -5}}},
        {"oblique segments on one line", {{0, 0}, {10, 10}, {20, 20}}, 10, 0, 0, 0,
         {{4, -4}, {14, 6}, {24, 16}, {16, 24}, {6, 14}, {-4, 4}, {4, -4}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Outline(c.Centre, c.Width, c.Type, c.Bgn, c.End), c.Expected) << c.Name;
}

TEST(ConvertPathToPolygon, ObliqueJointMeetsBothOffsetLines)
{
    // A horizontal segment followed by a 45-degree one: the right joint lies on y = -5 and on
    // the oblique segment's right offset line.
    const auto out = Outline({{0, 0}, {100, 0}, {200, 100}}, 10);
    ASSERT_EQ(out.size(), 7u);
    EXPECT_EQ(out[1].Y, -5);
    EXPECT_EQ(out[1].X, 103);  // the offset line through (104, -4) with slope 1 meets y = -5 at x = 103
    EXPECT_EQ(out[5].Y, 5);
}

TEST(CalcShapeSideAndArea, FiguresOfRectanglesAndPolygons)
{
    TELEMENTSHAPE rect;
    rect.IsRectangle = true;
    rect.Peaks = 5;
    rect.PointMin = {0, 0};
    rect.PointMax = {100, 10};
    CalcShapeSideAndArea(rect, {});
    EXPECT_EQ(rect.SideMax, 100);
    EXPECT_EQ(rect.SideMin, 10);
    EXPECT_EQ(rect.AreaPerPeaks, 250);

    // Nine vertices, box 64 x 32: SideMax = rnd(64 / 1.125) = 57.
    const std::vector<TPoint> nine = {{0, 0}, {16, 0}, {32, 0}, {48, 0}, {64, 0}, {64, 32}, {32, 32}, {0, 32}, {0, 0}};
    TELEMENTSHAPE poly;
    poly.Peaks = 9;
    poly.PointMin = {0, 0};
    poly.PointMax = {64, 32};
    CalcShapeSideAndArea(poly, nine);
    EXPECT_EQ(poly.SideMax, 57);
    EXPECT_EQ(poly.SideMin, 32);          // area 2048 / 64
    EXPECT_EQ(poly.AreaPerPeaks, 256);    // 2048 / 8

    // An open ring gets its closing edge; a shape on one point gets zeros instead of a division by 0.
    const std::vector<TPoint> open = {{0, 0}, {10, 0}, {10, 10}};
    TELEMENTSHAPE tri;
    tri.Peaks = 3;
    tri.PointMax = {10, 10};
    CalcShapeSideAndArea(tri, open);
    EXPECT_EQ(tri.AreaPerPeaks, 25);
    const std::vector<TPoint> dot = {{5, 5}, {5, 5}, {5, 5}};
    TELEMENTSHAPE point;
    point.Peaks = 3;
    point.PointMin = point.PointMax = {5, 5};
    CalcShapeSideAndArea(point, dot);
    EXPECT_EQ(point.SideMax, 0);
    EXPECT_EQ(point.SideMin, 0);
    EXPECT_EQ(point.AreaPerPeaks, 0);

    // The reduction for many vertices grows up to 255 vertices and no further, so that outlines
    // of thousands of points keep a SideMax of the order of their box.
    for (const auto& [peaks, sideMax] : {std::pair{254, 1004}, std::pair{255, 1000}, std::pair{256, 1000}, std::pair{65535, 1000}}) {
        TELEMENTSHAPE many;
        many.Peaks = static_cast<uint16_t>(peaks);
        many.PointMax = {8813, 10};  // 8813 / 8.8125 = 1000.06
        CalcShapeSideAndArea(many, {});
        EXPECT_EQ(many.SideMax, sideMax) << peaks << " vertices";
    }

    // Huge figures saturate instead of wrapping.
    TELEMENTSHAPE huge;
    huge.IsRectangle = true;
    huge.Peaks = 5;
    huge.PointMin = {-2147483647 - 1, -2147483647 - 1};
    huge.PointMax = {2147483647, 2147483647};
    CalcShapeSideAndArea(huge, {});
    EXPECT_EQ(huge.SideMax, 2147483647);
    EXPECT_EQ(huge.AreaPerPeaks, 2147483647);
}

TEST(SortShapesBySideMax, OrderAndTieBreakOfThePartitionScheme)
{
    auto sorted = [](std::vector<int> sides) {
        std::vector<TELEMENTSHAPE> shapes(sides.size());
        for (size_t i = 0; i < sides.size(); ++i) {
            shapes[i].SideMax = sides[i];
            shapes[i].SideMin = static_cast<int32_t>(i);  // file position, to see the order of ties
        }
        SortShapesBySideMax(shapes);
        std::vector<std::pair<int, int>> out;
        for (const auto& s : shapes)
            out.emplace_back(s.SideMax, s.SideMin);
        return out;
    };
    // The first partition gives [3, 4, 5, 2, 1]; both parts are then sorted.
    EXPECT_EQ(sorted({3, 1, 2, 5, 4}), (std::vector<std::pair<int, int>>{{5, 3}, {4, 4}, {3, 0}, {2, 2}, {1, 1}}));
    // Equal sizes are exchanged around the middle pivot, as the scheme does.
    EXPECT_EQ(sorted({7, 7, 7, 7}), (std::vector<std::pair<int, int>>{{7, 2}, {7, 3}, {7, 0}, {7, 1}}));
}

TEST(SortShapesBySideMax, LargeAndAdversarialInputsStaySortedAndFast)
{
    std::vector<TELEMENTSHAPE> shapes(200000);
    uint32_t seed = 12345;
    for (auto& s : shapes) {
        seed = seed * 1103515245u + 12345u;
        s.SideMax = static_cast<int32_t>((seed >> 8) % 1000);
    }
    SortShapesBySideMax(shapes);
    EXPECT_TRUE(std::is_sorted(shapes.begin(), shapes.end(), [](const auto& a, const auto& b) { return a.SideMax > b.SideMax; }));

    // An "organ pipe" order drives middle-pivot partitions towards their worst case; the depth
    // limit keeps it quick.
    const int n = 100000;
    std::vector<TELEMENTSHAPE> pipe(n);
    for (int i = 0; i < n; ++i)
        pipe[static_cast<size_t>(i)].SideMax = i < n / 2 ? i : n - i;
    SortShapesBySideMax(pipe);
    EXPECT_TRUE(std::is_sorted(pipe.begin(), pipe.end(), [](const auto& a, const auto& b) { return a.SideMax > b.SideMax; }));
}
