/*
 * Sorts mouse events between the program and the view. Presses, wheel turns and motion without a
 * button are tested against the current modes, modifiers and scroll position. A press that was
 * sent is remembered, and from then until its release, motion and that release go to the emulator
 * without a new test, so a drag stays with the side that got its start. The last reported cell is
 * shared by all reports to suppress repeats.
 */
#include "TerminalMouse.h"

#include "Emulator.h"

#include <algorithm>
#include <cstdlib>

namespace velk::term {

bool TerminalMouse::goesToProgram(KeyModifiers modifiers) const
{
    return m_emulator.mouseModes().tracking != MouseTracking::none && !(modifiers & KeyModifier::shift) &&
           m_emulator.displayOffset() == 0;
}

bool TerminalMouse::press(MouseButton button, int row, int column, KeyModifiers modifiers)
{
    if (button == MouseButton::none || !goesToProgram(modifiers))
        return false;
    m_emulator.sendMouse({MouseEvent::Action::press, button, row, column, modifiers});
    // A second press of a held button is sent again but stored once, so a single release empties
    // its entry.
    if (std::find(m_pressed.begin(), m_pressed.end(), button) == m_pressed.end())
        m_pressed.push_back(button);
    // Moving within the pressed cell then sends no motion.
    m_lastCell = Cell{row, column};
    return true;
}

bool TerminalMouse::release(MouseButton button, int row, int column, KeyModifiers modifiers)
{
    // A release belongs where its press went, whatever is held by now.
    const auto pressed = std::find(m_pressed.begin(), m_pressed.end(), button);
    if (pressed == m_pressed.end())
        return false;
    m_pressed.erase(pressed);
    m_emulator.sendMouse({MouseEvent::Action::release, button, row, column, modifiers});
    m_lastCell = Cell{row, column};
    return true;
}

bool TerminalMouse::move(int row, int column, KeyModifiers modifiers)
{
    if (!m_pressed.empty()) {
        // With several held, xterm names the first of left, middle and right.
        return reportMotion(*std::min_element(m_pressed.begin(), m_pressed.end()), {row, column}, modifiers);
    }
    // Motion with no button held is reported only in the mode that asks for all motion.
    if (m_emulator.mouseModes().tracking != MouseTracking::motion || !goesToProgram(modifiers))
        return false;
    return reportMotion(MouseButton::none, {row, column}, modifiers);
}

bool TerminalMouse::reportMotion(MouseButton held, Cell cell, KeyModifiers modifiers)
{
    // Still true, as the program owns the event even when there is nothing new to report.
    if (m_lastCell == cell)
        return true;
    m_lastCell = cell;
    m_emulator.sendMouse({MouseEvent::Action::motion, held, cell.row, cell.column, modifiers});
    return true;
}

void TerminalMouse::wheel(int notches, bool horizontal, int row, int column, KeyModifiers modifiers)
{
    if (notches == 0)
        return;
    if (goesToProgram(modifiers)) {
        const MouseButton button = horizontal ? (notches > 0 ? MouseButton::wheelLeft : MouseButton::wheelRight)
                                              : (notches > 0 ? MouseButton::wheelUp : MouseButton::wheelDown);
        for (int i = 0; i < std::abs(notches); ++i)
            m_emulator.sendMouse({MouseEvent::Action::press, button, row, column, modifiers});
        return;
    }
    if (horizontal)
        return;
    // Two notches up give 6 lines: the display offset grows by 6, or on the alternate screen the
    // up key is sent six times.
    const int lines = notches * linesPerNotch;
    if (!m_emulator.isAlternateScreen()) {
        m_emulator.setDisplayOffset(m_emulator.displayOffset() + lines);
        return;
    }
    if (!m_emulator.mouseModes().alternateScroll)
        return;
    for (int i = 0; i < std::abs(lines); ++i)
        m_emulator.sendKey(lines > 0 ? TerminalKey::up : TerminalKey::down);
}

} // namespace velk::term
