/*
 * Checks SearchViaHole on small streams built from leaf cells. Under the given wire roles, it
 * decides ViaOnly for each cell. In cells it recognises as via cells, it clears WireTraceEnable on
 * every shape of the cut layer after the first, and it turns the flag on for all other shapes.
 * Roles come from AllRoles and cells from Cell. Each table case first clears every flag, so the
 * result shows what the search itself sets.
 */
#include "StructureFixture.h"

#include "layoutdb/ViaCells.h"

#include <gtest/gtest.h>

namespace {

// Role layers of these tests: PLY1, PLY2 on slots 0, 1; ME1 .. ME5 on 2 .. 6; CON, VIA1 .. VIA4 on
// 7 .. 11.
enum : int { PLY1 = 0, PLY2, ME1, ME2, ME3, ME4, ME5, CON, VIA1, VIA2, VIA3, VIA4, OTHER = 40 };

// Role entries hold 1-based layer numbers, slot + 1; a 0 entry leaves that role unset, as the last
// test relies on.
TWireRoles AllRoles()
{
    TWireRoles roles;
    roles.PolyLayerIndex = {PLY1 + 1, PLY2 + 1};
    roles.MetalLayerIndex = {ME1 + 1, ME2 + 1, ME3 + 1, ME4 + 1, ME5 + 1};
    roles.ViaLayerIndex = {CON + 1, VIA1 + 1, VIA2 + 1, VIA3 + 1, VIA4 + 1};
    return roles;
}

// A leaf cell holding count shapes on each listed slot, each shape smaller than the one before.
TSTRUCTURE Cell(const std::vector<std::pair<int, int>>& slotCounts)
{
    // Shape i on a slot spans 0..100 − i, so the shapes of one slot all differ in size and the
    // first is the largest.
    std::vector<TShapeBox> shapes;
    for (const auto& [slot, count] : slotCounts) {
        for (int i = 0; i < count; ++i)
            shapes.push_back({slot, {0, 0}, {100 - i, 100 - i}});
    }
    return MakeStructure("CELL", shapes);
}

struct TViaCase {
    const char* Name;
    std::vector<std::pair<int, int>> Shapes;
    bool ViaOnly;
    int ThinnedSlot;  // the slot whose shapes after the first lose WireTraceEnable, -1 none
};

// An ME1 and ME2 pair with four VIA1 cuts thins VIA1, while three ME1 shapes prevent it. A lone
// cut has no later shapes to thin. CON alone, or with a non-role layer, makes a via-only cell, but
// CON with VIA1 does not.
TEST(SearchViaHole, ViaCellTable)
{
    const TViaCase cases[] = {
        {"one ME1, one ME2, four VIA1", {{ME1, 1}, {ME2, 1}, {VIA1, 4}}, false, VIA1},
        {"three ME1", {{ME1, 3}, {ME2, 1}, {VIA1, 4}}, false, -1},
        {"ME1 and two CON, no poly", {{ME1, 1}, {CON, 2}}, false, CON},
        {"ME1, PLY2 and CON", {{ME1, 1}, {PLY1, 2}, {PLY2, 1}, {CON, 3}}, false, CON},
        {"two PLY1", {{ME1, 1}, {PLY1, 2}, {CON, 3}}, false, -1},
        {"ME4, ME5 and VIA4", {{ME4, 1}, {ME5, 1}, {VIA4, 2}, {OTHER, 3}}, false, VIA4},
        {"a single cut", {{ME2, 1}, {ME3, 1}, {VIA2, 1}}, false, -1},
        {"CON only", {{CON, 3}}, true, -1},
        {"CON and another layer", {{CON, 3}, {OTHER, 1}}, true, -1},
        {"CON and VIA1", {{CON, 1}, {VIA1, 1}}, false, -1},
        {"VIA3 and ME1", {{VIA3, 2}, {ME1, 1}}, false, -1},
    };
    for (const TViaCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TGDS2Stream stream = MakeStream({Cell(c.Shapes)});
        // With every flag cleared first, the expected true values must be set by the search and
        // cannot be left over.
        for (size_t i = 0; i < stream.Structures[0].Shapes.size(); ++i)
            stream.Structures[0].Shapes.SetWireTraceEnable(i, false);  // as left by a run under other roles
        SearchViaHole(stream, AllRoles());
        const TSTRUCTURE& s = stream.Structures[0];
        EXPECT_EQ(s.ViaOnly, c.ViaOnly);
        for (int slot = 0; slot < LayerSlotCount; ++slot) {
            const TShapeList::Range shapes = s.ShapesByLayer(slot);
            for (size_t i = 0; i < shapes.size(); ++i) {
                // Every shape ends enabled except the second and later ones on ThinnedSlot.
                EXPECT_EQ(shapes[i].WireTraceEnable, slot != c.ThinnedSlot || i == 0) << slot << "/" << i;
            }
        }
    }
}

// A cell that places another is neither via-only nor thinned, even with a via cell's shapes and
// ViaOnly preset, while the placed CON cell still becomes via-only.
TEST(SearchViaHole, CellThatPlacesOthersIsNoViaCell)
{
    TGDS2Stream stream = MakeStream({Cell({{ME1, 1}, {ME2, 1}, {VIA1, 4}}), Cell({{CON, 1}})});
    stream.Structures[0].SRef.push_back(Sref(1));
    stream.Structures[0].hierarchy = 1;
    stream.Structures[0].ViaOnly = true;
    SearchViaHole(stream, AllRoles());
    EXPECT_FALSE(stream.Structures[0].ViaOnly);
    for (const TELEMENTSHAPE& shape : stream.Structures[0].Shapes) {
        EXPECT_TRUE(shape.WireTraceEnable);
    }
    EXPECT_TRUE(stream.Structures[1].ViaOnly);
}

// A first run thins the VIA1 cuts and marks the CON cell; a second run with the base roles unset
// enables every shape again but keeps the ViaOnly values from the first run.
TEST(SearchViaHole, WithoutPly1Con1AndMe1NothingIsThinnedAndEarlierCutsReturn)
{
    TGDS2Stream stream = MakeStream({Cell({{ME1, 1}, {ME2, 1}, {VIA1, 4}}), Cell({{CON, 2}})});
    SearchViaHole(stream, AllRoles());
    ASSERT_FALSE(stream.Structures[0].ShapesByLayer(VIA1)[1].WireTraceEnable);
    ASSERT_TRUE(stream.Structures[1].ViaOnly);

    // Zeroing entry 0 of each role list drops PLY1, CON and ME1 from the roles.
    TWireRoles withoutBase = AllRoles();
    withoutBase.PolyLayerIndex[0] = 0;
    withoutBase.ViaLayerIndex[0] = 0;
    withoutBase.MetalLayerIndex[0] = 0;
    SearchViaHole(stream, withoutBase);
    for (const TSTRUCTURE& s : stream.Structures) {
        for (const TELEMENTSHAPE& shape : s.Shapes) {
            EXPECT_TRUE(shape.WireTraceEnable);
        }
    }
    EXPECT_TRUE(stream.Structures[1].ViaOnly) << "ViaOnly is left as it was";
    EXPECT_FALSE(stream.Structures[0].ViaOnly);
}

} // namespace
