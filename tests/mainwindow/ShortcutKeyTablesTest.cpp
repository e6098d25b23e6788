// The shortcut tables: defaults, decoding at start, writing back at exit, and the command rows.
#include "mainwindow/ShortcutKeyTables.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

std::unique_ptr<TMainFormData> Defaults()
{
    auto data = std::make_unique<TMainFormData>();
    InitializeShortcurKey(*data);
    DecodeShortcurKey(*data);
    return data;
}

TEST(ShortcutKeyTables, DefaultsDecodeToTheirCombinations)
{
    const auto data = Defaults();
    // Row 1 of the layout table has all three alternatives filled, and one code per alternative
    // lands in Key in the same order.
    const TShortcutKey& zoomIn = data->CADShortcutKeys[1];
    EXPECT_EQ(zoomIn.Key, (std::array<uint16_t, 3>{90, 107, 187}));
    // TKeyModifiers compares field by field in the order Shift, Ctrl, Alt. Row 23's "Shift+Ctrl+;"
    // decoding to (true, true) bears this out.
    EXPECT_EQ(ModifiersOf(zoomIn, 0), (TKeyModifiers{false, true, false, false}));
    EXPECT_EQ(ModifiersOf(zoomIn, 1), TKeyModifiers{});
    // An empty third alternative decodes to code 0.
    EXPECT_EQ(data->ShortcutKeys[23].Key, (std::array<uint16_t, 3>{107, 187, 0}));
    EXPECT_EQ(ModifiersOf(data->ShortcutKeys[23], 1), (TKeyModifiers{true, true, false, false}));
    // The hierarchy rows begin at index 26, so hierarchy n sits at 26 + n.
    EXPECT_EQ(data->CADShortcutKeys[26 + 7].MenuString, QStringLiteral("Display Hierarchy 7"));
    EXPECT_EQ(data->CADShortcutKeys[26 + 7].Key, (std::array<uint16_t, 3>{103, 55, 0}));
    EXPECT_EQ(data->CADMoveShortcutKeys[3].Key[0], 39);
    // Wheel rows decode only their first alternative, into flags; the key stays 0.
    const TShortcutKey& wheelZoomOut = data->CADWheelShortcutKeys[1];
    EXPECT_TRUE(wheelZoomOut.MouseWheelDown);
    EXPECT_FALSE(wheelZoomOut.MouseWheelUp);
    EXPECT_EQ(ModifiersOf(wheelZoomOut, 0), (TKeyModifiers{false, true, false, false}));
    EXPECT_EQ(wheelZoomOut.Key[0], 0);
    // Menu strings are unique across the four tables (the settings file keys on them).
    std::set<QString> names;
    // One set shared across all tables catches a duplicate between tables as well as within one.
    // The failing name is streamed so the message shows it.
    auto collect = [&names](const auto& table) {
        for (const TShortcutKey& row : table)
            EXPECT_TRUE(names.insert(row.MenuString).second) << row.MenuString.toStdString();
    };
    collect(data->ShortcutKeys);
    collect(data->CADShortcutKeys);
    collect(data->CADMoveShortcutKeys);
    collect(data->CADWheelShortcutKeys);
    // 81 is the sum of the table sizes: 35 main rows, 36 layout rows, 4 move rows and 6 wheel
    // rows, the same counts the page's list uses.
    EXPECT_EQ(names.size(), 81u);
}

TEST(ShortcutKeyTables, InitializeKeepsAlternativesWithoutADefault)
{
    // Every table is edited and decoded first, so the later Initialize meets both custom strings
    // and live codes.
    auto data = Defaults();
    data->ShortcutKeys[0].ShortcutKeyString = {QStringLiteral("Alt+O"), QStringLiteral("Alt+P"), QStringLiteral("F5")};
    data->CADShortcutKeys[14].ShortcutKeyString[2] = QStringLiteral("F6");
    data->CADMoveShortcutKeys[0].ShortcutKeyString = {QStringLiteral("W"), QStringLiteral("Num8"), QStringLiteral("I")};
    data->CADWheelShortcutKeys[0].ShortcutKeyString[1] = QStringLiteral("Alt+");
    DecodeShortcurKey(*data);

    // After this call, row 0 gets "Ctrl+O" back and loses "Alt+P" but keeps "F5". The layout row
    // loses "F6". The move row gets its first default back but keeps "Num8" and "I". The wheel row
    // keeps "Alt+".
    InitializeShortcurKey(*data);
    // Codes and flags are all cleared until the next decoding.
    EXPECT_EQ(data->ShortcutKeys[0].Key, (std::array<uint16_t, 3>{}));
    EXPECT_FALSE(data->CADWheelShortcutKeys[0].MouseWheelUp);
    // Decoding again is what turns the kept "F5" back into a code.
    DecodeShortcurKey(*data);

    EXPECT_EQ(data->ShortcutKeys[0].ShortcutKeyString,
              (std::array<QString, 3>{QStringLiteral("Ctrl+O"), QString(), QStringLiteral("F5")}));
    EXPECT_EQ(data->ShortcutKeys[0].Key[2], 116);  // still active
    EXPECT_EQ(data->CADShortcutKeys[14].ShortcutKeyString[2], QString());
    EXPECT_EQ(data->CADMoveShortcutKeys[0].ShortcutKeyString,
              (std::array<QString, 3>{QStringLiteral("(Arrow)Up"), QStringLiteral("Num8"), QStringLiteral("I")}));
    EXPECT_EQ(data->CADMoveShortcutKeys[0].Key, (std::array<uint16_t, 3>{38, 104, 73}));
    EXPECT_EQ(data->CADWheelShortcutKeys[0].ShortcutKeyString[1], QStringLiteral("Alt+"));
}

