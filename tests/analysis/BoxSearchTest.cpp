#include "analysis/BoxGrids.h"
#include "analysis/BoxGroups.h"
#include "analysis/RingNesting.h"
#include "common/ParallelFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <random>
#include <vector>

namespace {

// Boxes of every kind the searches meet: points, thin wires, small shapes, a few that cover
// nearly everything, and boxes that touch exactly.
std::vector<TGridBox> MixedBoxes(unsigned seed, int count)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int64_t> place(-5000, 5000), small(0, 40), kind(0, 9);
    std::vector<TGridBox> boxes;
    for (int i = 0; i < count; ++i) {
        const int64_t x = place(random), y = place(random);
        switch (kind(random)) {
        case 0: boxes.push_back({x, y, x, y}); break;                           // a point
        case 1: boxes.push_back({-6000, y, 6000, y + small(random)}); break;    // a wire across
        case 2: boxes.push_back({x, -6000, x + small(random), 6000}); break;
        case 3: boxes.push_back({x, y, x + 3000, y + 3000}); break;             // large
        case 4: boxes.push_back(boxes.empty() ? TGridBox{x, y, x + 5, y + 5}   // touching the last
                                              : TGridBox{boxes.back().MaxX, boxes.back().MinY, boxes.back().MaxX + 7, boxes.back().MinY + 3});
            break;
        default: boxes.push_back({x, y, x + small(random), y + small(random)}); break;
        }
    }
    return boxes;
}

