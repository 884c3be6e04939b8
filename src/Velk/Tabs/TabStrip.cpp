#include "TabStrip.h"

#include "NewSessionMenuItems.h"
#include "RecentReposCache.h"
#include "SessionTabButton.h"

#include <Velk/Browser/BrowserSession.h>
#include <Velk/Sessions/SessionStore.h>
#include <Velk/Sessions/TerminalSession.h>
#include <Velk/Sidebar/SidebarRowPresenter.h>
#include <Velk/Windows/WindowSessionModel.h>

#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace velk {

TabStrip::TabStrip(WindowSessionModel& window, std::function<void(const QUuid&)> moveToNewWindow, QWidget* parent)
    : QWidget(parent)
    , m_window(window)
    , m_moveToNewWindow(std::move(moveToNewWindow))
{
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(4);

    m_newTab = new QToolButton(this);
    m_newTab->setText(u"+"_s);
    m_newTab->setToolTip(u"New Terminal"_s);
    m_newTab->setAutoRaise(true);
    m_newTab->setFocusPolicy(Qt::NoFocus);
    m_newTab->setPopupMode(QToolButton::MenuButtonPopup);
    auto* menu = new QMenu(m_newTab);
    new NewSessionMenuItems(*menu, window, [this] { m_window.newTerminal(); }, RecentReposCache::shared());
    m_newTab->setMenu(menu);
    connect(m_newTab, &QToolButton::clicked, this, [this] { m_window.newTerminal(); });
    m_layout->addWidget(m_newTab);

    connect(&window, &WindowSessionModel::tabsChanged, this, &TabStrip::rebuild);
    connect(&window, &WindowSessionModel::viewModeChanged, this, &TabStrip::showSelection);
    rebuild();
}

QList<SessionTabButton*> TabStrip::terminalButtons() const
{
    QList<SessionTabButton*> buttons;
    for (const auto& [tab, button] : m_buttons)
        if (auto* terminal = qobject_cast<SessionTabButton*>(button))
            buttons.append(terminal);
    return buttons;
}

void TabStrip::rebuild()
{
    // Buttons of tabs still here are kept; the others go once the event that closed them is over,
    // since that event may be a click on the very button.
    QList<std::pair<TabEntry, QWidget*>> kept;
    for (const TabEntry& tab : m_window.tabs()) {
        const auto existing = std::find_if(m_buttons.begin(), m_buttons.end(),
                                           [&tab](const auto& entry) { return entry.first == tab; });
        if (existing != m_buttons.end()) {
            kept.append(*existing);
            m_buttons.erase(existing);
        } else if (QWidget* button = makeButton(tab)) {
            kept.append({tab, button});
        }
    }
    for (const auto& [tab, button] : std::as_const(m_buttons)) {
        button->hide();
        button->deleteLater();
    }
    m_buttons = std::move(kept);
    for (qsizetype index = 0; index < m_buttons.size(); ++index)
        m_layout->insertWidget(int(index), m_buttons.at(index).second, 0, Qt::AlignVCenter);
    showSelection();
}

QWidget* TabStrip::makeButton(const TabEntry& tab)
{
    if (tab.kind == TabEntry::Kind::terminal) {
        TerminalSession* session = m_window.store().session(tab.id);
        return session ? new SessionTabButton(m_window, *session, {m_moveToNewWindow}, this) : nullptr;
    }
    // Browser and welcome tabs get capsules of their own with the top bar; until then a plain button.
    auto* plain = new QToolButton(this);
    const BrowserSession* browser = m_window.store().browserSession(tab.id);
    plain->setText(tab.kind == TabEntry::Kind::welcome ? u"Welcome"_s
                   : browser                           ? browserRowTitle(*browser)
                                                       : QString());
    plain->setAutoRaise(true);
    plain->setCheckable(true);
    plain->setFocusPolicy(Qt::NoFocus);
    connect(plain, &QToolButton::clicked, this, [this, tab] { m_window.select(tab); });
    return plain;
}

void TabStrip::showSelection()
{
    for (const auto& [tab, button] : std::as_const(m_buttons))
        if (auto* plain = qobject_cast<QToolButton*>(button))
            plain->setChecked(tab.viewMode() == m_window.viewMode());
}

} // namespace velk
