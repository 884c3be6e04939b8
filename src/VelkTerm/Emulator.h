#pragma once

#include "Cell.h"
#include "ControlParser.h"
#include "KeyboardModes.h"
#include "LineNumber.h"
#include "MouseEvent.h"
#include "MouseModes.h"
#include "ReportPlace.h"
#include "ReportedColors.h"
#include "ScreenGrid.h"
#include "ScreenMutex.h"
#include "ScrollbackBuffer.h"
#include "StyleTable.h"
#include "TerminalDamage.h"
#include "TerminalKey.h"

#include <QByteArray>
#include <QObject>
#include <QStringList>

#include <array>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace velk::term {

// An xterm-256color screen: bytes from the program go in, cells, rows, damage, title, folder
// reports and bell come out, and key presses come back as bytes through outputReady. Lines that
// scroll off the top are kept in a compact scroll-back ring. Owned by Terminal, which feeds it on
// the terminal's reading thread while the GUI thread reads, types and resizes: every public call
// holds the emulator's lock, so a reader sees the screen as it was between two slices of output
// (feed() takes the lock for a bounded amount of work at a time; see there).
// Signals from feed() are emitted on the feeding thread (queued to receivers on other threads).
class Emulator : public QObject, private ControlHandler {
    Q_OBJECT

public:
    static constexpr int defaultScrollbackLines = 10000;
    // Far beyond any screen; keeps a line's cells countable in 16 bits in the scroll-back.
    static constexpr int maxRows = 2000;
    static constexpr int maxColumns = 4000;
    // Longer titles are cut: every tab, row and card that shows one measures it whole.
    static constexpr qsizetype maxTitleLength = 1024;

    enum class CursorShape { block, underline, bar };

    Emulator(int rows, int columns, int scrollbackLines = defaultScrollbackLines,
             QObject* parent = nullptr);
    ~Emulator() override;

    // Only resize() changes these, on the GUI thread.
    int rows() const { return m_rows; }
    int columns() const { return m_columns; }
    // Wrapped lines are re-wrapped to the new width, on screen and in the scroll-back.
    void resize(int rows, int columns);

    // Parses the program's output, taking the lock for one slice of it at a time: up to 64 KiB, and
    // less when its sequences ask for much work (long repeats, scrolls, erases).
    void feed(QByteArrayView bytes);

    void sendKey(TerminalKey key, KeyModifiers modifiers = {});
    void sendText(QStringView text, KeyModifiers modifiers = {});
    // Wraps the text in bracketed-paste markers when the program asked for them.
    void paste(QStringView text);
    // Reports focus changes to a program that asked for them (mode 1004).
    void setFocused(bool focused);
    // Reports a mouse event the way the program's mouse modes ask; false when they do not report it.
    bool sendMouse(const MouseEvent& event);
    // What colour queries are answered with from now on.
    void setReportedColors(const ReportedColors& colors);

    QString title() const { const Lock lock(m_mutex); return m_title; }
    bool isAlternateScreen() const { const Lock lock(m_mutex); return m_alternate; }
    bool isCursorVisible() const { const Lock lock(m_mutex); return m_modes.cursorVisible; }
    // How many times the whole screen was erased (a clear, a reset, a full-screen program's own screen
    // opened afresh): what it shows after one was written anew, even where the same text came back at
    // the same place.
    quint64 screenErasures() const { const Lock lock(m_mutex); return m_screenErasures; }
    int cursorRow() const { const Lock lock(m_mutex); return m_cursor.row; }
    int cursorColumn() const { const Lock lock(m_mutex); return m_cursor.column; }
    CursorShape cursorShape() const { const Lock lock(m_mutex); return m_cursorShape; }
    bool isCursorBlinking() const { const Lock lock(m_mutex); return m_cursorBlinking; }
    bool isReverseVideo() const { const Lock lock(m_mutex); return m_modes.reverseVideo; }
    KeyboardModes keyboardModes() const
    {
        const Lock lock(m_mutex);
        return {m_modes.applicationCursorKeys, m_modes.applicationKeypad};
    }
    MouseModes mouseModes() const { const Lock lock(m_mutex); return m_modes.mouse; }
    // True between a program's begin and end markers of a synchronized update (mode 2026).
    bool isSynchronizedUpdate() const { const Lock lock(m_mutex); return m_modes.synchronizedOutput; }

