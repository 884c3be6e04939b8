#include "OscReassembler.h"

#include <algorithm>

namespace velk::term {

namespace {

constexpr char esc = '\x1b';
constexpr char bel = '\x07';
constexpr char can = '\x18';
constexpr char sub = '\x1a';
constexpr qsizetype maxHeldControlSequence = 64;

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
    // An unfinished control sequence waits too, so whoever reads the bytes next sees it whole.
    const qsizetype csi = data.lastIndexOf(QByteArrayView("\x1b[", 2));
    if (csi >= 0 && data.size() - csi <= maxHeldControlSequence) {
        const QByteArrayView body = data.sliced(csi + 2);
        if (std::all_of(body.begin(), body.end(), [](char c) { return c >= 0x20 && c <= 0x3f; }))
            return csi;
    }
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
