#include "BrowserSession.h"

#include "BrowserController.h"

#include <Velk/Sessions/TerminalSession.h>

namespace velk {

BrowserSession::BrowserSession(const QUuid& id, BrowserController* controller, QObject* parent)
    : QObject(parent)
    , m_id(id)
    , m_controller(controller)
{
    // The page the controller shows is the session's address.
    connect(controller, &BrowserController::urlChanged, this, [this](const QUrl& url) {
        setUrl(url.isEmpty() ? std::nullopt : std::optional<QUrl>(url));
    });
}

std::unique_ptr<BrowserSession> BrowserSession::makeStandalone(const QUuid& id)
{
    auto* controller = new BrowserController(nullptr);
    auto session = std::make_unique<BrowserSession>(id, controller);
    controller->setParent(session.get());
    return session;
}

void BrowserSession::setTitle(const QString& title)
{
    if (title == m_title)
        return;
    m_title = title;
    Q_EMIT titleChanged();
}

void BrowserSession::setCustomTitle(const std::optional<QString>& title)
{
    if (title == m_customTitle)
        return;
    m_customTitle = title;
    Q_EMIT customTitleChanged();
}

void BrowserSession::setUrl(const std::optional<QUrl>& url)
{
    if (url == m_url)
        return;
    m_url = url;
    Q_EMIT urlChanged();
}

void BrowserSession::setIconSymbolName(const std::optional<QString>& symbolName)
{
    if (symbolName == m_iconSymbolName)
        return;
    m_iconSymbolName = symbolName;
    Q_EMIT iconSymbolNameChanged();
}

void BrowserSession::setTintColorID(std::optional<sync::TabTint> tint)
{
    if (tint == m_tintColorID)
        return;
    m_tintColorID = tint;
    Q_EMIT tintColorIDChanged();
}

} // namespace velk
