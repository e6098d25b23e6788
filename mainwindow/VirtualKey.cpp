/*
 * Shows an on-screen keyboard window whose buttons both display and edit a key combination held in
 * State. The constructor builds one tool button per entry of the layout table, scales design
 * pixels by displayScale and connects each button according to its kind. Key buttons latch through
 * State.ClickKeyButton, modifier buttons toggle through the Shift, Ctrl and Alt handlers, and Esc,
 * Enter and Reset get their own handlers. Every change goes to State first, and then ShowState
 * copies State back onto the checked look of all buttons. Typing on the real keyboard feeds State
 * as well, and the key release decides whether the combination is accepted or the window hides.
 */
#include "mainwindow/VirtualKey.h"

#include "common/KeyCodes.h"
#include "common/Numbers.h"

#include <QKeyEvent>
#include <QToolButton>

namespace {

// Sets how a button acts: Key and NoCodeKey latch a key in State, Shift, Ctrl and Alt toggle
// modifiers, and Esc, Enter and Reset each run a handler. Plain buttons are shown but never
// connected, so clicking one changes nothing.
enum class TKind { Key, NoCodeKey, Shift, Ctrl, Alt, Esc, Enter, Reset, Plain };

// One button, placed in design pixels of the 888 by 192 keyboard before scaling by displayScale.
struct TKeyButton {
    const char* Name;     // after "SpeedButton_"
    const char* Caption;  // two lines separated by "\n"
    int Left, Top, Width, Height;
    TKind Kind;
    uint16_t Code;        // Key: the virtual-key code; NoCodeKey: the TNoCodeKey
    bool SmallFont;
};

// Default key size in design pixels; wider or taller keys give their own sizes in the table.
constexpr int W = 40;
constexpr int H = 32;

// Builds the full button list: the fixed entries below, then the function keys, digits, letters
// and keypad digits generated by the loops. Each Shift, Ctrl and Alt entry must come before its
// second copy, because the constructor fills the modifier slots in table order.
std::vector<TKeyButton> Layout()
{
    using K = TKind;
    std::vector<TKeyButton> keys = {
        {"Esc", "ESC\n[Cancel]", 0, 0, 56, H, K::Esc, 0, false},
        {"PrintScreen", "Print\nScreen", 600, 0, W, H, K::NoCodeKey, uint16_t(TNoCodeKey::PrintScreen), true},
        {"ScrollLock", "Scroll\nLock", 640, 0, W, H, K::NoCodeKey, uint16_t(TNoCodeKey::ScrollLock), true},
        {"Pause", "Pause\nBreak", 680, 0, W, H, K::NoCodeKey, uint16_t(TNoCodeKey::Pause), true},
        {"Reset", "RESET", 728, 0, 160, H, K::Reset, 0, false},
        {"Kanji", "半角/\n全角", 0, 32, W, H, K::Plain, 0, true},
        {"Minus", "=\n-", 440, 32, W, H, K::Key, 189, false},
        {"Tilde", "~\n^", 480, 32, W, H, K::Key, 222, false},
        {"BackSlash", "|\n\\", 520, 32, 32, H, K::Key, 220, false},
        {"Backspace", "Back", 552, 32, W, H, K::NoCodeKey, uint16_t(TNoCodeKey::Back), false},
        {"Insert", "Ins", 600, 32, W, H, K::Key, 45, false},
        {"Home", "Home", 640, 32, W, H, K::Key, 36, false},
        {"PageUp", "Page\nUp", 680, 32, W, H, K::Key, 33, false},
        {"NumLock", "Num\nLock", 728, 32, W, H, K::Plain, 0, false},
        {"Divide", "/", 768, 32, W, H, K::Key, 111, false},
        {"Multiply", "*", 808, 32, W, H, K::Key, 106, false},
        {"Subtract", "-", 848, 32, W, H, K::Key, 109, false},
        {"Tab", "Tab", 0, 64, 60, H, K::Key, 9, false},
        {"Atsign", "`\n@", 460, 64, W, H, K::Key, 192, false},
        {"LeftBracket", "{\n[", 500, 64, W, H, K::Key, 219, false},
        {"Enter", "Enter\n[OK]", 550, 64, 42, 64, K::Enter, 0, false},
        {"Delete", "Del", 600, 64, W, H, K::Key, 46, false},
        {"End", "End", 640, 64, W, H, K::Key, 35, false},
        {"PageDown", "Page\nDown", 680, 64, W, H, K::Key, 34, false},
        {"Add", "+", 848, 64, W, 64, K::Key, 107, false},
        {"CapsLock", "Caps\nLock", 0, 96, 70, H, K::Plain, 0, false},
        {"Semicolon", "+\n;", 430, 96, W, H, K::Key, 187, false},
        {"Colon", "*\n:", 470, 96, W, H, K::Key, 186, false},
        {"RightBracket", "}\n]", 510, 96, W, H, K::Key, 221, false},
        {"Shift", "Shift", 0, 128, 90, H, K::Shift, 0, false},
        {"Comma", "<\n,", 370, 128, W, H, K::Key, 188, false},
        {"Period", ">\n.", 410, 128, W, H, K::Key, 190, false},
        {"Slash", "?\n/", 450, 128, W, H, K::Key, 191, false},
        {"Underbar", "_\n\\", 490, 128, W, H, K::Key, 226, false},
        {"Shift2", "Shift", 530, 128, 62, 33, K::Shift, 0, false},
        {"Up", "↑", 640, 128, W, H, K::Key, 38, false},
        {"Enter2", "Enter\n[OK]", 848, 128, W, 64, K::Enter, 0, false},
        {"Ctrl", "Ctrl", 0, 160, 50, H, K::Ctrl, 0, false},
        {"Win", "Win", 50, 160, 50, H, K::Plain, 0, false},
        {"Alt", "Alt", 100, 160, 50, H, K::Alt, 0, false},
        {"NonConvert", "無変換", 150, 160, 50, H, K::Plain, 0, true},
        {"Space", "", 200, 160, 120, H, K::Key, 32, false},
        {"Convert", "変換", 320, 160, 50, H, K::Plain, 0, true},
        {"Kana", "カタカナ\nひらがな", 370, 160, 50, H, K::Plain, 0, true},
        {"Alt2", "Alt", 420, 160, W, H, K::Alt, 0, false},
        {"Win2", "Win", 460, 160, W, H, K::Plain, 0, false},
        {"Apps", "Apps.", 500, 160, W, H, K::Plain, 0, false},
        {"Ctrl2", "Ctrl", 540, 160, 52, H, K::Ctrl, 0, false},
        {"Left", "←", 600, 160, W, H, K::Key, 37, false},
        {"Down", "↓", 640, 160, W, H, K::Key, 40, false},
        {"Right", "→", 680, 160, W, H, K::Key, 39, false},
        {"Num0", "0", 728, 160, 80, H, K::Key, 96, false},
        {"Decimal", ".", 808, 160, W, H, K::Key, 110, false},
    };
    static const char* const FNames[] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"};
    // The function keys come in groups of four with a 20-pixel gap between groups: F4 ends at 232
    // and F5 starts at 252, and F8 ends at 412 and F9 starts at 432. Their codes count up from
    // 112.
    static const int FLefts[] = {72, 112, 152, 192, 252, 292, 332, 372, 432, 472, 512, 552};
    for (int i = 0; i < 12; ++i)
        keys.push_back({FNames[i], FNames[i], FLefts[i], 0, W, H, K::Key, uint16_t(112 + i), false});
    static const char* const DigitNames[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"};
    // The top line of each caption is the shifted character. "&&" shows a single "&", because a Qt
    // button reads one "&" as a mnemonic marker.
    static const char* const DigitCaptions[] = {"!\n1", "\"\n2", "#\n3", "$\n4", "%\n5", "&&\n6", "'\n7", "(\n8", ")\n9", " \n0"};
    for (int i = 0; i < 10; ++i)
        keys.push_back({DigitNames[i], DigitCaptions[i], 40 + 40 * i, 32, W, H, K::Key, uint16_t(i == 9 ? '0' : '1' + i), false});
    static const char* const Letters[] = {"Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P", "A", "S", "D", "F", "G", "H", "J",
                                          "K", "L", "Z", "X", "C", "V", "B", "N", "M"};
    // Letters in keyboard order fill three rows, each shifted further right: the first 10 at y =
    // 64 from x = 60, the next 9 at y = 96 from x = 70, and the last 7 at y = 128 from x = 90. For
    // example, "A" (i = 10) is row 1, column 0, left 70, and its code is the letter's character
    // code.
    for (int i = 0; i < 26; ++i) {
        const int row = i < 10 ? 0 : i < 19 ? 1 : 2;
        const int column = i < 10 ? i : i < 19 ? i - 10 : i - 19;
        const int left = (row == 0 ? 60 : row == 1 ? 70 : 90) + 40 * column;
        keys.push_back({Letters[i], Letters[i], left, 64 + 32 * row, W, H, K::Key, uint16_t(Letters[i][0]), false});
    }
    static const char* const KeypadNames[] = {"Num1", "Num2", "Num3", "Num4", "Num5", "Num6", "Num7", "Num8", "Num9"};
    for (int i = 0; i < 9; ++i)
        keys.push_back({KeypadNames[i], KeypadNames[i] + 3, 728 + 40 * (i % 3), 128 - 32 * (i / 3), W, H, K::Key, uint16_t(97 + i), false});
    return keys;
}

}  // namespace

TVirtualKeyForm::TVirtualKeyForm(float displayScale, QWidget* parent) : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint)
{
    setWindowTitle(QStringLiteral("Virtual Keyboard"));
    setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    // The form takes keyboard focus so that typed keys reach keyPressEvent and keyReleaseEvent;
    // the buttons refuse focus so that a click does not take it away.
    setFocusPolicy(Qt::StrongFocus);
    // Rounds each design value after scaling: at displayScale 1.25 the window becomes 1110 by 240
    // and a 40-pixel key becomes 50.
    auto scaled = [displayScale](int v) { return RoundToInt32(static_cast<double>(v) * displayScale); };
    setFixedSize(scaled(888), scaled(192));
    QFont font(QStringLiteral("Verdana"));
    font.setPixelSize(scaled(11));
    QFont small = font;
    small.setPixelSize(scaled(9));

    for (const TKeyButton& key : Layout()) {
        auto* button = new QToolButton(this);
        button->setObjectName(QStringLiteral("SpeedButton_") + QString::fromUtf8(key.Name));
        // The Scroll Lock button is named without the underscore, so Button must be asked for
        // "SpeedButtonScrollLock".
        if (QString::fromUtf8(key.Name) == QLatin1String("ScrollLock"))
            button->setObjectName(QStringLiteral("SpeedButtonScrollLock"));
        button->setText(QString::fromUtf8(key.Caption));
        button->setFont(key.SmallFont ? small : font);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setGeometry(scaled(key.Left), scaled(key.Top), scaled(key.Width), scaled(key.Height));
        switch (key.Kind) {
        case TKind::Key: {
            // Both arrays are indexed by what KeyButtonOfCode returns for the code, and the same
            // index is passed to State.ClickKeyButton.
            const int index = KeyButtonOfCode(key.Code);
            VK_Buttons[static_cast<size_t>(index)] = button;
            LatchingButtons_[static_cast<size_t>(index)] = button;
            // Checkable so that setChecked can show the latch. ShowState then overwrites the
            // toggle that the click itself made with what State decided.
            button->setCheckable(true);
            connect(button, &QToolButton::clicked, this, [this, index] {
                State.ClickKeyButton(index);
                ShowState();
            });
            break;
        }
        case TKind::NoCodeKey: {
            // Keys without a code take the slots after the KeyNameCount coded ones, so one array
            // and one State index range cover both kinds.
            const int index = KeyNameCount + key.Code;
            LatchingButtons_[static_cast<size_t>(index)] = button;
            button->setCheckable(true);
            connect(button, &QToolButton::clicked, this, [this, index] {
                State.ClickKeyButton(index);
                ShowState();
            });
            break;
        }
        case TKind::Shift:
        case TKind::Ctrl:
        case TKind::Alt: {
            auto& pair = key.Kind == TKind::Shift ? ShiftButtons_ : key.Kind == TKind::Ctrl ? CtrlButtons_ : AltButtons_;
            // The first button of a kind takes slot 0 and the second takes slot 1, which matches
            // the left and right copies in the layout.
            pair[pair[0] == nullptr ? 0 : 1] = button;
            button->setCheckable(true);
            void (TVirtualKeyForm::*handler)() = key.Kind == TKind::Shift  ? &TVirtualKeyForm::SpeedButton_ShiftClick
                                               : key.Kind == TKind::Ctrl ? &TVirtualKeyForm::SpeedButton_CtrlClick
                                                                          : &TVirtualKeyForm::SpeedButton_AltClick;
            connect(button, &QToolButton::clicked, this, handler);
            break;
        }
        case TKind::Esc: connect(button, &QToolButton::clicked, this, &TVirtualKeyForm::SpeedButton_EscClick); break;
        case TKind::Enter: connect(button, &QToolButton::clicked, this, &TVirtualKeyForm::SpeedButton_EnterClick); break;
        case TKind::Reset: connect(button, &QToolButton::clicked, this, &TVirtualKeyForm::SpeedButton_ResetClick); break;
        case TKind::Plain: break;
        }
    }
    // Brings every checkable button into line with State before the window is first shown.
    ShowState();
}

