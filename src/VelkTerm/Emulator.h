#pragma once

#include "Cell.h"
#include "KeyboardModeTracker.h"
#include "LineNumber.h"
#include "OscReassembler.h"
#include "RepeatRewriter.h"
#include "ScrollbackBuffer.h"
#include "TerminalDamage.h"
#include "TerminalKey.h"

#include <QByteArray>
#include <QObject>
#include <QStringList>

#include <vector>

struct VTerm;
struct VTermScreen;

namespace velk::term {

// An xterm-256color screen over libvterm: bytes from the program go in, cells, rows, damage, title,
// folder reports and bell come out, and key presses come back as bytes through outputReady.
// Keeps the lines that scroll off in its own compact scroll-back ring. GUI thread; owned by Terminal.
class Emulator : public QObject {
    Q_OBJECT

public:
    static constexpr int defaultScrollbackLines = 10000;

    Emulator(int rows, int columns, int scrollbackLines = defaultScrollbackLines,
             QObject* parent = nullptr);
    ~Emulator() override;

    int rows() const { return m_rows; }
    int columns() const { return m_columns; }
    void resize(int rows, int columns);

    void feed(QByteArrayView bytes);

    void sendKey(TerminalKey key, KeyModifiers modifiers = {});
    void sendText(QStringView text, KeyModifiers modifiers = {});
    // Wraps the text in bracketed-paste markers when the program asked for them.
    void paste(QStringView text);

    QString title() const { return m_title; }
    bool isAlternateScreen() const { return m_alternateScreen; }
    bool isCursorVisible() const { return m_cursorVisible; }
    int cursorRow() const;
    int cursorColumn() const;

    int scrollbackCount() const { return m_scrollback.size(); }
    LineNumber firstRetainedLine() const { return {m_linesScrolledOff - m_scrollback.size()}; }
    LineNumber firstScreenLine() const { return {m_linesScrolledOff}; }
    LineNumber lastLine() const { return firstScreenLine() + (m_rows - 1); }

    // How many lines the view is scrolled back from the live screen; new output keeps the
    // scrolled-back text in place.
    int displayOffset() const { return m_displayOffset; }
    void setDisplayOffset(int offset);

    LineNumber lineAtVisibleRow(int row) const { return firstScreenLine() + (row - m_displayOffset); }
    qint64 visibleRowOfLine(LineNumber line) const { return line - firstScreenLine() + m_displayOffset; }

    // Exactly columns() cells; blank ones for a line that is no longer kept.
    void lineCells(LineNumber line, std::vector<Cell>& out) const;
    // The line's text without trailing blanks; a wide character is one character.
    QString lineText(LineNumber line) const;
    // The rows on display, top to bottom, each without trailing blanks.
    QStringList visibleRows() const;

    // Returns what changed on display since the last call and forgets it.
    TerminalDamage takeDamage();

Q_SIGNALS:
    void outputReady(const QByteArray& bytes);
    void titleChanged(const QString& title);
    // The text of an OSC 7 report, normally a file:// URL.
    void currentDirectoryReported(const QString& url);
    void bell();
    void displayOffsetChanged(int offset);

private:
    struct Callbacks;
    friend struct Callbacks;

    void markRows(int firstRow, int lastRow, int firstColumn, int lastColumn);
    void markAll();
    void pushScrollbackLine(int columns, const void* cells);
    bool popScrollbackLine(int columns, void* cells);
    void flushOutput();
    void clampSavedCursor();

    VTerm* m_vterm = nullptr;
    VTermScreen* m_screen = nullptr;
    int m_rows;
    int m_columns;
    OscReassembler m_reassembler;
    KeyboardModeTracker m_keyboardModes;
    RepeatRewriter m_repeatRewriter;
    QByteArray m_rewriteBuffer;
    ScrollbackBuffer m_scrollback;
    qint64 m_linesScrolledOff = 0;
    int m_displayOffset = 0;
    TerminalDamage m_damage;
    QByteArray m_pendingOutput;
    QString m_title;
    bool m_alternateScreen = false;
    bool m_cursorVisible = true;
    std::vector<Cell> m_cellBuffer;
};

} // namespace velk::term
