#pragma once

#include "Utf8Decoder.h"

#include <QByteArray>
#include <QByteArrayView>

#include <array>

namespace velk::term {

// The numbers of one control sequence. At most maxCount are kept (later ones are ignored) and each
// is capped, so no sequence can make the parser grow or overflow.
struct ControlParams {
    static constexpr int maxCount = 32;
    static constexpr int maxValue = 65535;
    static constexpr int omitted = -1;

    std::array<int, maxCount> values{};
    quint32 subMask = 0; // bit i: values[i] followed a ':' (a sub-parameter of the one before)
    int count = 0;

    int raw(int index) const { return index < count ? values[static_cast<size_t>(index)] : omitted; }
    // The value, or `fallback` when it is missing or zero (how most sequences read their numbers).
    int at(int index, int fallback) const
    {
        const int value = raw(index);
        return value <= 0 ? fallback : value;
    }
    bool isSub(int index) const { return index < count && (subMask >> index) & 1u; }
};

// How an operating system command ended: BEL, or ESC (normally ESC \, the string terminator).
// A reply to the command ends the same way.
enum class OscTerminator : quint8 { bell, stringTerminator };

// What the parser found, in order. Printable ASCII arrives in runs; everything else one by one.
class ControlHandler {
public:
    virtual ~ControlHandler() = default;
    virtual void printAscii(const char* text, qsizetype length) = 0;
    virtual void print(char32_t character) = 0;
    // C0 controls, except ESC, CAN and SUB, which start or cancel sequences.
    virtual void execute(char32_t control) = 0;
    virtual void escapeDispatch(char intermediate, char final) = 0;
    // `marker` is the private marker ('?', '>', '<', '=') or 0; `intermediate` the last intermediate or 0.
    virtual void csiDispatch(const ControlParams& params, char marker, char intermediate, char final) = 0;
    virtual void oscDispatch(QByteArrayView data, OscTerminator terminator) = 0;
};

// A byte-level parser after the DEC/ANSI state machine: ground, escape, control sequences, operating
// system commands, device control and SOS/PM/APC strings. Output text is decoded as UTF-8 across
// calls; in UTF-8 there are no 8-bit C1 controls, so only their 7-bit ESC forms act. Device control
// and SOS/PM/APC strings are consumed and dropped.
class ControlParser {
public:
    static constexpr qsizetype maxOscLength = 1024 * 1024;

    explicit ControlParser(ControlHandler& handler)
        : m_handler(handler)
    {
    }

    // Parses the bytes up to their end, or to the end of the sequence or text during which the
    // handler asked for a pause; returns how many it took. What is left is fed again later.
    qsizetype feed(QByteArrayView bytes);
    void pause() { m_paused = true; }
    void reset();

private:
    enum class State : quint8 {
        ground,
        escape,
        escapeIntermediate,
        csiEntry,
        csiParam,
        csiIntermediate,
        csiIgnore,
        osc,
        dcs, // device control: parameters and data alike are dropped
        ignoredString, // SOS, PM, APC
    };

    void decoded(char32_t codePoint);
    void control(char32_t code);
    void byte(quint8 byte);
    // Fast paths from ground: return where the sequence ended, or `i` to leave it to byte().
    qsizetype wholeCsi(const quint8* data, qsizetype i, qsizetype size);
    qsizetype wholeCharacter(const quint8* data, qsizetype i, qsizetype size);
    void enterEscape();
    void enterCsi();
    void csiByte(quint8 byte);
    void finishOsc(OscTerminator terminator);

    ControlHandler& m_handler;
    Utf8Decoder m_decoder;
    State m_state = State::ground;
    ControlParams m_params;
    bool m_paramStarted = false;
    char m_marker = 0;
    char m_intermediate = 0;
    int m_intermediateCount = 0;
    QByteArray m_osc;
    bool m_oscOverflow = false;
    bool m_paused = false;
};

} // namespace velk::term
