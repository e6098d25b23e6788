#pragma once
// The keys that went down in a window and have not come up yet, each with the modifiers its press
// carried. A shortcut runs when its key comes up, with the modifiers of that key's press: the order
// in which the key and its modifiers come up does not matter, and a key that came up elsewhere
// runs nothing.
#include "common/ShortcutKey.h"

#include <array>
#include <cstdint>
#include <optional>

class QKeyEvent;

// A key that came up after its press was recorded.
struct TKeyStroke {
    uint16_t Code = 0;        // Windows virtual-key code
    TKeyModifiers Modifiers;  // taken from the key's press
};

class TPressedKeys {
public:
    // Records a press with the modifiers of its event. Auto-repeats and keys without a code are
    // not recorded; the same press seen again, as it travels up to the parents, records the same.
    // Returns the recorded code, 0 for none.
    uint16_t Press(const QKeyEvent& event);
    void Press(uint16_t code, TKeyModifiers modifiers);
    // Forgets a key that came up and returns it with its press's modifiers. Nothing for an
    // auto-repeat, or for a key whose press is not recorded: it went down in another window, was
    // forgotten, or its release was taken already.
    std::optional<TKeyStroke> Release(const QKeyEvent& event);
    std::optional<TKeyStroke> Release(uint16_t code);
    // Forgets every key: the keys come up in another window now.
    void Clear() { Pressed_.fill(std::nullopt); }
    // The modifiers of the press of a key that is down; nothing when it is not.
    std::optional<TKeyModifiers> Held(uint16_t code) const;
    bool Empty() const;

private:
    std::array<std::optional<TKeyModifiers>, 256> Pressed_{};
};
