// Virtual-key codes of Qt key events, with and without scan codes, and the held-key set.
#include "common/KeyCodes.h"
#include "common/PressedKeys.h"
#include "common/ShortcutKey.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

namespace {

// xkb keycodes of a few keys: evdev code + 8.
constexpr quint32 Xkb(quint32 evdev) { return evdev + 8; }

struct TKeyCase {
    const char* Name;
    int Key;
    Qt::KeyboardModifiers Modifiers;
    quint32 ScanCode;
    uint16_t Code;
};

TEST(VirtualKeyCode, MapsKeysByKindAndPlace)
{
    const Qt::KeyboardModifiers none;
    const TKeyCase cases[] = {
        // Without a scan code (offscreen): the Qt key read with both Japanese legends.
        {"Shift+1 as !", Qt::Key_Exclam, Qt::ShiftModifier, 0, 49},
        {"1", Qt::Key_1, none, 0, 49},
        {"Shift+- as =", Qt::Key_Equal, Qt::ShiftModifier, 0, 189},
        {"Shift+- as _ (US)", Qt::Key_Underscore, Qt::ShiftModifier, 0, 226},
        {"+ is the ; key", Qt::Key_Plus, Qt::ShiftModifier, 0, 187},
        {";", Qt::Key_Semicolon, none, 0, 187},
        {"* is the : key", Qt::Key_Asterisk, Qt::ShiftModifier, 0, 186},
        {"@", Qt::Key_At, none, 0, 192},
        {"^", Qt::Key_AsciiCircum, none, 0, 222},
        {"|", Qt::Key_Bar, Qt::ShiftModifier, 0, 220},
        {"?", Qt::Key_Question, Qt::ShiftModifier, 0, 191},
        {"unnamed", Qt::Key_sterling, none, 0, 0},
        // Keypad by Qt key: "+" on the keypad differs from the ";" key.
        {"keypad +", Qt::Key_Plus, Qt::KeypadModifier, Xkb(78), 107},
        {"keypad 5", Qt::Key_5, Qt::KeypadModifier, Xkb(76), 101},
        {"keypad .", Qt::Key_Period, Qt::KeypadModifier, 0, 110},
        {"keypad / with Ctrl", Qt::Key_Slash, Qt::KeypadModifier | Qt::ControlModifier, 0, 111},
        {"NumLock-off keypad 8", Qt::Key_Up, Qt::KeypadModifier, Xkb(72), 38},
        {"NumLock-off keypad 7", Qt::Key_Home, Qt::KeypadModifier, Xkb(71), 36},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, 0, 13},
        // Keys without a character.
        {"Backtab", Qt::Key_Backtab, Qt::ShiftModifier, Xkb(15), 9},
        {"Tab", Qt::Key_Tab, none, 0, 9},
        {"Esc", Qt::Key_Escape, none, 0, 27},
        {"Backspace", Qt::Key_Backspace, none, 0, 8},
        {"Return", Qt::Key_Return, none, 0, 13},
        {"Space", Qt::Key_Space, none, 0, 32},
        {"F12", Qt::Key_F12, none, 0, 123},
        {"Del", Qt::Key_Delete, none, 0, 46},
        {"Ctrl", Qt::Key_Control, Qt::ControlModifier, 0, 17},
        {"Shift", Qt::Key_Shift, Qt::ShiftModifier, 0, 16},
        {"Alt", Qt::Key_Alt, Qt::AltModifier, 0, 18},
        // With a scan code: the place on a Japanese keyboard, whatever the layout's character.
        {"Shift+1 on any layout", Qt::Key_Exclam, Qt::ShiftModifier, Xkb(2), 49},
        {"AZERTY 1 key", Qt::Key_Ampersand, none, Xkb(2), 49},
        {"right of L (US ;)", Qt::Key_Semicolon, none, Xkb(39), 187},
        {"right of L shifted (US :)", Qt::Key_Colon, Qt::ShiftModifier, Xkb(39), 187},
        {"US quote key is :", Qt::Key_Apostrophe, none, Xkb(40), 186},
        {"US = key is ^", Qt::Key_Equal, none, Xkb(13), 222},
        {"Shift+- with scan code", Qt::Key_Underscore, Qt::ShiftModifier, Xkb(12), 189},
        {"JIS ro key", Qt::Key_Backslash, none, Xkb(89), 226},
        {"JIS yen key", Qt::Key_yen, none, Xkb(124), 220},
        {"unmapped place", Qt::Key_sterling, none, Xkb(41), 0},
        // Letters: the layout's letter, under Shift and Ctrl too; else by place.
        {"Shift+A", Qt::Key_A, Qt::ShiftModifier, Xkb(30), 65},
        {"Ctrl+F", Qt::Key_F, Qt::ControlModifier, Xkb(33), 70},
        {"AZERTY A at Q's place", Qt::Key_A, none, Xkb(16), 65},
        {"Cyrillic letter at K's place", 0x041B, none, Xkb(37), 75},
        {"letter without scan code", Qt::Key_Z, Qt::ControlModifier, 0, 90},
    };
    for (const TKeyCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(VirtualKeyCode(c.Key, c.Modifiers, c.ScanCode), c.Code);
        if (c.Code != 0 && c.Code != 8 && c.Code != 13 && c.Code != 16 && c.Code != 17 && c.Code != 18 && c.Code != 27) {
            EXPECT_FALSE(KeyNameOfCode(c.Code).isEmpty());
        }
    }
}

