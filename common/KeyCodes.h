#pragma once
// Windows virtual-key codes of Qt key events, and the set of keys held down now.
#include "common/ShortcutKey.h"

#include <Qt>

#include <bitset>
#include <cstdint>

class QKeyEvent;

// The virtual-key code of a key: keypad keys and keys without a character by Qt key; the digit
// row and the punctuation keys by their place on a Japanese keyboard when the platform gives a
// scan code (an xkb keycode), else by the Qt key read with both legends of that keyboard; letters
// by the layout's letter, else by their place. 0 for a key without a code.
uint16_t VirtualKeyCode(int key, Qt::KeyboardModifiers modifiers, quint32 nativeScanCode);
uint16_t VirtualKeyCode(const QKeyEvent& event);

// Shift, Ctrl, Alt and the command key (Meta) of a key event's modifiers.
TKeyModifiers KeyModifiersOf(Qt::KeyboardModifiers modifiers);

constexpr uint16_t VirtualKeyShift = 16;
constexpr uint16_t VirtualKeyControl = 17;
constexpr uint16_t VirtualKeyAlt = 18;
constexpr uint16_t VirtualKeyEnter = 13;
constexpr uint16_t VirtualKeyEscape = 27;

// The keys down at this moment, kept from key events: a press adds the key, a release that is
// not an auto-repeat removes it; losing the application focus forgets them all. Code 0 is never
// held.
class THeldKeys {
public:
    void Press(uint16_t code);
    void Release(uint16_t code);
    // Press or non-repeat release of a key event; other events are ignored.
    void KeyEvent(const QKeyEvent& event);
    void Clear() { Held_.reset(); }
    bool IsHeld(uint16_t code) const { return code != 0 && code < Held_.size() && Held_[code]; }
    bool Empty() const { return Held_.none(); }

private:
    std::bitset<256> Held_;
};
