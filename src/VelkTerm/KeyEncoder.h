#pragma once

#include "TerminalKey.h"

#include <QStringView>

#include <vterm.h>

namespace velk::term {

// Hands keys and typed text to libvterm, which encodes them for the modes the program set
// (application cursor keys, keypad mode, modifiers). Internal to VelkTerm.
class KeyEncoder {
public:
    static void key(VTerm* terminal, TerminalKey key, KeyModifiers modifiers);
    static void text(VTerm* terminal, QStringView text, KeyModifiers modifiers);

private:
    static VTermModifier toVTerm(KeyModifiers modifiers);
};

} // namespace velk::term
