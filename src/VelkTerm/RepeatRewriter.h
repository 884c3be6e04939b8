#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace velk::term {

// Rewrites REP (CSI n b, "repeat the preceding character") into the repeated character itself.
// libvterm 0.1 loops forever on a REP with no preceding character and writes past the row on some
// others, so program output (or a binary file shown with cat) could hang or crash the terminal.
// A REP right after a printable character, as curses sends it, becomes that character n times
// (bounded); any other REP is dropped. Input must hold whole control sequences (OscReassembler).
class RepeatRewriter {
public:
    // Returns `data` itself when it holds no REP, else a rewritten copy in `storage`.
    QByteArrayView rewrite(QByteArrayView data, QByteArray& storage, qsizetype maxRepeat);

private:
    QByteArray m_lastCharacter; // the printable character that ended the previous chunk
};

} // namespace velk::term
