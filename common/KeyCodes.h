#pragma once
// Windows virtual-key codes of Qt key events.
#include "common/ShortcutKey.h"

#include <Qt>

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
