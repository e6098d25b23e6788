// Texts of a tile: which are collected, at which angle and level, and which are left out where
// they would cover others.
#include "DrawFixture.h"

#include "layoutwindow/TextCoverage.h"
#include "layoutwindow/TextRenderer.h"
#include "tests/support/GdsBuilder.h"

#include <gtest/gtest.h>

#include <random>

namespace {

TCollectedText Text(int level, int x1, int y1, int x2, int y2)
{
    TCollectedText t;
    t.Level = static_cast<int16_t>(level);
    t.X1 = x1;
    t.Y1 = y1;
    t.X2 = x2;
    t.Y2 = y2;
    return t;
}

std::vector<bool> Visibility(std::vector<TCollectedText> texts, int mode)
{
    ResolveTextVisibility(texts, mode, 100, 100);
    std::vector<bool> visible;
    for (const TCollectedText& t : texts)
        visible.push_back(t.Visible);
    return visible;
}

}  // namespace

TEST(TextRenderer, OverlappingTextsUnderEachSkipMode)
{
    // Two overlapping texts of one level, a third apart, a fourth only beside the tile.
    const std::vector<TCollectedText> texts{Text(0, 10, 10, 40, 20), Text(0, 30, 15, 60, 25), Text(0, 70, 70, 90, 80),
                                            Text(0, 120, 10, 140, 20)};
    EXPECT_EQ(Visibility(texts, 0), (std::vector<bool>{true, true, true, true}));
    EXPECT_EQ(Visibility(texts, 1), (std::vector<bool>{true, true, true, true}));
    EXPECT_EQ(Visibility(texts, 2), (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(Visibility(texts, 3), (std::vector<bool>{false, false, true, false}));
    // Touching boxes count as overlapping; a deeper text never hides a shallower one.
    EXPECT_EQ(Visibility({Text(0, 10, 10, 40, 20), Text(0, 40, 20, 50, 30)}, 2), (std::vector<bool>{true, false}));
    EXPECT_EQ(Visibility({Text(1, 10, 10, 40, 20), Text(0, 10, 10, 40, 20)}, 2), (std::vector<bool>{false, true}));
}

TEST(TextRenderer, TextsDecidedAsTheyComeAreThoseOfTheWholeCollection)
{
    // Boxes in and around a 100 x 100 tile, many on one another, at levels that never fall as
    // the collection gives them: the texts drawn are those the whole list resolved leaves.
    std::mt19937 random(37);
    const auto below = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        const int mode = 2 + round % 2;
        const int halfExtent = 2 + below(20);
        std::vector<TCollectedText> texts;
        int level = 0;
        for (int k = below(120); k >= 0; --k) {
            level += below(10) == 0 ? 1 : 0;
            const int x = below(220) - 60, y = below(220) - 60, ax = 1 + below(halfExtent), ay = 1 + below(halfExtent);
            texts.push_back(Text(level, x - ax, y - ay, x + ax, y + ay));
            texts.back().TextIndex = static_cast<int32_t>(texts.size() - 1);
        }
        TTextCoverage coverage;
        ASSERT_TRUE(coverage.Start(mode, 100, 100, halfExtent));
        for (const TCollectedText& t : texts)
            ASSERT_TRUE(coverage.Add(t));
        std::vector<TCollectedText> drawn;
        coverage.TakeDrawn(drawn);
        std::vector<int32_t> asTheyCame, whole;
        for (const TCollectedText& t : drawn)
            asTheyCame.push_back(t.TextIndex);
        ResolveTextVisibility(texts, mode, 100, 100);
        for (const TCollectedText& t : texts)
            if (t.Visible)
                whole.push_back(t.TextIndex);
        EXPECT_EQ(asTheyCame, whole);
    }
    // A text reaching farther than told, or at a lower level than the one before, is refused.
    TTextCoverage coverage;
    ASSERT_TRUE(coverage.Start(2, 100, 100, 5));
    EXPECT_TRUE(coverage.Add(Text(1, 0, 0, 10, 10)));
    EXPECT_FALSE(coverage.Add(Text(1, 0, 0, 11, 4)));
    EXPECT_FALSE(coverage.Add(Text(0, 0, 0, 4, 4)));
}

TEST(TextRenderer, CollectionAnglesLevelsAndSkipStrings)
{
    GdsBuilder b;
    b.Begin().Structure("CELL");
    b.BoundaryElement(1, {{0, 0}, {50, 0}, {50, 50}, {0, 50}, {0, 0}});
    b.TextElement("inner", {25, 25});
    b.EndStr().Structure("TOP");
    b.BoundaryElement(1, {{0, 0}, {250, 0}, {250, 250}, {0, 250}, {0, 0}});
    b.TextElement("level", {100, 100});
    b.Text().Layer(1).Record(0x16, 0x02, GdsBuilder::Int16(0)).STrans(0).Angle(45).XY({{150, 150}}).String("slanted").EndEl();
    b.TextElement("skipped", {200, 200});
    b.SrefElement("CELL", {10, 180});
    b.EndStr().EndLib();
    TDrawFixture f;
    f.Load(b.Bytes());
    f.Data->TextVisible = true;
    f.Data->DisplaySkipStrings[0] = "skipped";
    for (int k = 1; k < 100; ++k)
        f.Data->DisplaySkipStrings[static_cast<size_t>(k)] = "other";
    ASSERT_TRUE(f.Show(f.Index("TOP"), {0, 0}, {256, 256}, 256, 256));
    ASSERT_TRUE(f.Image->TextEnable);

    const auto collect = [&](int16_t hierarchy) {
        f.Data->DisplayHierarchy = hierarchy;
        EXPECT_TRUE(f.Show(f.Index("TOP"), {0, 0}, {256, 256}, 256, 256));
        std::vector<std::pair<QString, int>> found;  // text and level, over the centre tiles
        for (int i = 4; i <= 7; ++i)
            for (int j = 4; j <= 7; ++j)
                for (const TCollectedText& t : CollectTileTexts(f.Context(), f.Image->DevidedBitmaps[static_cast<size_t>(i)][static_cast<size_t>(j)]))
                    if (t.X >= 0 && t.X < 64 && t.Y >= 0 && t.Y < 64)  // once, in the tile of its anchor
                        found.push_back({f.Stream().Structures[static_cast<size_t>(t.StructureIndex)].Text[static_cast<size_t>(t.TextIndex)].TextString, t.Level});
        std::sort(found.begin(), found.end());
        return found;
    };
    // The slanted text and the skipped one are never collected; the placed cell's text has level 0.
    EXPECT_EQ(collect(1023), (std::vector<std::pair<QString, int>>{{"inner", 0}, {"level", 0}}));
    EXPECT_EQ(collect(0), (std::vector<std::pair<QString, int>>{{"level", 0}}));

    // A view turned by 90 degrees turns the texts with it.
    f.Data->DisplayHierarchy = 1023;
    f.Image->View.RotationAngle = 90;
    ASSERT_TRUE(f.Show(f.Index("TOP"), {0, 0}, {256, 256}, 256, 256));
    bool sawLevel = false;
    for (const auto& column : f.Image->DevidedBitmaps)
        for (const TDevidedBitmap& tile : column)
            for (const TCollectedText& t : CollectTileTexts(f.Context(), tile)) {
                EXPECT_EQ(t.Angle, 900);
                sawLevel = true;
            }
    EXPECT_TRUE(sawLevel);
}

TEST(TextRenderer, TextsAreDrawnInTheTextColourAcrossTileEdges)
{
    GdsBuilder b;
    b.Begin().Structure("TOP");
    b.BoundaryElement(1, {{0, 0}, {250, 0}, {250, 250}, {0, 250}, {0, 0}});
    b.TextElement("WWWWWW", {64, 128});  // centred on the edge between tile columns 4 and 5
    b.EndStr().EndLib();
    TDrawFixture f;
    f.Load(b.Bytes());
    f.Data->TextVisible = true;
    f.Data->TextColor = 0x00FF00;
    ASSERT_TRUE(f.Show(0, {0, 0}, {256, 256}, 256, 256));
    const QImage picture = f.Draw();
    int left = 0, right = 0;
    for (int y = 100; y < 160; ++y)
        for (int x = 30; x < 100; ++x)
            if (picture.pixel(x, y) == qRgb(0, 255, 0))
                ++(x < 64 ? left : right);
    EXPECT_GT(left, 0);
    EXPECT_GT(right, 0);

    // Without TextVisible nothing is written.
    f.Data->TextVisible = false;
    ASSERT_TRUE(f.Show(0, {0, 0}, {256, 256}, 256, 256));
    EXPECT_EQ(CountPixels(f.Draw(), qRgb(0, 255, 0)), 0);
}
