/*
 * Picks agent requests out of a terminal's output with a four-state machine that works byte by
 * byte. feed() gathers the body between ESC "]" and its terminator, and finishSequence() puts it
 * through prefix, base64, JSON and token checks before calling onRequest. State and partial body
 * live in members, which is what lets a sequence span several chunks. A failed check drops the
 * sequence, and only a wrong token is logged.
 */
#include "VelkAskOSCScanner.h"

#include "Log.h"

#include <cstring>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

constexpr char esc = '\x1b';
constexpr char bel = '\x07';
constexpr QByteArrayView bodyPrefix{"7726;Velk;"};

// Comparison time does not depend on where the texts differ.
bool sameSecret(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    // Differences are gathered with OR and examined once at the end; returning at the first
    // mismatch would make the time depend on its position.
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

bool isPaddedBase64(QByteArrayView text)
{
    // Unpadded text is refused: "e30=" passes, "e30" does not. The position of "=" is not checked
    // here and is left to the strict decoding in finishSequence().
    if (text.isEmpty() || text.size() % 4 != 0)
        return false;
    for (char c : text) {
        const bool alphabet = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
            || c == '+' || c == '/' || c == '=';
        if (!alphabet)
            return false;
    }
    return true;
}

} // namespace

VelkAskOSCScanner::VelkAskOSCScanner(QByteArray token)
    : m_token(std::move(token))
{
}

// The buffer is emptied with resize(0), never clear(), so it keeps its storage: every byte of every
// terminal passes through here, and only a body longer than all earlier ones allocates.
void VelkAskOSCScanner::feed(QByteArrayView bytes)
{
    const char* next = bytes.data();
    const char* const end = next + bytes.size();
    while (next != end) {
        if (m_state == State::idle) {
            // Nearly all output is outside any sequence: skip to the next escape at memchr's speed.
            next = static_cast<const char*>(std::memchr(next, esc, static_cast<size_t>(end - next)));
            if (!next)
                return;
            m_state = State::sawEsc;
            ++next;
            continue;
        }
        const char byte = *next++;
        switch (m_state) {
        case State::idle:
            // The idle state is handled before the switch; this case only completes the
            // enumeration.
            break;
        case State::sawEsc:
            if (byte == ']') {
                m_buffer.resize(0);
                m_state = State::inOsc;
            } else {
                m_state = State::idle;
            }
            break;
        case State::inOsc:
            if (byte == esc) {
                m_state = State::oscSawEsc;
            } else if (byte == bel) {
                finishSequence();
                // The limit covers the prefix too. A body of exactly 16384 bytes can still be
                // finished, and one more byte abandons it; after the 10-byte prefix that leaves
                // room for 16372 base64 characters, or 12279 bytes of JSON.
                m_state = State::idle;
            } else if (m_buffer.size() >= maxOscLength) {
                m_buffer.resize(0);
                m_state = State::idle;
            } else {
                m_buffer.append(byte);
            }
            break;
        case State::oscSawEsc:
            if (byte == '\\') {
                finishSequence();
                m_state = State::idle;
            } else {
                m_buffer.resize(0);
                // A lone ESC ends the body unfinished, but a second ESC may itself open a new
                // sequence.
                m_state = byte == esc ? State::sawEsc : State::idle;
            }
            break;
        }
    }
}

void VelkAskOSCScanner::finishSequence()
{
    const auto emptyBuffer = [this] { m_buffer.resize(0); };
    if (!m_buffer.startsWith(bodyPrefix)) {
        emptyBuffer();
        return;
    }
    // For the body "7726;Velk;e30=" this leaves "e30=", which decodes to "{}". The view points
    // into m_buffer, so it must not be used once the buffer is emptied.
    const QByteArrayView encoded = QByteArrayView(m_buffer).sliced(bodyPrefix.size());
    if (!isPaddedBase64(encoded)) {
        emptyBuffer();
        return;
    }
    const auto decoded = QByteArray::fromBase64Encoding(encoded.toByteArray(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    emptyBuffer();
    if (!decoded)
        return;
    auto request = velkAskRequestFromJson(decoded.decoded);
    if (!request)
        return;
    // A missing token becomes empty text and then fails the comparison like a wrong one.
    const QByteArray given = request->token.value_or(QString()).toUtf8();
    // The empty case is tested separately, because two empty texts would compare as equal and let
    // requests without a token through.
    if (m_token.isEmpty() || !sameSecret(given, m_token)) {
        qCWarning(lcAgentChannel).noquote() << u"in-band request "_s + request->id
                + u" dropped: it does not carry this terminal's token"_s;
        return;
    }
    if (onRequest)
        onRequest(*request);
}

} // namespace velk
