/*
 * Turns a terminal's byte stream into handler calls for text, control codes, escape and CSI
 * sequences and OSC strings. feed handles common input in the ground state on fast paths and sends
 * the rest through byte, the UTF-8 decoder and decoded, which drive the state machine. The state,
 * parameters, string text and half-read character live in members, so a sequence may be split
 * between reads at any byte. A fast path must have the same effect as the slow one and leaves the
 * state at ground.
 */
#include "ControlParser.h"

#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velk::term {

namespace {

constexpr quint8 escapeByte = 0x1B;
// This and the next code abort whatever sequence or string is open and are not passed to the
// handler.
constexpr quint8 cancel = 0x18;
constexpr quint8 substitute = 0x1A;
constexpr quint8 bellByte = 0x07;

bool isPrintableAscii(quint8 byte)
{
    return byte >= 0x20 && byte < 0x7F;
}

// Where the run of printable ASCII that starts at `i` ends: most output is such runs, looked
// at sixteen bytes at a time.
qsizetype printableEnd(const quint8* data, qsizetype i, qsizetype size)
{
#if defined(__SSE2__)
    // As signed bytes, printable ones are above 0x1F (bytes from 0x80 on are negative), except DEL.
    const __m128i belowSpace = _mm_set1_epi8(0x1F);
    const __m128i del = _mm_set1_epi8(0x7F);
    // The bound keeps each 16-byte load inside the buffer; the plain loop below takes the
    // remaining bytes.
    for (; i + 16 <= size; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const __m128i printable = _mm_andnot_si128(_mm_cmpeq_epi8(bytes, del), _mm_cmpgt_epi8(bytes, belowSpace));
        const int mask = _mm_movemask_epi8(printable);
        // Bit k of the mask stands for byte k, so the number of trailing ones is the number of
        // printable bytes before the first other one. With "ab" and then a line feed the low bits
        // are 011, and the run ends at i + 2.
        if (mask != 0xFFFF)
            return i + std::countr_one(static_cast<unsigned>(mask));
    }
#endif
    while (i < size && isPrintableAscii(data[i]))
        ++i;
    return i;
}

} // namespace

// The parameters, marker and intermediates need no clearing here, because enterEscape and enterCsi
// do that before they are used.
void ControlParser::reset()
{
    m_state = State::ground;
    m_decoder.reset();
    m_osc.clear();
    m_oscOverflow = false;
}

qsizetype ControlParser::feed(QByteArrayView bytes)
{
    const auto* data = reinterpret_cast<const quint8*>(bytes.data());
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    while (i < size) {
        // Checked before each step, so the return value tells the caller how many bytes were
        // taken. The flag is cleared on the way out and the state is kept, so feeding the
        // remaining bytes continues at the same point.
        if (m_paused) {
            m_paused = false;
            return i;
        }
        // A pending character rules out the fast paths, since the decoder has to see the byte that
        // completes it or cuts it short.
        if (m_state == State::ground && !m_decoder.isPending()) {
            const quint8 first = data[i];
            if (isPrintableAscii(first)) {
                const qsizetype start = i;
                i = printableEnd(data, i, size);
                m_handler.printAscii(reinterpret_cast<const char*>(data + start), i - start);
                continue;
            }
            // The common cases in ground are taken here whole; anything unusual, or cut off by the
            // end of the read, goes through the state machine byte by byte.
            if (first < 0x20 && first != escapeByte && first != cancel && first != substitute) {
                m_handler.execute(first);
                ++i;
                continue;
            }
            if (first == escapeByte) {
                if (const qsizetype next = wholeCsi(data, i, size); next > i) {
                    i = next;
                    continue;
                }
            } else if (first >= 0xC2) {
                // Bytes 0x80 to 0xBF only continue a character, and 0xC0 and 0xC1 could only begin
                // an overlong one, so neither gets here.
                if (const qsizetype next = wholeCharacter(data, i, size); next > i) {
                    i = next;
                    continue;
                }
            }
        }
        if (m_state == State::osc) {
            // The bulk of a long string is copied in one go.
            const qsizetype start = i;
            // Bytes from 0x80 on are copied undecoded, so the handler receives the string as raw
            // bytes. The byte that stops the loop goes to byte below, which ends the string or
            // drops that control.
            while (i < size && data[i] >= 0x20)
                ++i;
            // A string over the limit is dropped whole: the rest is still read up to its
            // terminator, but finishOsc dispatches nothing.
            if (!m_oscOverflow) {
                if (m_osc.size() + (i - start) > maxOscLength)
                    m_oscOverflow = true;
                else
                    m_osc.append(reinterpret_cast<const char*>(data + start), i - start);
            }
            // Without this, the call below would read past the end.
            if (i == size)
                break;
        }
        byte(data[i++]);
    }
    // A pause requested during the last step has nothing left to hold back, and a flag left set
    // would make the next call return 0 at once.
    m_paused = false;
    return size;
}

