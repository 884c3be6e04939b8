#include "BrowserController.h"

#include "BrowserAvailability.h"
#include "BrowserSession.h"
#include "PageHaltText.h"
#include "PageScript.h"
#include "WebEngine.h"
#include "WebPage.h"


#include <Velk/Documents/DiagramController.h>
#include <Velk/Documents/MarkdownController.h>
#include <Velk/Sessions/TerminalSession.h>
#include <Velk/Windows/WindowSessionModel.h>
#include <Velk/Windows/WindowStore.h>

#include <QBuffer>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>
#include <QWidget>

#include <QCoro/QCoroTimer>

#include <chrono>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace velk {

namespace {

constexpr auto loadPollInterval = 100ms;
// A page out of sight draws within a few frames once shown; one that draws nothing in this time
// is taken as it is.
constexpr auto frameDeadline = 5s;
constexpr auto framePollInterval = 20ms;
// A pane that was never laid out on screen is drawn at the width a new pane gets and the window's
// height.
constexpr int smallestLaidOutSide = 200;
constexpr int fallbackPaneWidth = 520;

const auto noPaneOpen = u"no browser pane open"_s;
const auto errorKey = u"__velk_err"_s;

// The script's value as JSON text in a one-element array: a script that does not parse leaves no
// array at all, while an expression whose value is undefined leaves an array holding nothing.
QString evaluationScript(const QString& js)
{
    return u"[JSON.stringify((function(){ try { return ("_s + js
        + u"); } catch (e) { return { __velk_err: e && e.message ? e.message : String(e) }; } })())]"_s;
}

// The document's ready state; "starting" for the empty document a new view shows before its first
// page, unless that empty page is what the view was asked for.
QString readyStateProbe(const QUrl& requested)
{
    if (requested.isEmpty() || requested == QUrl(u"about:blank"_s))
        return u"document.readyState"_s;
    return u"document.URL === 'about:blank' ? 'starting' : document.readyState"_s;
}

// Counts the page's next animation frames: the engine runs them only while it draws the page.
const auto countFrames = u"(function(){ window.__velkShotFrames = 0; requestAnimationFrame(function tick(){"
                         " if (++window.__velkShotFrames < 3) requestAnimationFrame(tick); }); return true; })()"_s;
const auto framesDrawn = u"window.__velkShotFrames >= 3"_s;

// Whether the page has laid itself out at the given viewport, in CSS pixels: until it has, its
// frames are those of the size it had out of sight, a sliver with scroll bars.
QString viewportIs(QSizeF css)
{
    return u"Math.abs(window.innerWidth - %1) <= 1 && Math.abs(window.innerHeight - %2) <= 1"_s.arg(css.width())
        .arg(css.height());
}

// The moment by which a script asked now must be answered, or the page counts as not answering.
std::chrono::steady_clock::time_point answerDeadline()
{
    return std::chrono::steady_clock::now() + WebPage::answerTimeout();
}

// Asks the page the script until it answers true, the view or the page goes, or the deadline passes.
QCoro::Task<> waitUntilPageSays(QPointer<QWidget> view, QPointer<WebPage> page, QString script,
                                std::chrono::steady_clock::time_point deadline)
{
    while (view && page && page->halt() == WebPage::Halt::none && std::chrono::steady_clock::now() < deadline) {
        QCoro::Task<PageScriptResult> asking = runPageScript(page, script, answerDeadline());
        const PageScriptResult answer = co_await asking;
        if (answer.succeeded() && answer.value->toBool())
            co_return;
        co_await QCoro::sleepFor(framePollInterval);
    }
}

// The sibling drawn right over `widget`, if any.
QWidget* nextSiblingAbove(QWidget& widget)
{
    const QWidget* owner = widget.parentWidget();
    if (!owner)
        return nullptr;
    const QObjectList& siblings = owner->children();
    for (qsizetype i = siblings.indexOf(&widget) + 1; i > 0 && i < siblings.size(); ++i) {
        if (auto* sibling = qobject_cast<QWidget*>(siblings.at(i)); sibling && !sibling->isWindow())
            return sibling;
    }
    return nullptr;
}

bool isOneColour(const QImage& image)
{
    if (image.isNull())
        return true;
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 8)
        for (int x = 0; x < image.width(); x += 8)
            if (image.pixel(x, y) != first)
                return false;
    return true;
}

