#include "EngineWebPage.h"

#include <QColor>
#include <QTimer>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>

#include <chrono>
#include <csignal>
#include <memory>
#include <utility>

#include <sys/types.h>

namespace velk {

namespace {

// A renderer that answers nothing this long once a new document is asked of it is held by the page.
constexpr std::chrono::seconds busyRendererWait{5};

} // namespace

EngineWebPage::EngineWebPage(QWebEngineProfile* ownProfile, QObject* parent)
    : WebPage(parent)
    , m_ownProfile(ownProfile)
{
}

void EngineWebPage::setEnginePage(QWebEnginePage* page)
{
    m_page = page;
    connect(m_page, &QWebEnginePage::titleChanged, this, &WebPage::titleChanged);
    connect(m_page, &QWebEnginePage::urlChanged, this, [this] {
        addressChanged();
        Q_EMIT urlChanged();
    });
    connect(m_page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        if (m_rendererEnded) {
            restoreBackgroundColor();
            m_rendererEnded = info.status() == QWebEngineLoadingInfo::LoadStartedStatus;
        }
        if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus)
            loadBegan(info.url());
        else
            loadEnded();
        Q_EMIT loadingChanged();
        if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus)
            Q_EMIT loadFinished(true, QString());
        else if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus)
            Q_EMIT loadFinished(false, info.errorString());
    });
    // Nothing answers for the page any more: no script, no frame, no load until one is asked for.
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this, [this] {
        m_rendererEnded = true;
        if (std::function<void()> next = std::exchange(m_afterRendererEnds, nullptr)) {
            rendererChanged();
            next();
            return;
        }
        rendererEnded();
    });
    // A document of another site commits in a renderer of its own; what the old one was asked is lost.
    connect(m_page, &QWebEnginePage::renderProcessPidChanged, this, [this](qint64 pid) {
        if (pid > 0)
            rendererChanged();
    });
}

bool EngineWebPage::replaceBusyRendererThen(std::function<void()> next)
{
    if (m_afterRendererEnds) {
        // Already on its way out: the newest request is the one to run.
        m_afterRendererEnds = std::move(next);
        return true;
    }
    if (halt() != Halt::notAnswering)
        return false;
    return restartRendererThen(std::move(next));
}

bool EngineWebPage::restartRendererThen(std::function<void()> next)
{
    const qint64 pid = m_page->renderProcessPid();
    if (pid <= 0 || ::kill(pid_t(pid), SIGKILL) != 0)
        return false;
    // Until the engine knows, the page is on its way to the load asked for, not still held.
    clearHalt();
    m_afterRendererEnds = std::move(next);
    return true;
}

void EngineWebPage::navigate(std::function<void()> go)
{
    ++m_navigations;
    if (replaceBusyRendererThen(go))
        return;
    clearHalt();
    go();
    // A renderer that has not answered by then is busy with a script of its own, and would never
    // take the document asked for; one that another site's document replaced meanwhile says nothing.
    const qint64 pid = m_page->renderProcessPid();
    if (pid <= 0)
        return;
    auto answered = std::make_shared<bool>(false);
    QPointer<EngineWebPage> self(this);
    m_page->runJavaScript(QStringLiteral("0"), 0, [self, answered](const QVariant&) {
        *answered = true;
        if (self)
            self->noteScriptAnswered();
    });
    QTimer::singleShot(busyRendererWait, this, [this, go, pid, answered, navigation = m_navigations] {
        if (*answered || navigation != m_navigations || m_afterRendererEnds || m_page->renderProcessPid() != pid)
            return;
        restartRendererThen(go);
    });
}

EngineWebPage::~EngineWebPage()
{
    Q_EMIT closing();
    // The engine's page answers scripts in flight as it goes; its profile may only go after it.
    delete m_page;
    if (m_ownProfile)
        m_ownProfile->deleteLater();
}

QWebEnginePage& EngineWebPage::enginePage() const
{
    return *m_page;
}

void EngineWebPage::load(const QUrl& url)
{
    navigate([this, url] { m_page->load(url); });
    noteLoadAsked(url);
}

QUrl EngineWebPage::url() const
{
    return m_page->url();
}

QString EngineWebPage::title() const
{
    return m_page->title();
}

bool EngineWebPage::isLoading() const
{
    return m_page->isLoading();
}

void EngineWebPage::stop()
{
    m_page->triggerAction(QWebEnginePage::Stop);
}

void EngineWebPage::reload()
{
    // A load given up before anything arrived left nothing in the history to reload.
    const QUrl givenUp = timedOutURL();
    auto reloading = [this, givenUp] {
        if (!givenUp.isEmpty())
            m_page->load(givenUp);
        else
            m_page->triggerAction(QWebEnginePage::Reload);
    };
    navigate(reloading);
    // Until the engine says the load began, the page shows the document it replaces.
    noteLoadAsked(givenUp.isEmpty() ? m_page->url() : givenUp);
}

bool EngineWebPage::canGoBack() const
{
    return m_page->history()->canGoBack();
}

bool EngineWebPage::canGoForward() const
{
    return m_page->history()->canGoForward();
}

void EngineWebPage::back()
{
    navigate([this] { m_page->history()->back(); });
}

void EngineWebPage::forward()
{
    navigate([this] { m_page->history()->forward(); });
}

bool EngineWebPage::hasHistory() const
{
    return m_page->history()->currentItem().isValid();
}

QUrl EngineWebPage::currentHistoryURL() const
{
    const QWebEngineHistoryItem current = m_page->history()->currentItem();
    return current.isValid() ? current.url() : QUrl();
}

double EngineWebPage::zoomFactor() const
{
    return m_page->zoomFactor();
}

void EngineWebPage::setBackgroundColor(const QColor& color)
{
    m_page->setBackgroundColor(color);
}

void EngineWebPage::restoreBackgroundColor()
{
    const QColor wanted = m_page->backgroundColor();
    if (wanted == QColor(Qt::white))
        return;
    // Told apart from the colour only in its lowest bit, so nothing else shows for the moment between.
    m_page->setBackgroundColor(QColor::fromRgba(wanted.rgba() ^ 1U));
    m_page->setBackgroundColor(wanted);
}

void EngineWebPage::runJavaScript(const QString& source, std::function<void(const QVariant&)> done)
{
    if (done)
        m_page->runJavaScript(source, 0, std::move(done));
    else
        m_page->runJavaScript(source, 0);
}

} // namespace velk
