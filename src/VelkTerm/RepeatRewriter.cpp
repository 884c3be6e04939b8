/*
 * Expands the repeat control sequence (ESC [ count b) into literal copies of the character before
 * it. Chunks without one come back as a view of the input, uncopied; otherwise the result is a
 * view of the caller's storage, so that buffer must outlive its use. The last character is
 * remembered between calls, so chunks must arrive in stream order.
 */
#include "RepeatRewriter.h"

#include <algorithm>

namespace velk::term {

namespace {

bool isParameter(char c)
{
    return (c >= '0' && c <= '9') || c == ';';
}

// The printable character that ends `text`: one ASCII byte, or one whole UTF-8 sequence.
QByteArrayView trailingCharacter(QByteArrayView text)
{
    if (text.isEmpty())
        return {};
    const auto last = static_cast<unsigned char>(text.back());
    if (last >= 0x20 && last < 0x7f)
        return text.last(1);
    qsizetype start = text.size() - 1;
    while (start > 0 && text.size() - start < 4 && (static_cast<unsigned char>(text[start]) & 0xc0) == 0x80)
        --start;
    const auto lead = static_cast<unsigned char>(text[start]);
    const qsizetype length = lead >= 0xf0 && lead < 0xf8 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc2 && lead < 0xe0 ? 2 : 0;
    // A truncated sequence fails this length test: E2 82 has a lead asking for 3 bytes but only 2
    // are there, so nothing is returned.
    return length == text.size() - start ? text.sliced(start) : QByteArrayView();
}

// The text character that ends `text`, unless its last bytes are an escape or control sequence
// (an SGR's final "m" is no character to repeat).
QByteArrayView characterBefore(QByteArrayView text)
{
    const qsizetype escape = text.lastIndexOf('\x1b');
    if (escape >= 0) {
        const QByteArrayView rest = text.sliced(escape + 1);
        if (rest.size() <= 1)
            return {};
        // After "ESC[31m" only parameter bytes precede the final one, so there is no character; in
        // "ESC[31mx" the "m" breaks the run and "x" counts as text.
        if (rest[0] == '[' && std::all_of(rest.begin() + 1, rest.end() - 1, [](char c) { return c >= 0x20 && c <= 0x3f; }))
            return {};
    }
    return trailingCharacter(text);
}

} // namespace

QByteArrayView RepeatRewriter::rewrite(QByteArrayView data, QByteArray& storage, qsizetype maxRepeat)
{
    qsizetype copied = 0;
    bool rewritten = false;
    for (qsizetype i = data.indexOf('\x1b'); i >= 0 && i + 2 < data.size(); i = data.indexOf('\x1b', i + 1)) {
        if (data[i + 1] != '[')
            continue;
        qsizetype end = i + 2;
        while (end < data.size() && isParameter(data[end]))
            ++end;
        // A sequence cut off by the end of the chunk is passed through unchanged.
        if (end >= data.size() || data[end] != 'b')
            continue;
        if (!rewritten) {
            storage.clear();
            rewritten = true;
        }
        storage.append(data.sliced(copied, i - copied));
        const QByteArray character =
            i > 0 ? characterBefore(data.first(i)).toByteArray() : (copied == 0 ? m_lastCharacter : QByteArray());
        if (!character.isEmpty()) {
            const QByteArrayView parameter = data.sliced(i + 2, end - i - 2);
            const qsizetype separator = parameter.indexOf(';');
            bool ok = false;
            qsizetype count = (separator < 0 ? parameter : parameter.first(separator)).toLongLong(&ok);
            // A missing, zero or overflowing count repeats once. "a" followed by ESC[3b becomes
            // "aaaa".
            count = std::clamp<qsizetype>(ok && count > 0 ? count : 1, 1, maxRepeat);
            for (qsizetype n = 0; n < count; ++n)
                storage.append(character);
        }
        copied = end + 1;
        i = end;
    }
    if (rewritten)
        storage.append(data.sliced(copied));
    const QByteArrayView result = rewritten ? QByteArrayView(storage) : data;
    const QByteArrayView tail = characterBefore(result);
    // Taken from the expanded result, so a chunk ending in a repeat still leaves its character; an
    // empty chunk keeps the earlier one.
    if (!result.isEmpty())
        m_lastCharacter = tail.toByteArray();
    return result;
}

} // namespace velk::term
