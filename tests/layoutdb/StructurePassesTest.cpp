/*
 * Tests the passes that fill a structure's tree figures after reading. SearchStructureSize must
 * give boxes that follow reflection, turn, magnification and array pitch, including negative
 * pitch. It must also keep text boxes apart from shape boxes. CountAllElementInStructure must
 * multiply totals through nested arrays and hold them at the int32 maximum.
 * SearchStructureHierarchy must rank each structure above what it places, and CutReferenceCycles
 * must unlink references that close a cycle or go too deep. Helpers recompute lattice boxes corner
 * by corner, so the expected boxes do not come from the code under test. Smaller tests cover name
 * lookup and text measuring.
 */
#include "StructureFixture.h"

#include "common/Numbers.h"
#include "layoutdb/CADFunctions.h"
#include "layoutdb/ReferenceGraph.h"
#include "layoutdb/StructurePasses.h"
#include "tests/support/GdsBuilder.h"
#include "tests/support/ReadBytes.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// The value that saturated totals and coordinates are held at.
constexpr int32_t Int32Max = std::numeric_limits<int32_t>::max();

// A cell with box (0, 0)-(10, 10) and two shapes, placed by a 3 x 2 array of pitch (100, 50) at
// (1000, 0).
struct TArefBoxCase {
    bool Reflected;
    double Angle;
    double Mag;
    TPoint BoxMin, BoxMax;
};

TEST(SearchStructureSize, ArrayBoxFollowsReflectionTurnAndMagnification)
{
    // Unturned, x runs 1000 to 1000 + 2 * 100 + 10 = 1210 and y runs 0 to 50 + 10 = 60. Reflection
    // negates y, giving -60 to 0. A 90-degree turn maps (x, y) to (-y, x), giving x 940 to 1000.
    // Magnification 2 also doubles the pitch, giving 1420 and 120.
    const TArefBoxCase cases[] = {
        {false, 0, 1, {1000, 0}, {1210, 60}},
        {true, 0, 1, {1000, -60}, {1210, 0}},
        {false, 90, 1, {940, 0}, {1000, 210}},
        {true, 90, 1, {1000, 0}, {1060, 210}},
        {false, 180, 1, {790, -60}, {1000, 0}},
        {false, 270, 1, {1000, -210}, {1060, 0}},
        {false, 0, 2, {1000, 0}, {1420, 120}},
        // Another angle: the box of the turned corners, so it holds the placement.
        {false, 45, 1, {958, 0}, {1148, 191}},
    };
    for (const TArefBoxCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "refl " << c.Reflected << " angle " << c.Angle << " mag " << c.Mag);
        TELEMENTSREF aref = Aref(1, {1000, 0}, {3, 2}, {100, 50});
        aref.STRANS.refl = c.Reflected;
        aref.ANGLE = c.Angle;
        aref.MAG = c.Mag;
        TGDS2Stream stream = MakeStream({MakeStructure("TOP", {}, {aref}),
                                         MakeStructure("CELL", {{5, {0, 0}, {10, 10}}, {6, {2, 2}, {4, 8}}})});
        RunTreePasses(stream);
        const TSTRUCTURE& top = stream.Structures[0];
        EXPECT_EQ(top.SRef[0].PointMin, c.BoxMin);
        EXPECT_EQ(top.SRef[0].PointMax, c.BoxMax);
        // The parent's box is the placed box: the parent has no shapes of its own.
        EXPECT_EQ(top.PointMin, c.BoxMin);
        EXPECT_EQ(top.PointMax, c.BoxMax);
        EXPECT_EQ(top.MaxSize, 10) << "magnification is not applied to the largest size";
        // Six array elements times two shapes; TotalSrefCount counts each element as a placement.
        EXPECT_EQ(top.TotalShapesCount, 12);
        EXPECT_EQ(top.TotalShapesCountByLayer[5], 6);
        EXPECT_EQ(top.TotalSrefCount, 6);
        EXPECT_TRUE(top.LayerExists[5] && top.LayerExists[6] && !top.LayerExists[7]);
        EXPECT_EQ(top.SideMaxByLayer[5], 0) << "only the structure's own shapes count";
        // CELL's slot-6 shape is (2, 2)-(4, 8), so its longer side is 6.
        EXPECT_EQ(stream.Structures[1].SideMaxByLayer[6], 6);
    }
}

struct TBox {
    TPoint Min, Max;
};

