/*
 * Checks how the per-slot layer table in TMainFormData is turned into lookup tables: wire-role
 * indexes, the metal and via pairing check with its message, process order and draw order. The
 * fixture starts every slot from startup values marked not in use. Role gives one slot a wire code
 * and a use flag, so each case sets only what it tests before calling a Derive function. Derived
 * indexes hold slot + 1, which leaves 0 for "no layer".
 */
#include "mainwindow/LayerDerivation.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

class LayerDerivationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetStartupLayerValues(Data->Layers);
        for (TLAYER& layer : Data->Layers)
            layer.DataUsing = false;
    }
    // The wire codes the cases name are 1 CON, 3 PLY2, 4 HR, 5 ME1, and then 6 VIA1 to 13 ME5,
    // alternating via and metal.
    void Role(int slot, int wire, bool inUse = true)
    {
        Data->Layers[static_cast<size_t>(slot)].Wire = static_cast<uint8_t>(wire);
        Data->Layers[static_cast<size_t>(slot)].DataUsing = inUse;
    }
    std::unique_ptr<TMainFormData> Data = std::make_unique<TMainFormData>();
};

}  // namespace

TEST_F(LayerDerivationTest, RolesComeFromLayersInUseAndTheHighestSlotWins)
{
    Role(3, 5);
    Role(9, 5);          // ME1 again, higher slot
    Role(12, 1);         // CON
    Role(20, 4);         // HR
    Role(30, 3);         // PLY2
    Role(40, 13, false); // ME5 claimed by a layer not in use
    Data->MetalLayerIndex[4] = 99;  // a stale role is cleared
    // Slots 3 and 9 both claim ME1 and slot 9 wins, stored as 10. Slot 12 gives CON 13, slot 20
    // gives HR 21, and slot 30 gives PLY2 31. Slot 40 is not in use, so ME5 ends at 0, which also
    // shows the stale 99 was cleared.
    DeriveWireRoles(*Data);
    EXPECT_EQ(Data->MetalLayerIndex[0], 10);
    EXPECT_EQ(Data->ViaLayerIndex[0], 13);
    EXPECT_EQ(Data->HighResiLayerIndex, 21);
    EXPECT_EQ(Data->PolyLayerIndex[1], 31);
    EXPECT_EQ(Data->PolyLayerIndex[0], 0);
    EXPECT_EQ(Data->MetalLayerIndex[4], 0);
}

TEST_F(LayerDerivationTest, MetalAndViaRolesMustComeInPairs)
{
    struct TCase {
        std::vector<int> Wires;
        const char* Unbalanced;
    };
    const TCase cases[] = {
        {{}, ""},
        {{5}, ""},          // ME1 alone
        {{1}, ""},          // CON alone
        {{5, 6, 7}, ""},    // ME1, VIA1, ME2
        {{9}, "ME3 is set without VIA2."},
        {{8}, "VIA2 is set without ME3."},
        {{6, 7, 12}, "VIA4 is set without ME5."},
        {{6, 7, 8, 9, 10, 11, 12, 13}, ""},
    };
    for (const TCase& c : cases) {
        // Calling SetUp again resets every slot between cases, so roles from the previous case do
        // not linger.
        SetUp();
        for (size_t i = 0; i < c.Wires.size(); ++i)
            Role(static_cast<int>(i), c.Wires[i]);
        DeriveWireRoles(*Data);
        // ME1 or CON alone passes. From VIA2 up, each via needs the metal above it and each metal
        // needs its via below. The message names a role set without its partner.
        EXPECT_EQ(UnbalancedWireRoles(*Data), QString::fromLatin1(c.Unbalanced)) << ::testing::PrintToString(c.Wires);
    }
    // The message shows only the file name of the path, in brackets; with no file loaded it says
    // that instead.
    EXPECT_EQ(WireSettingWrongMessage(QStringLiteral("/tec/files/cmos.tec"), QStringLiteral("Why.")),
              QStringLiteral("Wire setting wrong. Pleanse check [cmos.tec]\nWhy."));
    EXPECT_EQ(WireSettingWrongMessage(QString(), QStringLiteral("Why.")), QStringLiteral("Wire setting wrong. No technology file is loaded.\nWhy."));
}

