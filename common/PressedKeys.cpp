/*
 * Tracks the keys that are down in a 256-slot array indexed by virtual-key code, each slot holding
 * the modifiers of that key's press. The event overloads filter out the wrong event type and
 * auto-repeats, then pass the code to the code overloads.
 */
#include "common/PressedKeys.h"

#include "common/KeyCodes.h"

#include <QKeyEvent>

#include <algorithm>

uint16_t TPressedKeys::Press(const QKeyEvent& event)
{
    if (event.type() != QEvent::KeyPress || event.isAutoRepeat())
        return 0;
    const uint16_t code = VirtualKeyCode(event);
    Press(code, KeyModifiersOf(event.modifiers()));
    // Codes of 256 and above are not stored and report 0, as does code 0.
    return code < Pressed_.size() ? code : 0;
}

void TPressedKeys::Press(uint16_t code, TKeyModifiers modifiers)
{
    if (code != 0 && code < Pressed_.size())
        Pressed_[code] = modifiers;
}

std::optional<TKeyStroke> TPressedKeys::Release(const QKeyEvent& event)
{
    if (event.type() != QEvent::KeyRelease || event.isAutoRepeat())
        return std::nullopt;
    return Release(VirtualKeyCode(event));
}

std::optional<TKeyStroke> TPressedKeys::Release(uint16_t code)
{
    const std::optional<TKeyModifiers> modifiers = Held(code);
    if (!modifiers)
        return std::nullopt;
    // Clearing the slot makes a second release of the same key give nothing.
    Pressed_[code].reset();
    return TKeyStroke{code, *modifiers};
}

std::optional<TKeyModifiers> TPressedKeys::Held(uint16_t code) const
{
    if (code == 0 || code >= Pressed_.size())
        return std::nullopt;
    return Pressed_[code];
}

bool TPressedKeys::Empty() const
{
    return std::none_of(Pressed_.begin(), Pressed_.end(), [](const std::optional<TKeyModifiers>& m) { return m.has_value(); });
}