// Widens box in place to the union with part.
void Grow(TBox& box, const TBox& part)
{
    box.Min = {std::min(box.Min.X, part.Min.X), std::min(box.Min.Y, part.Min.Y)};
    box.Max = {std::max(box.Max.X, part.Max.X), std::max(box.Max.Y, part.Max.Y)};
}

// The box of element (col, row) of a reference: the placed box stepped by the pitch in the placed
// structure's axes, reflected and turned, magnified and moved, corner by corner.
TBox PlacedElementBox(const TELEMENTSREF& ref, const TBox& placed, int32_t col, int32_t row)
{
    const auto place = [&](TPoint p) {
        // Each element is first stepped by col and row pitches in the placed structure's axes,
        // then reflected and turned. Magnification and rounding come after that, and the move by
        // XY comes last.
        const TPoint q = CalcMirrorAndRotate({p.X + col * ref.XYPitch.X, p.Y + row * ref.XYPitch.Y}, ref.STRANS.refl, ref.ANGLE);
        return TPoint{RoundToInt32(q.X * ref.MAG) + ref.XY.X, RoundToInt32(q.Y * ref.MAG) + ref.XY.Y};
    };
    // Only two opposite corners are turned. That gives the exact box for multiples of 90 degrees,
    // the only angles passed to this helper.
    const TPoint a = place(placed.Min), b = place(placed.Max);
    return {{std::min(a.X, b.X), std::min(a.Y, b.Y)}, {std::max(a.X, b.X), std::max(a.Y, b.Y)}};
}

// The union of the boxes of every element of the reference's lattice.
TBox LatticeBox(const TELEMENTSREF& ref, const TBox& placed)
{
    // Seeded with element (0, 0) so the union starts from a real element box and not from (0, 0).
    TBox box = PlacedElementBox(ref, placed, 0, 0);
    for (int32_t col = 0; col < ref.COLROW.X; ++col) {
        for (int32_t row = 0; row < ref.COLROW.Y; ++row)
            Grow(box, PlacedElementBox(ref, placed, col, row));
    }
    return box;
}

TEST(SearchStructureSize, ArrayBoxIsTheUnionOfItsElementsWhicheverWayThePitchPoints)
{
    // CELL's box is (-200, 0)-(1000, 2000). ARRAYS holds the references of the case; TOP places
    // ARRAYS twice, once turned, so the boxes carry up a level.
    const auto aref = [](TPoint at, TPoint pitch, bool reflected, double angle, double mag) {
        // A 4 x 2 array of CELL (structure 2).
        TELEMENTSREF ref = Aref(2, at, {4, 2}, pitch);
        ref.STRANS.refl = reflected;
        ref.ANGLE = angle;
        ref.MAG = mag;
        return ref;
    };
    struct TNegativePitchCase {
        const char* Name;
        std::vector<TELEMENTSREF> Refs;
    };
    const TNegativePitchCase cases[] = {
        {"4 x 2 stepping towards negative X and Y", {aref({10000, 20000}, {-3000, -4000}, false, 0, 1)}},
        {"reflected, rows going up", {aref({10000, 20000}, {-3000, -4000}, true, 0, 1)}},
        {"reflected, rows going up, turned", {aref({10000, 20000}, {3000, -4000}, true, 90, 1)}},
        {"reflected, rows going up, magnified 2", {aref({10000, 20000}, {-3000, -4000}, true, 0, 2)}},
        {"placed twice", {aref({10000, 20000}, {-3000, -4000}, false, 0, 1), aref({-5000, 0}, {-3000, -4000}, true, 180, 2)}},
    };
    // The union of CELL's two shapes: (0, 0)-(1000, 2000) and (-200, 100)-(300, 500).
    const TBox cellBox{{-200, 0}, {1000, 2000}};
    for (const TNegativePitchCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // TOP places ARRAYS at the origin and again turned by 180 degrees at (70000, 0). TOP's
        // expected box is therefore built from the expected ARRAYS box.
        TELEMENTSREF turned = Sref(1, {70000, 0});
        turned.ANGLE = 180;
        TGDS2Stream stream = MakeStream({MakeStructure("TOP", {}, {Sref(1), turned}), MakeStructure("ARRAYS", {}, c.Refs),
                                         MakeStructure("CELL", {{1, {0, 0}, {1000, 2000}}, {2, {-200, 100}, {300, 500}}})});
        RunTreePasses(stream);
        const TSTRUCTURE& arrays = stream.Structures[1];
        // ARRAYS has no shapes of its own: its box is its lattices' box.
        TBox expectedArrays = LatticeBox(c.Refs[0], cellBox);
        for (size_t i = 0; i < c.Refs.size(); ++i) {
            const TBox lattice = LatticeBox(c.Refs[i], cellBox);
            EXPECT_EQ(arrays.SRef[i].PointMin, lattice.Min) << "reference " << i;
            EXPECT_EQ(arrays.SRef[i].PointMax, lattice.Max) << "reference " << i;
            Grow(expectedArrays, lattice);
        }
        EXPECT_EQ(arrays.PointMin, expectedArrays.Min);
        EXPECT_EQ(arrays.PointMax, expectedArrays.Max);
        // Structures[0] is TOP; its references are the two placements of ARRAYS.
        TBox expectedTop = LatticeBox(stream.Structures[0].SRef[0], expectedArrays);
        Grow(expectedTop, LatticeBox(stream.Structures[0].SRef[1], expectedArrays));
        EXPECT_EQ(stream.Structures[0].PointMin, expectedTop.Min);
        EXPECT_EQ(stream.Structures[0].PointMax, expectedTop.Max);
    }
}

