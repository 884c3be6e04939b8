#pragma once

#include <Velk/AgentChannel/VelkAskRequest.h>

#include <QByteArray>
#include <QByteArrayView>

#include <functional>

namespace velk {

// Finds agent requests printed into a terminal: ESC "]" "7726;Velk;" base64(JSON) ended by BEL or
// ESC "\". It only observes the child's output (the emulator gets the same bytes first), keeps its
// state between chunks so a sequence may be split anywhere, and hands on only requests that carry
// the terminal's token: anything else a program prints, a file shown with cat or text from a remote
// host could otherwise open pages and ask questions in the user's name. One per terminal view,
// fed and calling back on the main thread.
class VelkAskOSCScanner {
public:
    enum class State { idle, sawEsc, inOsc, oscSawEsc };

    // The largest body kept; a longer sequence is abandoned.
    static constexpr qsizetype maxOscLength = 16384;

    // `token` is the terminal's VELK_TOKEN; with an empty token every request is dropped.
    explicit VelkAskOSCScanner(QByteArray token = {});

    std::function<void(const VelkAskRequest&)> onRequest;

    void setToken(QByteArray token) { m_token = std::move(token); }
    // Any run of bytes, split anywhere; may call onRequest any number of times.
    void feed(QByteArrayView bytes);
    State state() const { return m_state; }

private:
    void finishSequence();

    State m_state = State::idle;
    QByteArray m_buffer;
    QByteArray m_token;
};

} // namespace velk
