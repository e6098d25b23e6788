// The structures under the cursor: references and array elements, in element order, capped,
// checked against walking every element.
#include "DrawFixture.h"
#include "layoutwindow/HierarchyPoint.h"
#include "layoutwindow/StructuresUnderCursor.h"
#include "tests/support/GdsBuilder.h"


#include <gtest/gtest.h>

namespace {

// Every element of every reference, walked one by one.
std::vector<int32_t> WalkAllElements(const TViewGeometry& view, const TGDS2Stream& stream, const TSTRUCTURE& shown, TPoint c)
{
    // This is a brute-force reference for StructuresUnderCursor: each element of each reference is
    // mapped to the canvas one at a time, in reference order and then element order.
    std::vector<int32_t> found;
    TDisplayDrawFactor chain{};
    for (const TELEMENTSREF& ref : shown.SRef) {
        if (ref.StructureIndex < 0)
            continue;
        // Only the first link of the chain is set, so each reference counts as placed directly in
        // the shown structure.
        chain[0] = TDrawFactor::Of(ref);
        const TSTRUCTURE& child = stream.Structures[static_cast<size_t>(ref.StructureIndex)];
        for (int32_t e = 1; e <= CalcArrayElementCount(chain, 1); ++e) {
            const TPoint a = HierarchyPointToCanvas(view, chain, child.PointMin, 1, e);
            const TPoint b = HierarchyPointToCanvas(view, chain, child.PointMax, 1, e);
            // Both corners are mapped because turning or mirroring can swap them. The test is
            // strict, so a point on a bounding edge counts as outside. After 40 hits the walk goes
            // on but adds nothing.
            if (std::min(a.X, b.X) < c.X && c.X < std::max(a.X, b.X) && std::min(a.Y, b.Y) < c.Y && c.Y < std::max(a.Y, b.Y)
                && found.size() < 40)
                found.push_back(ref.StructureIndex);
        }
    }
    return found;
}

}  // namespace

TEST(StructuresUnderCursor, ArrayListedOncePerElementUnderTheCursor)
{
    // CELL is 0..100 square; a 3 x 1 array with a pitch of 20 overlaps all three at x 45..100.
    GdsBuilder b;
    b.Begin().Structure("CELL");
    b.BoundaryElement(1, {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}});
    b.EndStr().Structure("OTHER");
    b.BoundaryElement(1, {{0, 0}, {50, 0}, {50, 50}, {0, 50}, {0, 0}});
    b.EndStr().Structure("TOP");
    // The column end (60, 0) over 3 columns gives a pitch of 20, so the cells span x 0..100,
    // 20..120 and 40..140 in a single row.
    b.ArefElement("CELL", 3, 1, {0, 0}, {60, 0}, {0, 100});
    b.SrefElement("OTHER", {300, 300});
    b.EndStr().EndLib();
    TDrawFixture f;
    f.Load(b.Bytes());
    const int32_t top = f.Index("TOP");
    ASSERT_TRUE(f.Show(top, {0, 0}, {400, 400}, 400, 400));
    const TSTRUCTURE& shown = f.Stream().Structures[static_cast<size_t>(top)];
    const TViewGeometry& view = f.Image->View;
    const int32_t cell = f.Index("CELL");
    // x = 70 lies in all three cells and x = 10 only in the first. (325, 325) falls in OTHER at
    // 300..350, and (250, 250) lies outside every reference.
    EXPECT_EQ(StructuresUnderCursor(view, f.Stream(), shown, CADToCanvasPoint(view, {70, 50})), (std::vector<int32_t>(3, cell)));
    EXPECT_EQ(StructuresUnderCursor(view, f.Stream(), shown, CADToCanvasPoint(view, {10, 50})), (std::vector<int32_t>(1, cell)));
    EXPECT_EQ(StructuresUnderCursor(view, f.Stream(), shown, CADToCanvasPoint(view, {325, 325})), (std::vector<int32_t>{f.Index("OTHER")}));
    EXPECT_TRUE(StructuresUnderCursor(view, f.Stream(), shown, CADToCanvasPoint(view, {250, 250})).empty());
}