TEST(SearchStructureSize, BoxesHoldShapesAndPlacementsOnlyThroughTheTree)
{
    // Read from a file, so that the reader's boxes and the passes are both in play. Texts and
    // placements come first wherever they can; none of them may pull a box towards the origin.
    GdsBuilder b;
    b.Begin();
    b.Structure("LEAF").TextElement("L", {-50, -50}).BoundaryElement(1, {{10, 10}, {20, 10}, {20, 20}, {10, 20}}).EndStr();
    b.Structure("MID").SrefElement("LEAF", {500, 500}).BoundaryElement(2, {{100, 100}, {200, 100}, {200, 200}, {100, 200}}).EndStr();
    b.Structure("TOP").TextElement("T", {0, 0}).SrefElement("MID", {1000, 1000}).EndStr();
    // A 2 x 1 array of MID turned by 90 degrees: columns step along +Y in the parent.
    b.Structure("ARRAY").ArefElement("MID", 2, 1, {3000, 0}, {3000, 2000}, {3000, 0}, 90).EndStr();
    b.Structure("EMPTY").EndStr();
    b.Structure("TEXTONLY").TextElement("X", {300, 300}).EndStr();
    b.Structure("PLACESEMPTY").SrefElement("EMPTY", {900, 900}).SrefElement("TEXTONLY", {-900, -900});
    b.BoundaryElement(1, {{50, 50}, {60, 50}, {60, 60}, {50, 60}}).EndStr();
    b.Structure("ONLYEMPTY").SrefElement("EMPTY", {900, 900}).EndStr();
    b.EndLib();
    TGDS2Stream stream;
    // The builder's bytes must read without error before the passes run.
    ASSERT_EQ(ReadGDSBytes(b.Bytes(), stream).Status, TGDSReadStatus::Ok);
    RunTreePasses(stream);

    struct TExpectedBox {
        const char* Name;
        TPoint Min, Max;
    };
    // LEAF's text at (-50, -50) stays out of its box. MID is its own (100, 100)-(200, 200) grown
    // by LEAF moved by 500, giving (510, 510)-(520, 520). ARRAY turns MID by 90 degrees to x -520
    // to -100, then moves it by 3000 and shifts its second column 1000 along +Y.
    const TExpectedBox expected[] = {
        {"LEAF", {10, 10}, {20, 20}},
        {"MID", {100, 100}, {520, 520}},
        {"TOP", {1100, 1100}, {1520, 1520}},
        {"ARRAY", {2480, 100}, {2900, 1520}},
        // Nothing to draw below: the box stays (0, 0)-(0, 0), and placing it adds nothing.
        {"EMPTY", {0, 0}, {0, 0}},
        {"TEXTONLY", {0, 0}, {0, 0}},
        {"PLACESEMPTY", {50, 50}, {60, 60}},
        {"ONLYEMPTY", {0, 0}, {0, 0}},
    };
    for (const TExpectedBox& e : expected) {
        SCOPED_TRACE(e.Name);
        // Lookup by name, because the reader sets the structure order.
        const int32_t index = StructureNameToIndex(stream, QString::fromLatin1(e.Name));
        ASSERT_GE(index, 0);
        EXPECT_EQ(stream.Structures[static_cast<size_t>(index)].PointMin, e.Min);
        EXPECT_EQ(stream.Structures[static_cast<size_t>(index)].PointMax, e.Max);
    }
}

