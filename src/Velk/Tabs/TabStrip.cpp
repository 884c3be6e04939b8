#include "TabStrip.h"

#include "EdgeFade.h"
#include "PlainTabButton.h"
#include "TabButton.h"
#include "TerminalTabContent.h"
#include "TabMotion.h"

#include <Velk/Browser/BrowserSession.h>
#include <Velk/Browser/BrowserTabContent.h>
#include <Velk/Sessions/SessionStore.h>
#include <Velk/Sessions/TerminalSession.h>
#include <Velk/Shell/AccessibleRole.h>
#include <Velk/Welcome/WelcomeTabButton.h>
#include <Velk/Windows/WindowSessionModel.h>

#include <QHash>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

constexpr int tabSpacing = 4;
constexpr int rowPadding = 1;

} // namespace

TabStrip::TabStrip(WindowSessionModel& window, std::function<void(const QUuid&)> moveToNewWindow, QWidget* parent)
    : QWidget(parent)
    , m_window(window)
    , m_moveToNewWindow(std::move(moveToNewWindow))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    // A click on a tab goes up to the first widget that takes focus by click: without this, the
    // scroll area, which took the keyboard from the terminal for good.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->viewport()->installEventFilter(this);
    m_row = new QWidget(m_scroll);
    // The tabs' own row is the list of page tabs they sit in.
    accessibleRole::set(*m_row, QAccessible::PageTabList);
    // A tab that grows (a longer title, its close button shown) asks the bar for more room.
    m_row->installEventFilter(this);
    m_layout = new QHBoxLayout(m_row);
    m_layout->setContentsMargins(0, rowPadding, 0, rowPadding);
    m_layout->setSpacing(tabSpacing);
    m_layout->addStretch(1);
    m_scroll->setWidget(m_row);
    // Set after the scroll area took the row, which turns filling on: filled, the row would lay the
    // window's plain colour over the top bar's chrome behind the tabs.
    m_row->setAutoFillBackground(false);
    outer->addWidget(m_scroll);
    m_fade = new EdgeFade(m_scroll->viewport());
    m_scroll->viewport()->setGraphicsEffect(m_fade);
    QScrollBar* bar = m_scroll->horizontalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &TabStrip::showEdges);
    // A tab added, closed or grown changes the range: the selected one is brought back into view.
    connect(bar, &QScrollBar::rangeChanged, this, [this] {
        revealSelection();
        showEdges();
    });

    connect(&window, &WindowSessionModel::tabsChanged, this, &TabStrip::rebuild);
    connect(&window, &WindowSessionModel::viewModeChanged, this, &TabStrip::showSelection);
    rebuild();
}

QSize TabStrip::sizeHint() const
{
    return m_row->sizeHint();
}

QSize TabStrip::minimumSizeHint() const
{
    return {0, m_row->sizeHint().height()};
}

bool TabStrip::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_row && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    // A plain wheel scrolls the row sideways.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        const QPoint delta = wheel->angleDelta();
        QScrollBar* bar = m_scroll->horizontalScrollBar();
        bar->setValue(bar->value() - (delta.x() != 0 ? delta.x() : delta.y()) / 2);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

QList<TabButton*> TabStrip::terminalButtons() const
{
    QList<TabButton*> buttons;
    for (const auto& [tab, button] : m_buttons)
        if (auto* terminal = qobject_cast<TabButton*>(button); terminal && tab.kind == TabEntry::Kind::terminal)
            buttons.append(terminal);
    return buttons;
}

QWidget* TabStrip::button(const QUuid& id) const
{
    for (const auto& [tab, button] : m_buttons)
        if (tab.id == id)
            return button;
    return nullptr;
}

QRect TabStrip::visibleRow() const
{
    return QRect(m_row->mapFrom(m_scroll->viewport(), QPoint()), m_scroll->viewport()->size());
}

bool TabStrip::isSettled() const
{
    for (const TabMotion* motion : m_row->findChildren<TabMotion*>())
        if (motion->isMoving())
            return false;
    return true;
}

