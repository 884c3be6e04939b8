#pragma once

#include "ScreenSnapshot.h"

#include <Velk/Attention/ReminderPreset.h>
#include <VelkTerm/TerminalWidget.h>

#include <QStringList>
#include <QTimer>

#include <functional>

class QMenu;

namespace velk {

// The terminal of one session on screen. Adds to the engine's widget what the rest of Velk needs:
// coalesced screen snapshots for the session's monitor, selection and key-press reports, the
// fixed appearance, the focus rules of a tab that is or is not shown, and the context menu that
// sends a selection to notes or reminders. Owned by its TerminalSession; GUI thread.
class VelkTerminalView : public term::TerminalWidget {
    Q_OBJECT

public:
    explicit VelkTerminalView(QWidget* parent = nullptr);

    // True while this terminal is the tab shown in its window.
    bool isSessionActive() const { return m_sessionActive; }
    void setSessionActive(bool active);

    // The rows on display, each trimmed of horizontal white space, blank rows left out.
    QStringList visibleLines() const;
    // The live screen with the history's line numbers and the cursor, whatever the view is scrolled to.
    ScreenSnapshot screenSnapshot() const;
    // The non-blank ones of rows that stood one under another from `first` down, as the snapshot
    // takes them.
    static QList<ScreenSnapshot::Line> snapshotLines(term::LineNumber first, const QStringList& rows);
    // The selected text; empty when nothing is selected. The clipboard is not touched.
    QString selectedTextOrEmpty() const;
    void focusIfActive();

    // The context menu's capture commands, also used by the application's menu commands.
    void captureSelectionToNotes();
    void captureRemind(ReminderPreset preset);

    // The context menu as it stands now (enabled items follow the selection and the clipboard);
    // the caller owns it.
    QMenu* createContextMenu();
    // Adds the owner's own items at the end of every context menu.
    void setContextMenuExtension(std::function<void(QMenu&)> extension) { m_menuExtension = std::move(extension); }

Q_SIGNALS:
    void snapshotUpdated(const velk::ScreenSnapshot& snapshot);
    void userInput();
    // Enter, Ctrl+C, Ctrl+D or Esc reached the program while the cursor stood on this line, which
    // showed this text.
    void lineSubmitted(qint64 line, const QString& text);
    // Ctrl+Z is about to go to the program while the cursor stands on this line: no answer to what it
    // asks, and no typing into it (the shell takes the terminal back).
    void suspendTyped(qint64 line);
    void selectionStateChanged(bool hasSelection);

protected:
    void processOutput(const QByteArray& chunk) override;
    void selectionChanged() override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool event(QEvent* event) override;

private:
    static bool endsTheLine(const QKeyEvent& event);
    static bool suspendsTheProgram(const QKeyEvent& event);
    void scheduleSnapshot();
    void applyAppearance();

    QTimer m_snapshotTimer;
    bool m_sessionActive = false;
    bool m_lastSelectionState = false;
    std::function<void(QMenu&)> m_menuExtension;
};

} // namespace velk
