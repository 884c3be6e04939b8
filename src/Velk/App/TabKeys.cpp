#include "TabKeys.h"

#include <Velk/Shell/ScreenFocusOrder.h>
#include <Velk/Shell/SelectableTab.h>

#include <QApplication>
#include <QKeyEvent>
#include <QScrollArea>
#include <QWidget>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

void focusTab(QWidget& tab)
{
    tab.setFocus(Qt::TabFocusReason);
    // A tab scrolled out of the strip comes into view, as Tab would bring it.
    for (QWidget* parent = tab.parentWidget(); parent; parent = parent->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(parent)) {
            area->ensureWidgetVisible(&tab, 0, 0);
            break;
        }
}

} // namespace

TabKeys::TabKeys(QWidget& window, std::function<void()> giveBack, std::function<void()> rest)
    : QObject(&window)
    , m_window(window)
    , m_giveBack(std::move(giveBack))
    , m_rest(std::move(rest))
{
    moveToTabs.setText(u"Move to Tabs"_s);
    moveToTabs.setShortcut(QKeySequence(Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_J));
    connect(&moveToTabs, &QAction::triggered, this, &TabKeys::enter);
    QCoreApplication::instance()->installEventFilter(this);
}

TabKeys::~TabKeys()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

bool TabKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    QWidget* tab = focusedTab();
    // The key reaches the focused widget first; its ancestors would see it again if it went on.
    if (!tab || watched != tab)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() != Qt::NoModifier && key->modifiers() != Qt::KeypadModifier)
        return false;
    switch (key->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        step(*tab, -1);
        return true;
    case Qt::Key_Right:
    case Qt::Key_Down:
        step(*tab, 1);
        return true;
    case Qt::Key_Escape:
        leave();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The tab shows itself first; the keyboard then goes where the shown tab wants it, even
        // when the tab was shown already.
        QMetaObject::invokeMethod(this, [this] {
            if (focusedTab())
                leave();
        }, Qt::QueuedConnection);
        return false;
    default:
        return false;
    }
}

QList<QWidget*> TabKeys::tabsOnScreen() const
{
    QList<QWidget*> tabs = m_window.findChildren<QWidget*>();
    tabs.removeIf([this](QWidget* widget) {
        return !dynamic_cast<SelectableTab*>(widget) || !widget->isVisibleTo(&m_window) ||
               !(widget->focusPolicy() & Qt::TabFocus);
    });
    // The Yarrow pills and the tabs are centred on one line at heights of their own.
    return screenFocusOrder::inReadingOrder(std::move(tabs), m_window);
}

QWidget* TabKeys::focusedTab() const
{
    QWidget* focused = QApplication::focusWidget();
    if (!focused || focused->window() != &m_window || !dynamic_cast<SelectableTab*>(focused))
        return nullptr;
    return focused;
}

void TabKeys::enter()
{
    const QList<QWidget*> tabs = tabsOnScreen();
    if (tabs.isEmpty())
        return;
    if (!focusedTab())
        m_cameFrom = QApplication::focusWidget();
    const auto shown = std::ranges::find_if(tabs, [](QWidget* tab) { return dynamic_cast<SelectableTab*>(tab)->isSelected(); });
    focusTab(shown != tabs.end() ? **shown : *tabs.front());
}

void TabKeys::step(QWidget& from, int by)
{
    const QList<QWidget*> tabs = tabsOnScreen();
    const qsizetype at = tabs.indexOf(&from);
    const qsizetype to = at + by;
    if (at >= 0 && to >= 0 && to < tabs.size())
        focusTab(*tabs.at(to));
}

void TabKeys::leave()
{
    m_giveBack();
    if (focusedTab() && m_cameFrom && m_cameFrom->isVisible() && m_cameFrom->window() == &m_window)
        m_cameFrom->setFocus(Qt::OtherFocusReason);
    // Left on a tab, the next typed Space would press it.
    if (focusedTab())
        m_rest();
    m_cameFrom.clear();
}

} // namespace velk
