#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace velk {

// Cuts a byte stream into lines at each line feed, whatever sizes its pieces arrive in. A line may
// not grow past the limit, so a peer that never sends a line feed cannot make it grow without end.
class LineSplitter {
public:
    explicit LineSplitter(qsizetype maxLineBytes);

    // False once the unfinished line is longer than the limit; the splitter then takes nothing more.
    bool append(QByteArrayView bytes);
    // The next complete line, without its line feed.
    std::optional<QByteArray> takeLine();
    // What follows the last line feed, for the end of the stream; nothing when that is empty.
    std::optional<QByteArray> takeRest();

    bool overflowed() const { return m_overflowed; }

private:
    qsizetype m_maxLineBytes;
    QByteArray m_buffer;
    // Where the unread part of the buffer starts; the read part is dropped once no line is left,
    // so taking many short lines from one large piece does not move the rest once per line.
    qsizetype m_start = 0;
    bool m_overflowed = false;
};

} // namespace velk
