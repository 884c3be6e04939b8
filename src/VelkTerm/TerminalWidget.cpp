#include "TerminalWidget.h"

#include "TerminalAccessible.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QStackedLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QStyleHints>

#include <cmath>
#include <optional>

using namespace std::chrono_literals;

namespace velk::term {

namespace {

constexpr auto frameInterval = 16ms;
constexpr auto caretBlinkInterval = 500ms;
// A caret left alone stops blinking, so an idle terminal costs no wake-ups; typing wakes it again.
constexpr auto caretBlinkIdleLimit = 10s;
// How long painting waits for the end of a program's synchronized update before it paints anyway.
constexpr auto synchronizedUpdateLimit = 150ms;
constexpr int wheelNotch = 120; // eighths of a degree
// Layouts squeeze hidden views to nothing; a child told it has one column would rewrap everything.
constexpr int minimumPixels = 8;

KeyModifiers toKeyModifiers(Qt::KeyboardModifiers modifiers)
{
    KeyModifiers result;
    if (modifiers & Qt::ShiftModifier)
        result |= KeyModifier::shift;
    if (modifiers & Qt::AltModifier)
        result |= KeyModifier::alt;
    if (modifiers & Qt::ControlModifier)
        result |= KeyModifier::control;
    return result;
}

std::optional<TerminalKey> terminalKey(int key, bool keypad)
{
    switch (key) {
    case Qt::Key_Return: return TerminalKey::enter;
    case Qt::Key_Enter: return keypad ? TerminalKey::keypadEnter : TerminalKey::enter;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return TerminalKey::tab;
    case Qt::Key_Backspace: return TerminalKey::backspace;
    case Qt::Key_Escape: return TerminalKey::escape;
    case Qt::Key_Up: return TerminalKey::up;
    case Qt::Key_Down: return TerminalKey::down;
    case Qt::Key_Left: return TerminalKey::left;
    case Qt::Key_Right: return TerminalKey::right;
    case Qt::Key_Insert: return TerminalKey::insert;
    case Qt::Key_Delete: return TerminalKey::del;
    case Qt::Key_Home: return TerminalKey::home;
    case Qt::Key_End: return TerminalKey::end;
    case Qt::Key_PageUp: return TerminalKey::pageUp;
    case Qt::Key_PageDown: return TerminalKey::pageDown;
    default: break;
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return static_cast<TerminalKey>(static_cast<int>(TerminalKey::f1) + key - Qt::Key_F1);
    if (keypad) {
        if (key >= Qt::Key_0 && key <= Qt::Key_9)
            return static_cast<TerminalKey>(static_cast<int>(TerminalKey::keypad0) + key - Qt::Key_0);
        switch (key) {
        case Qt::Key_Asterisk: return TerminalKey::keypadMultiply;
        case Qt::Key_Plus: return TerminalKey::keypadPlus;
        case Qt::Key_Minus: return TerminalKey::keypadMinus;
        case Qt::Key_Period: return TerminalKey::keypadPeriod;
        case Qt::Key_Slash: return TerminalKey::keypadDivide;
        case Qt::Key_Comma: return TerminalKey::keypadComma;
        case Qt::Key_Equal: return TerminalKey::keypadEqual;
        default: break;
        }
    }
    return std::nullopt;
}

MouseButton mouseButton(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton: return MouseButton::left;
    case Qt::MiddleButton: return MouseButton::middle;
    case Qt::RightButton: return MouseButton::right;
    default: return MouseButton::none;
    }
}

bool isCopyShortcut(const QKeyEvent* event)
{
    return event->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier) && event->key() == Qt::Key_C;
}

// Every function key, whatever is held, is the program's: htop and mc quit with F10, and no
// window shortcut may take one from them.
bool isFunctionKey(const QKeyEvent* event)
{
    return event->key() >= Qt::Key_F1 && event->key() <= Qt::Key_F35;
}

bool isPasteShortcut(const QKeyEvent* event)
{
    return (event->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier) && event->key() == Qt::Key_V) ||
           (event->modifiers() == Qt::ShiftModifier && event->key() == Qt::Key_Insert);
}

