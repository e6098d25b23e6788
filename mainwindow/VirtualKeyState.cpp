/*
 * Keeps the on-screen keyboard's buttons as plain flags: key buttons latch one at a time, while
 * the three modifier flags toggle on their own. Clicks, key releases and a preset from the
 * configuration dialog set the flags, and Accept reads them back into the modifier fields and
 * PressedKey before writing the combination into the target's working row and list cell.
 */
#include "mainwindow/VirtualKeyState.h"

int KeyButtonOfCode(uint16_t code)
{
    // Code 0 is refused before the search, so a preset or release with no key selects no button.
    if (code == 0)
        return -1;
    for (int i = 0; i < KeyNameCount; ++i) {
        if (KeyNames[static_cast<size_t>(i)].Code == code)
            return i;
    }
    return -1;
}

void TVirtualKeyState::ClickKeyButton(int button)
{
    // Covers the -1 that KeyButtonOfCode returns for an unknown code.
    if (button < 0 || button >= LatchingKeyCount)
        return;
    // The old state is read before every button is released. With button 5 down, clicking 5 leaves
    // all buttons up; clicking 7 instead releases 5 and presses 7.
    const bool press = !KeyButtonDown[static_cast<size_t>(button)];
    KeyButtonDown.fill(false);
    KeyButtonDown[static_cast<size_t>(button)] = press;
}

void TVirtualKeyState::Reset()
{
    KeyButtonDown.fill(false);
    ShiftDown = CtrlDown = AltDown = false;
}

void TVirtualKeyState::KeyDown(TKeyModifiers modifiers)
{
    ShiftKeyPressed = modifiers.Shift;
    AltKeyPressed = modifiers.Alt;
    ControlKeyPressed = modifiers.Control;
    CmdKeyPressed = modifiers.Cmd;
}

TVirtualKeyState::TKeyUpResult TVirtualKeyState::KeyUp(uint16_t code)
{
    // A release of code 16, 17 or 18 changes nothing, so the modifiers recorded by KeyDown last
    // until the next release of another key.
    if (code == 16 || code == 17 || code == 18)
        return TKeyUpResult::None;
    ShiftDown = ShiftKeyPressed;
    CtrlDown = ControlKeyPressed;
    AltDown = AltKeyPressed;
    PressedKey = 0;
    // Enter and Esc return before ClickKeyButton, so no key button toggles for them.
    if (code == 13)
        return TKeyUpResult::Accept;
    if (code == 27)
        return TKeyUpResult::Close;
    ClickKeyButton(KeyButtonOfCode(code));
    return TKeyUpResult::None;
}

void TVirtualKeyState::Preset(TKeyModifiers modifiers, uint16_t key, int alternative)
{
    ShiftDown = modifiers.Shift;
    CtrlDown = modifiers.Control;
    AltDown = modifiers.Alt;
    ShiftKeyPressed = modifiers.Shift;
    ControlKeyPressed = modifiers.Control;
    AltKeyPressed = modifiers.Alt;
    PressedKey = key;
    // At most one key button ends up down, and none when the key has no matching name.
    // CmdKeyPressed is left as it was.
    KeyButtonDown.fill(false);
    if (const int button = KeyButtonOfCode(key); button >= 0)
        KeyButtonDown[static_cast<size_t>(button)] = true;
    Tag = alternative;
}

void TVirtualKeyState::Accept(TVirtualKeyTarget& target)
{
    ShiftKeyPressed = ShiftDown;
    ControlKeyPressed = CtrlDown;
    AltKeyPressed = AltDown;
    // Cmd is always cleared. The loop stops at KeyNameCount, so a down no-code button gives
    // PressedKey 0.
    CmdKeyPressed = false;
    PressedKey = 0;
    for (int i = 0; i < KeyNameCount; ++i) {
        if (KeyButtonDown[static_cast<size_t>(i)]) {
            PressedKey = KeyNames[static_cast<size_t>(i)].Code;
            break;
        }
    }
    const int type = target.ShortcutKeyType();
    const int a = target.StringsIndex();
    // The fields above are already updated even when this check returns early.
    if (type < 1 || type > 3 || a < 0 || a > 2)
        return;
    TShortcutKey* row = target.WorkingShortcutKey(type, target.MenuIndex());
    if (row == nullptr)
        return;
    SetModifiers(*row, a, {ShiftKeyPressed, ControlKeyPressed, AltKeyPressed, CmdKeyPressed});
    row->MouseWheelUp = false;
    row->MouseWheelDown = false;
    row->Key[static_cast<size_t>(a)] = PressedKey;
    // The same text goes into the row and the visible cell, so the two match.
    const QString text = EncodeShortcurKeyString(ShiftKeyPressed, ControlKeyPressed, AltKeyPressed, false, false, false, PressedKey);
    row->ShortcutKeyString[static_cast<size_t>(a)] = text;
    target.SetSelectedItemCell(a, text);
}
