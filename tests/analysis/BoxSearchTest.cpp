#include "analysis/BoxSweep.h"
#include "common/ParallelFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// Boxes of every kind the searches meet: points, thin wires, small shapes, a few that cover
// nearly everything, and boxes that touch exactly.
std::vector<TSearchBox> MixedBoxes(unsigned seed, int count)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int64_t> place(-5000, 5000), small(0, 40), kind(0, 9);
    std::vector<TSearchBox> boxes;
    for (int i = 0; i < count; ++i) {
        const int64_t x = place(random), y = place(random);
        switch (kind(random)) {
        case 0: boxes.push_back({x, y, x, y}); break;                           // a point
        case 1: boxes.push_back({-6000, y, 6000, y + small(random)}); break;    // a wire across
        case 2: boxes.push_back({x, -6000, x + small(random), 6000}); break;
        case 3: boxes.push_back({x, y, x + 3000, y + 3000}); break;             // large
        case 4: boxes.push_back(boxes.empty() ? TSearchBox{x, y, x + 5, y + 5}   // touching the last
                                              : TSearchBox{boxes.back().MaxX, boxes.back().MinY, boxes.back().MaxX + 7, boxes.back().MinY + 3});
            break;
        default: boxes.push_back({x, y, x + small(random), y + small(random)}); break;
        }
    }
    return boxes;
}

using TPairs = std::vector<std::pair<int32_t, int32_t>>;

TPairs Sorted(TPairs v)
{
    std::sort(v.begin(), v.end());
    return v;
}

TPairs SweptPairs(const TBoxSweep& sweep)
{
    std::vector<TPairs> found(static_cast<size_t>(sweep.Strips()));
    sweep.Run([&](int strip, int32_t a, int32_t b) { found[static_cast<size_t>(strip)].emplace_back(a, b); });
    TPairs all;
    for (const TPairs& f : found)
        all.insert(all.end(), f.begin(), f.end());
    return Sorted(all);
}

// Every pair of boxes that meet, once, in one strip or in many, on one thread or on many.
void ExpectEveryPairOnce(const std::vector<TSearchBox>& first, const std::vector<TSearchBox>& second)
{
    TPairs across, within;
    for (size_t a = 0; a < first.size(); ++a) {
        for (size_t b = 0; b < second.size(); ++b)
            if (first[a].Meets(second[b]))
                across.emplace_back(static_cast<int32_t>(a), static_cast<int32_t>(b));
        for (size_t b = 0; b < first.size(); ++b)
            if (b != a && first[a].Meets(first[b]))
                within.emplace_back(static_cast<int32_t>(std::max(a, b)), static_cast<int32_t>(std::min(a, b)));
    }
    within = Sorted(within);
    within.erase(std::unique(within.begin(), within.end()), within.end());
    for (const bool serial : {false, true})
        for (const size_t perStrip : {size_t{100}, TBoxSweep::BoxesPerStrip}) {
            SCOPED_TRACE(testing::Message() << serial << " " << perStrip);
            const TParallelForSerialScope mode(serial);
            const TBoxSweep acrossSweep(first, second, perStrip);
            EXPECT_EQ(SweptPairs(acrossSweep), across);
            TPairs ordered;
            for (auto [a, b] : SweptPairs(TBoxSweep(first, perStrip)))
                ordered.emplace_back(std::max(a, b), std::min(a, b));
            EXPECT_EQ(Sorted(ordered), within);
            EXPECT_GT(acrossSweep.Bytes(), 0u);
        }
    EXPECT_TRUE(SweptPairs(TBoxSweep({}, second)).empty());
}

std::vector<TSearchBox> Transposed(std::vector<TSearchBox> boxes)
{
    for (TSearchBox& b : boxes)
        b = {b.MinY, b.MinX, b.MaxY, b.MaxX};
    return boxes;
}

// Whether the boxes are points, wires across everything, large or touching; the sweep goes along
// X over boxes long in Y, and along Y over boxes long in X.
TEST(BoxSearch, TheSweepFindsEveryPairThatMeetsOnce)
{
    std::vector<TSearchBox> first = MixedBoxes(11, 1500);
    const std::vector<TSearchBox> second = MixedBoxes(12, 900);
    for (int k = 0; k < 300; ++k)  // more wires along X than along Y
        first.push_back({-6000, k * 40, 6000, k * 40 + 3});
    ExpectEveryPairOnce(first, second);
    ExpectEveryPairOnce(Transposed(first), Transposed(second));
}

} // namespace
