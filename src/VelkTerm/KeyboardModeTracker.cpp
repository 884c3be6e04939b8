/*
 * Scans a program's output one byte at a time with a state machine that picks out the few
 * sequences changing keyboard modes. process moves between the states, escapeFinal acts on the
 * byte after an ESC, and csiFinal acts on the byte that ends a control sequence. All progress is
 * in members, so a chunk may end at any byte.
 */
#include "KeyboardModeTracker.h"

#include <algorithm>

namespace velk::term {

namespace {

constexpr char escape = '\x1b';
// Parameters past this cannot be 1; stopping here keeps a long digit run from overflowing.
constexpr int parameterCap = 100000;

bool isCsiFinal(char c)
{
    return c >= 0x40 && c <= 0x7e;
}

} // namespace

void KeyboardModeTracker::process(QByteArrayView bytes)
{
    for (const char c : bytes) {
        switch (m_state) {
        case State::ground:
            if (c == escape)
                m_state = State::escape;
            break;
        case State::escape:
            escapeFinal(c);
            break;
        case State::csi:
            if (c == escape) {
                // An ESC abandons the unfinished sequence and begins a new one.
                m_state = State::escape;
            } else if (c >= '0' && c <= '9') {
                m_parameter = std::min(m_parameter * 10 + (c - '0'), parameterCap);
            } else if (c == ';' || c == ':') {
                // A separator ends a parameter, so it is tested before being cleared. The flag
                // sticks: in CSI ?1;25h the 1 still counts when the h arrives.
                m_cursorKeysParameter |= m_parameter == 1;
                m_parameter = 0;
            } else if (c == '?') {
                m_private = true;
            } else if (c == '!') {
                m_bang = true;
            } else if (isCsiFinal(c)) {
                csiFinal(c);
                m_state = State::ground;
            } else if (c == '\x18' || c == '\x1a') {
                // CAN or SUB drops the sequence without effect. Other bytes, such as a newline,
                // leave it open.
                m_state = State::ground;
            }
            break;
        case State::string:
            // OSC, DCS, SOS, PM and APC bodies are not commands; BEL or ST ends them.
            if (c == '\a')
                m_state = State::ground;
            else if (c == escape)
                m_state = State::stringEscape;
            break;
        case State::stringEscape:
            if (c == '\\')
                m_state = State::ground;
            else
                escapeFinal(c);
            break;
        }
    }
}

void KeyboardModeTracker::escapeFinal(char c)
{
    switch (c) {
    case '[':
        m_state = State::csi;
        // Clearing here keeps leftovers of an abandoned sequence out of the next one.
        m_private = false;
        m_bang = false;
        m_cursorKeysParameter = false;
        m_parameter = 0;
        return;
    case ']':
    case 'P':
    case 'X':
    case '^':
    case '_':
        m_state = State::string;
        return;
    case '=':
        m_modes.applicationKeypad = true;
        break;
    case '>':
        m_modes.applicationKeypad = false;
        break;
    case 'c':
        m_modes = {};
        break;
    case escape:
        // ESC ESC: the first one was cancelled.
        return;
    default:
        break;
    }
    m_state = State::ground;
}

void KeyboardModeTracker::csiFinal(char c)
{
    // With a '!' only the final p (DECSTR) acts; any other final is ignored.
    if (m_bang) {
        if (c == 'p')
            m_modes = {};
        return;
    }
    // The last parameter has no separator after it, so it is tested here.
    m_cursorKeysParameter |= m_parameter == 1;
    if (m_private && m_cursorKeysParameter && (c == 'h' || c == 'l'))
        m_modes.applicationCursorKeys = c == 'h';
}

} // namespace velk::term
