#include "KeyEncoder.h"

#include <QList>

namespace velk::term {

namespace {

VTermKey vtermKey(TerminalKey key)
{
    switch (key) {
    case TerminalKey::enter: return VTERM_KEY_ENTER;
    case TerminalKey::tab: return VTERM_KEY_TAB;
    case TerminalKey::backspace: return VTERM_KEY_BACKSPACE;
    case TerminalKey::escape: return VTERM_KEY_ESCAPE;
    case TerminalKey::up: return VTERM_KEY_UP;
    case TerminalKey::down: return VTERM_KEY_DOWN;
    case TerminalKey::left: return VTERM_KEY_LEFT;
    case TerminalKey::right: return VTERM_KEY_RIGHT;
    case TerminalKey::insert: return VTERM_KEY_INS;
    case TerminalKey::del: return VTERM_KEY_DEL;
    case TerminalKey::home: return VTERM_KEY_HOME;
    case TerminalKey::end: return VTERM_KEY_END;
    case TerminalKey::pageUp: return VTERM_KEY_PAGEUP;
    case TerminalKey::pageDown: return VTERM_KEY_PAGEDOWN;
    case TerminalKey::keypadMultiply: return VTERM_KEY_KP_MULT;
    case TerminalKey::keypadPlus: return VTERM_KEY_KP_PLUS;
    case TerminalKey::keypadComma: return VTERM_KEY_KP_COMMA;
    case TerminalKey::keypadMinus: return VTERM_KEY_KP_MINUS;
    case TerminalKey::keypadPeriod: return VTERM_KEY_KP_PERIOD;
    case TerminalKey::keypadDivide: return VTERM_KEY_KP_DIVIDE;
    case TerminalKey::keypadEnter: return VTERM_KEY_KP_ENTER;
    case TerminalKey::keypadEqual: return VTERM_KEY_KP_EQUAL;
    default: break;
    }
    if (key >= TerminalKey::f1 && key <= TerminalKey::f12)
        return static_cast<VTermKey>(VTERM_KEY_FUNCTION(1 + static_cast<int>(key) - static_cast<int>(TerminalKey::f1)));
    if (key >= TerminalKey::keypad0 && key <= TerminalKey::keypad9)
        return static_cast<VTermKey>(VTERM_KEY_KP_0 + static_cast<int>(key) - static_cast<int>(TerminalKey::keypad0));
    return VTERM_KEY_NONE;
}

} // namespace

VTermModifier KeyEncoder::toVTerm(KeyModifiers modifiers)
{
    int result = VTERM_MOD_NONE;
    if (modifiers & KeyModifier::shift)
        result |= VTERM_MOD_SHIFT;
    if (modifiers & KeyModifier::alt)
        result |= VTERM_MOD_ALT;
    if (modifiers & KeyModifier::control)
        result |= VTERM_MOD_CTRL;
    return static_cast<VTermModifier>(result);
}

void KeyEncoder::key(VTerm* terminal, TerminalKey key, KeyModifiers modifiers)
{
    const VTermKey encoded = vtermKey(key);
    if (encoded != VTERM_KEY_NONE)
        vterm_keyboard_key(terminal, encoded, toVTerm(modifiers));
}

void KeyEncoder::text(VTerm* terminal, QStringView text, KeyModifiers modifiers)
{
    const VTermModifier mod = toVTerm(modifiers);
    for (char32_t c : text.toUcs4())
        vterm_keyboard_unichar(terminal, c, mod);
}

} // namespace velk::term
