// Key strings: the key-name table, decoding, encoding, and which rows a released key runs.
#include "common/ShortcutKey.h"

#include <gtest/gtest.h>

#include <set>

namespace {

struct TDecodeCase {
    const char* Text;
    TKeyModifiers Modifiers;
    uint16_t Key;
    bool WheelUp;
    bool WheelDown;
    const char* Encoded;  // the string written back from the decoded combination
};

TEST(ShortcutKeyString, DecodesAndNormalises)
{
    const TDecodeCase cases[] = {
        {"", {}, 0, false, false, ""},
        {"Ctrl+O", {false, true, false, false}, 79, false, false, "Ctrl+O"},
        {"Num+", {}, 107, false, false, "Num+"},
        {"Ctrl+Num+", {false, true, false, false}, 107, false, false, "Ctrl+Num+"},
        {";", {}, 187, false, false, ";"},
        {"-", {}, 189, false, false, "-"},
        {"Shift+Ctrl+-", {true, true, false, false}, 189, false, false, "Shift+Ctrl+-"},
        // Prefixes in any order are written back in the fixed order.
        {"Ctrl+Shift+Z", {true, true, false, false}, 90, false, false, "Shift+Ctrl+Z"},
        {"Cmd+Alt+Ctrl+Shift+F12", {true, true, true, true}, 123, false, false, "Shift+Ctrl+Alt+Cmd+F12"},
        // Case-sensitive: neither a lower-case prefix nor a lower-case name is recognised.
        {"ctrl+O", {}, 0, false, false, ""},
        {"Ctrl+o", {false, true, false, false}, 0, false, false, "Ctrl+"},
        {"k", {}, 0, false, false, ""},
        // Blanks around the key name and the whole string are ignored.
        {"  Shift+ Ctrl+\tK \r\n", {true, true, false, false}, 75, false, false, "Shift+Ctrl+K"},
        // A doubled prefix leaves its second copy in the rest, which then names no key.
        {"Ctrl+Ctrl+O", {false, true, false, false}, 0, false, false, "Ctrl+"},
        // Wheel words, also with prefixes.
        {"Ctrl+MouseWheelUp", {false, true, false, false}, 0, true, false, "Ctrl+MouseWheelUp"},
        {"Shift+MouseWheelDown", {true, false, false, false}, 0, false, true, "Shift+MouseWheelDown"},
        // Garbage and names of keys without a code.
        {"Foo+Bar", {}, 0, false, false, ""},
        {"Num,", {}, 0, false, false, ""},
        {"(Arrow)Up", {}, 38, false, false, "(Arrow)Up"},
        {"Shift+", {true, false, false, false}, 0, false, false, "Shift+"},
    };
    for (const TDecodeCase& c : cases) {
        SCOPED_TRACE(c.Text);
        const TShortcutKey decoded = DecodeShortcurKeyString(QString::fromUtf8(c.Text));
        EXPECT_EQ(ModifiersOf(decoded, 0), c.Modifiers);
        EXPECT_EQ(decoded.Key[0], c.Key);
        EXPECT_EQ(decoded.MouseWheelUp, c.WheelUp);
        EXPECT_EQ(decoded.MouseWheelDown, c.WheelDown);
        EXPECT_EQ(EncodeShortcurKeyString(decoded.ShiftKeyPressed[0], decoded.ControlKeyPressed[0], decoded.AltKeyPressed[0],
                                          decoded.CmdKeyPressed[0], decoded.MouseWheelUp, decoded.MouseWheelDown, decoded.Key[0]),
                  QString::fromUtf8(c.Encoded));
    }
}

TEST(ShortcutKeyString, EncodingPrefersWheelWordsAndSkipsUnnamedCodes)
{
    EXPECT_EQ(EncodeShortcurKeyString(false, true, false, false, true, true, 65), QStringLiteral("Ctrl+MouseWheelUp"));
    EXPECT_EQ(EncodeShortcurKeyString(false, false, false, false, false, true, 65), QStringLiteral("MouseWheelDown"));
    EXPECT_EQ(EncodeShortcurKeyString(false, false, true, false, false, false, 108), QStringLiteral("Alt+"));
    EXPECT_EQ(EncodeShortcurKeyString(false, false, false, false, false, false, 0), QString());
}

TEST(ShortcutKeyNames, EveryNameAndCodeRoundTripsOnce)
{
    std::set<uint16_t> codes;
    std::set<QString> names;
    for (const TKeyName& key : KeyNames) {
        const QString name = QString::fromLatin1(key.Name);
        SCOPED_TRACE(key.Name);
        EXPECT_TRUE(codes.insert(key.Code).second);
        EXPECT_TRUE(names.insert(name).second);
        EXPECT_EQ(KeyCodeOfName(name), key.Code);
        EXPECT_EQ(KeyNameOfCode(key.Code), name);
        for (int flags = 0; flags < 16; ++flags) {
            const QString text = EncodeShortcurKeyString(flags & 1, flags & 2, flags & 4, flags & 8, false, false, key.Code);
            const TShortcutKey decoded = DecodeShortcurKeyString(text);
            EXPECT_EQ(decoded.Key[0], key.Code) << text.toStdString();
            EXPECT_EQ(ModifiersOf(decoded, 0), (TKeyModifiers{bool(flags & 1), bool(flags & 2), bool(flags & 4), bool(flags & 8)}));
        }
    }
    EXPECT_EQ(codes.size(), 87u);
    // Spot checks of the table against the codes the tables' defaults rely on.
    EXPECT_EQ(KeyCodeOfName(QStringLiteral("_")), 226);
    EXPECT_EQ(KeyCodeOfName(QStringLiteral(":")), 186);
    EXPECT_EQ(KeyCodeOfName(QStringLiteral("Tab")), 9);
    EXPECT_EQ(KeyCodeOfName(QStringLiteral("Num/")), 111);
    EXPECT_TRUE(KeyNameOfCode(108).isEmpty());
    EXPECT_TRUE(KeyNameOfCode(0).isEmpty());
}

TShortcutKey Row(std::initializer_list<const char*> alternatives)
{
    TShortcutKey row;
    int j = 0;
    for (const char* text : alternatives) {
        const TShortcutKey decoded = DecodeShortcurKeyString(QString::fromUtf8(text));
        row.Key[static_cast<size_t>(j)] = decoded.Key[0];
        SetModifiers(row, j, ModifiersOf(decoded, 0));
        ++j;
    }
    return row;
}

TEST(MatchingShortcutRows, EveryMatchRunsInTableOrder)
{
    const std::vector<TShortcutKey> table = {
        Row({"Ctrl+O"}),
        Row({"Shift+V"}),
        Row({"Ctrl+O", "", ""}),     // the same combination as row 0
        Row({"Ctrl+K", "Ctrl+K"}),   // two equal alternatives
        Row({"Ctrl+", "", ""}),      // prefixes only: key 0
        Row({"Shift+Ctrl+O"}),
    };
    const TKeyModifiers ctrl{false, true, false, false};
    EXPECT_EQ(MatchingShortcutRows(table, ctrl, 79), (std::vector<int>{0, 2}));
    EXPECT_EQ(MatchingShortcutRows(table, ctrl, 75), (std::vector<int>{3, 3}));
    EXPECT_EQ(MatchingShortcutRows(table, {true, true, false, false}, 79), (std::vector<int>{5}));
    // Modifiers must match exactly; a key without a code matches neither empty nor prefix-only
    // alternatives.
    EXPECT_TRUE(MatchingShortcutRows(table, {}, 79).empty());
    EXPECT_TRUE(MatchingShortcutRows(table, ctrl, 0).empty());
    EXPECT_TRUE(MatchingShortcutRows(table, {}, 0).empty());
}

}  // namespace
