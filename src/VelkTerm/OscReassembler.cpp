#include "OscReassembler.h"

namespace velk::term {

namespace {

constexpr char esc = '\x1b';
constexpr char bel = '\x07';
constexpr char can = '\x18';
constexpr char sub = '\x1a';

} // namespace

qsizetype OscReassembler::unfinishedTailStart(QByteArrayView data)
{
    if (data.isEmpty())
        return -1;
    const qsizetype start = data.lastIndexOf(QByteArrayView("\x1b]", 2));
    if (start >= 0 && !isTerminated(data.sliced(start + 2)))
        return start;
    if (data.back() == esc)
        return data.size() - 1;
    return -1;
}

bool OscReassembler::isTerminated(QByteArrayView body)
{
    for (qsizetype i = 0; i < body.size(); ++i) {
        const char c = body[i];
        // BEL or ST ends the string; CAN and SUB abort it. Either way libvterm sees all of it at once.
        if (c == bel || c == can || c == sub || (c == esc && i + 1 < body.size() && body[i + 1] == '\\'))
            return true;
    }
    return false;
}

} // namespace velk::term
