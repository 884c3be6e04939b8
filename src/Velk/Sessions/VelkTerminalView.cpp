#include "VelkTerminalView.h"

#include <Velk/Attention/SelectionCapture.h>
#include <Velk/Shell/Appearance.h>
#include <Velk/Shell/Palette.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPalette>
#include <QThread>
#include <QTimer>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace velk {

namespace {

// The first chunk after a snapshot schedules the next one 25 ms later; chunks in between neither
// postpone nor repeat it, so a flood costs at most 40 snapshots a second.
constexpr auto snapshotDelay = 25ms;
constexpr int fontPointSize = 13;

bool isHorizontalSpace(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QString trimmedHorizontally(const QString& row)
{
    qsizetype begin = 0;
    qsizetype end = row.size();
    while (begin < end && isHorizontalSpace(row.at(begin)))
        ++begin;
    while (end > begin && isHorizontalSpace(row.at(end - 1)))
        --end;
    return row.mid(begin, end - begin);
}

} // namespace

VelkTerminalView::VelkTerminalView(QWidget* parent)
    : TerminalWidget(parent)
{
    m_snapshotTimer.setSingleShot(true);
    m_snapshotTimer.setInterval(snapshotDelay);
    connect(&m_snapshotTimer, &QTimer::timeout, this, [this] { Q_EMIT snapshotUpdated(screenSnapshot()); });
    setFocusPolicy(Qt::NoFocus);
    applyAppearance();
}

void VelkTerminalView::setSessionActive(bool active)
{
    if (active == m_sessionActive)
        return;
    m_sessionActive = active;
    // Only the tab on show takes the keyboard, by click or otherwise.
    setFocusPolicy(active ? Qt::StrongFocus : Qt::NoFocus);
    if (!active) {
        if (hasFocus())
            clearFocus();
        return;
    }
    if (window() && window()->isActiveWindow())
        focusIfActive();
}

void VelkTerminalView::focusIfActive()
{
    if (!m_sessionActive || !window() || !isVisible())
        return;
    window()->raise();
    window()->activateWindow();
    setFocus(Qt::OtherFocusReason);
}

QStringList VelkTerminalView::visibleLines() const
{
    const term::Emulator& screen = emulator();
    if (screen.rows() <= 0 || screen.columns() <= 0)
        return {};
    QStringList lines;
    for (const QString& row : screen.visibleRows()) {
        QString trimmed = trimmedHorizontally(row);
        if (!trimmed.isEmpty())
            lines.append(std::move(trimmed));
    }
    return lines;
}

ScreenSnapshot VelkTerminalView::screenSnapshot() const
{
    const term::Emulator& screen = emulator();
    const auto held = screen.hold();
    ScreenSnapshot snapshot;
    snapshot.rows = screen.rows();
    snapshot.columns = screen.columns();
    if (snapshot.rows <= 0 || snapshot.columns <= 0)
        return snapshot;
    const term::LineNumber top = screen.firstScreenLine();
    QStringList rows;
    rows.reserve(snapshot.rows);
    for (int row = 0; row < snapshot.rows; ++row)
        rows.append(screen.lineText(top + row));
    snapshot.lines = snapshotLines(top, rows);
    if (screen.isCursorVisible())
        snapshot.cursorLine = (top + screen.cursorRow()).value;
    snapshot.alternate = screen.isAlternateScreen();
    snapshot.erasures = screen.screenErasures();
    return snapshot;
}

QList<ScreenSnapshot::Line> VelkTerminalView::snapshotLines(term::LineNumber first, const QStringList& rows)
{
    QList<ScreenSnapshot::Line> lines;
    for (qsizetype row = 0; row < rows.size(); ++row) {
        QString trimmed = trimmedHorizontally(rows.at(row));
        if (!trimmed.isEmpty())
            lines.append({(first + row).value, std::move(trimmed)});
    }
    return lines;
}

QString VelkTerminalView::selectedTextOrEmpty() const
{
    return hasSelection() ? selectedText() : QString();
}

void VelkTerminalView::processOutput(const QByteArray& chunk)
{
    TerminalWidget::processOutput(chunk);
    scheduleSnapshot();
}

void VelkTerminalView::scheduleSnapshot()
{
    if (!m_snapshotTimer.isActive())
        m_snapshotTimer.start();
}

void VelkTerminalView::selectionChanged()
{
    TerminalWidget::selectionChanged();
    const bool selected = hasSelection();
    if (selected == m_lastSelectionState)
        return;
    m_lastSelectionState = selected;
    Q_EMIT selectionStateChanged(selected);
}

// Enter answers the line the cursor is on; Ctrl+C, Ctrl+D and Esc leave it: either way the program
// no longer waits on what it asked there.
bool VelkTerminalView::endsTheLine(const QKeyEvent& event)
{
    const int key = event.key();
    const bool control = event.modifiers().testFlag(Qt::ControlModifier);
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape ||
           (control && (key == Qt::Key_C || key == Qt::Key_D));
}

bool VelkTerminalView::suspendsTheProgram(const QKeyEvent& event)
{
    return event.key() == Qt::Key_Z && event.modifiers() == Qt::ControlModifier;
}

void VelkTerminalView::keyPressEvent(QKeyEvent* event)
{
    if (suspendsTheProgram(*event)) {
        // Told before the key goes out: the program stops at once and the shell takes the terminal
        // back. The question it stops at may have come within the snapshot's delay.
        m_snapshotTimer.stop();
        Q_EMIT snapshotUpdated(screenSnapshot());
        qint64 line = 0;
        {
            const term::Emulator& screen = emulator();
            const auto held = screen.hold();
            line = (screen.firstScreenLine() + screen.cursorRow()).value;
        }
        Q_EMIT suspendTyped(line);
        TerminalWidget::keyPressEvent(event);
        return;
    }
    // Only a key that sends something to the program counts as typing: Ctrl held to see links, a
    // lone Shift or Alt, copying or scrolling the history do not.
    bool sent = false;
    // Replies to the program's queries are emitted on the terminal's reading thread: only what
    // this thread sends while handling the key counts.
    const QMetaObject::Connection watch = connect(
        &emulator(), &term::Emulator::outputReady, this,
        [&sent, this] {
            if (QThread::currentThread() == thread())
                sent = true;
        },
        Qt::DirectConnection);
    std::optional<ScreenSnapshot::Line> cursorLine;
    if (endsTheLine(*event)) {
        // Read before the key goes out: the program may answer the line at once.
        const term::Emulator& screen = emulator();
        const auto held = screen.hold();
        const term::LineNumber line = screen.firstScreenLine() + screen.cursorRow();
        cursorLine = ScreenSnapshot::Line{line.value, trimmedHorizontally(screen.lineText(line))};
    }
    TerminalWidget::keyPressEvent(event);
    disconnect(watch);
    if (!sent)
        return;
    if (cursorLine)
        Q_EMIT lineSubmitted(cursorLine->number, cursorLine->text);
    Q_EMIT userInput();
}

bool VelkTerminalView::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::WindowActivate:
        // The window became the active one: the shown terminal takes the keyboard without
        // raising or activating anything else.
        if (m_sessionActive)
            setFocus(Qt::ActiveWindowFocusReason);
        break;
    case QEvent::ParentChange:
        QTimer::singleShot(0, this, [this] {
            if (m_sessionActive)
                focusIfActive();
        });
        break;
    case QEvent::ApplicationPaletteChange:
    case QEvent::PaletteChange:
        applyAppearance();
        break;
    default:
        break;
    }
    return TerminalWidget::event(event);
}