TEST(SearchStructureSize, TextBoxHoldsTheTextsOfEveryPlacementAndLeavesTheShapeBoxAlone)
{
    // CELL's texts lie beside its shapes, one at its origin: the text box (0, 0)-(5000, 1500).
    GdsBuilder b;
    b.Begin();
    b.Structure("CELL").TextElement("FAR", {5000, 1500}).BoundaryElement(1, {{1000, 1000}, {2000, 1000}, {2000, 2000}, {1000, 2000}});
    b.TextElement("ORIGIN", {0, 0}).EndStr();
    b.Structure("NOTEXT").BoundaryElement(1, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}).EndStr();
    b.Structure("TEXTONLY").TextElement("X", {300, -300}).EndStr();
    b.Structure("MOVED").SrefElement("CELL", {100, 200}).EndStr();
    b.Structure("MIRRORED2").SrefElement("CELL", {0, 0}, 0, 0x8000, 2.0).EndStr();
    // Columns of pitch 10000 turned by 90 degrees step along +Y.
    b.Structure("TURNEDARRAY").ArefElement("CELL", 3, 1, {0, 0}, {0, 30000}, {0, 0}, 90).EndStr();
    // Pitches (-10000, -3000): the array grows towards negative X and Y.
    b.Structure("BACKWARDARRAY").ArefElement("CELL", 2, 2, {0, 0}, {-20000, 0}, {0, -6000}).EndStr();
    b.Structure("TWOLEVELS").SrefElement("MOVED", {0, 0}, 180).EndStr();
    b.Structure("OWNTEXT").SrefElement("NOTEXT", {50, 50}).TextElement("OWN", {7, 7}).EndStr();
    b.Structure("PLACESNOTEXT").SrefElement("NOTEXT", {50, 50}).EndStr();
    b.Structure("PLACESTEXTONLY").SrefElement("TEXTONLY", {-900, -900}).EndStr();
    b.EndLib();
    TGDS2Stream stream;
    ASSERT_EQ(ReadGDSBytes(b.Bytes(), stream).Status, TGDSReadStatus::Ok);
    RunTreePasses(stream);

    struct TExpectedBoxes {
        const char* Name;
        bool HasTextBox;
        TPoint TextMin, TextMax;
        TPoint Min, Max;  // the box of the shapes
    };
    // MIRRORED2 reflects y and doubles: the text (5000, 1500) lands at (10000, -3000) and the
    // shapes at (2000, -4000)-(4000, -2000). In TURNEDARRAY the text goes to (-1500, 5000), and
    // the third column adds 20000 along Y, giving the text top 25000. PLACESTEXTONLY moves (300,
    // -300) by (-900, -900).
    const TExpectedBoxes expected[] = {
        {"CELL", true, {0, 0}, {5000, 1500}, {1000, 1000}, {2000, 2000}},
        {"NOTEXT", false, {}, {}, {0, 0}, {10, 10}},
        // Texts only: the shapes' box stays (0, 0)-(0, 0), the texts have theirs.
        {"TEXTONLY", true, {300, -300}, {300, -300}, {0, 0}, {0, 0}},
        {"MOVED", true, {100, 200}, {5100, 1700}, {1100, 1200}, {2100, 2200}},
        {"MIRRORED2", true, {0, -3000}, {10000, 0}, {2000, -4000}, {4000, -2000}},
        {"TURNEDARRAY", true, {-1500, 0}, {0, 25000}, {-2000, 1000}, {-1000, 22000}},
        {"BACKWARDARRAY", true, {-10000, -3000}, {5000, 1500}, {-9000, -2000}, {2000, 2000}},
        {"TWOLEVELS", true, {-5100, -1700}, {-100, -200}, {-2100, -2200}, {-1100, -1200}},
        {"OWNTEXT", true, {7, 7}, {7, 7}, {50, 50}, {60, 60}},
        {"PLACESNOTEXT", false, {}, {}, {50, 50}, {60, 60}},
        {"PLACESTEXTONLY", true, {-600, -1200}, {-600, -1200}, {0, 0}, {0, 0}},
    };
    for (const TExpectedBoxes& e : expected) {
        SCOPED_TRACE(e.Name);
        const int32_t index = StructureNameToIndex(stream, QString::fromLatin1(e.Name));
        ASSERT_GE(index, 0);
        const TSTRUCTURE& s = stream.Structures[static_cast<size_t>(index)];
        // A tree with no text anywhere has no text box, as for NOTEXT and PLACESNOTEXT, rather
        // than a box at (0, 0).
        ASSERT_EQ(s.HasTextBox(), e.HasTextBox);
        if (e.HasTextBox) {
            EXPECT_EQ(s.TextPointMin, e.TextMin);
            EXPECT_EQ(s.TextPointMax, e.TextMax);
        }
        EXPECT_EQ(s.PointMin, e.Min);
        EXPECT_EQ(s.PointMax, e.Max);
    }
}

