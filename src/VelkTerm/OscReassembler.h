#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace velk::term {

// libvterm 0.1 forgets an OSC string whose start came in an earlier write, so an unterminated
// ESC ] tail (or a lone trailing ESC that may begin one) waits here and goes out in front of the
// next chunk. A tail longer than the cap is let through as it is. An unfinished CSI tail waits
// too, so the control sequences handed on are whole.
class OscReassembler {
public:
    static constexpr qsizetype maxHeldBytes = 1024 * 1024;

    // Calls sink with the bytes that may be parsed now (possibly none, possibly twice).
    template <class Sink>
    void process(QByteArrayView chunk, Sink&& sink);

    qsizetype heldBytes() const { return m_held.size(); }

private:
    static qsizetype unfinishedTailStart(QByteArrayView data);
    static bool isTerminated(QByteArrayView body);

    QByteArray m_held;
};

template <class Sink>
void OscReassembler::process(QByteArrayView chunk, Sink&& sink)
{
    QByteArrayView data = chunk;
    QByteArray joined;
    if (!m_held.isEmpty()) {
        joined = std::move(m_held);
        m_held = {};
        joined.append(chunk);
        data = joined;
    }
    const qsizetype tail = unfinishedTailStart(data);
    if (tail < 0 || data.size() - tail > maxHeldBytes) {
        sink(data);
        return;
    }
    if (tail > 0)
        sink(data.first(tail));
    m_held = data.sliced(tail).toByteArray();
}

} // namespace velk::term