void VelkTerminalView::applyAppearance()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(fontPointSize);
    setTerminalFont(font);

    // The application's palette carries the effective appearance: the chosen theme or the desktop's.
    const Appearance appearance = appearanceOf(palette());
    const bool dark = appearance == Appearance::dark;
    term::TerminalPalette palette = dark ? term::TerminalPalette::dark() : term::TerminalPalette::light();
    palette.foreground = QColor::fromString(dark ? "#EDEBE8" : "#1A1A1F");
    palette.cursor = palette.foreground;
    palette.cursorText = QColor::fromString(dark ? "#020805" : "#F4F4F0");
    // The window's own surface shows through; programs that ask are told the colour at its top.
    palette.background = Qt::transparent;
    palette.backdrop = Palette::chromeBackground().resolve(appearance);
    setTerminalPalette(palette);
}

void VelkTerminalView::captureSelectionToNotes()
{
    const QString text = selectedTextOrEmpty();
    if (text.isEmpty()) {
        QApplication::beep();
        return;
    }
    SelectionCapture::shared().addToNotes(text);
}

void VelkTerminalView::captureRemind(ReminderPreset preset)
{
    const QString text = selectedTextOrEmpty();
    if (text.isEmpty()) {
        QApplication::beep();
        return;
    }
    SelectionCapture::shared().createReminder(text, preset);
}

QMenu* VelkTerminalView::createContextMenu()
{
    auto* menu = new QMenu(this);
    const bool selected = hasSelection();

    QAction* copyAction = menu->addAction(u"Copy"_s, this, &VelkTerminalView::copy);
    copyAction->setShortcut(QKeySequence(u"Ctrl+Shift+C"_s));
    copyAction->setEnabled(selected);
    QAction* pasteAction = menu->addAction(u"Paste"_s, this, &VelkTerminalView::paste);
    pasteAction->setShortcut(QKeySequence(u"Ctrl+Shift+V"_s));
    pasteAction->setEnabled(!QGuiApplication::clipboard()->text().isEmpty());
    menu->addSeparator();
    menu->addAction(u"New Note from Selection"_s, this, &VelkTerminalView::captureSelectionToNotes)->setEnabled(selected);

    QMenu* remind = menu->addMenu(u"Remind Me…"_s);
    remind->setEnabled(selected);
    const std::pair<QString, ReminderPreset> presets[] = {
        {u"In 1 Hour"_s, ReminderPreset::inOneHour},
        {u"This Evening"_s, ReminderPreset::thisEvening},
        {u"Tomorrow Morning"_s, ReminderPreset::tomorrowMorning},
        {u"Next Week"_s, ReminderPreset::nextWeek},
    };
    for (const auto& [title, preset] : presets) {
        // A lambda may not capture a structured binding before C++20's fix, which clang 14 lacks.
        const ReminderPreset chosen = preset;
        remind->addAction(title, this, [this, chosen] { captureRemind(chosen); })->setEnabled(selected);
    }
    remind->addSeparator();
    remind->addAction(u"Pick Time…"_s, this, [this] { captureRemind(ReminderPreset::pickTime); })->setEnabled(selected);
    if (m_menuExtension)
        m_menuExtension(*menu);
    return menu;
}

void VelkTerminalView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

} // namespace velk