TEST(StructurePasses, NestedArraysMultiplyThroughTheTree)
{
    // LEAF: two shapes on slot 3 and a text; MID: a 2 x 1 array of LEAF; TOP: a 10 x 10 array of
    // MID and a reference to EMPTY; UNRESOLVED places a name that no structure bears.
    TELEMENTSREF missing = Sref(-1, {500, 500});
    TGDS2Stream stream = MakeStream({
        MakeStructure("TOP", {}, {Aref(1, {0, 0}, {10, 10}, {100, 100}), Sref(3, {7, 7})}),
        MakeStructure("MID", {}, {Aref(2, {0, 0}, {2, 1}, {20, 0})}),
        MakeStructure("LEAF", {{3, {0, 0}, {10, 10}}, {3, {1, 1}, {3, 3}}}, {}, 1),
        MakeStructure("EMPTY", {}),
        MakeStructure("UNRESOLVED", {{4, {-5, -5}, {5, 5}}}, {missing}),
    });
    // The passes overwrite stale totals; EMPTY must end at 0 and not 9.
    stream.Structures[3].TotalShapesCount = 9;  // stale figures are replaced
    RunTreePasses(stream);
    const TSTRUCTURE& top = stream.Structures[0];
    // 100 elements of MID, 100 * 2 elements of LEAF and one placement of EMPTY.
    EXPECT_EQ(top.TotalSrefCount, 100 + 200 + 1);
    EXPECT_EQ(top.TotalShapesCount, 400);
    EXPECT_EQ(top.TotalShapesCountByLayer[3], 400);
    EXPECT_EQ(top.TotalTextCount, 200);
    // 400 shapes plus 301 placements. The 200 texts are not part of TotalElementCount.
    EXPECT_EQ(top.TotalElementCount, 400 + 301);
    EXPECT_EQ(stream.Structures[1].TotalSrefCount, 2);
    EXPECT_EQ(StructureDumpFields(top), "hier=2 total_shapes=400");

    // TOP places MID, which places LEAF. EMPTY and UNRESOLVED place no resolved structure, so they
    // rank 0.
    const int expectedHierarchy[] = {2, 1, 0, 0, 0};
    for (size_t i = 0; i < std::size(expectedHierarchy); ++i) {
        EXPECT_EQ(stream.Structures[i].hierarchy, expectedHierarchy[i]) << stream.Structures[i].StructureName.toStdString();
    }
    EXPECT_EQ(stream.MaxHierarchy, 2);

    const TSTRUCTURE& empty = stream.Structures[3];
    EXPECT_EQ(empty.TotalShapesCount, 0);
    EXPECT_EQ(empty.TotalElementCount, 0);

    const TSTRUCTURE& unresolved = stream.Structures[4];
    EXPECT_EQ(unresolved.PointMin, (TPoint{-5, -5}));
    EXPECT_EQ(unresolved.PointMax, (TPoint{5, 5}));
    // The unresolved placement keeps the default box and adds nothing to its parent's box or
    // totals.
    EXPECT_EQ(unresolved.SRef[0].PointMin, TPoint{});
    EXPECT_EQ(unresolved.SRef[0].PointMax, TPoint{});
    EXPECT_EQ(unresolved.TotalSrefCount, 0);
    EXPECT_EQ(unresolved.TotalElementCount, 1);
}

