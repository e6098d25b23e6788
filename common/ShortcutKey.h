#pragma once
// One configurable command and its up to three key combinations, the key names that key strings
// are made of, and the key-string encoder and decoder. The key strings are the master copy; the
// decoded key codes and modifier flags follow from them.
#include <QString>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

struct TShortcutKey {
    QString MenuString;                        // command name, also the stem of its settings keys
    std::array<QString, 3> ShortcutKeyString;  // empty: the alternative is free
    std::array<uint16_t, 3> Key{};             // Windows virtual-key code, 0 for none
    std::array<bool, 3> ShiftKeyPressed{};
    std::array<bool, 3> ControlKeyPressed{};
    std::array<bool, 3> AltKeyPressed{};
    std::array<bool, 3> CmdKeyPressed{};
    bool MouseWheelUp = false;
    bool MouseWheelDown = false;
};

// The modifiers a key combination requires or a key event carries.
struct TKeyModifiers {
    bool Shift = false;
    bool Control = false;
    bool Alt = false;
    bool Cmd = false;
    friend bool operator==(const TKeyModifiers&, const TKeyModifiers&) = default;
};

// The modifiers of alternative `alternative` (0..2) of a row.
TKeyModifiers ModifiersOf(const TShortcutKey& row, int alternative);
void SetModifiers(TShortcutKey& row, int alternative, TKeyModifiers modifiers);

// A key that has a name in key strings: its name and Windows virtual-key code.
struct TKeyName {
    const char* Name;
    uint16_t Code;
};

constexpr int KeyNameCount = 87;
// The named keys in the order of the on-screen keyboard's key buttons: letters, digits, the
// twelve punctuation keys (Japanese layout legends), Space, Tab, the six editing keys, arrows,
// F1 to F12, keypad digits and the five keypad operators. Each code appears once.
extern const std::array<TKeyName, KeyNameCount> KeyNames;

// The name of a code, empty when it has none (0 included).
QString KeyNameOfCode(uint16_t code);
// The code of an exact (case-sensitive) key name, 0 when there is none.
uint16_t KeyCodeOfName(const QString& name);

// One combination as a key string: the prefixes "Shift+", "Ctrl+", "Alt+", "Cmd+" in that order,
// then the wheel word or the key's name (nothing for a code without a name).
QString EncodeShortcurKeyString(bool ShiftKeyPressed, bool ControlKeyPressed, bool AltKeyPressed, bool CmdKeyPressed,
                                bool MouseWheelUp, bool MouseWheelDown, uint16_t Key);
// One key string decoded into alternative 0 of the result and its wheel pair. Never fails: a
// string that names no key decodes to key 0 with the prefixes it holds.
TShortcutKey DecodeShortcurKeyString(const QString& ShortcutKeyString);

// The rows to run for a released key, in table order, a row once per matching alternative: an
// alternative matches when its four flags equal `modifiers` and its key equals `code`. Code 0 (a
// key without a code) matches nothing.
std::vector<int> MatchingShortcutRows(std::span<const TShortcutKey> table, TKeyModifiers modifiers, uint16_t code);