void layOutHidden(QWidget& terminal)
{
    // A tab behind another is not laid out until it comes to the front. Its page gets the area of
    // the page in front, and the layouts below lay it out from there, so the terminal has now the
    // size it will be shown at, margins and neighbours taken off.
    QList<QWidget*> hidden;
    QWidget* shown = terminal.parentWidget();
    while (shown && !shown->isVisible()) {
        hidden.prepend(shown);
        shown = shown->parentWidget();
    }
    if (!shown)
        return;
    // A stack gives every page the area of the page in front.
    const auto* stack = qobject_cast<QStackedLayout*>(shown->layout());
    const QWidget* front = stack ? stack->currentWidget() : nullptr;
    QWidget* page = hidden.isEmpty() ? &terminal : hidden.first();
    page->setGeometry(front ? front->geometry() : shown->contentsRect());
    for (QWidget* widget : std::as_const(hidden))
        if (QLayout* layout = widget->layout()) {
            layout->invalidate();
            layout->activate();
        }
}

} // namespace

TerminalWidget::TerminalWidget(QWidget* parent)
    : QWidget(parent)
{
    TerminalAccessible::install();
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setAttribute(Qt::WA_OpaquePaintEvent, m_painter.palette().background.alpha() == 255);
    setCursor(Qt::IBeamCursor);
    setMouseTracking(true);
    m_repaintTimer.setSingleShot(true);
    connect(&m_repaintTimer, &QTimer::timeout, this, &TerminalWidget::repaintDamage);
    connect(&m_terminal, &Terminal::outputProcessed, this, &TerminalWidget::processOutput);
    connect(&emulator(), &Emulator::displayOffsetChanged, this, [this] { scheduleRepaint(); });
    m_caretBlink.setInterval(caretBlinkInterval);
    connect(&m_caretBlink, &QTimer::timeout, this, [this] {
        if (m_sinceTyping.hasExpired(std::chrono::milliseconds(caretBlinkIdleLimit).count())) {
            m_caretResting = true;
            updateCaretBlink();
            return;
        }
        m_caretShown = !m_caretShown;
        update(caretRowRect());
    });
    m_sinceTyping.start();
    m_sinceRepaint.start();
}

TerminalWidget::~TerminalWidget() = default;

void TerminalWidget::start(const QString& program, const QStringList& arguments, const QStringList& environment,
                           const QString& workingDirectory)
{
    if (m_pendingLaunch || m_terminal.pty().isRunning())
        return;
    m_pendingLaunch = Launch{program, arguments, environment, workingDirectory};
    // Whoever creates a terminal places it in its window right after; its size is known only then. One
    // placed already (started once what it waited for came) starts now: a later turn could first spend
    // itself drawing the window, which the program would then wait for.
    if (parentWidget())
        startWhenPlaced();
    else
        QMetaObject::invokeMethod(this, &TerminalWidget::startWhenPlaced, Qt::QueuedConnection);
}

void TerminalWidget::startWhenPlaced()
{
    if (!m_pendingLaunch)
        return;
    QWidget* top = window();
    if (top != this && !top->isVisible()) {
        if (m_awaitedWindow != top) {
            if (m_awaitedWindow)
                m_awaitedWindow->removeEventFilter(this);
            m_awaitedWindow = top;
            top->installEventFilter(this);
        }
        return;
    }
    if (m_awaitedWindow)
        m_awaitedWindow->removeEventFilter(this);
    m_awaitedWindow = nullptr;
    if (top != this || isVisible()) {
        // Layouts give widgets their geometry on posted events; settle them before reading ours.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (!isVisible())
            layOutHidden(*this);
        updateGridSize();
    }
    const Launch launch = *std::exchange(m_pendingLaunch, std::nullopt);
    if (auto started = m_terminal.start(launch.program, launch.arguments, launch.environment, launch.workingDirectory);
        !started)
        Q_EMIT startFailed(started.error());
}

bool TerminalWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_awaitedWindow && event->type() == QEvent::Show)
        startWhenPlaced();
    return QWidget::eventFilter(watched, event);
}

void TerminalWidget::setTerminalFont(const QFont& font)
{
    m_painter.setFont(font);
    updateGridSize();
    update();
}

void TerminalWidget::setTerminalPalette(const TerminalPalette& palette)
{
    m_painter.setPalette(palette);
    emulator().setReportedColors(palette.reported());
    setAttribute(Qt::WA_OpaquePaintEvent, palette.background.alpha() == 255);
    update();
}

