#include "DiagramPanePresenter.h"

#include "DiagramController.h"

#include <Velk/Browser/BrowserAvailability.h>
#include <Velk/Browser/PageHaltText.h>
#include <Velk/Sessions/TerminalSession.h>

namespace velk {

DiagramPanePresenter::DiagramPanePresenter(TerminalSession& session, DiagramController& controller, QObject* parent)
    : QObject(parent)
    , m_session(&session)
    , m_controller(&controller)
{
    connect(&session, &TerminalSession::paneChanged, this, &DiagramPanePresenter::changed);
    connect(&controller, &DiagramController::webViewChanged, this, &DiagramPanePresenter::changed);
    connect(&controller, &DiagramController::renderErrorChanged, this, &DiagramPanePresenter::changed);
    connect(&controller, &DiagramController::pageStoppedChanged, this, &DiagramPanePresenter::changed);
}

QString DiagramPanePresenter::title() const
{
    if (!m_session || !m_session->diagramSource())
        return {};
    const QString label = m_session->diagramSource()->label();
    // The header says so too: the notice in the page's place is not all a glance at the pane takes in.
    return showsStopped() ? QStringLiteral("%1 — stopped").arg(label) : label;
}

bool DiagramPanePresenter::showsRevealButton() const
{
    return m_session && m_session->diagramSource()
        && std::holds_alternative<DiagramSource::File>(m_session->diagramSource()->kind);
}

bool DiagramPanePresenter::showsProgress() const
{
    // Where the web engine may not start no page is coming; the error strip says why.
    return (!m_controller || !m_controller->webView()) && !BrowserAvailability::refusal();
}

bool DiagramPanePresenter::showsStopped() const
{
    return m_controller && m_controller->pageStopped();
}

QString DiagramPanePresenter::stoppedTitle() const
{
    return showsStopped() ? PageHaltText::noticeTitle(WebPage::Halt::rendererEnded) : QString();
}

QString DiagramPanePresenter::stoppedDetail() const
{
    // A diagram pane has no address to open: Reload, or the diagram's next render, is the way back.
    return showsStopped() ? QStringLiteral("The process that drew the diagram ended. Reload to draw it again.") : QString();
}

QString DiagramPanePresenter::errorText() const
{
    return m_controller ? m_controller->renderError().value_or(QString()) : QString();
}

} // namespace velk
