#include "TerminalContainerView.h"

#include "InlineQuestionOverlay.h"
#include "InlineQuestionPresenter.h"
#include "MonitoringToggleButton.h"
#include "RightPaneSlot.h"

#include <Velk/Sessions/TerminalSession.h>
#include <Velk/Sessions/VelkTerminalView.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QTimer>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace velk {

namespace {

constexpr auto focusDelay = 50ms;
constexpr int terminalInset = 8;
constexpr int terminalTopInset = 14;
constexpr int bellTop = 18;
constexpr int bellTrailing = 14;
constexpr int bellGap = 6;

} // namespace

TerminalContainerView::TerminalContainerView(TerminalSession& session, QWidget* parent)
    : QWidget(parent)
    , m_session(&session)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_stack = new QWidget(this);
    m_stack->setMinimumWidth(minimumTerminalWidth);
    m_bell = new MonitoringToggleButton(session, m_stack);
    // The bell sits beside the terminal's cells, never over them: whatever a program draws in its
    // last column stays in sight.
    auto* stackLayout = new QHBoxLayout(m_stack);
    stackLayout->setContentsMargins(terminalInset, terminalTopInset, bellTrailing + MonitoringToggleButton::side + bellGap,
                                    terminalInset);
    layout->addWidget(m_stack, 1);
    m_rightPane = new RightPaneSlot(session, this);
    layout->addWidget(m_rightPane);

    m_overlay = new InlineQuestionOverlay(session, *m_stack);
    m_stack->installEventFilter(this);
}

bool TerminalContainerView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_stack && event->type() == QEvent::Resize)
        placeBell();
    return false;
}

TerminalContainerView::~TerminalContainerView()
{
    releaseTerminalView();
}

void TerminalContainerView::setActive(bool active)
{
    if (m_active == active || !m_session)
        return;
    m_active = active;
    if (active)
        takeTerminalView();
    m_session->terminalView().setSessionActive(active);
    m_overlay->presenter().setActive(active);
    m_rightPane->setActive(active);
    if (active && isVisible())
        focusTerminalSoon();
}

void TerminalContainerView::reclaimTerminalView()
{
    if (m_active && m_session)
        takeTerminalView();
}

void TerminalContainerView::takeTerminalView()
{
    VelkTerminalView& view = m_session->terminalView();
    if (view.parentWidget() == m_stack)
        return;
    // A terminal shown in two windows lives in the one whose tab was shown last.
    m_stack->layout()->addWidget(&view);
    view.show();
    view.lower();
    placeBell();
}

void TerminalContainerView::releaseTerminalView()
{
    if (!m_session)
        return;
    VelkTerminalView& view = m_session->terminalView();
    if (view.parentWidget() != m_stack)
        return;
    m_stack->layout()->removeWidget(&view);
    view.setParent(nullptr);
}

void TerminalContainerView::placeBell()
{
    m_bell->move(m_stack->width() - bellTrailing - m_bell->width(), bellTop);
    m_bell->raise();
}

void TerminalContainerView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_rightPane->setTotalWidth(width());
}

void TerminalContainerView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_rightPane->setTotalWidth(width());
    placeBell();
    focusTerminalSoon();
}

void TerminalContainerView::focusTerminalSoon()
{
    // A field of this tab's own pane or card that took the keyboard meanwhile keeps it, and so does
    // whatever came after such a field let go of it (an address sent with Return).
    auto paneTookKeyboard = std::make_shared<bool>(false);
    const auto noteFocus = [this, paneTookKeyboard](QWidget*, QWidget* now) {
        const bool terminal = m_session && now == &m_session->terminalView();
        if (now && !terminal && isAncestorOf(now))
            *paneTookKeyboard = true;
    };
    const QMetaObject::Connection watch = connect(qApp, &QApplication::focusChanged, this, noteFocus);
    ++m_keyboardSoon;
    QTimer::singleShot(focusDelay, this, [this, watch, paneTookKeyboard] {
        --m_keyboardSoon;
        disconnect(watch);
        if (!m_session || !m_active || *paneTookKeyboard)
            return;
        VelkTerminalView& view = m_session->terminalView();
        if (!view.isSessionActive() || view.parentWidget() != m_stack)
            return;
        QWidget* focused = QApplication::focusWidget();
        if (focused && focused != &view && isAncestorOf(focused))
            return;
        window()->raise();
        window()->activateWindow();
        // The card of an agent's question keeps the keyboard; any other question leaves it to the terminal.
        if (!m_overlay->presenter().cardTakesKeyboard())
            view.setFocus(Qt::OtherFocusReason);
    });
}

} // namespace velk