// Looks up a button by object name among the form's direct children only, for example
// "SpeedButton_Esc".
QToolButton* TVirtualKeyForm::Button(const QString& name) const { return findChild<QToolButton*>(name, Qt::FindDirectChildrenOnly); }

void TVirtualKeyForm::ShowState()
{
    // Reads every one of the LatchingKeyCount slots, so the layout must have filled each one with
    // a button.
    for (int i = 0; i < LatchingKeyCount; ++i)
        LatchingButtons_[static_cast<size_t>(i)]->setChecked(State.KeyButtonDown[static_cast<size_t>(i)]);
    // Both buttons of a modifier pair show the same state, so pressing the left Shift also shows
    // the right one down.
    for (QToolButton* button : ShiftButtons_)
        button->setChecked(State.ShiftDown);
    for (QToolButton* button : CtrlButtons_)
        button->setChecked(State.CtrlDown);
    for (QToolButton* button : AltButtons_)
        button->setChecked(State.AltDown);
}

void TVirtualKeyForm::Preset(TKeyModifiers modifiers, uint16_t key, int alternative)
{
    // Loads a key combination into State and refreshes the buttons to show it.
    State.Preset(modifiers, key, alternative);
    ShowState();
}

void TVirtualKeyForm::SpeedButton_EnterClick()
{
    // Without a Target the combination is not passed on, but the window still hides.
    if (Target != nullptr)
        State.Accept(*Target);
    hide();
}