TEST(VirtualKeyCode, ReadsEventsAndModifiers)
{
    QKeyEvent event(QEvent::KeyRelease, Qt::Key_Exclam, Qt::ShiftModifier | Qt::ControlModifier | Qt::MetaModifier, Xkb(2), 0, 0);
    EXPECT_EQ(VirtualKeyCode(event), 49);
    EXPECT_EQ(KeyModifiersOf(event.modifiers()), (TKeyModifiers{true, true, false, true}));
    EXPECT_EQ(KeyModifiersOf(Qt::AltModifier | Qt::KeypadModifier), (TKeyModifiers{false, false, true, false}));
}

TEST(PressedKeys, AReleaseGivesTheModifiersOfItsPressOnce)
{
    TPressedKeys keys;
    const TKeyModifiers ctrl{false, true, false, false};
    // Ctrl+Z with Ctrl let go first: Z's release reports no modifier, its press had Ctrl.
    QKeyEvent pressZ(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier);
    QKeyEvent repeatRelease(QEvent::KeyRelease, Qt::Key_Z, Qt::ControlModifier, QString(), true);
    QKeyEvent repeatPress(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, QString(), true);
    QKeyEvent releaseZ(QEvent::KeyRelease, Qt::Key_Z, Qt::NoModifier);
    EXPECT_EQ(keys.Press(pressZ), 90);
    EXPECT_EQ(keys.Press(pressZ), 90) << "seen again up the parents: the same record";
    EXPECT_EQ(keys.Held(90), ctrl);
    // Repeats neither end the key nor change its modifiers.
    EXPECT_FALSE(keys.Release(repeatRelease));
    EXPECT_EQ(keys.Press(repeatPress), 0);
    EXPECT_EQ(keys.Held(90), ctrl);
    const std::optional<TKeyStroke> stroke = keys.Release(releaseZ);
    ASSERT_TRUE(stroke);
    EXPECT_EQ(stroke->Code, 90);
    EXPECT_EQ(stroke->Modifiers, ctrl);
    EXPECT_FALSE(keys.Release(releaseZ)) << "taken once";
    EXPECT_TRUE(keys.Empty());

    // A key without a code is never recorded; Clear forgets all.
    QKeyEvent unnamed(QEvent::KeyPress, Qt::Key_sterling, Qt::NoModifier);
    EXPECT_EQ(keys.Press(unnamed), 0);
    EXPECT_TRUE(keys.Empty());
    keys.Press(37, {});
    keys.Press(17, ctrl);
    EXPECT_FALSE(keys.Empty());
    keys.Clear();
    EXPECT_FALSE(keys.Held(37));
    EXPECT_FALSE(keys.Release(17));
    EXPECT_TRUE(keys.Empty());
}

}  // namespace