std::optional<QByteArray> pngOf(const QImage& image)
{
    if (image.isNull())
        return std::nullopt;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return std::nullopt;
    return png;
}

BrowserController::Evaluation evaluationOf(const PageScriptResult& result)
{
    if (!result.succeeded() || result.value->typeId() != QMetaType::QVariantList)
        return {true, result.failure};
    const QVariantList list = result.value->toList();
    if (list.isEmpty() || list.first().typeId() != QMetaType::QString)
        return {false, QString()};
    const QString text = list.first().toString();
    if (!text.contains(u"\"__velk_err\":"_s))
        return {false, text};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    const QJsonValue error = document.isObject() ? document.object().value(errorKey) : QJsonValue();
    if (error.isString())
        return {true, error.toString()};
    return {false, text};
}

} // namespace

BrowserController::BrowserController(TerminalSession* session, QObject* parent)
    : QObject(parent)
    , m_session(session)
{
}

BrowserController::~BrowserController()
{
    dropWebView();
}

TerminalSession* BrowserController::session() const
{
    return m_session;
}

QWidget* BrowserController::webView() const
{
    return m_webView;
}

WebPage* BrowserController::page() const
{
    return m_webView ? m_page.data() : nullptr;
}

bool BrowserController::usesSharedProfile() const
{
    return m_webView && !m_privateProfile;
}

std::optional<QString> BrowserController::haltReason() const
{
    const WebPage* shown = page();
    if (!shown)
        return std::nullopt;
    return PageHaltText::agentError(shown->halt(), shown->timedOutURL());
}

void BrowserController::closeOtherPane()
{
    if (!m_session)
        return;
    WindowSessionModel* window = WindowStore::shared().windowModelFor(m_session->id());
    if (window && window->markdownController().path())
        window->markdownController().close();
    if (m_session->diagramSource())
        m_session->diagramController().close();
}

void BrowserController::open(const QUrl& url, bool fresh)
{
    closeOtherPane();
    ensurePaneSession();
    // The pane then shows why it holds no page.
    if (BrowserAvailability::refusal())
        return;
    const bool privateAlready = m_session && m_session->browserIsFresh();
    if (!m_webView || (fresh && !privateAlready))
        replaceWebView(fresh);
    if (!m_webView)
        return;
    m_requestedURL = url;
    m_page->load(url);
}

void BrowserController::showPane()
{
    closeOtherPane();
    ensurePaneSession();
}

void BrowserController::ensurePaneSession()
{
    if (!m_session || m_session->paneBrowser())
        return;
    auto* pane = new BrowserSession(QUuid::createUuid(), u"New Tab"_s, std::nullopt, std::nullopt, std::nullopt,
                                    std::nullopt, this, this);
    pane->followWebViewOf(*this);
    m_paneSession = pane;
    m_session->setPaneBrowser(pane);
}

void BrowserController::replaceWebView(bool fresh)
{
    dropWebView();
    WebEngine* engine = WebEngine::shared();
    if (!engine)
        return;
    WebPage* page = engine->makePage(fresh ? WebEngine::Profile::fresh : WebEngine::Profile::shared, nullptr);
    QWidget* view = engine->makeView(*page, nullptr);
    // The page goes with its view.
    page->setParent(view);
    m_privateProfile = fresh;
    m_page = page;
    // A load that ended, however, leaves no empty document still waiting for its page.
    connect(page, &WebPage::loadFinished, this, [this, page] {
        if (page == m_page)
            m_requestedURL.clear();
    });
    m_webView = view;
    Q_EMIT webViewChanged();
    if (m_session)
        m_session->setBrowserIsFresh(fresh);
}