    int scrollbackCount() const { const Lock lock(m_mutex); return m_scrollback.size(); }
    LineNumber firstRetainedLine() const
    {
        const Lock lock(m_mutex);
        return {m_linesScrolledOff - m_scrollback.size()};
    }
    LineNumber firstScreenLine() const { const Lock lock(m_mutex); return {m_linesScrolledOff}; }
    LineNumber lastLine() const { return firstScreenLine() + (m_rows - 1); }

    // How many lines the view is scrolled back from the live screen; new output keeps the
    // scrolled-back text in place.
    int displayOffset() const { const Lock lock(m_mutex); return m_displayOffset; }
    void setDisplayOffset(int offset);

    LineNumber lineAtVisibleRow(int row) const
    {
        const Lock lock(m_mutex);
        return firstScreenLine() + (row - m_displayOffset);
    }
    qint64 visibleRowOfLine(LineNumber line) const
    {
        const Lock lock(m_mutex);
        return line - firstScreenLine() + m_displayOffset;
    }

    // Exactly columns() cells; blank ones for a line that is no longer kept.
    void lineCells(LineNumber line, std::vector<Cell>& out) const;
    // The line's text without trailing blanks; a wide character is one character.
    QString lineText(LineNumber line) const;
    // True when the line's text goes on in the next line because it wrapped at the right margin.
    bool isLineWrapped(LineNumber line) const;
    // The rows on display, top to bottom, each without trailing blanks.
    QStringList visibleRows() const;
    // The address of an OSC 8 hyperlink on the screen at the position, or empty.
    QString hyperlinkAt(TextPosition position) const;

    // Holds the emulator still across several calls, e.g. to read a frame's rows as one state.
    [[nodiscard]] std::unique_lock<ScreenMutex> hold() const { return std::unique_lock(m_mutex); }

    // Returns what changed on display since the last call and forgets it.
    TerminalDamage takeDamage();

Q_SIGNALS:
    // Bytes for the program: keys, pastes and reports typed here, or, with `answer`, the replies to
    // the program's own queries (emitted on the feeding thread).
    void outputReady(const QByteArray& bytes, bool answer);
    void titleChanged(const QString& title);
    // The text of an OSC 7 report, normally a file:// URL, and where the screen stood as it came.
    void currentDirectoryReported(const QString& url, const velk::term::ReportPlace& place);
    void bell();
    void displayOffsetChanged(int offset);

private:
    using Lock = std::lock_guard<ScreenMutex>;

    struct Charsets {
        std::array<char, 4> designations{'B', 'B', 'B', 'B'};
        int shift = 0; // which of them GL points at
    };
    struct Cursor {
        int row = 0;
        int column = 0;
        // Printed into the last column: with autowrap the next character wraps first, and a combining
        // mark always joins that column.
        bool pendingWrap = false;
        PackedStyle style;
        Charsets charsets;
        bool originMode = false;
    };
    struct Modes {
        bool insert = false;
        bool autowrap = true;
        bool cursorVisible = true;
        bool applicationCursorKeys = false;
        bool applicationKeypad = false;
        bool bracketedPaste = false;
        bool focusReporting = false;
        bool synchronizedOutput = false;
        bool reverseVideo = false;
        bool newLine = false; // LNM: a line feed also returns the carriage
        MouseModes mouse;
    };

    // ControlHandler
    void printAscii(const char* text, qsizetype length) override;
    void print(char32_t character) override;
    void execute(char32_t control) override;
    void escapeDispatch(char intermediate, char final) override;
    void csiDispatch(const ControlParams& params, char marker, char intermediate, char final) override;
    void oscDispatch(QByteArrayView data, OscTerminator terminator) override;

    void windowOperation(const ControlParams& params);
    void setTitle(const QString& title);

    ScreenGrid& grid() { return m_alternate ? m_alternateGrid : m_primaryGrid; }
    const ScreenGrid& grid() const { return m_alternate ? m_alternateGrid : m_primaryGrid; }
    ScreenRow& cursorRowCells() { return grid().row(m_cursor.row); }
    // The cursor's style and its erased form as indexes into m_styles.
    StyleIndex penStyle();
    StyleIndex erasedStyle();
    // Drops the styles no cell uses any more; only between chunks of output, when no index is held.
    void compactStyles();