// Returns the index after the sequence, or i if it cannot be handled here. Giving up has no
// visible effect: the handler is called only at the very end, and enterCsi clears the overwritten
// m_params when the slow path starts over.
qsizetype ControlParser::wholeCsi(const quint8* data, qsizetype i, qsizetype size)
{
    // ESC [ [marker] digits ; : ... final, all in this read and nothing unusual inside.
    qsizetype at = i + 1;
    if (at >= size || data[at] != '[')
        return i;
    ++at;
    char marker = 0;
    if (at < size && data[at] >= 0x3C && data[at] <= 0x3F) {
        marker = static_cast<char>(data[at]);
        ++at;
    }
    ControlParams& params = m_params;
    params.count = 0;
    params.subMask = 0;
    int value = ControlParams::omitted;
    bool started = false;
    while (at < size) {
        const quint8 c = data[at++];
        if (c >= '0' && c <= '9') {
            // The inner max starts the first digit from 0 instead of the omitted marker, and the
            // outer min caps long numbers so they cannot overflow.
            value = std::min(std::max(value, 0) * 10 + (c - '0'), ControlParams::maxValue);
            started = true;
        } else if (c == ';' || c == ':') {
            // One slot is held back for the value before the final byte. Longer lists go to the
            // slow path, which drops the excess.
            if (params.count >= ControlParams::maxCount - 1)
                return i;
            params.values[static_cast<size_t>(params.count++)] = value;
            // The bit belongs to the value after the colon. "38:5:196m" stores 38, 5 and 196 and
            // sets bits 1 and 2, giving a mask of 6.
            if (c == ':')
                params.subMask |= 1u << params.count;
            value = ControlParams::omitted;
            started = true;
        } else if (c >= 0x40 && c <= 0x7E) {
            // "m" alone has no parameters, while "1;m" has two, the second one omitted.
            if (started)
                params.values[static_cast<size_t>(params.count++)] = value;
            m_handler.csiDispatch(params, marker, 0, static_cast<char>(c));
            return at;
        } else {
            return i;
        }
    }
    return i;
}

qsizetype ControlParser::wholeCharacter(const quint8* data, qsizetype i, qsizetype size)
{
    // A well-formed two- or three-byte character.
    const quint8 lead = data[i];
    if (lead <= 0xDF) {
        if (i + 1 >= size || (data[i + 1] & 0xC0) != 0x80)
            return i;
        // For example C3 A9 gives 3 << 6 | 0x29, which is U+00E9.
        const char32_t c = ((lead & 0x1Fu) << 6) | (data[i + 1] & 0x3Fu);
        // U+0080..U+009F: a C1 control's code written as a character, shown as nothing.
        if (c >= 0xA0)
            m_handler.print(c);
        return i + 2;
    }
    if (lead <= 0xEF) {
        if (i + 2 >= size || (data[i + 1] & 0xC0) != 0x80 || (data[i + 2] & 0xC0) != 0x80)
            return i;
        const char32_t c = ((lead & 0x0Fu) << 12) | ((data[i + 1] & 0x3Fu) << 6) | (data[i + 2] & 0x3Fu);
        // Overlong forms and surrogates are not valid UTF-8, so they are left to the decoder.
        if (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))
            return i;
        m_handler.print(c);
        return i + 3;
    }
    // Four-byte characters and invalid lead bytes also go to the decoder.
    return i;
}