void BrowserController::dropWebView()
{
    if (QWidget* view = m_webView.data()) {
        m_webView = nullptr;
        m_privateProfile = false;
        if (m_page)
            m_page->stop();
        delete view;
    }
}

void BrowserController::close()
{
    const bool hadView = m_webView;
    dropWebView();
    if (hadView)
        Q_EMIT webViewChanged();
    if (m_session) {
        m_session->setBrowserIsFresh(false);
        m_session->setPaneBrowser(nullptr);
    }
    if (m_paneSession)
        m_paneSession->deleteLater();
    m_paneSession = nullptr;
}

void BrowserController::load(const QUrl& url)
{
    if (!m_webView) {
        open(url, false);
        return;
    }
    m_requestedURL = url;
    m_page->load(url);
}

QCoro::Task<BrowserController::PageWait> BrowserController::waitForLoad(std::optional<QString> selector)
{
    if (!m_webView)
        co_return PageWait::ended;
    QPointer<BrowserController> self = this;
    const auto deadline = answerDeadline();
    const QString selectorProbe = selector
        ? u"document.querySelector("_s + javaScriptStringLiteral(*selector) + u") != null"_s
        : QString();
    // As the last round found the page.
    bool documentUnfinished = false;
    while (true) {
        if (!self || !self->m_webView)
            co_return PageWait::ended;
        if (std::chrono::steady_clock::now() >= deadline)
            co_return documentUnfinished ? PageWait::documentUnfinished : PageWait::ended;
        QPointer<WebPage> current = self->page();
        if (current->halt() != WebPage::Halt::none)
            co_return PageWait::ended;
        // A view that is still loading, or whose load the engine has not begun yet, shows the
        // document it is about to leave. A new view shows an empty document, complete as well, until
        // its first page arrives.
        const bool navigating = current->isLoading() || current->loadAsked();
        // The page has until the wait ends to answer: a script of its own that never yields holds
        // every script asked of it.
        QCoro::Task<PageScriptResult> asking = runPageScript(current, readyStateProbe(self->m_requestedURL), deadline);
        const PageScriptResult state = co_await asking;
        // While a load runs, only a document that has been read whole ("interactive": its parts may
        // still come) is the page it goes to; a complete one is the page it leaves, or the page just
        // finished.
        documentUnfinished = state.text() == u"loading" || (navigating && state.text() != u"interactive");
        if (!navigating && state.text() == u"complete") {
            if (!selector)
                co_return PageWait::ready;
            QCoro::Task<PageScriptResult> finding = runPageScript(current, selectorProbe, deadline);
            const PageScriptResult found = co_await finding;
            if (found.succeeded() && found.value->typeId() == QMetaType::Bool && found.value->toBool())
                co_return PageWait::ready;
        }
        co_await QCoro::sleepFor(loadPollInterval);
    }
}

QString BrowserController::currentURLString() const
{
    if (!m_webView)
        return QString();
    const QUrl url = m_page->url();
    return url.isEmpty() ? QString() : url.toString(QUrl::FullyEncoded);
}

QCoro::Task<QString> BrowserController::readText(QString script)
{
    if (!m_webView)
        co_return QString();
    QCoro::Task<PageScriptResult> reading = runPageScript(page(), std::move(script), answerDeadline());
    const PageScriptResult result = co_await reading;
    co_return result.text();
}

QCoro::Task<QString> BrowserController::pageTitle()
{
    return readText(u"document.title"_s);
}

QCoro::Task<QString> BrowserController::pageText()
{
    return readText(u"document.body ? document.body.innerText : ''"_s);
}

