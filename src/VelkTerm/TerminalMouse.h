#pragma once

#include "MouseEvent.h"

#include <optional>
#include <vector>

namespace velk::term {

class Emulator;

// Where the mouse goes in a terminal on screen. Once the program asked for mouse reports its
// buttons, motion and wheel are the program's, except with Shift held, which keeps selection, links
// and the context menu for the view (as in xterm), and while the view is scrolled back. Without
// reports the wheel scrolls the scroll-back, or on the alternate screen, which has none, types
// cursor keys when the program asked for that (mode 1007). Rows and columns are cells of the
// screen from 0. GUI thread.
class TerminalMouse {
public:
    static constexpr int linesPerNotch = 3;

    explicit TerminalMouse(Emulator& emulator)
        : m_emulator(emulator)
    {
    }

    // Whether a press with these modifiers would go to the program (so no context menu opens).
    bool goesToProgram(KeyModifiers modifiers) const;
    // Each returns true when the program took the event; otherwise it is the view's to handle.
    bool press(MouseButton button, int row, int column, KeyModifiers modifiers);
    bool release(MouseButton button, int row, int column, KeyModifiers modifiers);
    bool move(int row, int column, KeyModifiers modifiers);
    // Whole notches, positive away from the user: up, or left when `horizontal`.
    void wheel(int notches, bool horizontal, int row, int column, KeyModifiers modifiers);

private:
    struct Cell {
        int row;
        int column;
        friend bool operator==(const Cell&, const Cell&) = default;
    };

    // Motion is reported once per cell entered.
    bool reportMotion(MouseButton held, Cell cell, KeyModifiers modifiers);

    Emulator& m_emulator;
    std::vector<MouseButton> m_pressed; // buttons whose press the program got and not yet the release
    std::optional<Cell> m_lastCell;
};

} // namespace velk::term