    void putCharacter(char32_t character, int width);
    // `beforeWide`: the row ends early, a wide character not fitting its last column.
    void wrapLine(bool beforeWide = false);
    void lineFeed();
    void reverseIndex();
    void scrollUp(int count);
    void scrollDown(int count);
    void moveCursor(int row, int column);
    void moveCursorRelative(int rows, int columns);
    void tab(int count);
    void backTab(int count);
    // A selective erase (DECSED, DECSEL) spares the characters written while DECSCA protected them.
    void eraseInDisplay(int mode, bool selective = false);
    void eraseInLine(int mode, bool selective = false);
    void eraseCells(ScreenRow& row, int first, int last, StyleIndex style, bool selective);
    void insertLines(int count);
    void deleteLines(int count);
    void setMode(const ControlParams& params, bool isPrivate, bool set);
    void setPrivateMode(int mode, bool set);
    void reportMode(int mode, bool isPrivate);
    void selectGraphicRendition(const ControlParams& params);
    int readExtendedColor(const ControlParams& params, int index, PackedColor& color);
    void answerColorQuery(QByteArrayView data, OscTerminator terminator);
    void setHyperlink(QByteArrayView data);
    void saveCursor();
    void restoreCursor();
    void switchScreen(bool alternate, bool clear);
    void fullReset();
    void softReset();
    void screenAlignment();
    void repeatLast(int count);
    // How many whole rows of `perRow` characters, out of the `count` a repeat has still to write
    // from the start of the next row, would leave no trace on the screen or in the scroll-back:
    // the repeat goes on as if it had written them. A repeat of 65535 costs what a few screenfuls
    // and the scroll-back do.
    int skippedRepeatRows(int count, int perRow);
    // Counts cells a sequence writes for its few bytes; past a slice's worth, parsing pauses.
    void spend(qint64 cells);
    void resetTabStops();
    void reply(const QByteArray& bytes);
    void pushToScrollback(const ScreenRow& row);
    void reflowPrimary(int rows, int columns);

    int regionTop() const { return m_scrollTop; }
    int regionBottom() const { return m_scrollBottom; }

    void markRows(int firstRow, int lastRow, int firstColumn, int lastColumn);
    void markCursorRow(int firstColumn, int lastColumn) { markRows(m_cursor.row, m_cursor.row, firstColumn, lastColumn); }
    void markAll();
    void flushOutput(bool answer = false);

    mutable ScreenMutex m_mutex;
    ControlParser m_parser;
    int m_rows;
    int m_columns;
    ScreenGrid m_primaryGrid;
    ScreenGrid m_alternateGrid;
    StyleTable m_styles; // both screens' cells index it
    // The last cursor style looked up in m_styles: most printing reuses it.
    PackedStyle m_penStyle;
    StyleIndex m_penIndex = 0;
    bool m_alternate = false;
    Cursor m_cursor;
    Cursor m_savedPrimary;
    Cursor m_savedAlternate;
    Modes m_modes;
    int m_scrollTop = 0;
    int m_scrollBottom = 0;
    std::vector<bool> m_tabStops;
    char32_t m_lastPrinted = 0; // for REP; 0 after anything but a printed character
    int m_lastPrintedWidth = 1;
    CursorShape m_cursorShape = CursorShape::block;
    bool m_cursorBlinking = true;
    std::vector<QString> m_hyperlinks; // by link number - 1
    ScrollbackBuffer m_scrollback;
    qint64 m_linesScrolledOff = 0;
    quint64 m_screenErasures = 0;
    int m_displayOffset = 0;
    // Cells written for sequences since the lock was taken: short sequences can ask for much work.
    static constexpr qint64 workPerHold = 256 * 1024;
    qint64 m_work = 0;
    TerminalDamage m_damage;
    QByteArray m_pendingOutput;
    QString m_title;
    // Announced once per slice of output: a program may set thousands of titles in one read, and
    // each announcement relays out the tab strip and renames the window.
    bool m_titleChanged = false;
    ReportedColors m_reportedColors;
    // Titles saved by CSI 22 t, the last on top; an entry saved for the icon alone holds none.
    static constexpr size_t maxSavedTitles = 10;
    std::vector<std::optional<QString>> m_titleStack;
    mutable std::vector<Cell> m_cellBuffer;
};

} // namespace velk::term
