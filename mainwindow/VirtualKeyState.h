#pragma once
// The on-screen keyboard's logic without widgets: which key and modifier buttons are pressed, how
// clicks and real key events change them, and what "Enter" writes into the configuration dialog's
// working copy of the shortcut tables.
#include "common/ShortcutKey.h"

#include <array>
#include <cstdint>

// What the on-screen keyboard writes into: the configuration dialog's edited cell and its working
// copies of the main, layout-window and pan tables.
class TVirtualKeyTarget {
public:
    virtual ~TVirtualKeyTarget() = default;
    // The table of the edited row: 1 main, 2 layout window, 3 pan; any other value writes nothing.
    virtual int ShortcutKeyType() const = 0;
    virtual int MenuIndex() const = 0;
    virtual int StringsIndex() const = 0;  // the alternative, 0..2
    // Row `index` of the working copy of table `type` (1..3); nullptr when there is none.
    virtual TShortcutKey* WorkingShortcutKey(int type, int index) = 0;
    // The selected list item's cell of alternative `alternative` shows `text`.
    virtual void SetSelectedItemCell(int alternative, const QString& text) = 0;
};

// Key buttons: the 87 named keys in KeyNames order, then four that latch without a code.
enum class TNoCodeKey { Back, PrintScreen, ScrollLock, Pause };
constexpr int NoCodeKeyCount = 4;
constexpr int LatchingKeyCount = KeyNameCount + NoCodeKeyCount;
constexpr int NoCodeKeyButton(TNoCodeKey key) { return KeyNameCount + static_cast<int>(key); }
// The button of a code, -1 when none.
int KeyButtonOfCode(uint16_t code);

class TVirtualKeyState {
public:
    enum class TKeyUpResult { None, Accept, Close };

    // Fields the dialog presets and key-downs set.
    bool ShiftKeyPressed = false;
    bool ControlKeyPressed = false;
    bool AltKeyPressed = false;
    bool CmdKeyPressed = false;
    uint16_t PressedKey = 0;
    int Tag = 0;  // the alternative being edited; nothing here reads it

    // Buttons. Each modifier has a left and a right button that always agree.
    std::array<bool, LatchingKeyCount> KeyButtonDown{};
    bool ShiftDown = false;
    bool CtrlDown = false;
    bool AltDown = false;

    // A click on a key button: pressed, releasing any other; a pressed one is released.
    void ClickKeyButton(int button);
    void ClickShift() { ShiftDown = !ShiftDown; }
    void ClickCtrl() { CtrlDown = !CtrlDown; }
    void ClickAlt() { AltDown = !AltDown; }
    // Every modifier and key button released; the fields are kept.
    void Reset();
    // A key-down on the window records its modifiers.
    void KeyDown(TKeyModifiers modifiers);
    // A key release of code `code`: the modifier buttons take the recorded modifiers and the key's
    // button toggles; Enter asks to accept and Esc to close.
    TKeyUpResult KeyUp(uint16_t code);
    // The configuration dialog hands over an alternative (its Cmd flag is not handed over).
    void Preset(TKeyModifiers modifiers, uint16_t key, int alternative);
    // Reads the buttons into the fields and writes the combination into the target's edited cell.
    void Accept(TVirtualKeyTarget& target);
};