QCoro::Task<std::optional<QByteArray>> BrowserController::screenshotPNG()
{
    if (!m_webView)
        co_return std::nullopt;
    // A minimised window stays visible to Qt, but the engine no longer draws into it.
    if (m_webView->isVisible() && !m_webView->window()->isMinimized())
        co_return pngOf(m_webView->grab().toImage());
    QCoro::Task<std::optional<QByteArray>> shot = offscreenScreenshot();
    co_return co_await shot;
}

// The engine draws nothing for a page out of sight, so a hidden view, or one in a minimised window,
// would give only its background.
// For the shot the view is lent to a window that is never shown on screen, at the pane's size, and
// handed back as it was once the page has drawn a few frames there.
QCoro::Task<std::optional<QByteArray>> BrowserController::offscreenScreenshot()
{
    QPointer<BrowserController> self = this;
    QPointer<QWidget> view = m_webView.data();
    QPointer<QWidget> owner = view->parentWidget();
    const QRect placed = view->geometry();
    const bool shownInOwner = !view->isHidden();
    // Whatever lies over the view in its owner (a toolbar) must lie over it again when it comes back.
    QPointer<QWidget> above = nextSiblingAbove(*view);
    QSize size = owner ? owner->size() : placed.size();
    if (size.width() < smallestLaidOutSide || size.height() < smallestLaidOutSide) {
        const double paneWidth = m_session && m_session->browserPaneWidth() > 0 ? m_session->browserPaneWidth()
                                                                                  : fallbackPaneWidth;
        size = QSize(int(paneWidth), owner ? owner->window()->height() : placed.height());
    }

    // A real window, but off every screen and out of the window manager's hands: the engine draws
    // only for a window the display system shows.
    auto stage = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint
                                                        | Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput);
    stage->setAttribute(Qt::WA_ShowWithoutActivating);
    stage->setGeometry(QRect(QPoint(-2 * size.width() - 10000, -2 * size.height() - 10000), size));
    view->setParent(stage.get());
    view->setGeometry(QRect(QPoint(0, 0), size));
    view->show();
    stage->show();

    QPointer<WebPage> page = m_page.data();
    const auto deadline = std::chrono::steady_clock::now() + frameDeadline;
    const QString laidOut = viewportIs(QSizeF(size) / (page ? page->zoomFactor() : 1.0));
    QCoro::Task<> resizing = waitUntilPageSays(view, page, laidOut, deadline);
    co_await resizing;
    QCoro::Task<PageScriptResult> counting = runPageScript(page, countFrames, answerDeadline());
    co_await counting;
    QCoro::Task<> drawing = waitUntilPageSays(view, page, framesDrawn, deadline);
    co_await drawing;
    // The page's frames reach the view a moment after the page has drawn them; until then the view
    // shows only the page's background colour. A page that is one colour all over is taken at the
    // deadline.
    QImage image;
    while (view) {
        image = view->grab().toImage();
        const bool halted = !page || page->halt() != WebPage::Halt::none;
        if (halted || !isOneColour(image) || std::chrono::steady_clock::now() >= deadline)
            break;
        co_await QCoro::sleepFor(framePollInterval);
    }
    std::optional<QByteArray> png = view ? pngOf(image) : std::nullopt;

    // Handed back unless the pane closed meanwhile, which deleted the view.
    if (view && self && view == self->m_webView) {
        view->setParent(owner);
        view->setGeometry(placed);
        if (above && above->parentWidget() == owner)
            view->stackUnder(above);
        view->setVisible(shownInOwner && owner);
    }
    co_return png;
}

QCoro::Task<BrowserController::Evaluation> BrowserController::evaluate(QString js)
{
    if (!m_webView)
        co_return Evaluation{true, noPaneOpen};
    QCoro::Task<PageScriptResult> evaluating = runPageScript(page(), evaluationScript(js), answerDeadline());
    const PageScriptResult result = co_await evaluating;
    co_return evaluationOf(result);
}

} // namespace velk