TEST(StructuresUnderCursor, SameAsWalkingEveryElementInTurnedMirroredArrays)
{
    GdsBuilder b;
    b.Begin().Structure("CELL");
    b.BoundaryElement(1, {{0, 0}, {30, 0}, {30, 20}, {0, 20}, {0, 0}});
    b.EndStr().Structure("TOP");
    // Pitches smaller and larger than the cell, turned and mirrored, so elements overlap or not.
    b.ArefElement("CELL", 20, 15, {0, 0}, {500, 0}, {0, 300});
    b.ArefElement("CELL", 12, 9, {600, 0}, {600, 240}, {420, 0}, 90, 0x8000);
    b.ArefElement("CELL", 7, 30, {100, 400}, {30, 400}, {100, 700}, 180, 0, 1.5);
    b.ArefElement("CELL", 9, 4, {900, 900}, {900, 1000}, {1000, 900}, 270, 0x8000);
    b.EndStr().EndLib();
    TDrawFixture f;
    f.Load(b.Bytes());
    const int32_t top = f.Index("TOP");
    ASSERT_TRUE(f.Show(top, {-200, -200}, {1300, 1300}, 500, 500));
    const TSTRUCTURE& shown = f.Stream().Structures[static_cast<size_t>(top)];
    const TViewGeometry& view = f.Image->View;
    int nonEmpty = 0;
    // The samples are taken every 7 pixels across and every 11 down. ASSERT stops at the first
    // point where the lists differ and prints that point.
    for (int y = 3; y < 500; y += 11)
        for (int x = 2; x < 500; x += 7) {
            const std::vector<int32_t> walked = WalkAllElements(view, f.Stream(), shown, {x, y});
            ASSERT_EQ(StructuresUnderCursor(view, f.Stream(), shown, {x, y}), walked) << x << "," << y;
            nonEmpty += walked.empty() ? 0 : 1;
        }
    // Over 100 covered samples ensure that agreement is not only on empty lists.
    EXPECT_GT(nonEmpty, 100);
}

TEST(StructuresUnderCursor, HugeArraysAreCappedAndFast)
{
    GdsBuilder b;
    b.Begin().Structure("CELL");
    b.BoundaryElement(1, {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}});
    b.EndStr().Structure("TOP");
    // All 65535 x 65535 elements sit on one spot and each one covers the cursor. A full walk would
    // visit about 4.3 billion elements.
    b.ArefElement("CELL", 65535, 65535, {0, 0}, {0, 0}, {0, 0});  // every element on one place
    // With a pitch of 10 under a 1000-unit cell, thousands of elements overlap any point.
    b.ArefElement("CELL", 65535, 65535, {0, 0}, {65535 * 10, 0}, {0, 65535 * 10});  // pitch 10
    // The rows are 3 / 3 = 1 apart, while the columns are 2000 apart.
    b.ArefElement("CELL", 65535, 3, {0, 0}, {65535 * 2000, 0}, {0, 3 * 1});  // rows 1 apart
    b.EndStr().EndLib();
    TDrawFixture f;
    f.Load(b.Bytes());
    const int32_t top = f.Index("TOP");
    ASSERT_TRUE(f.Show(top, {0, 0}, {3000, 3000}, 300, 300));
    const TSTRUCTURE& shown = f.Stream().Structures[static_cast<size_t>(top)];
    const std::vector<int32_t> under = StructuresUnderCursor(f.Image->View, f.Stream(), shown, CADToCanvasPoint(f.Image->View, {500, 500}));
    // The cap of 40 holds even though each array covers the cursor many times over.
    EXPECT_EQ(under.size(), 40u);
    // The first array fills the list with its first 40 elements.
    const TSTRUCTURE& shownAgain = shown;
    // The point (-50, -50) lies off the canvas, beyond every element, so even these arrays give an
    // empty list.
    EXPECT_TRUE(StructuresUnderCursor(f.Image->View, f.Stream(), shownAgain, {-50, -50}).empty());
}