TEST_F(LayerDerivationTest, ProcessOrderCountsLayersNotInUseAndLaterSlotsWin)
{
    Data->Layers[7].ProcessOrder = 1;  // not in use
    Data->Layers[2].ProcessOrder = 3;
    Data->Layers[5].ProcessOrder = 3;
    Data->Layers[255].ProcessOrder = 255;
    Data->ProcessOrder[9] = 4;  // not cleared here
    // Layers[s].ProcessOrder = n writes ProcessOrder[n - 1] = s + 1. Slot 7 gives [0] = 8 although
    // it is not in use. Slots 2 and 5 both ask for 3, and slot 5 wins with 6. Slot 255 fills [254]
    // with 256.
    DeriveProcessOrder(*Data);
    EXPECT_EQ(Data->ProcessOrder[0], 8);
    EXPECT_EQ(Data->ProcessOrder[2], 6);
    EXPECT_EQ(Data->ProcessOrder[254], 256);
    EXPECT_EQ(Data->ProcessOrder[9], 4);
}

TEST_F(LayerDerivationTest, DisplayOrderDrawsEveryLayerExactlyOnce)
{
    struct TCase {
        const char* Name;
        std::vector<std::pair<int, int32_t>> Orders;  // slot, DisplayOrder (others keep their slot)
        std::vector<std::pair<int, int>> Expected;    // position, slot
    };
    // Slots 4 and 7 both ask for 7: the later slot 7 keeps it and slot 4 takes its own free place.
    // Slot 3 takes 0, so slot 0 moves to the freed place 3. Orders outside the slot range stay at
    // the slot's own place, and if slot 9 has taken that place (5), slot 5 gets the 9 left free.
    const TCase cases[] = {
        {"swap", {{0, 1}, {1, 0}}, {{0, 1}, {1, 0}, {2, 2}}},
        {"duplicate: the later slot keeps the place, the earlier takes the free one", {{4, 7}}, {{7, 7}, {4, 4}}},
        {"duplicate without a free place of its own", {{3, 0}}, {{0, 3}, {3, 0}}},
        {"out of range", {{5, 256}, {6, -1}, {7, 100000}}, {{5, 5}, {6, 6}, {7, 7}}},
        {"out of range with its place taken", {{5, 300}, {9, 5}}, {{5, 9}, {9, 5}}},
    };
    for (const TCase& c : cases) {
        SetUp();
        // Every slot first draws at its own position, so only the listed slots differ.
        for (int slot = 0; slot < LayerSlotCount; ++slot)
            Data->Layers[static_cast<size_t>(slot)].DisplayOrder = slot;
        for (const auto& [slot, order] : c.Orders)
            Data->Layers[static_cast<size_t>(slot)].DisplayOrder = order;
        DeriveDisplayOrder(*Data);
        // A set of LayerSlotCount members whose lowest is 0 and highest is LayerSlotCount - 1
        // means each slot is drawn exactly once.
        std::set<int> slots(Data->LayersDisplayOrder.begin(), Data->LayersDisplayOrder.end());
        EXPECT_EQ(slots.size(), static_cast<size_t>(LayerSlotCount)) << c.Name;
        EXPECT_EQ(*slots.begin(), 0) << c.Name;
        EXPECT_EQ(*slots.rbegin(), LayerSlotCount - 1) << c.Name;
        for (const auto& [position, slot] : c.Expected)
            EXPECT_EQ(Data->LayersDisplayOrder[static_cast<size_t>(position)], slot) << c.Name << " position " << position;
        // Each layer's DisplayOrder is rewritten to the position it was finally given, so the two
        // tables agree both ways.
        for (int position = 0; position < LayerSlotCount; ++position) {
            const int slot = Data->LayersDisplayOrder[static_cast<size_t>(position)];
            EXPECT_EQ(Data->Layers[static_cast<size_t>(slot)].DisplayOrder, position) << c.Name;
        }
    }
}
