/*
 * Turns one mouse event into the report the program asked for, or into nothing. encode first has
 * isReported check the event against the tracking mode, then adds motion and modifier bits to the
 * button's code, and last writes code, column and row in the chosen encoding. SGR and urxvt share
 * a decimal writer, while the two byte encodings go through appendByteForm and appendCoordinate.
 */
#include "MouseEncoder.h"

namespace velk::term {

namespace {

constexpr int releaseCode = 3; // also motion with no button held
constexpr int shiftBit = 4;
constexpr int altBit = 8;
constexpr int controlBit = 16;
constexpr int motionBit = 32;
// The largest coordinate (from 1) each byte form can carry; a larger one is sent as a 0 byte.
constexpr int legacyLimit = 255 - 32;
// 2047 (0x7FF) is the largest value two bytes of UTF-8 can hold.
constexpr int utf8Limit = 2047 - 32;

int buttonCode(MouseButton button)
{
    switch (button) {
    case MouseButton::left: return 0;
    case MouseButton::middle: return 1;
    case MouseButton::right: return 2;
    case MouseButton::wheelUp: return 64;
    case MouseButton::wheelDown: return 65;
    case MouseButton::wheelLeft: return 66;
    case MouseButton::wheelRight: return 67;
    case MouseButton::none: break;
    }
    // No button shares the release code, so motion with nothing held becomes 3 + 32 = 35.
    return releaseCode;
}

bool isWheel(MouseButton button)
{
    return button == MouseButton::wheelUp || button == MouseButton::wheelDown || button == MouseButton::wheelLeft ||
           button == MouseButton::wheelRight;
}

bool isReported(const MouseEvent& event, MouseTracking tracking)
{
    using Action = MouseEvent::Action;
    // A wheel is pressed only; a press or release names its button.
    if (isWheel(event.button) && event.action != Action::press)
        return false;
    if (event.action != Action::motion && event.button == MouseButton::none)
        return false;
    switch (tracking) {
    case MouseTracking::none: return false;
    case MouseTracking::presses: return event.action == Action::press;
    case MouseTracking::clicks: return event.action != Action::motion;
    case MouseTracking::drags: return event.action != Action::motion || event.button != MouseButton::none;
    case MouseTracking::motion: return true;
    }
    return false;
}

// One byte, the value plus 32; in UTF-8 form two bytes from 128 on.
void appendByteForm(QByteArray& bytes, int value, bool utf8)
{
    const int shifted = value + 32;
    if (utf8 && shifted >= 0x80) {
        // Column 100 is shifted to 132 (0x84), which is written as 0xC2 0x84.
        bytes.append(static_cast<char>(0xC0 | (shifted >> 6)));
        bytes.append(static_cast<char>(0x80 | (shifted & 0x3F)));
        return;
    }
    bytes.append(static_cast<char>(shifted));
}

void appendCoordinate(QByteArray& bytes, int coordinate, bool utf8)
{
    // Without this check a legacy coordinate of 225 would be shifted to 257 and wrap to the byte
    // 1, naming a wrong cell.
    if (coordinate > (utf8 ? utf8Limit : legacyLimit)) {
        bytes.append('\0');
        return;
    }
    appendByteForm(bytes, coordinate, utf8);
}

} // namespace

QByteArray MouseEncoder::encode(const MouseEvent& event, MouseModes modes)
{
    if (!isReported(event, modes.tracking))
        return {};
    const bool release = event.action == MouseEvent::Action::release;
    // Only SGR says which button went up.
    int code = release && modes.encoding != MouseEncoding::sgr ? releaseCode : buttonCode(event.button);
    if (event.action == MouseEvent::Action::motion)
        code += motionBit;
    // X10 reports carry no modifiers.
    if (modes.tracking != MouseTracking::presses) {
        if (event.modifiers & KeyModifier::shift)
            code += shiftBit;
        if (event.modifiers & KeyModifier::alt)
            code += altBit;
        if (event.modifiers & KeyModifier::control)
            code += controlBit;
    }
    // Events count cells from 0 and reports from 1, column first: row 4, column 9 is reported as
    // 10;5.
    const int column = event.column + 1;
    const int row = event.row + 1;
    const auto decimalForm = [&](const char* prefix, int first, char final) {
        return QByteArray(prefix)
            .append(QByteArray::number(first))
            .append(';')
            .append(QByteArray::number(column))
            .append(';')
            .append(QByteArray::number(row))
            .append(final);
    };
    switch (modes.encoding) {
    // The final letter alone marks a release, which leaves the code free to name the button.
    case MouseEncoding::sgr: return decimalForm("\x1b[<", code, release ? 'm' : 'M');
    // The 32 is added here because the decimal writer puts out numbers as they are. A release is
    // told by its code, 3 + 32 = 35 without modifiers, as the final stays M.
    case MouseEncoding::urxvt: return decimalForm("\x1b[", code + 32, 'M');
    case MouseEncoding::legacy:
    case MouseEncoding::utf8: break;
    }
    const bool utf8 = modes.encoding == MouseEncoding::utf8;
    QByteArray bytes = "\x1b[M";
    // The code needs no limit check: the largest, wheelRight with all three modifiers, is 67 + 28
    // = 95, sent as the single byte 127.
    appendByteForm(bytes, code, utf8);
    appendCoordinate(bytes, column, utf8);
    appendCoordinate(bytes, row, utf8);
    return bytes;
}

} // namespace velk::term
