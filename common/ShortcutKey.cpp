/*
 * Names keys for shortcut strings and converts between those strings and decoded rows. KeyNames is
 * searched linearly in both directions, and the first matching entry decides. Encoding writes the
 * modifier prefixes in a fixed order. Decoding strips each prefix wherever it stands, trims the
 * remainder and reads it as a wheel word or a key name. MatchingShortcutRows compares a released
 * key with the codes and flags of all three alternatives of every row.
 */
#include "common/ShortcutKey.h"

const std::array<TKeyName, KeyNameCount> KeyNames = {{
    {"A", 65}, {"B", 66}, {"C", 67}, {"D", 68}, {"E", 69}, {"F", 70}, {"G", 71}, {"H", 72}, {"I", 73},
    {"J", 74}, {"K", 75}, {"L", 76}, {"M", 77}, {"N", 78}, {"O", 79}, {"P", 80}, {"Q", 81}, {"R", 82},
    {"S", 83}, {"T", 84}, {"U", 85}, {"V", 86}, {"W", 87}, {"X", 88}, {"Y", 89}, {"Z", 90},
    {"0", 48}, {"1", 49}, {"2", 50}, {"3", 51}, {"4", 52}, {"5", 53}, {"6", 54}, {"7", 55}, {"8", 56}, {"9", 57},
    {"\\", 220}, {"[", 219}, {"]", 221}, {",", 188}, {"-", 189}, {".", 190}, {";", 187}, {"@", 192},
    {"^", 222}, {"/", 191}, {":", 186}, {"_", 226},
    {"Space", 32}, {"Tab", 9}, {"Ins", 45}, {"Home", 36}, {"PageUp", 33}, {"Del", 46}, {"End", 35}, {"PageDown", 34},
    {"(Arrow)Left", 37}, {"(Arrow)Up", 38}, {"(Arrow)Right", 39}, {"(Arrow)Down", 40},
    {"F1", 112}, {"F2", 113}, {"F3", 114}, {"F4", 115}, {"F5", 116}, {"F6", 117},
    {"F7", 118}, {"F8", 119}, {"F9", 120}, {"F10", 121}, {"F11", 122}, {"F12", 123},
    {"Num0", 96}, {"Num1", 97}, {"Num2", 98}, {"Num3", 99}, {"Num4", 100}, {"Num5", 101}, {"Num6", 102},
    {"Num7", 103}, {"Num8", 104}, {"Num9", 105},
    {"Num*", 106}, {"Num+", 107}, {"Num-", 109}, {"Num.", 110}, {"Num/", 111},
}};

namespace {

const QString MouseWheelUpWord = QStringLiteral("MouseWheelUp");
const QString MouseWheelDownWord = QStringLiteral("MouseWheelDown");

// Blanks and control characters at either end.
QString TrimBlanks(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    // Any character at or below 0x20 counts, so spaces, tabs and line breaks are all cut.
    while (first < last && text[first].unicode() <= 0x20)
        ++first;
    while (last > first && text[last - 1].unicode() <= 0x20)
        --last;
    return text.mid(first, last - first);
}

}  // namespace

TKeyModifiers ModifiersOf(const TShortcutKey& row, int alternative)
{
    const auto j = static_cast<size_t>(alternative);
    return {row.ShiftKeyPressed[j], row.ControlKeyPressed[j], row.AltKeyPressed[j], row.CmdKeyPressed[j]};
}

void SetModifiers(TShortcutKey& row, int alternative, TKeyModifiers modifiers)
{
    const auto j = static_cast<size_t>(alternative);
    row.ShiftKeyPressed[j] = modifiers.Shift;
    row.ControlKeyPressed[j] = modifiers.Control;
    row.AltKeyPressed[j] = modifiers.Alt;
    row.CmdKeyPressed[j] = modifiers.Cmd;
}

QString KeyNameOfCode(uint16_t code)
{
    for (const TKeyName& key : KeyNames) {
        if (key.Code == code)
            return QString::fromLatin1(key.Name);
    }
    return {};
}

uint16_t KeyCodeOfName(const QString& name)
{
    for (const TKeyName& key : KeyNames) {
        if (name == QLatin1String(key.Name))
            return key.Code;
    }
    return 0;
}

QString EncodeShortcurKeyString(bool ShiftKeyPressed, bool ControlKeyPressed, bool AltKeyPressed, bool CmdKeyPressed,
                                bool MouseWheelUp, bool MouseWheelDown, uint16_t Key)
{
    QString text;
    if (ShiftKeyPressed)
        text += QStringLiteral("Shift+");
    if (ControlKeyPressed)
        text += QStringLiteral("Ctrl+");
    if (AltKeyPressed)
        text += QStringLiteral("Alt+");
    if (CmdKeyPressed)
        text += QStringLiteral("Cmd+");
    // The wheel words take the place of the key: with a wheel flag set the key code is not
    // written, and up wins over down.
    if (MouseWheelUp)
        text += MouseWheelUpWord;
    else if (MouseWheelDown)
        text += MouseWheelDownWord;
    else
        text += KeyNameOfCode(Key);
    return text;
}

TShortcutKey DecodeShortcurKeyString(const QString& ShortcutKeyString)
{
    TShortcutKey result;
    QString rest = ShortcutKeyString;
    // Each prefix may stand anywhere; only its first occurrence is taken away.
    auto takePrefix = [&rest](const QString& prefix) {
        const qsizetype at = rest.indexOf(prefix);
        if (at < 0)
            return false;
        rest.remove(at, prefix.size());
        return true;
    };
    // The order of the prefixes does not matter: for "Ctrl+Shift+A", "Shift+" is cut at position
    // 5, leaving "Ctrl+A", then "Ctrl+" is cut, leaving "A", code 65.
    result.ShiftKeyPressed[0] = takePrefix(QStringLiteral("Shift+"));
    result.ControlKeyPressed[0] = takePrefix(QStringLiteral("Ctrl+"));
    result.AltKeyPressed[0] = takePrefix(QStringLiteral("Alt+"));
    result.CmdKeyPressed[0] = takePrefix(QStringLiteral("Cmd+"));
    rest = TrimBlanks(rest);
    // The remainder is tested for containment, not equality: any remainder holding a wheel word
    // sets that wheel flag and leaves the key code 0, and up is tested first.
    if (rest.contains(MouseWheelUpWord))
        result.MouseWheelUp = true;
    else if (rest.contains(MouseWheelDownWord))
        result.MouseWheelDown = true;
    else
        result.Key[0] = KeyCodeOfName(rest);
    return result;
}

std::vector<int> MatchingShortcutRows(std::span<const TShortcutKey> table, TKeyModifiers modifiers, uint16_t code)
{
    std::vector<int> rows;
    // Without this early return, alternatives with no key (code 0) would match a key that has no
    // code.
    if (code == 0)
        return rows;
    for (size_t r = 0; r < table.size(); ++r) {
        for (int j = 0; j < 3; ++j) {
            if (table[r].Key[static_cast<size_t>(j)] == code && ModifiersOf(table[r], j) == modifiers)
                rows.push_back(static_cast<int>(r));
        }
    }
    return rows;
}