std::vector<int32_t> Sorted(std::vector<int32_t> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

TEST(BoxSearch, FindsWhatLookingAtEveryBoxFinds)
{
    const std::vector<TGridBox> boxes = MixedBoxes(11, 3000);
    std::vector<int32_t> filed;  // every other box, so that some searched boxes are not filed
    for (int32_t i = 0; i < static_cast<int32_t>(boxes.size()); i += 2)
        filed.push_back(i);
    const TBoxGrids grids(boxes, filed);
    std::vector<TGridBox> queries = MixedBoxes(12, 400);
    queries.push_back({-100000, -100000, 100000, 100000});  // around everything
    queries.push_back({20000, 20000, 20001, 20001});         // beside everything
    for (size_t q = 0; q < queries.size(); ++q) {
        SCOPED_TRACE(q);
        std::vector<int32_t> meeting, holding, expectedMeeting, expectedHolding;
        ASSERT_TRUE(grids.ForEachMeeting(queries[q], std::numeric_limits<int64_t>::max(), [&](int32_t i) { meeting.push_back(i); }));
        grids.ForEachHolding(queries[q], [&](int32_t i) { holding.push_back(i); });
        for (int32_t i : filed) {
            if (boxes[static_cast<size_t>(i)].Meets(queries[q]))
                expectedMeeting.push_back(i);
            if (boxes[static_cast<size_t>(i)].Holds(queries[q]))
                expectedHolding.push_back(i);
        }
        // Each box once.
        EXPECT_EQ(Sorted(meeting), expectedMeeting);
        EXPECT_EQ(Sorted(holding), expectedHolding);
    }
    // A search that would look into too many cells says so and visits nothing.
    int visited = 0;
    EXPECT_FALSE(grids.ForEachMeeting(queries[queries.size() - 2], 64, [&](int32_t) { ++visited; }));
    EXPECT_EQ(visited, 0);
}

// Brute force: owners joined when any two of their boxes meet, or by their partners.
std::vector<std::vector<int32_t>> ExpectedGroups(const std::vector<TGridBox>& boxes, const std::vector<int32_t>& owners, size_t ownerCount,
                                                 const std::vector<int32_t>& partners)
{
    std::vector<int32_t> parent(ownerCount);
    std::iota(parent.begin(), parent.end(), 0);
    std::function<int32_t(int32_t)> find = [&](int32_t x) { return parent[static_cast<size_t>(x)] == x ? x : parent[static_cast<size_t>(x)] = find(parent[static_cast<size_t>(x)]); };
    const auto join = [&](int32_t a, int32_t b) {
        a = find(a);
        b = find(b);
        parent[static_cast<size_t>(std::max(a, b))] = std::min(a, b);
    };
    for (size_t i = 0; i < boxes.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (boxes[i].Meets(boxes[j]))
                join(owners[i], owners[j]);
    for (size_t o = 0; o < partners.size(); ++o)
        if (partners[o] >= 0)
            join(static_cast<int32_t>(o), partners[o]);
    std::vector<std::vector<int32_t>> groups;
    std::vector<int32_t> number(ownerCount, -1);
    for (size_t o = 0; o < ownerCount; ++o) {
        int32_t& n = number[static_cast<size_t>(find(static_cast<int32_t>(o)))];
        if (n < 0) {
            n = static_cast<int32_t>(groups.size());
            groups.emplace_back();
        }
        groups[static_cast<size_t>(n)].push_back(static_cast<int32_t>(o));
    }
    return groups;
}

std::vector<std::vector<int32_t>> GroupsOf(const TBoxGroups& groups)
{
    std::vector<std::vector<int32_t>> out;
    for (size_t g = 0; g < groups.Count(); ++g)
        out.emplace_back(groups.Group(g).begin(), groups.Group(g).end());
    return out;
}

// Groups in the order of their first members, members in increasing order, with any number of
// threads.
TEST(BoxSearch, GroupsAreTheBoxesThatMeetThroughOthers)
{
    const std::vector<TGridBox> boxes = MixedBoxes(21, 1500);
    std::vector<int32_t> self(boxes.size()), owners(boxes.size());
    std::iota(self.begin(), self.end(), 0);
    for (size_t i = 0; i < boxes.size(); ++i)
        owners[i] = static_cast<int32_t>(i / 3);  // three boxes an owner, such as a ring's edges
    const size_t ownerCount = (boxes.size() + 2) / 3 + 5;  // five owners without boxes
    std::vector<int32_t> partners(ownerCount, -1);
    partners[3] = 400;
    partners[ownerCount - 1] = 0;
    for (const bool serial : {false, true}) {
        SetParallelForSerial(serial);
        EXPECT_EQ(GroupsOf(GroupMeetingBoxes(boxes)), ExpectedGroups(boxes, self, boxes.size(), {})) << serial;
        EXPECT_EQ(GroupsOf(GroupMeetingBoxes(boxes, owners, ownerCount, partners)), ExpectedGroups(boxes, owners, ownerCount, partners)) << serial;
    }
    SetParallelForSerial(false);
    EXPECT_EQ(GroupMeetingBoxes({}).Count(), 0u);
}

// A closed ring through the points, run counter-clockwise for an outer ring, clockwise for a hole.
ClipperLib::Path Ring(ClipperLib::Path points, bool hole = false)
{
    if (ClipperLib::Orientation(points) == hole)
        std::reverse(points.begin(), points.end());
    return points;
}

ClipperLib::Path Square(ClipperLib::cInt x0, ClipperLib::cInt y0, ClipperLib::cInt x1, ClipperLib::cInt y1, bool hole = false)
{
    return Ring({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, hole);
}

TEST(RingNesting, EachRingLiesInTheSmallestRingOfTheOtherKindAroundIt)
{
    const ClipperLib::Paths rings{
        Square(0, 0, 100, 100),                            // 0 outer
        Square(10, 10, 90, 90, true),                      // 1 its hole
        Square(20, 20, 80, 80),                            // 2 an island in the hole
        Square(30, 30, 70, 70, true),                      // 3 the island's hole
        Square(40, 40, 60, 60),                            // 4 an island in that hole
        Square(200, 0, 300, 100),                          // 5 an outer beside
        Square(220, 20, 280, 80, true),                    // 6 its hole
        Square(120, 0, 140, 20),                           // 7 an outer in no box but its own
        Ring({{0, 50}, {5, 47}, {5, 53}}, true),           // 8 a hole touching its outer at a point
        Ring({{250, 20}, {260, 40}, {240, 40}}),           // 9 an island touching its hole at a point
    };
    EXPECT_EQ(DirectlyHoldingRings(rings), (std::vector<int32_t>{-1, 0, 1, 2, 3, -1, 5, -1, 0, 6}));
    EXPECT_EQ(DirectlyHoldingRings({Square(0, 0, 1, 1), Square(5, 5, 6, 6)}), (std::vector<int32_t>{-1, -1}));
}

} // namespace
