/*
 * Lays out a divider and an inset content area in a row, and fills the content with the session's
 * browser or diagram pane. A pane change in the session, a divider drag and a new total width lead
 * to showPane(), which updates the pane widgets through showDiagram() and showBrowser() and then
 * settles visibility and fixed width. The pane width is kept in the session and read back from
 * there for drawing. Session and panes are held by QPointer, so they read as null once destroyed.
 */
#include "RightPaneSlot.h"

#include "PaneWidths.h"
#include "SplitDivider.h"

#include <Velk/Browser/BrowserController.h>
#include <Velk/Browser/BrowserPaneView.h>
#include <Velk/Browser/BrowserTabView.h>
#include <Velk/Documents/DiagramController.h>
#include <Velk/Documents/DiagramPaneView.h>
#include <Velk/Sessions/TerminalSession.h>
#include <Velk/Sidebar/SidebarRowPresenter.h>

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace velk {

RightPaneSlot::RightPaneSlot(TerminalSession& session, QWidget* parent)
    : QWidget(parent)
    , m_session(&session)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The divider reads both values anew at press and move, so a drag works from the stored width
    // and the latest total. A destroyed session reads as width 0.
    m_divider = new SplitDivider([this] { return m_session ? m_session->browserPaneWidth() : 0.0; },
                                 [this] { return m_total; }, this);
    layout->addWidget(m_divider);
    auto* inset = new QWidget(this);
    auto* insetLayout = new QHBoxLayout(inset);
    const int margin = int(PaneWidths::paneInset);
    insetLayout->setContentsMargins(margin, margin, margin, margin);
    m_content = new QWidget(inset);
    auto* contentLayout = new QVBoxLayout(m_content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    insetLayout->addWidget(m_content);
    layout->addWidget(inset);
    // The width goes into the session first, because showPane() reads it back from there to size
    // the slot.
    connect(m_divider, &SplitDivider::widthDragged, this, [this](double width) {
        if (m_session)
            m_session->setBrowserPaneWidth(width);
        showPane();
    });
    connect(&session, &TerminalSession::paneChanged, this, &RightPaneSlot::showPane);
    // Renews the tint of the pane on show; visibility and width are not worked out again.
    connect(&session, &TerminalSession::customizationChanged, this, [this] {
        showDiagram();
        showBrowser();
    });
    showPane();
}

bool RightPaneSlot::hasPane() const
{
    return m_session && (m_session->paneBrowser() || m_session->diagramSource());
}

void RightPaneSlot::setTotalWidth(double total)
{
    // The container reports its width on resize and on show, so the same total often comes twice.
    if (m_total == total)
        return;
    m_total = total;
    showPane();
}

double RightPaneSlot::shownPaneWidth() const
{
    return m_session ? PaneWidths::shownPaneWidth(m_session->browserPaneWidth(), m_total) : 0;
}

void RightPaneSlot::showPane()
{
    // Both run before the early return below, so a pane whose source has gone is also removed when
    // the slot hides.
    showDiagram();
    showBrowser();
    // Before a width has been reported there is nothing to size against, so the slot stays hidden.
    // hasPane() is false for a destroyed session, which lets the lines below use it unchecked.
    if (!hasPane() || m_total <= 0) {
        setVisible(false);
        return;
    }
    // A stored 0 means no width was chosen yet. The starting width must be set before
    // setFixedWidth(), which reads it through shownPaneWidth().
    if (m_session->browserPaneWidth() == 0)
        m_session->setBrowserPaneWidth(PaneWidths::firstPaneWidth(m_total));
    setFixedWidth(int(PaneWidths::divider + shownPaneWidth()));
    setVisible(true);
}

} // namespace velk

namespace velk {

DiagramPaneView* RightPaneSlot::diagramPane() const
{
    return m_diagram;
}

void RightPaneSlot::showDiagram()
{
    // The browser wins the slot when the terminal has both.
    const bool wanted = m_session && !m_session->paneBrowser() && m_session->diagramSource();
    if (!wanted) {
        // Often reached from the pane's own close button, so the pane goes once that click is over.
        if (DiagramPaneView* old = m_diagram.data()) {
            // Cleared at once, so diagramPane() reports none while the old widget awaits deletion.
            m_diagram = nullptr;
            old->hide();
            old->deleteLater();
        }
        return;
    }
    if (!m_diagram) {
        QPointer<TerminalSession> session = m_session;
        m_diagram = new DiagramPaneView(*m_session, m_session->diagramController(), [session] {
            if (session)
                session->diagramController().close();
        }, m_content);
        m_content->layout()->addWidget(m_diagram);
    }
    const std::optional<sync::TabTint> tint = m_session->tintColorID();
    m_diagram->setTint(tint ? &tabTintColor(*tint) : nullptr);
}

} // namespace velk

namespace velk {

BrowserPaneView* RightPaneSlot::browserPane() const
{
    return m_browser;
}

void RightPaneSlot::setActive(bool active)
{
    // Remembered even without a browser pane, because showBrowser() passes it to one made later.
    m_active = active;
    if (m_browser)
        m_browser->tabView().presenter().setActive(active);
}

void RightPaneSlot::setThemeTint(std::optional<sync::TabTint> tint)
{
    m_themeTint = tint;
    if (m_browser)
        m_browser->tabView().setThemeTint(tint);
}

void RightPaneSlot::showBrowser()
{
    BrowserSession* pane = m_session ? m_session->paneBrowser() : nullptr;
    // A pane made for another BrowserSession is replaced, not rebound; the two are compared by
    // address.
    if (BrowserPaneView* old = m_browser.data(); old && &old->pane() != pane) {
        m_browser = nullptr;
        old->hide();
        old->deleteLater();
    }
    if (!pane)
        return;
    const std::optional<sync::TabTint> tint = m_session->tintColorID();
    if (!m_browser) {
        QPointer<TerminalSession> session = m_session;
        m_browser = new BrowserPaneView(*pane, m_active, m_session->browserIsFresh(), [session] {
            if (session)
                session->browserController().close();
        }, tint ? &tabTintColor(*tint) : nullptr, m_content);
        m_browser->tabView().setThemeTint(m_themeTint);
        m_content->layout()->addWidget(m_browser);
        // The constructor already received the tint and freshness that an existing pane is given
        // below.
        return;
    }
    m_browser->tabView().presenter().setContext(BrowserSurfaceContext::pane(m_session->browserIsFresh()));
    m_browser->setTint(tint ? &tabTintColor(*tint) : nullptr);
}

} // namespace velk