QSize TerminalWidget::sizeHint() const
{
    return QSize(static_cast<int>(std::ceil(80 * m_painter.cellWidth())), 24 * m_painter.cellHeight());
}

void TerminalWidget::clearSelection()
{
    if (m_selection.isEmpty())
        return;
    m_selection.clear();
    update();
    selectionChanged();
}

void TerminalWidget::copy()
{
    if (hasSelection())
        QGuiApplication::clipboard()->setText(selectedText(), QClipboard::Clipboard);
}

void TerminalWidget::paste()
{
    const QString text = QGuiApplication::clipboard()->text(QClipboard::Clipboard);
    if (!text.isEmpty()) {
        scrollToBottom();
        emulator().paste(text);
    }
}

void TerminalWidget::scrollLines(int lines)
{
    emulator().setDisplayOffset(emulator().displayOffset() + lines);
}

void TerminalWidget::scrollToBottom()
{
    emulator().setDisplayOffset(0);
}

void TerminalWidget::processOutput(const QByteArray& chunk)
{
    m_heapTrim.outputArrived(chunk.size());
    // Output right after a key is most likely its echo: it is painted at once, even within a frame
    // of the last paint. A flood still paints once a frame, and at most once more per key typed.
    if (std::exchange(m_keySent, false)) {
        m_repaintTimer.stop();
        repaintDamage();
        return;
    }
    scheduleRepaint();
}

void TerminalWidget::selectionChanged()
{
}

void TerminalWidget::scheduleRepaint()
{
    if (m_repaintTimer.isActive())
        return;
    const auto elapsed = std::chrono::milliseconds(m_sinceRepaint.elapsed());
    if (elapsed >= frameInterval)
        repaintDamage();
    else
        m_repaintTimer.start(frameInterval - elapsed);
}

void TerminalWidget::repaintDamage()
{
    // A program drawing a frame in pieces asks for them to be shown at once; a half-drawn frame
    // is held back until it says it is done, or for a moment at most.
    if (emulator().isSynchronizedUpdate()) {
        if (!m_synchronizedSince.isValid())
            m_synchronizedSince.start();
        if (std::chrono::milliseconds(m_synchronizedSince.elapsed()) < synchronizedUpdateLimit) {
            m_repaintTimer.start(frameInterval);
            return;
        }
    } else {
        m_synchronizedSince.invalidate();
    }
    m_sinceRepaint.restart();
    // The program may have asked for another caret or moved it.
    updateCaretBlink();
    const TerminalDamage damage = emulator().takeDamage();
    if (QAccessible::isActive()) {
        // Screen readers learn of new text at most once a frame, like the eye does.
        QAccessibleEvent changed(this, QAccessible::VisibleDataChanged);
        QAccessible::updateAccessibility(&changed);
    }
    const QRect caret = caretArea();
    const QRect lastCaret = std::exchange(m_caretArea, caret);
    if (!damage.isEmpty() && m_selection.followOutput(emulator())) {
        update();
        return;
    }
    if (damage.full) {
        update();
        return;
    }
    // Only the changed cells: a typed character repaints a few cells, not a row across the window
    // and whatever lies under and over it, and goes to the screen as a few cells' pixels. They are
    // painted before this returns rather than on a later turn of the event loop.
    QRegion changed;
    for (size_t row = 0; row < damage.rows.size(); ++row) {
        const TerminalDamage::RowRange& range = damage.rows[row];
        if (range.isDirty())
            changed += cellsRect(static_cast<int>(row), range.firstColumn, range.lastColumn);
    }
    if (!changed.isEmpty() || caret != lastCaret) {
        changed += lastCaret;
        changed += caret;
    }
    if (!changed.isEmpty())
        repaint(changed);
}

QRect TerminalWidget::caretArea()
{
    const Emulator& screen = emulator();
    const auto hold = screen.hold();
    const int row = screen.cursorRow() + screen.displayOffset();
    if (!screen.isCursorVisible() || row >= screen.rows())
        return {};
    screen.lineCells(screen.lineAtVisibleRow(row), m_caretCells);
    const int column = screen.cursorColumn();
    return cellsRect(row, column, column + m_painter.caretCells(m_caretCells, column) - 1);
}