void TabStrip::rebuild()
{
    // Buttons of tabs still here are kept; the others fade where they stand and go afterwards, also
    // because the event that closed them may be a click on the very button.
    QHash<QWidget*, int> wasAt;
    for (const auto& [tab, button] : std::as_const(m_buttons))
        wasAt.insert(button, button->x());
    QList<std::pair<TabEntry, QWidget*>> kept;
    QList<QWidget*> entering;
    for (const TabEntry& tab : m_window.tabs()) {
        const auto existing = std::find_if(m_buttons.begin(), m_buttons.end(),
                                           [&tab](const auto& entry) { return entry.first == tab; });
        if (existing != m_buttons.end()) {
            kept.append(*existing);
            m_buttons.erase(existing);
        } else if (QWidget* button = makeButton(tab)) {
            kept.append({tab, button});
            entering.append(button);
        }
    }
    for (const auto& [tab, button] : std::as_const(m_buttons)) {
        m_layout->removeWidget(button);
        if (m_draggedSessionID == tab.id) {
            button->hide();
            m_retired.append(button);
        } else {
            // Fading out, a closed tab takes neither the pointer nor the keyboard.
            button->setAttribute(Qt::WA_TransparentForMouseEvents);
            button->setFocusPolicy(Qt::NoFocus);
            TabMotion::of(*button, *this).leave();
        }
    }
    m_buttons = std::move(kept);
    for (qsizetype index = 0; index < m_buttons.size(); ++index)
        m_layout->insertWidget(int(index), m_buttons.at(index).second, 0, Qt::AlignVCenter);
    m_layout->activate();
    for (const auto& [tab, button] : std::as_const(m_buttons)) {
        if (entering.contains(button))
            TabMotion::of(*button, *this).enter();
        else if (const int x = wasAt.value(button, button->x()); x != button->x())
            TabMotion::of(*button, *this).slideFrom(x - button->x());
    }
    showSelection();
    updateGeometry();
}

void TabStrip::dropRetired()
{
    for (const QPointer<QWidget>& button : std::as_const(m_retired))
        if (button)
            button->deleteLater();
    m_retired.clear();
}

QWidget* TabStrip::makeButton(const TabEntry& tab)
{
    if (tab.kind == TabEntry::Kind::terminal) {
        TerminalSession* session = m_window.store().session(tab.id);
        if (!session)
            return nullptr;
        auto* button = new TabButton(m_window, std::make_unique<TerminalTabContent>(m_window, *session, m_moveToNewWindow),
                                     &m_draggedSessionID, m_row);
        connect(button, &TabButton::dragFinished, this, &TabStrip::dropRetired);
        return button;
    }
    if (tab.kind == TabEntry::Kind::browser)
        return makeBrowserButton(tab);
    if (!m_window.welcomeModel())
        return nullptr;
    return new WelcomeTabButton(m_window, tab, m_draggedSessionID, m_row);
}

QWidget* TabStrip::makeBrowserButton(const TabEntry& tab)
{
    BrowserSession* browser = m_window.store().browserSession(tab.id);
    if (!browser)
        return nullptr;
    auto* button =
        new TabButton(m_window, std::make_unique<BrowserTabContent>(m_window, *browser), &m_draggedSessionID, m_row);
    connect(button, &TabButton::dragFinished, this, &TabStrip::dropRetired);
    return button;
}

void TabStrip::showSelection()
{
    for (const auto& [tab, button] : std::as_const(m_buttons))
        if (auto* plain = qobject_cast<PlainTabButton*>(button))
            plain->setChecked(tab.viewMode() == m_window.viewMode());
    // After the row has been laid out anew, which a change of tabs may still have pending.
    QTimer::singleShot(0, this, &TabStrip::revealSelection);
}

void TabStrip::revealSelection()
{
    const std::optional<QUuid> selected = m_window.selectedTabID();
    if (QWidget* shown = selected ? button(*selected) : nullptr)
        m_scroll->ensureWidgetVisible(shown, EdgeFade::width, 0);
}

void TabStrip::showEdges()
{
    const QScrollBar* bar = m_scroll->horizontalScrollBar();
    m_fade->setFaded(bar->value() > bar->minimum(), bar->value() < bar->maximum());
}

} // namespace velk
