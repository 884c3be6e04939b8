#include "WebPage.h"

#include <QTimer>

using namespace std::chrono_literals;

namespace velk {

namespace {

std::chrono::milliseconds& configuredLoadTimeout()
{
    static std::chrono::milliseconds timeout = 60s;
    return timeout;
}

} // namespace

WebPage::WebPage(QObject* parent)
    : QObject(parent)
    , m_loadTimer(new QTimer(this))
{
    m_loadTimer->setSingleShot(true);
    connect(m_loadTimer, &QTimer::timeout, this, &WebPage::giveUpLoad);
}

WebPage::~WebPage() = default;

std::chrono::milliseconds WebPage::loadTimeout()
{
    return configuredLoadTimeout();
}

void WebPage::setLoadTimeout(std::chrono::milliseconds timeout)
{
    configuredLoadTimeout() = timeout;
}

void WebPage::loadBegan(const QUrl& url)
{
    clearHalt();
    m_loadingURL = url;
    m_loadTimer->start(loadTimeout());
}

void WebPage::loadEnded()
{
    m_loadTimer->stop();
}

void WebPage::rendererEnded()
{
    m_loadTimer->stop();
    setHalt(Halt::rendererEnded);
}

void WebPage::clearHalt()
{
    m_timedOutURL.clear();
    setHalt(Halt::none);
}

// The engine itself never gives up on a server that accepts and does not answer.
void WebPage::giveUpLoad()
{
    const QUrl url = m_loadingURL;
    stop();
    m_timedOutURL = url;
    setHalt(Halt::loadTimedOut);
    Q_EMIT loadFinished(false, QStringLiteral("%1 did not load within %2 s")
                                   .arg(url.toString(), QString::number(loadTimeout().count() / 1000.0)));
}

void WebPage::setHalt(Halt halt)
{
    if (halt == m_halt)
        return;
    m_halt = halt;
    Q_EMIT haltChanged();
}

} // namespace velk
