// The on-screen keyboard: its logic as a table of click and key sequences, what "Enter" writes,
// and the window's buttons, focus and size.
#include "common/KeyCodes.h"
#include "mainwindow/VirtualKey.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

namespace {

// A configuration dialog's edited cell in its working copies.
class TFakeConfig : public TVirtualKeyTarget {
public:
    // Type selects one of the three tables; only 1 to 3 reach a row, since WorkingShortcutKey
    // returns null otherwise.
    int Type = 2;
    // Menu is the row within the chosen table, 0 to 35.
    int Menu = 15;
    // Alternative 1 is the column every case below reads back.
    int Alternative = 1;
    // Three tables of 36 rows, value-initialised, so every key starts at 0.
    std::array<std::array<TShortcutKey, 36>, 3> Tables{};
    // Cells records the text written for each alternative; an empty map means nothing was written.
    std::map<int, QString> Cells;

    int ShortcutKeyType() const override { return Type; }
    int MenuIndex() const override { return Menu; }
    int StringsIndex() const override { return Alternative; }
    // Returns null for a type outside 1 to 3 or an index outside 0 to 35. This is how types 0 and
    // 4 in the Esc test write nothing.
    TShortcutKey* WorkingShortcutKey(int type, int index) override
    {
        if (type < 1 || type > 3 || index < 0 || index >= 36)
            return nullptr;
        return &Tables[static_cast<size_t>(type - 1)][static_cast<size_t>(index)];
    }
    void SetSelectedItemCell(int alternative, const QString& text) override { Cells[alternative] = text; }
    // Indexes without a range check, so Type must be 1 to 3 wherever Row is called.
    TShortcutKey& Row() { return Tables[static_cast<size_t>(Type - 1)][static_cast<size_t>(Menu)]; }
};

constexpr TKeyModifiers NoMods{};
// CtrlMods sets the second flag. The Tab case sets the first flag and gets Shift, and the preset
// case sets the first and third flags and gets Shift+Alt.
constexpr TKeyModifiers CtrlMods{false, true, false, false};

// One input to TVirtualKeyState: a click on an on-screen button or modifier, a key going down with
// the modifiers then held, a key coming up with its code, a reset, or an on-screen Enter that
// accepts directly.
struct TStep {
    enum { Click, Shift, Ctrl, Alt, Down, Up, Reset, Enter } What;
    int Value = 0;             // Click: button; Up: code
    TKeyModifiers Mods = {};   // Down
};

// PresetMods, PresetKey and PresetCmd are the alternative's stored combination before the steps.
// Written and Key are the string and code expected afterwards.
struct TCase {
    const char* Name;
    TKeyModifiers PresetMods;
    uint16_t PresetKey;
    bool PresetCmd;            // the edited alternative had the Cmd flag
    std::vector<TStep> Steps;  // the last one accepts
    const char* Written;
    uint16_t Key;
};

TEST(VirtualKeyState, PicksCombinationsByClicksAndKeys)
{
    // Buttons are looked up by key code, so the table doesn't depend on button order; code 75 is
    // the one written as K.
    const int K = KeyButtonOfCode(75);
    const int Back = NoCodeKeyButton(TNoCodeKey::Back);
    // A Down step only records modifiers, and the next Up picks the key by its code. An Up with 13
    // accepts, using the modifiers of the latest Down. So the first case writes K without Ctrl,
    // and the second, with Ctrl held down again, writes Ctrl+K.
    const TCase cases[] = {
        {"Ctrl+K typed, then Enter alone: K without Ctrl", NoMods, 0, false,
         {{TStep::Down, 0, CtrlMods}, {TStep::Up, 75}, {TStep::Down, 0, NoMods}, {TStep::Up, 13}}, "K", 75},
        {"Ctrl held through Enter keeps Ctrl", NoMods, 0, false,
         {{TStep::Down, 0, CtrlMods}, {TStep::Up, 75}, {TStep::Down, 0, CtrlMods}, {TStep::Up, 13}}, "Ctrl+K", 75},
        {"on-screen Enter keeps what the buttons show", NoMods, 0, false,
         {{TStep::Click, K}, {TStep::Ctrl}, {TStep::Shift}, {TStep::Enter}}, "Shift+Ctrl+K", 75},
        {"modifiers without a key: prefixes only", NoMods, 0, false, {{TStep::Ctrl}, {TStep::Enter}}, "Ctrl+", 0},
        {"nothing pressed empties the alternative", CtrlMods, 75, false, {{TStep::Reset}, {TStep::Enter}}, "", 0},
        {"Back pressed gives key 0", NoMods, 75, false, {{TStep::Click, Back}, {TStep::Enter}}, "", 0},
        {"the same key typed twice releases it", NoMods, 0, false,
         {{TStep::Down}, {TStep::Up, 70}, {TStep::Down}, {TStep::Up, 70}, {TStep::Enter}}, "", 0},
        {"a second key replaces the first", NoMods, 0, false,
         {{TStep::Click, K}, {TStep::Click, KeyButtonOfCode(107)}, {TStep::Enter}}, "Num+", 107},
        {"Cmd is lost on accept", CtrlMods, 75, true, {{TStep::Enter}}, "Ctrl+K", 75},
        {"releasing a modifier key changes nothing", NoMods, 65, false,
         {{TStep::Down, 0, CtrlMods}, {TStep::Up, 17}, {TStep::Enter}}, "A", 65},
        {"Tab is a key", NoMods, 0, false, {{TStep::Down, 0, {true, false, false, false}}, {TStep::Up, 9}, {TStep::Enter}}, "Shift+Tab", 9},
        {"a key without a button clears the picked code only", NoMods, 65, false,
         {{TStep::Down}, {TStep::Up, 20}, {TStep::Enter}}, "A", 65},
        {"preset shows the alternative", {true, false, true, false}, 187, false, {{TStep::Enter}}, "Shift+Alt+;", 187},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TFakeConfig config;
        // The Cmd flag and MouseWheelUp are set beforehand, so the checks below show that Accept
        // clears both.
        config.Row().CmdKeyPressed[1] = c.PresetCmd;
        config.Row().MouseWheelUp = true;
        TVirtualKeyState state;
        // Preset loads the stored combination for alternative 1; CmdKeyPressed is set separately
        // to match the row's flag.
        state.Preset(c.PresetMods, c.PresetKey, 1);
        state.CmdKeyPressed = c.PresetCmd;
        bool accepted = false;
        for (const TStep& step : c.Steps) {
            switch (step.What) {
            case TStep::Click: state.ClickKeyButton(step.Value); break;
            case TStep::Shift: state.ClickShift(); break;
            case TStep::Ctrl: state.ClickCtrl(); break;
            case TStep::Alt: state.ClickAlt(); break;
            case TStep::Down: state.KeyDown(step.Mods); break;
            case TStep::Reset: state.Reset(); break;
            case TStep::Up:
                // Only an Accept result from KeyUp writes the row; any other result just moves on
                // to the next step.
                if (state.KeyUp(static_cast<uint16_t>(step.Value)) == TVirtualKeyState::TKeyUpResult::Accept) {
                    state.Accept(config);
                    accepted = true;
                }
                break;
            case TStep::Enter:
                state.Accept(config);
                accepted = true;
                break;
            }
        }
        // Every case must end with an accept, either by Enter or by a key up that reports Accept.
        ASSERT_TRUE(accepted);
        EXPECT_EQ(config.Row().ShortcutKeyString[1], QString::fromUtf8(c.Written));
        EXPECT_EQ(config.Row().Key[1], c.Key);
        EXPECT_EQ(config.Cells[1], QString::fromUtf8(c.Written));
        EXPECT_FALSE(config.Row().CmdKeyPressed[1]);
        EXPECT_FALSE(config.Row().MouseWheelUp);
        // PressedKey must match the written code, so the state and the table agree after
        // accepting.
        EXPECT_EQ(state.PressedKey, c.Key);
    }
}

// Key up 27 asks to close and 13 to accept. With Type 0 or 4, WorkingShortcutKey returns null, so
// Accept writes no cell and leaves every key at 0.
TEST(VirtualKeyState, EscClosesAndOtherTablesWriteNothing)
{
    TVirtualKeyState state;
    state.ClickKeyButton(KeyButtonOfCode(65));
    EXPECT_EQ(state.KeyUp(27), TVirtualKeyState::TKeyUpResult::Close);
    EXPECT_EQ(state.KeyUp(13), TVirtualKeyState::TKeyUpResult::Accept);
    for (int type : {0, 4}) {
        TFakeConfig config;
        config.Type = type;
        state.Accept(config);
        EXPECT_TRUE(config.Cells.empty());
        for (const auto& table : config.Tables)
            for (const TShortcutKey& row : table)
                EXPECT_EQ(row.Key, (std::array<uint16_t, 3>{}));
    }
}

TEST(VirtualKeyForm, ButtonsMatchTheKeyNamesAndLatch)
{
    TVirtualKeyForm form(1.0f);
    std::set<uint16_t> codes;
    // Every name entry must have a button, and no button takes focus, so key presses reach the
    // form rather than a button.
    for (int i = 0; i < KeyNameCount; ++i) {
        QToolButton* button = form.VK_Buttons[static_cast<size_t>(i)];
        ASSERT_NE(button, nullptr) << KeyNames[static_cast<size_t>(i)].Name;
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
        codes.insert(KeyNames[static_cast<size_t>(i)].Code);
    }
    // The set counts distinct codes, so names that share a code count once.
    EXPECT_EQ(codes.size(), 87u);
    EXPECT_EQ(form.VK_Buttons[static_cast<size_t>(KeyButtonOfCode(226))], form.Button(QStringLiteral("SpeedButton_Underbar")));
    EXPECT_EQ(form.VK_Buttons[static_cast<size_t>(KeyButtonOfCode(187))], form.Button(QStringLiteral("SpeedButton_Semicolon")));
    EXPECT_EQ(form.VK_Buttons[static_cast<size_t>(KeyButtonOfCode(105))], form.Button(QStringLiteral("SpeedButton_Num9")));
    // The doubled ampersand makes Qt show a literal & instead of a mnemonic, above the 6 on a
    // second line.
    EXPECT_EQ(form.Button(QStringLiteral("SpeedButton_6"))->text(), QStringLiteral("&&\n6"));

    // Clicking the right Ctrl presses the left one; Enter reads the left buttons.
    TFakeConfig config;
    form.Target = &config;
    form.Button(QStringLiteral("SpeedButton_Ctrl2"))->click();
    EXPECT_TRUE(form.Button(QStringLiteral("SpeedButton_Ctrl"))->isChecked());
    form.Button(QStringLiteral("SpeedButton_Q"))->click();
    form.Button(QStringLiteral("SpeedButton_W"))->click();
    // Picking W releases Q, so only one non-modifier key stays checked.
    EXPECT_FALSE(form.Button(QStringLiteral("SpeedButton_Q"))->isChecked());
    form.Button(QStringLiteral("SpeedButton_Enter2"))->click();
    EXPECT_EQ(config.Row().ShortcutKeyString[1], QStringLiteral("Ctrl+W"));
    EXPECT_FALSE(form.isVisible());
}

TEST(VirtualKeyForm, TabAndEnterAreKeysOfTheWindow)
{
    TVirtualKeyForm form(1.0f);
    TFakeConfig config;
    form.Target = &config;
    form.show();
    // The form is made active and focused so that QApplication::focusWidget reflects it, and Tab's
    // effect on focus can be checked.
    QApplication::setActiveWindow(&form);
    form.setFocus();
    // Sends a press and a release straight to the form, bypassing the platform's key delivery.
    auto type = [&form](int key, Qt::KeyboardModifiers mods) {
        QKeyEvent press(QEvent::KeyPress, key, mods);
        QKeyEvent release(QEvent::KeyRelease, key, mods);
        QApplication::sendEvent(&form, &press);
        QApplication::sendEvent(&form, &release);
    };
    QWidget* focusBefore = QApplication::focusWidget();
    type(Qt::Key_Tab, Qt::NoModifier);
    // Tab must not move focus; the form takes it as the key to pick.
    EXPECT_EQ(QApplication::focusWidget(), focusBefore);
    EXPECT_TRUE(form.Button(QStringLiteral("SpeedButton_Tab"))->isChecked());
    // Space and Enter never click a button: Space is picked as a key, Enter accepts.
    type(Qt::Key_Space, Qt::NoModifier);
    EXPECT_TRUE(form.Button(QStringLiteral("SpeedButton_Space"))->isChecked());
    EXPECT_FALSE(form.Button(QStringLiteral("SpeedButton_Tab"))->isChecked());
    EXPECT_TRUE(form.isVisible());
    type(Qt::Key_Return, Qt::NoModifier);
    EXPECT_EQ(config.Row().ShortcutKeyString[1], QStringLiteral("Space"));
    EXPECT_FALSE(form.isVisible());
}

TEST(VirtualKeyForm, ScalesWithTheDisplay)
{
    // Expected sizes at scale 1 and 1.5, each value multiplied by the scale. Enter's 42 x 64 at
    // 550, 64 becomes 63 x 96 at 825, 96. Shift2's height of 33 becomes 49.5, expected as 50.
    const struct {
        float Scale;
        QSize Client;
        QRect Enter;
        QRect Space;
        QRect Shift2;
    } cases[] = {
        {1.0f, {888, 192}, {550, 64, 42, 64}, {200, 160, 120, 32}, {530, 128, 62, 33}},
        {1.5f, {1332, 288}, {825, 96, 63, 96}, {300, 240, 180, 48}, {795, 192, 93, 50}},
    };
    for (const auto& c : cases) {
        TVirtualKeyForm form(c.Scale);
        EXPECT_EQ(form.size(), c.Client);
        EXPECT_EQ(form.Button(QStringLiteral("SpeedButton_Enter"))->geometry(), c.Enter);
        EXPECT_EQ(form.Button(QStringLiteral("SpeedButton_Space"))->geometry(), c.Space);
        EXPECT_EQ(form.Button(QStringLiteral("SpeedButton_Shift2"))->geometry(), c.Shift2);
        // No two buttons overlap, apart from the right Shift, one row taller than its row.
        QList<QToolButton*> buttons = form.findChildren<QToolButton*>();
        // 110 tool buttons in all, so a missing or extra button fails here and not only in the
        // overlap check.
        EXPECT_EQ(buttons.size(), 110);
        buttons.removeOne(form.Button(QStringLiteral("SpeedButton_Shift2")));
        // With Shift2 removed, 109 buttons give 5886 pairs at each scale.
        for (qsizetype i = 0; i < buttons.size(); ++i)
            for (qsizetype j = i + 1; j < buttons.size(); ++j)
                EXPECT_FALSE(buttons[i]->geometry().intersects(buttons[j]->geometry()))
                    << buttons[i]->objectName().toStdString() << " " << buttons[j]->objectName().toStdString();
    }
}

}  // namespace