void TVirtualKeyForm::SpeedButton_ResetClick()
{
    State.Reset();
    ShowState();
}

void TVirtualKeyForm::SpeedButton_ShiftClick()
{
    State.ClickShift();
    ShowState();
}

void TVirtualKeyForm::SpeedButton_CtrlClick()
{
    State.ClickCtrl();
    ShowState();
}

void TVirtualKeyForm::SpeedButton_AltClick()
{
    State.ClickAlt();
    ShowState();
}

void TVirtualKeyForm::keyPressEvent(QKeyEvent* event)
{
    // A press only reports which modifiers are held; the key itself is handled on release.
    State.KeyDown(KeyModifiersOf(event->modifiers()));
    event->accept();
}

void TVirtualKeyForm::keyReleaseEvent(QKeyEvent* event)
{
    // Accepting before the auto-repeat check means repeated events do not reach the parent either.
    event->accept();
    // Holding a key sends repeated press/release pairs; only the real release counts.
    if (event->isAutoRepeat())
        return;
    // KeyUp decides the outcome. Accept commits the combination to Target and hides the form,
    // Close only hides it, and any other result leaves the window open.
    const TVirtualKeyState::TKeyUpResult result = State.KeyUp(VirtualKeyCode(*event));
    ShowState();
    if (result == TVirtualKeyState::TKeyUpResult::Accept)
        SpeedButton_EnterClick();
    else if (result == TVirtualKeyState::TKeyUpResult::Close)
        hide();
}
