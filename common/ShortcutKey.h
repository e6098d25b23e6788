#pragma once
// One configurable command and its up to three key combinations. The key strings are the master
// copy; the decoded key codes and modifier flags follow from them.
#include <QString>

#include <array>
#include <cstdint>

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