TEST(StructureNameToIndex, FirstExactMatch)
{
    const TGDS2Stream stream = MakeStream({MakeStructure("TOP", {}), MakeStructure("A", {}),
                                           MakeStructure("B", {}), MakeStructure("A", {})});
    // Case-sensitive. The repeated name A gives the first index, 1, and not 3. The empty name
    // gives -1.
    const std::pair<QString, int32_t> cases[] = {{"A", 1}, {"B", 2}, {"TOP", 0}, {"a", -1}, {"Top", -1}, {"", -1}};
    for (const auto& [name, index] : cases) {
        EXPECT_EQ(StructureNameToIndex(stream, name), index) << name.toStdString();
    }
}

TEST(CalcStructureFontSize, MeasuresEveryTextAndReturnsTheWidest)
{
    // A has texts T0 and T1; B has T0 to T11.
    TGDS2Stream stream = MakeStream({MakeStructure("A", {}, {}, 2), MakeStructure("B", {}, {}, 12)});
    TELEMENTTEXT longer = stream.Structures[1].Text[11];
    longer.TextString = "a much longer text";
    // The changed copy is written back with Set.
    stream.Structures[1].Text.Set(11, longer);
    int measured = 0;
    // The measure gives 7 units per character and a height of 12, e.g. "T10" measures 21 x 12.
    const int32_t widest = CalcStructureFontSize(stream, [&measured](const QString& text) {
        ++measured;
        return TSize{static_cast<int32_t>(text.size()) * 7, 12};
    });
    // "a much longer text" has 18 characters, the widest of all texts.
    EXPECT_EQ(widest, 18 * 7);
    // The distinct strings are T0 to T10 and the long text, twelve in all.
    EXPECT_EQ(measured, 12) << "A's texts repeat B's and are measured once";
    EXPECT_EQ(stream.Structures[0].Text[1].StringSize, (TSize{14, 12}));
    EXPECT_EQ(stream.Structures[1].Text[10].StringSize, (TSize{21, 12}));
}

TEST(CalcStructureFontSize, DisplayFontGrowsWithItsSizeIndex)
{
    TGDS2Stream stream = MakeStream({MakeStructure("A", {}, {}, 2)});
    TELEMENTTEXT wide = stream.Structures[0].Text[0];
    wide.TextString = "WIDE TEXT";
    stream.Structures[0].Text.Set(0, wide);
    // Uses a real font, measured at size index 0 and then at 17.
    const int32_t small = CalcStructureFontSize(stream, "DejaVu Sans", 0);
    const TSize smallSize = stream.Structures[0].Text[0].StringSize;
    const int32_t large = CalcStructureFontSize(stream, "DejaVu Sans", 17);
    const TSize largeSize = stream.Structures[0].Text[0].StringSize;
    EXPECT_EQ(small, smallSize.cx);
    EXPECT_EQ(large, largeSize.cx);
    EXPECT_GT(largeSize.cx, 5 * smallSize.cx);
    EXPECT_GT(largeSize.cy, 5 * smallSize.cy);
    // "WIDE TEXT" is longer than "T1".
    EXPECT_GT(stream.Structures[0].Text[0].StringSize.cx, stream.Structures[0].Text[1].StringSize.cx);
}

// Every resolved reference places a structure of lower hierarchy.
void ExpectHierarchyDecreasesDownward(const TGDS2Stream& stream)
{
    // Checks that what remains after cuts is a tree ordered by hierarchy: each resolved reference
    // points strictly downward.
    for (const TSTRUCTURE& s : stream.Structures) {
        for (const TELEMENTSREF& ref : s.SRef) {
            if (ref.StructureIndex >= 0) {
                EXPECT_GT(s.hierarchy, stream.Structures[static_cast<size_t>(ref.StructureIndex)].hierarchy);
            }
        }
    }
}