QRect TerminalWidget::rowRect(int row) const
{
    return QRect(0, row * m_painter.cellHeight(), width(), m_painter.cellHeight());
}

QRect TerminalWidget::cellsRect(int row, int firstColumn, int lastColumn) const
{
    const qreal cellWidth = m_painter.cellWidth();
    // Cells start at fractional pixels: the rectangle takes in the pixels they share with their
    // neighbours. The last column reaches to the edge, past the grid's last whole cell.
    const int left = static_cast<int>(std::floor(firstColumn * cellWidth));
    const int right = lastColumn >= emulator().columns() - 1 ? width()
                                                              : static_cast<int>(std::ceil((lastColumn + 1) * cellWidth));
    return QRect(left, row * m_painter.cellHeight(), right - left, m_painter.cellHeight());
}

QRect TerminalWidget::caretRowRect() const
{
    return rowRect(static_cast<int>(emulator().cursorRow() + emulator().displayOffset()));
}

TerminalPainter::Caret TerminalWidget::caretLook() const
{
    if (!hasFocus())
        return TerminalPainter::Caret::outline;
    switch (emulator().cursorShape()) {
    case Emulator::CursorShape::underline: return TerminalPainter::Caret::underline;
    case Emulator::CursorShape::bar: return TerminalPainter::Caret::bar;
    case Emulator::CursorShape::block: break;
    }
    return TerminalPainter::Caret::block;
}

void TerminalWidget::updateCaretBlink()
{
    const bool blink = emulator().isCursorBlinking() && emulator().isCursorVisible() && hasFocus() && isVisible() &&
                       !m_caretResting;
    if (blink == m_caretBlink.isActive())
        return;
    if (blink) {
        m_caretBlink.start();
        return;
    }
    m_caretBlink.stop();
    if (!m_caretShown) {
        m_caretShown = true;
        update(caretRowRect());
    }
}

void TerminalWidget::showCaret()
{
    m_sinceTyping.restart();
    if (m_caretResting) {
        m_caretResting = false;
        updateCaretBlink();
    }
    if (!m_caretBlink.isActive())
        return;
    m_caretBlink.start();
    if (!m_caretShown) {
        m_caretShown = true;
        update(caretRowRect());
    }
}

void TerminalWidget::paintEvent(QPaintEvent* event)
{
    applyPendingGridSize();
    QPainter painter(this);
    const Emulator& screen = emulator();
    const TerminalPalette& palette = m_painter.palette();
    const int cellHeight = m_painter.cellHeight();
    // Damage comes as separate rows; painting the rows between them would cost a full frame.
    std::vector<bool> rows(static_cast<size_t>(screen.rows()), false);
    for (const QRect& rect : event->region()) {
        if (palette.background.alpha() != 0)
            painter.fillRect(rect, palette.background);
        const int firstRow = std::max(rect.top() / cellHeight, 0);
        const int lastRow = std::min(rect.bottom() / cellHeight, screen.rows() - 1);
        for (int row = firstRow; row <= lastRow; ++row)
            rows[static_cast<size_t>(row)] = true;
    }

    // The frame's rows are copied in one hold of the emulator, then painted without it: the
    // terminal's reading thread waits for a copy at most, never for painting.
    struct FrameRow {
        int row;
        LineNumber line;
    };
    std::vector<FrameRow> frame;
    qint64 cursorRow = -1;
    int cursorColumn = 0;
    {
        const auto hold = screen.hold();
        m_painter.setReverseVideo(screen.isReverseVideo());
        if (screen.isCursorVisible() && m_caretShown) {
            cursorRow = screen.cursorRow() + screen.displayOffset();
            cursorColumn = screen.cursorColumn();
        }
        m_frameCells.resize(rows.size());
        for (int row = 0; row < screen.rows(); ++row) {
            if (!rows[static_cast<size_t>(row)])
                continue;
            frame.push_back({row, screen.lineAtVisibleRow(row)});
            screen.lineCells(frame.back().line, m_frameCells[static_cast<size_t>(row)]);
        }
    }
    const TerminalPainter::Caret caret = caretLook();
    for (const auto& [row, line] : frame) {
        TerminalPainter::RowMarks marks;
        if (!m_selection.isEmpty() && m_selection.start().line <= line && line <= m_selection.end().line) {
            marks.selectionStart = m_selection.start().line == line ? m_selection.start().column : 0;
            marks.selectionEnd = m_selection.end().line == line ? m_selection.end().column : screen.columns();
        }
        if (row == cursorRow) {
            marks.cursorColumn = cursorColumn;
            marks.caret = caret;
        }
        if (m_hoveredLink && m_hoveredLink->line == line) {
            marks.linkStart = m_hoveredLink->firstColumn;
            marks.linkEnd = m_hoveredLink->endColumn;
        }
        m_painter.paintRow(painter, row, m_frameCells[static_cast<size_t>(row)], marks);
    }
}

void TerminalWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A view being placed goes through sizes on its way (shown at its old size, then laid out);
    // the program hears once, of the size it settles at, on the next turn or at the next paint.
    if (!m_gridSizePending) {
        m_gridSizePending = true;
        QMetaObject::invokeMethod(this, &TerminalWidget::applyPendingGridSize, Qt::QueuedConnection);
    }
    m_heapTrim.sizeChanged();
}

void TerminalWidget::applyPendingGridSize()
{
    if (std::exchange(m_gridSizePending, false))
        updateGridSize();
}

void TerminalWidget::updateGridSize()
{
    if (width() < minimumPixels || height() < minimumPixels)
        return;
    const int columns = std::max(1, static_cast<int>(width() / m_painter.cellWidth()));
    const int rows = std::max(1, height() / m_painter.cellHeight());
    // The pixel size is the grid's, as xterm reports it: the kernel signals the program whenever
    // any of the four numbers changes, and a few pixels more or less leave its screen as it is.
    m_terminal.resize(rows, columns, static_cast<int>(columns * m_painter.cellWidth()), rows * m_painter.cellHeight());
}

bool TerminalWidget::event(QEvent* event)
{
    // Moved into another window before the first one was shown: wait for that one instead.
    if (event->type() == QEvent::ParentChange && m_awaitedWindow)
        QMetaObject::invokeMethod(this, &TerminalWidget::startWhenPlaced, Qt::QueuedConnection);
    // Claim the copy and paste keys and the function keys before any application shortcut can take them.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (isCopyShortcut(key) || isPasteShortcut(key) || isFunctionKey(key)) {
            event->accept();
            return true;
        }
    }
    // A right click the program gets opens no menu; with Shift held it does.
    if (event->type() == QEvent::ContextMenu) {
        auto* menu = static_cast<QContextMenuEvent*>(event);
        if (menu->reason() == QContextMenuEvent::Mouse && m_mouse.goesToProgram(toKeyModifiers(menu->modifiers()))) {
            event->accept();
            return true;
        }
    }
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        emulator().setFocused(event->type() == QEvent::FocusIn);
        // The caret's look tells whether keys go here.
        update(caretRowRect());
    }
    const bool handled = QWidget::event(event);
    switch (event->type()) {
    case QEvent::FocusIn:
        // Coming back to the terminal counts as activity: the caret blinks again for a while.
        m_sinceTyping.restart();
        m_caretResting = false;
        updateCaretBlink();
        break;
    case QEvent::FocusOut:
    case QEvent::Show:
    case QEvent::Hide:
        updateCaretBlink();
        break;
    default:
        break;
    }
    return handled;
}

bool TerminalWidget::focusNextPrevChild(bool)
{
    // Tab belongs to the program in the terminal.
    return false;
}

void TerminalWidget::keyPressEvent(QKeyEvent* event)
{
    // X11 reports a modifier key's own press and release with the state from before the event.
    if (event->key() == Qt::Key_Control) {
        updateHoveredLink(event->modifiers() | Qt::ControlModifier);
        return;
    }
    if (isCopyShortcut(event)) {
        copy();
        return;
    }
    if (isPasteShortcut(event)) {
        paste();
        return;
    }
    if (event->modifiers() == Qt::ShiftModifier &&
        (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown)) {
        const int page = std::max(emulator().rows() - 1, 1);
        scrollLines(event->key() == Qt::Key_PageUp ? page : -page);
        return;
    }
    if (sendKeyEvent(event)) {
        m_keySent = true;
        scrollToBottom();
        showCaret();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TerminalWidget::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Control)
        updateHoveredLink(event->modifiers() & ~Qt::ControlModifier);
    QWidget::keyReleaseEvent(event);
}