TEST(ShortcutKeyTables, EncodingNormalisesEveryString)
{
    auto data = Defaults();
    // Each alternative tries one rule: modifier order, surrounding spaces, and a lone lowercase
    // letter.
    data->CADShortcutKeys[1].ShortcutKeyString = {QStringLiteral("Ctrl+Shift+Z"), QStringLiteral(" Num+ "), QStringLiteral("k")};
    data->CADShortcutKeys[15].ShortcutKeyString[1] = QStringLiteral("Ctrl+MouseWheelUp");  // a wheel word in a key row
    data->ShortcutKeys[0].ShortcutKeyString[1] = QStringLiteral("Ctrl+Ctrl+O");
    data->CADWheelShortcutKeys[2].ShortcutKeyString = {QStringLiteral("Alt+MouseWheelUp"), QStringLiteral("Ctrl+"), QStringLiteral("X")};
    data->CADWheelShortcutKeys[3].ShortcutKeyString[0] = QStringLiteral("Shift+K");  // a key in a wheel row
    DecodeShortcurKey(*data);
    // Encoding is the exit step, and afterwards each string has the form expected below rather
    // than the form typed.
    EncodeShortcurKey(*data);

    // Modifiers come back in Shift-then-Ctrl order, the spaces are gone, and "k" becomes empty.
    EXPECT_EQ(data->CADShortcutKeys[1].ShortcutKeyString,
              (std::array<QString, 3>{QStringLiteral("Shift+Ctrl+Z"), QStringLiteral("Num+"), QString()}));
    // A wheel word is dropped from a key row, leaving only its modifier.
    EXPECT_EQ(data->CADShortcutKeys[15].ShortcutKeyString[1], QStringLiteral("Ctrl+"));
    // A repeated modifier leaves "Ctrl+" and the key is gone.
    EXPECT_EQ(data->ShortcutKeys[0].ShortcutKeyString[1], QStringLiteral("Ctrl+"));
    // In a wheel row only the first alternative survives, so "Ctrl+" and "X" are emptied.
    EXPECT_EQ(data->CADWheelShortcutKeys[2].ShortcutKeyString,
              (std::array<QString, 3>{QStringLiteral("Alt+MouseWheelUp"), QString(), QString()}));
    // A key in a wheel row is dropped and its modifier kept.
    EXPECT_EQ(data->CADWheelShortcutKeys[3].ShortcutKeyString[0], QStringLiteral("Shift+"));
    // Every wheel row's second and third alternative is empty after encoding.
    for (const TShortcutKey& row : data->CADWheelShortcutKeys) {
        EXPECT_TRUE(row.ShortcutKeyString[1].isEmpty());
        EXPECT_TRUE(row.ShortcutKeyString[2].isEmpty());
    }
    // Untouched defaults come back unchanged.
    EXPECT_EQ(data->ShortcutKeys[23].ShortcutKeyString[1], QStringLiteral("Shift+Ctrl+;"));
    EXPECT_EQ(data->CADWheelShortcutKeys[5].ShortcutKeyString[0], QStringLiteral("Shift+MouseWheelDown"));
}

TEST(ShortcutKeyTables, RowsNameTheirCommands)
{
    const auto data = Defaults();
    // Each command table is indexed like its key table, so MainShortcutCommands[i] names the
    // command of ShortcutKeys[i].
    EXPECT_EQ(MainShortcutCommands[0], TCommand::FileOpen);
    EXPECT_EQ(MainShortcutCommands[18], TCommand::BirdseyeViewWindow);
    EXPECT_EQ(MainShortcutCommands[26], TCommand::RulerFontSizeDown);
    EXPECT_EQ(MainShortcutCommands[34], TCommand::WindowAlignment_BottomHarf);
    EXPECT_EQ(CADShortcutCommands[7], TCommand::ShowSrefInside);
    EXPECT_EQ(CADShortcutCommands[35], TCommand::DisplayHierarchy9);
    // FirstShortcutText gives the command's first alternative: "Ctrl+Z" for ZoomIn, and an empty
    // string for Rotate and About.
    EXPECT_EQ(FirstShortcutText(*data, TCommand::ZoomIn), QStringLiteral("Ctrl+Z"));
    EXPECT_EQ(FirstShortcutText(*data, TCommand::DisplayFontSizeUp), QStringLiteral("Ctrl+Num+"));
    EXPECT_EQ(FirstShortcutText(*data, TCommand::Rotate), QString());
    EXPECT_EQ(FirstShortcutText(*data, TCommand::About), QString());
}

}  // namespace
