#pragma once

#include <QtGlobal>

namespace velk::term {

// Turns a byte stream into code points one byte at a time, so a character split across two reads
// comes out whole. Malformed input (stray continuation bytes, overlong forms, surrogates, values past
// U+10FFFF, a sequence cut short) becomes U+FFFD, one per maximal bad subpart.
class Utf8Decoder {
public:
    static constexpr char32_t replacement = 0xFFFD;

    // Returns how many code points `byte` completed (0, 1 or 2) into out[0..].
    // Two when a pending sequence was cut short by a byte that starts something new.
    int decode(quint8 byte, char32_t out[2]);

    bool isPending() const { return m_remaining > 0; }
    void reset() { m_remaining = 0; }

private:
    int start(quint8 byte, char32_t* out);

    char32_t m_codePoint = 0;
    int m_remaining = 0;
    quint8 m_lower = 0x80; // the allowed range of the next continuation byte
    quint8 m_upper = 0xBF;
};

} // namespace velk::term