void TerminalWidget::leaveEvent(QEvent* event)
{
    m_mousePosition = QPointF(-1, -1);
    updateHoveredLink(Qt::NoModifier);
    QWidget::leaveEvent(event);
}

void TerminalWidget::updateHoveredLink(Qt::KeyboardModifiers modifiers)
{
    std::optional<TerminalLink> link;
    // A click the program gets opens no link, so none is shown.
    if ((modifiers & Qt::ControlModifier) && rect().contains(m_mousePosition.toPoint()) &&
        !m_mouse.goesToProgram(toKeyModifiers(modifiers)))
        link = TerminalLink::at(emulator(), positionAt(m_mousePosition, TerminalSelection::Mode::word));
    const auto sameLink = [](const std::optional<TerminalLink>& a, const std::optional<TerminalLink>& b) {
        return a.has_value() == b.has_value() &&
               (!a || (a->line == b->line && a->firstColumn == b->firstColumn && a->endColumn == b->endColumn));
    };
    if (sameLink(link, m_hoveredLink))
        return;
    m_hoveredLink = link;
    setCursor(link ? Qt::PointingHandCursor : Qt::IBeamCursor);
    update();
}

bool TerminalWidget::sendKeyEvent(QKeyEvent* event)
{
    const bool keypad = event->modifiers() & Qt::KeypadModifier;
    KeyModifiers modifiers = toKeyModifiers(event->modifiers());
    if (event->key() == Qt::Key_Backtab)
        modifiers |= KeyModifier::shift;
    if (const auto key = terminalKey(event->key(), keypad)) {
        emulator().sendKey(*key, modifiers);
        return true;
    }
    // Control combinations arrive in text() already turned into control characters, or as nothing;
    // the encoder applies X's rule to the key's own character instead, which also covers Ctrl+Alt.
    if (modifiers & KeyModifier::control) {
        const int key = event->key();
        if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde) {
            const char16_t character = key >= Qt::Key_A && key <= Qt::Key_Z ? u'a' + (key - Qt::Key_A) : static_cast<char16_t>(key);
            emulator().sendText(QString(QChar(character)), modifiers);
            return true;
        }
    }
    const QString text = event->text();
    if (text.isEmpty() || (text.size() == 1 && text.at(0).unicode() < 0x20 && !(modifiers & KeyModifier::control)))
        return false;
    emulator().sendText(text, modifiers & ~KeyModifiers(KeyModifier::shift));
    return true;
}

void TerminalWidget::inputMethodEvent(QInputMethodEvent* event)
{
    if (!event->commitString().isEmpty()) {
        scrollToBottom();
        emulator().sendText(event->commitString());
        m_keySent = true;
    }
    event->accept();
}

QVariant TerminalWidget::inputMethodQuery(Qt::InputMethodQuery query) const
{
    if (query == Qt::ImCursorRectangle) {
        const Emulator& screen = emulator();
        return QRect(static_cast<int>(screen.cursorColumn() * m_painter.cellWidth()),
                     (screen.cursorRow() + screen.displayOffset()) * m_painter.cellHeight(),
                     static_cast<int>(m_painter.cellWidth()), m_painter.cellHeight());
    }
    return QWidget::inputMethodQuery(query);
}

TextPosition TerminalWidget::positionAt(QPointF point, TerminalSelection::Mode mode) const
{
    const Emulator& screen = emulator();
    const int row = std::clamp(static_cast<int>(point.y() / m_painter.cellHeight()), 0, screen.rows() - 1);
    const qreal cells = std::max<qreal>(point.x(), 0) / m_painter.cellWidth();
    // Character selections run between cells: crossing half a cell takes it.
    const int column = mode == TerminalSelection::Mode::character
                           ? std::clamp(static_cast<int>(std::lround(cells)), 0, screen.columns())
                           : std::clamp(static_cast<int>(cells), 0, screen.columns() - 1);
    return {screen.lineAtVisibleRow(row), column};
}