TEST(CutReferenceCycles, ReferenceClosingACycleBecomesUnresolved)
{
    struct TCycleCase {
        const char* Name;
        std::vector<std::vector<int32_t>> Places;  // per structure, the structures it places
        std::vector<std::pair<int32_t, int32_t>> Cut;  // (structure, reference) made unresolved
        std::vector<int16_t> Hierarchy;
    };
    // In each case the cut references are those pointing back to a structure already on the path
    // from S0. In "two cycles", S0's reference to itself is cut. Then along S0, S1, S2, S2's
    // references to S1 and to S0 are both cut.
    const TCycleCase cases[] = {
        {"itself", {{0, 1}, {}}, {{0, 0}}, {1, 0}},
        {"through another", {{1}, {0}}, {{1, 0}}, {1, 0}},
        {"through two, entered below", {{1}, {2, 3}, {3, 1}, {}}, {{2, 1}}, {3, 2, 1, 0}},
        {"two cycles", {{0, 1}, {2}, {1, 0}}, {{0, 0}, {2, 0}, {2, 1}}, {2, 1, 0}},
    };
    for (const TCycleCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<TSTRUCTURE> structures;
        for (const std::vector<int32_t>& places : c.Places) {
            std::vector<TELEMENTSREF> refs;
            for (const int32_t placed : places)
                refs.push_back(Sref(placed));
            // Every structure holds one 5 x 5 shape on slot 1 and the references listed for it.
            structures.push_back(MakeStructure(QStringLiteral("S%1").arg(structures.size()), {{1, {0, 0}, {5, 5}}}, refs));
        }
        TGDS2Stream stream = MakeStream(std::move(structures));
        const std::vector<TCutReference> cut = CutReferenceCycles(stream);
        ASSERT_EQ(cut.size(), c.Cut.size());
        for (size_t i = 0; i < cut.size(); ++i) {
            EXPECT_EQ(cut[i].StructureIndex, c.Cut[i].first);
            EXPECT_EQ(cut[i].SrefIndex, c.Cut[i].second);
            EXPECT_EQ(cut[i].Reason, TCutReference::TReason::ClosesCycle);
            EXPECT_EQ(cut[i].SNAME, stream.Structures[static_cast<size_t>(cut[i].StructureIndex)].SRef[static_cast<size_t>(cut[i].SrefIndex)].SNAME);
            // A cut reference is left with StructureIndex -1.
            EXPECT_EQ(stream.Structures[static_cast<size_t>(c.Cut[i].first)].SRef[static_cast<size_t>(c.Cut[i].second)].StructureIndex, -1);
        }
        SearchStructureHierarchy(stream);
        SearchStructureSize(stream);
        CountAllElementInStructure(stream);
        for (size_t i = 0; i < c.Hierarchy.size(); ++i) {
            EXPECT_EQ(stream.Structures[i].hierarchy, c.Hierarchy[i]) << i;
        }
        ExpectHierarchyDecreasesDownward(stream);
    }
}

TEST(StructurePasses, CycleLeftInPlaceStillEnds)
{
    // Without the cut the passes must still return: the reference back to an open structure is
    // not followed.
    TGDS2Stream stream = MakeStream({MakeStructure("A", {{1, {0, 0}, {5, 5}}}, {Sref(1)}),
                                     MakeStructure("B", {{1, {0, 0}, {5, 5}}}, {Sref(0, {10, 0})})});
    // Run without CutReferenceCycles, so B's reference back to A is still linked.
    SearchStructureHierarchy(stream);
    SearchStructureSize(stream);
    CountAllElementInStructure(stream);
    EXPECT_EQ(stream.Structures[0].hierarchy, 1);
    EXPECT_EQ(stream.Structures[1].hierarchy, 0);
    // A's own shape plus B's. The walk does not follow B back into A.
    EXPECT_EQ(stream.Structures[0].TotalShapesCount, 2);
}

TEST(CutReferenceCycles, ChainDeeperThanTheWalksIsCutOnce)
{
    constexpr int Levels = 2000;  // structure i places i + 1; the last one holds a shape
    std::vector<TSTRUCTURE> structures;
    for (int i = 0; i < Levels - 1; ++i)
        structures.push_back(MakeStructure(QStringLiteral("L%1").arg(i), {}, {Sref(i + 1, {1, 0})}));
    structures.push_back(MakeStructure("BOTTOM", {{2, {0, 0}, {3, 3}}}));
    TGDS2Stream stream = MakeStream(std::move(structures));
    const std::vector<TCutReference> cut = CutReferenceCycles(stream);

    // The cut falls where the chain below would exceed the deepest level the walks follow.
    const int cutAt = Levels - 1 - MaxPlacementDepth - 1;
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0].StructureIndex, cutAt);
    EXPECT_EQ(cut[0].Reason, TCutReference::TReason::TooDeep);
    SearchStructureHierarchy(stream);
    SearchStructureSize(stream);
    CountAllElementInStructure(stream);
    EXPECT_EQ(stream.MaxHierarchy, MaxPlacementDepth);
    EXPECT_EQ(stream.Structures[static_cast<size_t>(cutAt) + 1].hierarchy, MaxPlacementDepth);
    EXPECT_EQ(stream.Structures[0].hierarchy, cutAt);
    EXPECT_EQ(stream.Structures[static_cast<size_t>(cutAt) + 1].TotalShapesCount, 1);
    // Each level moves its child by (1, 0), so the 3 x 3 shape ends MaxPlacementDepth units
    // further along x.
    EXPECT_EQ(stream.Structures[static_cast<size_t>(cutAt) + 1].PointMax, (TPoint{MaxPlacementDepth + 3, 3}));
    // TOP's chain is cut above the bottom, so no shape reaches it.
    EXPECT_EQ(stream.Structures[0].TotalShapesCount, 0);
    ExpectHierarchyDecreasesDownward(stream);
}

