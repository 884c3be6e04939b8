#pragma once

#include "HeapTrimAfterBurst.h"
#include "Terminal.h"
#include "TerminalLink.h"
#include "TerminalMouse.h"
#include "TerminalPainter.h"
#include "TerminalSelection.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <optional>
#include <vector>

namespace velk::term {

// A terminal on screen: paints its Emulator, sends keys, pastes and resizes to its child, and
// handles selection, copy and paste and the scroll-back itself; the mouse goes to the child when it
// asks for mouse reports (see TerminalMouse). Repaints are coalesced to at most one per frame
// however fast output comes, but the output that follows a key is painted at once. Subclasses
// extend processOutput() and selectionChanged(). GUI thread.
class TerminalWidget : public QWidget {
    Q_OBJECT

public:
    explicit TerminalWidget(QWidget* parent = nullptr);
    ~TerminalWidget() override;

    Terminal& terminal() { return m_terminal; }
    // Starts the program at the size the widget is shown at, so it never sees a resize right after
    // it started: at once when the widget is already in a shown window, when its window is first shown
    // when that is hidden, and on the next turn of the event loop when it is in none yet (whoever made
    // it places it right after). startFailed reports a failure.
    void start(const QString& program, const QStringList& arguments, const QStringList& environment,
               const QString& workingDirectory);
    Emulator& emulator() { return m_terminal.emulator(); }
    const Emulator& emulator() const { return m_terminal.emulator(); }

    void setTerminalFont(const QFont& font);
    void setTerminalPalette(const TerminalPalette& palette);
    const TerminalPainter& painter() const { return m_painter; }

    bool hasSelection() const { return !m_selection.isEmpty(); }
    QString selectedText() const { return m_selection.text(emulator()); }
    void clearSelection();

    void copy();
    void paste();
    void scrollLines(int lines); // positive: towards older output
    void scrollToBottom();

    // A blinking caret blinks only while the terminal is shown and has the focus, and rests (drawn
    // steady) once nothing has been typed for a while.
    bool isCaretBlinking() const { return m_caretBlink.isActive(); }

    QSize sizeHint() const override;

Q_SIGNALS:
    void startFailed(const QString& error);

protected:
    // Runs for each chunk of child output after the emulator parsed it.
    virtual void processOutput(const QByteArray& chunk);
    // Runs after the selection changed in any way (made, extended or cleared).
    virtual void selectionChanged();

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    bool focusNextPrevChild(bool next) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Launch {
        QString program;
        QStringList arguments;
        QStringList environment;
        QString workingDirectory;
    };

    void startWhenPlaced();
    void scheduleRepaint();
    void repaintDamage();
    void updateGridSize();
    void applyPendingGridSize();
    QRect rowRect(int row) const;
    // The pixels of the cells in [firstColumn, lastColumn] of a row.
    QRect cellsRect(int row, int firstColumn, int lastColumn) const;
    QRect caretRowRect() const;
    // The pixels the caret covers where the cursor is now: on an emoji sequence, all its cells.
    QRect caretArea();
    TerminalPainter::Caret caretLook() const;
    void updateCaretBlink();
    // Typing shows the caret at once and starts its blinking over.
    void showCaret();
    TextPosition positionAt(QPointF point, TerminalSelection::Mode mode) const;
    // The screen cell under the point, the nearest one when it lies outside the view.
    std::pair<int, int> cellAt(QPointF point) const;
    bool pressReachedProgram(const QMouseEvent* event);
    void beginSelection(QPointF point, TerminalSelection::Mode mode);
    bool sendKeyEvent(QKeyEvent* event);
    // Links are highlighted, and open on click, while Ctrl is held.
    void updateHoveredLink(Qt::KeyboardModifiers modifiers);

    Terminal m_terminal;
    TerminalMouse m_mouse{m_terminal.emulator()};
    std::optional<Launch> m_pendingLaunch;
    QPointer<QWidget> m_awaitedWindow;
    TerminalPainter m_painter;
    TerminalSelection m_selection;
    QTimer m_repaintTimer;
    QTimer m_caretBlink;
    QElapsedTimer m_sinceTyping;
    bool m_caretShown = true;
    bool m_caretResting = false;
    QElapsedTimer m_sinceRepaint;
    bool m_keySent = false; // no output came since a key was sent to the program
    QElapsedTimer m_synchronizedSince;
    QElapsedTimer m_sinceDoubleClick;
    QPointF m_doubleClickPoint;
    bool m_selecting = false;
    bool m_gridSizePending = false;
    std::optional<TerminalLink> m_hoveredLink;
    QPointF m_mousePosition;
    QPoint m_wheelRemainder; // eighths of a degree short of a notch
    std::vector<std::vector<Cell>> m_frameCells; // by row, reused frame after frame
    // The caret's pixels as of the last repaint of output: output marks only the cells around the
    // cursor as changed, fewer than a caret on an emoji sequence covers.
    QRect m_caretArea;
    std::vector<Cell> m_caretCells;
    HeapTrimAfterBurst m_heapTrim;
};

} // namespace velk::term
