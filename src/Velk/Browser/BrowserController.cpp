#include "BrowserController.h"

#include "BrowserSession.h"

#include <Velk/Sessions/TerminalSession.h>

namespace velk {

BrowserController::BrowserController(TerminalSession* session, QObject* parent)
    : QObject(parent)
    , m_session(session)
{
}

void BrowserController::load(const QUrl& url)
{
    if (url == m_url)
        return;
    m_url = url;
    Q_EMIT urlChanged(url);
}

void BrowserController::close()
{
    if (!m_url.isEmpty()) {
        m_url.clear();
        Q_EMIT urlChanged(m_url);
    }
    if (m_session) {
        m_session->setBrowserIsFresh(false);
        m_session->setPaneBrowser(nullptr);
    }
    if (m_paneSession)
        m_paneSession->deleteLater();
    m_paneSession = nullptr;
}

BrowserSession* BrowserController::ensurePaneSession()
{
    if (!m_paneSession)
        m_paneSession = new BrowserSession(QUuid::createUuid(), this, this);
    if (m_session)
        m_session->setPaneBrowser(m_paneSession);
    return m_paneSession;
}

} // namespace velk