TEST(CountAllElementInStructure, TotalsBeyond32BitsAreHeldAtTheMaximum)
{
    struct TOverflowCase {
        TPoint ColRow;
        int32_t Shapes, Srefs, Elements;
    };
    // 46340 squared is 2147395600, which fits in int32, but shapes plus placements do not. 65535
    // squared exceeds int32 on its own. 30000 squared doubled is 1800000000, which fits.
    const TOverflowCase cases[] = {
        {{46340, 46340}, 2147395600, 2147395600, Int32Max},
        {{65535, 65535}, Int32Max, Int32Max, Int32Max},
        {{30000, 30000}, 900000000, 900000000, 1800000000},
    };
    for (const TOverflowCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ColRow.X << " x " << c.ColRow.Y);
        // TOP places ARRAY twice, so the second level overflows even where the first does not.
        TGDS2Stream stream = MakeStream({
            MakeStructure("TOP", {}, {Sref(1), Sref(1)}),
            MakeStructure("ARRAY", {}, {Aref(2, {0, 0}, c.ColRow, {1 << 20, 1 << 20})}),
            MakeStructure("DOT", {{9, {0, 0}, {1, 1}}}),
        });
        RunTreePasses(stream);
        const TSTRUCTURE& array = stream.Structures[1];
        EXPECT_EQ(array.TotalShapesCount, c.Shapes);
        EXPECT_EQ(array.TotalShapesCountByLayer[9], c.Shapes);
        EXPECT_EQ(array.TotalSrefCount, c.Srefs);
        EXPECT_EQ(array.TotalElementCount, c.Elements);
        const TSTRUCTURE& top = stream.Structures[0];
        // TOP places ARRAY twice, so its shapes double unless doubling passes the maximum.
        EXPECT_EQ(top.TotalShapesCount, c.Shapes > Int32Max / 2 ? Int32Max : 2 * c.Shapes);
        EXPECT_EQ(top.TotalElementCount, Int32Max);
        // The array reaches far beyond the coordinate range: its box is held at the edge.
        EXPECT_EQ(array.SRef[0].PointMax, (TPoint{Int32Max, Int32Max}));
    }
}

TEST(StructurePasses, WideTreeIsWalkedOncePerStructure)
{
    // Each level places the next one twice: 2^levels placement chains, one structure per level.
    // A walk of every chain would not end; one visit per structure ends at once.
    struct TWideCase {
        int Levels;
        int32_t TopShapes, TopSrefs;
    };
    // With 30 levels, TOP holds 2^30 shapes and 2 + 4 + ... + 2^30 = 2^31 - 2 placements. With 60
    // levels, both saturate.
    const TWideCase cases[] = {{30, 1 << 30, Int32Max - 1}, {60, Int32Max, Int32Max}};
    for (const TWideCase& c : cases) {
        std::vector<TSTRUCTURE> structures;
        for (int i = 0; i < c.Levels; ++i)
            structures.push_back(MakeStructure(QStringLiteral("W%1").arg(i), {}, {Sref(i + 1), Sref(i + 1, {3, 0})}));
        structures.push_back(MakeStructure("LEAF", {{0, {0, 0}, {1, 1}}}));
        TGDS2Stream stream = MakeStream(std::move(structures));
        RunTreePasses(stream);
        EXPECT_EQ(stream.Structures[0].TotalShapesCount, c.TopShapes);
        EXPECT_EQ(stream.Structures[0].TotalSrefCount, c.TopSrefs);
        EXPECT_EQ(stream.Structures[0].hierarchy, c.Levels);
        // Each level's second placement moves by 3 along x, so the 1 x 1 leaf reaches x = 3 *
        // Levels + 1.
        EXPECT_EQ(stream.Structures[0].PointMax, (TPoint{3 * c.Levels + 1, 1}));
    }
}

} // namespace