void ControlParser::byte(quint8 byte)
{
    switch (m_state) {
    case State::osc:
        if (byte == bellByte) {
            finishOsc(OscTerminator::bell);
            m_state = State::ground;
        } else if (byte == escapeByte) {
            // ESC ends the string (ESC \ is the usual terminator); whatever follows is a new escape.
            finishOsc(OscTerminator::stringTerminator);
            enterEscape();
        } else if (byte == cancel || byte == substitute) {
            m_osc.clear();
            m_oscOverflow = false;
            m_state = State::ground;
        }
        return;
    case State::dcs:
    // The contents of both kinds of string are discarded; only ESC, cancel and substitute have an
    // effect. The "\" of a usual terminator then arrives as an ordinary escape.
    case State::ignoredString:
        if (byte == escapeByte)
            enterEscape();
        else if (byte == cancel || byte == substitute)
            m_state = State::ground;
        return;
    default:
        break;
    }

    // An ASCII byte also passes through the decoder while a character is pending. One byte may
    // yield no code point yet or as many as two.
    if (byte >= 0x80 || m_decoder.isPending()) {
        char32_t out[2];
        const int count = m_decoder.decode(byte, out);
        for (int k = 0; k < count; ++k)
            decoded(out[k]);
        return;
    }
    decoded(byte);
}

void ControlParser::decoded(char32_t c)
{
    // Controls act even in the middle of an escape or CSI sequence. Most leave the state alone, so
    // the sequence goes on after them.
    if (c < 0x20 || c == 0x7F) {
        control(c);
        return;
    }
    switch (m_state) {
    case State::ground:
        // U+0080..U+009F are C1 controls only in their 8-bit form, which UTF-8 output does not
        // have: written as characters they neither act nor show (U+0090 would otherwise start a
        // device control string that swallows everything up to a terminator).
        if (c >= 0x80 && c < 0xA0)
            return;
        if (c < 0x80) {
            const char ascii = static_cast<char>(c);
            m_handler.printAscii(&ascii, 1);
        } else {
            m_handler.print(c);
        }
        return;
    case State::escape:
    case State::escapeIntermediate:
        if (c >= 0x20 && c <= 0x2F) {
            // Only the last intermediate is kept, and the count lets a sequence with several be
            // dropped. ESC ( B is dispatched with "(" and "B".
            m_intermediate = static_cast<char>(c);
            ++m_intermediateCount;
            m_state = State::escapeIntermediate;
            return;
        }
        if (c >= 0x30 && c <= 0x7E) {
            // These characters open a string or CSI only directly after ESC; after an intermediate
            // they are ordinary final characters.
            if (m_state == State::escape) {
                switch (c) {
                case '[': enterCsi(); return;
                case ']':
                    m_osc.clear();
                    m_oscOverflow = false;
                    m_state = State::osc;
                    return;
                case 'P': m_state = State::dcs; return;
                case 'X':
                case '^':
                case '_': m_state = State::ignoredString; return;
                default: break;
                }
            }
            m_state = State::ground;
            if (m_intermediateCount <= 1)
                m_handler.escapeDispatch(m_intermediate, static_cast<char>(c));
            return;
        }
        m_state = State::ground; // not a valid escape: dropped
        return;
    case State::csiEntry:
    case State::csiParam:
    case State::csiIntermediate:
    case State::csiIgnore:
        if (c >= 0x80) {
            // A character outside ASCII spoils the sequence, but it is still read up to its final
            // byte so that its remainder is not printed as text.
            m_state = State::csiIgnore;
            return;
        }
        csiByte(static_cast<quint8>(c));
        return;
    default:
        return;
    }
}

