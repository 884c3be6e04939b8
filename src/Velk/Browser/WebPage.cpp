#include "WebPage.h"

#include <QPointer>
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
    // Scripts in flight are answered while the page goes, when it may no longer be asked anything.
    connect(this, &WebPage::closing, this, [this] { m_closing = true; });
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
    m_loadAsked = false;
    m_loadingURL = url;
    m_loadTimer->start(loadTimeout());
}

void WebPage::loadEnded()
{
    m_loadAsked = false;
    m_loadTimer->stop();
}

void WebPage::rendererEnded()
{
    m_loadAsked = false;
    m_loadTimer->stop();
    setHalt(Halt::rendererEnded);
}

void WebPage::clearHalt()
{
    m_timedOutURL.clear();
    setHalt(Halt::none);
}

// The engine itself never gives up on a server that accepts and does not answer. A document that
// arrived and waits only for its parts (an image from such a server) stays, as complete as it got;
// one that never arrived fails.
void WebPage::giveUpLoad()
{
    const QUrl url = m_loadingURL;
    runJavaScript(QStringLiteral("location.href"), [self = QPointer<WebPage>(this), url](const QVariant& shown) {
        if (!self || self->m_closing || !self->isLoading() || self->m_loadingURL != url)
            return;
        self->stop();
        if (QUrl(shown.toString()) == url)
            return;
        self->m_timedOutURL = url;
        self->setHalt(Halt::loadTimedOut);
        Q_EMIT self->loadFinished(false, QStringLiteral("%1 did not load within %2 s")
                                             .arg(url.toString(), QString::number(loadTimeout().count() / 1000.0)));
    });
}

void WebPage::setHalt(Halt halt)
{
    if (halt == m_halt)
        return;
    m_halt = halt;
    Q_EMIT haltChanged();
}

} // namespace velk
