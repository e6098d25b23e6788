/*
 * Turns a Qt key event into one numeric key code; digit-row and punctuation keys get the same code
 * whatever Shift or the layout does. VirtualKeyCode tries these sources in turn: the keypad,
 * layout-independent keys, the physical place from the native scan code, the Qt key for letters
 * and, without a scan code, the printed character. Each lookup helper returns 0 for a key it does
 * not know, and VirtualKeyCode returns 0 when no step gives a code.
 */
#include "common/KeyCodes.h"

#include <QKeyEvent>

namespace {

// Keys whose code does not depend on the layout.
uint16_t NonCharacterKeyCode(int key)
{
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return static_cast<uint16_t>(112 + (key - Qt::Key_F1));
    switch (key) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab:
    // Shift+Tab arrives as Key_Backtab, so both give the Tab code.
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Clear: return 12;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return VirtualKeyShift;
    case Qt::Key_Control: return VirtualKeyControl;
    case Qt::Key_Alt: return VirtualKeyAlt;
    case Qt::Key_Escape: return VirtualKeyEscape;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    default: return 0;
    }
}

// Keypad keys while NumLock is on; with it off they send navigation keys, handled above.
uint16_t KeypadKeyCode(int key)
{
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return static_cast<uint16_t>(96 + (key - Qt::Key_0));
    switch (key) {
    case Qt::Key_Asterisk: return 106;
    case Qt::Key_Plus: return 107;
    case Qt::Key_Minus: return 109;
    case Qt::Key_Period:
    // A keypad separator gives 110 whether it sends a period or a comma.
    case Qt::Key_Comma: return 110;
    case Qt::Key_Slash: return 111;
    // Other keys such as keypad Enter, or the arrows sent with NumLock off, take the
    // layout-independent codes.
    default: return NonCharacterKeyCode(key);
    }
}

// The digit row and punctuation keys by xkb keycode (evdev code + 8), named as on a Japanese
// keyboard; letters by their place.
uint16_t CodeByPlace(quint32 scanCode)
{
    // Codes below 8 give 0, because subtracting 8 from them would wrap the unsigned value; a scan
    // code of 0 therefore gives 0.
    if (scanCode < 8)
        return 0;
    const quint32 evdev = scanCode - 8;
    if (evdev >= 2 && evdev <= 10)  // 1 .. 9
        return static_cast<uint16_t>('1' + (evdev - 2));
    static constexpr char TopRow[] = "QWERTYUIOP";
    static constexpr char MiddleRow[] = "ASDFGHJKL";
    static constexpr char BottomRow[] = "ZXCVBNM";
    if (evdev >= 16 && evdev <= 25)
        return static_cast<uint16_t>(TopRow[evdev - 16]);
    if (evdev >= 30 && evdev <= 38)
        return static_cast<uint16_t>(MiddleRow[evdev - 30]);
    if (evdev >= 44 && evdev <= 50)
        return static_cast<uint16_t>(BottomRow[evdev - 44]);
    switch (evdev) {
    case 11: return '0';
    case 12: return 189;  // - =
    case 13: return 222;  // ^ ~
    case 26: return 192;  // @ `
    case 27: return 219;  // [ {
    case 39: return 187;  // ; +
    case 40: return 186;  // : *
    case 43: return 221;  // ] }
    case 51: return 188;  // , <
    case 52: return 190;  // . >
    case 53: return 191;  // / ?
    case 86:              // the extra key left of Z
    case 89: return 226;  // \ _
    case 124: return 220; // yen |
    default: return 0;
    }
}

bool IsLetterOrDigitPlace(uint16_t code) { return (code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9'); }

// The digit row and punctuation keys by the character, either legend of a Japanese keyboard.
uint16_t CodeByLegend(int key)
{
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return static_cast<uint16_t>(key);
    switch (key) {
    case Qt::Key_Exclam: return '1';
    case Qt::Key_QuoteDbl: return '2';
    case Qt::Key_NumberSign: return '3';
    case Qt::Key_Dollar: return '4';
    case Qt::Key_Percent: return '5';
    case Qt::Key_Ampersand: return '6';
    case Qt::Key_Apostrophe: return '7';
    case Qt::Key_ParenLeft: return '8';
    case Qt::Key_ParenRight: return '9';
    case Qt::Key_Minus:
    case Qt::Key_Equal: return 189;
    case Qt::Key_AsciiCircum:
    case Qt::Key_AsciiTilde: return 222;
    case Qt::Key_Backslash:
    case Qt::Key_Bar:
    case Qt::Key_yen: return 220;
    case Qt::Key_At:
    case Qt::Key_QuoteLeft: return 192;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return 219;
    case Qt::Key_Semicolon:
    case Qt::Key_Plus: return 187;
    case Qt::Key_Colon:
    case Qt::Key_Asterisk: return 186;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return 221;
    case Qt::Key_Comma:
    case Qt::Key_Less: return 188;
    case Qt::Key_Period:
    case Qt::Key_Greater: return 190;
    case Qt::Key_Slash:
    case Qt::Key_Question: return 191;
    case Qt::Key_Underscore: return 226;
    default: return 0;
    }
}

}  // namespace

uint16_t VirtualKeyCode(int key, Qt::KeyboardModifiers modifiers, quint32 nativeScanCode)
{
    if (modifiers.testFlag(Qt::KeypadModifier))
        return KeypadKeyCode(key);
    if (const uint16_t code = NonCharacterKeyCode(key))
        return code;
    const uint16_t byPlace = CodeByPlace(nativeScanCode);
    // A punctuation place wins over the character, so the key keeps its code under Shift or
    // another layout.
    if (byPlace != 0 && !IsLetterOrDigitPlace(byPlace))
        return byPlace;
    // Digits also go by place, so Shift+1, which Qt reports as Key_Exclam, still gives '1'.
    if (byPlace >= '0' && byPlace <= '9')
        return byPlace;
    // Letters follow the layout's character, so the key that prints A gives 'A' wherever it sits.
    // The place decides only when the character is not a Latin letter.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return static_cast<uint16_t>(key);
    if (byPlace != 0)
        return byPlace;
    // Without a scan code the place is unknown, so only the character can be used; a scan code
    // that maps to no place gives 0.
    if (nativeScanCode == 0)
        return CodeByLegend(key);
    return 0;
}

uint16_t VirtualKeyCode(const QKeyEvent& event) { return VirtualKeyCode(event.key(), event.modifiers(), event.nativeScanCode()); }

TKeyModifiers KeyModifiersOf(Qt::KeyboardModifiers modifiers)
{
    // The braces fill TKeyModifiers in its field order, so this order has to match it.
    return {modifiers.testFlag(Qt::ShiftModifier), modifiers.testFlag(Qt::ControlModifier), modifiers.testFlag(Qt::AltModifier),
            modifiers.testFlag(Qt::MetaModifier)};
}
