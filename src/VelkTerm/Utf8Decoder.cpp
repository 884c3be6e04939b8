#include "Utf8Decoder.h"

namespace velk::term {

int Utf8Decoder::decode(quint8 byte, char32_t out[2])
{
    if (m_remaining == 0)
        return start(byte, out);
    if (byte < m_lower || byte > m_upper) {
        // The pending sequence is bad; this byte is looked at again on its own.
        m_remaining = 0;
        out[0] = replacement;
        return 1 + start(byte, out + 1);
    }
    m_lower = 0x80;
    m_upper = 0xBF;
    m_codePoint = (m_codePoint << 6) | (byte & 0x3Fu);
    if (--m_remaining > 0)
        return 0;
    out[0] = m_codePoint;
    return 1;
}

int Utf8Decoder::start(quint8 byte, char32_t* out)
{
    if (byte < 0x80) {
        out[0] = byte;
        return 1;
    }
    // The allowed second-byte ranges rule out overlong forms, surrogates and values past U+10FFFF.
    // Every lead sets its own: a narrow range left by an earlier lead would refuse good characters.
    m_lower = 0x80;
    m_upper = 0xBF;
    if (byte >= 0xC2 && byte <= 0xDF) {
        m_remaining = 1;
        m_codePoint = byte & 0x1Fu;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
        m_remaining = 2;
        m_codePoint = byte & 0x0Fu;
        m_lower = byte == 0xE0 ? 0xA0 : 0x80;
        m_upper = byte == 0xED ? 0x9F : 0xBF;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
        m_remaining = 3;
        m_codePoint = byte & 0x07u;
        m_lower = byte == 0xF0 ? 0x90 : 0x80;
        m_upper = byte == 0xF4 ? 0x8F : 0xBF;
    } else {
        out[0] = replacement;
        return 1;
    }
    return 0;
}

} // namespace velk::term
