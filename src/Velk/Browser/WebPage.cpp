#include "WebPage.h"

#include <QPointer>
#include <QTimer>

#include <memory>
#include <utility>

using namespace std::chrono_literals;

namespace velk {

namespace {

std::chrono::milliseconds& configuredLoadTimeout()
{
    static std::chrono::milliseconds timeout = 60s;
    return timeout;
}

std::chrono::milliseconds& configuredAnswerTimeout()
{
    static std::chrono::milliseconds timeout = 30s;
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

std::chrono::milliseconds WebPage::answerTimeout()
{
    return configuredAnswerTimeout();
}

void WebPage::setAnswerTimeout(std::chrono::milliseconds timeout)
{
    configuredAnswerTimeout() = timeout;
}

void WebPage::noteScriptUnanswered(quint64 generation)
{
    if (m_closing || m_halt != Halt::none || generation != m_documentGeneration)
        return;
    setHalt(Halt::notAnswering);
}

void WebPage::noteScriptAnswered()
{
    // A page going answers its scripts in flight, which says nothing of its renderer.
    if (!m_closing && m_halt == Halt::notAnswering)
        setHalt(Halt::none);
}

void WebPage::loadBegan(const QUrl& url)
{
    ++m_documentGeneration;
    clearHalt();
    m_loadAsked = false;
    m_loadingURL = url;
    m_loadTimer->start(loadTimeout());
}

// The engine tells of no new start while a load is running: the load asked for then takes the place
// of the one it ends, with a time of its own.
void WebPage::noteLoadAsked(const QUrl& url)
{
    if (isLoadableScheme(url.scheme()) && isLoading())
        loadBegan(url);
    else
        m_loadAsked = isLoadableScheme(url.scheme());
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

// The engine itself never gives up on a server that accepts and does not answer, nor on one that
// sends the head of its response, or part of its document, and then nothing. A document that arrived
// whole and waits only for its parts (an image from such a server) counts as loaded. One still being
// read when the time is up fails, whether nothing of it arrived or the server stopped partway: what
// came stays in the page, but nobody takes it for the page. A page that does not even answer the
// question is busy with a script of its own: the load it never took is what Reload brings.
void WebPage::giveUpLoad()
{
    const QUrl url = m_loadingURL;
    const quint64 generation = m_documentGeneration;
    QPointer<WebPage> self(this);
    auto concluded = std::make_shared<bool>(false);
    // Whether this call still has the last word on the load it gave up.
    auto concludes = [self, url, concluded] {
        if (std::exchange(*concluded, true))
            return false;
        return self && !self->m_closing && self->isLoading() && self->m_loadingURL == url;
    };
    runJavaScript(QStringLiteral("[location.href, document.readyState]"),
                  [self, url, concludes](const QVariant& shown) {
                      if (!concludes())
                          return;
                      self->stop();
                      const QVariantList state = shown.toList();
                      const bool committed = state.size() == 2 && QUrl(state.at(0).toString()) == url;
                      const bool documentRead = state.value(1).toString() != QLatin1String("loading");
                      if (committed && documentRead)
                          return;
                      self->m_timedOutURL = url;
                      self->setHalt(Halt::loadTimedOut);
                      Q_EMIT self->loadFinished(false, QStringLiteral("%1 did not load within %2 s")
                                                           .arg(url.toString(),
                                                                QString::number(loadTimeout().count() / 1000.0)));
                  });
    QTimer::singleShot(answerTimeout(), this, [this, url, generation, concludes] {
        if (!concludes())
            return;
        stop();
        m_timedOutURL = url;
        noteScriptUnanswered(generation);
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