void ControlParser::control(char32_t c)
{
    switch (c) {
    case escapeByte: enterEscape(); return;
    case cancel:
    case substitute: m_state = State::ground; return;
    case 0x7F: return; // DEL is ignored everywhere
    default: break;
    }
    m_handler.execute(c);
}

void ControlParser::enterEscape()
{
    m_state = State::escape;
    m_intermediate = 0;
    m_intermediateCount = 0;
}

void ControlParser::enterCsi()
{
    m_state = State::csiEntry;
    m_params.count = 0;
    m_params.subMask = 0;
    m_paramStarted = false;
    m_marker = 0;
    m_intermediate = 0;
    m_intermediateCount = 0;
}

// Receives only 0x20 to 0x7E, since decoded has already taken out controls, DEL and everything
// above ASCII.
void ControlParser::csiByte(quint8 c)
{
    if (c >= 0x40 && c <= 0x7E) {
        // Saved first because the next line overwrites the state that decides whether the sequence
        // is dropped.
        const State state = m_state;
        m_state = State::ground;
        if (state == State::csiIgnore || m_intermediateCount > 1)
            return;
        // Counts the value still open at the final byte. After "1;2" the count is 1 with 2 in the
        // second slot, and this makes it 2.
        if (m_paramStarted && m_params.count < ControlParams::maxCount)
            ++m_params.count;
        m_handler.csiDispatch(m_params, m_marker, m_intermediate, static_cast<char>(c));
        return;
    }
    if (m_state == State::csiIgnore)
        return;
    if (c >= 0x20 && c <= 0x2F) {
        m_intermediate = static_cast<char>(c);
        ++m_intermediateCount;
        m_state = State::csiIntermediate;
        return;
    }
    if (m_state == State::csiIntermediate) {
        m_state = State::csiIgnore; // parameters after an intermediate
        return;
    }
    // A marker is valid only as the first character: "?25h" gets marker "?" and value 25, while
    // "2?5h" is ignored.
    if (c >= 0x3C && c <= 0x3F) {
        if (m_state == State::csiEntry)
            m_marker = static_cast<char>(c);
        else
            m_state = State::csiIgnore;
        m_state = m_state == State::csiIgnore ? State::csiIgnore : State::csiParam;
        return;
    }
    m_state = State::csiParam;
    // Parameters past the last kept one are read and dropped.
    const bool keep = m_params.count < ControlParams::maxCount;
    // The first parameter character opens slot 0. A leading ";" therefore leaves an omitted first
    // value and does not lose it.
    if (!m_paramStarted) {
        m_paramStarted = true;
        if (keep)
            m_params.values[static_cast<size_t>(m_params.count)] = ControlParams::omitted;
    }
    if (c >= '0' && c <= '9') {
        if (keep) {
            int& value = m_params.values[static_cast<size_t>(m_params.count)];
            value = std::min(std::max(value, 0) * 10 + (c - '0'), ControlParams::maxValue);
        }
        return;
    }
    // ';' or ':' closes the current value.
    if (keep)
        ++m_params.count;
    // The next slot is opened as omitted before any digit arrives, and only while there is room,
    // so neither the array nor the mask is written past maxCount.
    if (m_params.count < ControlParams::maxCount) {
        m_params.values[static_cast<size_t>(m_params.count)] = ControlParams::omitted;
        if (c == ':')
            m_params.subMask |= 1u << m_params.count;
    }
}

void ControlParser::finishOsc(OscTerminator terminator)
{
    // Both members are cleared whether or not the string was dispatched, so nothing carries over
    // into the next one.
    if (!m_oscOverflow)
        m_handler.oscDispatch(m_osc, terminator);
    m_osc.clear();
    m_oscOverflow = false;
}

} // namespace velk::term