std::pair<int, int> TerminalWidget::cellAt(QPointF point) const
{
    const Emulator& screen = emulator();
    const int row = static_cast<int>(std::floor(point.y() / m_painter.cellHeight()));
    const int column = static_cast<int>(std::floor(point.x() / m_painter.cellWidth()));
    return {std::clamp(row, 0, screen.rows() - 1), std::clamp(column, 0, screen.columns() - 1)};
}

bool TerminalWidget::pressReachedProgram(const QMouseEvent* event)
{
    const auto [row, column] = cellAt(event->position());
    return m_mouse.press(mouseButton(event->button()), row, column, toKeyModifiers(event->modifiers()));
}

void TerminalWidget::beginSelection(QPointF point, TerminalSelection::Mode mode)
{
    const bool hadSelection = hasSelection();
    m_selection.begin(positionAt(point, mode), mode, emulator());
    m_selecting = true;
    update();
    if (hadSelection || hasSelection())
        selectionChanged();
}

void TerminalWidget::mousePressEvent(QMouseEvent* event)
{
    m_mousePosition = event->position();
    if (pressReachedProgram(event))
        return;
    updateHoveredLink(event->modifiers());
    if (event->button() == Qt::LeftButton && m_hoveredLink) {
        QDesktopServices::openUrl(m_hoveredLink->url);
        return;
    }
    if (event->button() == Qt::LeftButton) {
        const bool tripleClick = m_sinceDoubleClick.isValid() &&
                                 m_sinceDoubleClick.elapsed() < QGuiApplication::styleHints()->mouseDoubleClickInterval() &&
                                 (event->position() - m_doubleClickPoint).manhattanLength() < 6;
        m_sinceDoubleClick.invalidate();
        beginSelection(event->position(), tripleClick ? TerminalSelection::Mode::line : TerminalSelection::Mode::character);
        return;
    }
    if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
        const QString text = QGuiApplication::clipboard()->text(QClipboard::Selection);
        if (!text.isEmpty()) {
            scrollToBottom();
            emulator().paste(text);
        }
        return;
    }
    QWidget::mousePressEvent(event);
}

void TerminalWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    // For the program the second click is a press like the first.
    if (pressReachedProgram(event))
        return;
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    m_sinceDoubleClick.start();
    m_doubleClickPoint = event->position();
    beginSelection(event->position(), TerminalSelection::Mode::word);
}

void TerminalWidget::mouseMoveEvent(QMouseEvent* event)
{
    m_mousePosition = event->position();
    if (!m_selecting) {
        const auto [row, column] = cellAt(event->position());
        if (m_mouse.move(row, column, toKeyModifiers(event->modifiers())))
            return;
    }
    if (!m_selecting || !(event->buttons() & Qt::LeftButton)) {
        updateHoveredLink(event->modifiers());
        return;
    }
    const bool hadSelection = hasSelection();
    m_selection.extend(positionAt(event->position(), m_selection.mode()), emulator());
    update();
    if (hadSelection || hasSelection())
        selectionChanged();
}

void TerminalWidget::mouseReleaseEvent(QMouseEvent* event)
{
    const auto [row, column] = cellAt(event->position());
    if (m_mouse.release(mouseButton(event->button()), row, column, toKeyModifiers(event->modifiers())))
        return;
    if (event->button() != Qt::LeftButton || !m_selecting)
        return;
    m_selecting = false;
    // The X11 habit: whatever is selected can be pasted with the middle button.
    if (hasSelection() && QGuiApplication::clipboard()->supportsSelection())
        QGuiApplication::clipboard()->setText(selectedText(), QClipboard::Selection);
}

void TerminalWidget::wheelEvent(QWheelEvent* event)
{
    // Touchpads send fractions of a notch; they add up to whole ones.
    m_wheelRemainder += event->angleDelta();
    const QPoint notches(m_wheelRemainder.x() / wheelNotch, m_wheelRemainder.y() / wheelNotch);
    m_wheelRemainder -= notches * wheelNotch;
    const auto [row, column] = cellAt(event->position());
    const KeyModifiers modifiers = toKeyModifiers(event->modifiers());
    m_mouse.wheel(notches.y(), false, row, column, modifiers);
    m_mouse.wheel(notches.x(), true, row, column, modifiers);
    event->accept();
}

} // namespace velk::term
