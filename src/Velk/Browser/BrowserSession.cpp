/*
 * Mirrors a page into the session's fields and sends commands back to that page. Reports take one
 * of two routes: bind connects a pane's page and queues each value as captured, while trackWebPage
 * connects a standalone tab's own page and queues syncFromWebPage, which reads the page afresh.
 * Both routes end in the setters. Commands choose between webPage, which creates the tab's page on
 * demand, and the controller. Once a load has ended, the favicon and theme colour are fetched by
 * coroutines that may outlive the session.
 */
#include "BrowserSession.h"

#include "BrowserAvailability.h"
#include "BrowserController.h"
#include "PageDecoration.h"
#include "TypedAddress.h"
#include "WebEngine.h"
#include "WebPage.h"


using namespace Qt::StringLiterals;

namespace velk {

namespace {

const auto newTabTitle = u"New Tab"_s;

// Turns an empty address into nullopt, so that "no address" has one form when compared with m_url.
std::optional<QUrl> present(const QUrl& url)
{
    return url.isEmpty() ? std::nullopt : std::optional(url);
}

// A load that was given up leaves the engine on the page before it, while the surface names the
// address that failed: that one is shown, and is what Reload loads. A load under way is named by
// its address from the start, however long its server keeps it waiting, and so is one stopped
// before anything of it came.
QUrl shownAddress(const WebPage& page)
{
    const QUrl givenUp = page.timedOutURL();
    if (!givenUp.isEmpty())
        return givenUp;
    if ((page.isLoading() || page.url().isEmpty()) && !page.loadingURL().isEmpty())
        return page.loadingURL();
    return page.url();
}

} // namespace

// The starting values are taken without any signal. The controller is neither owned nor checked
// here, and later calls use it without a null test, so it must be valid for as long as the session
// is used.
BrowserSession::BrowserSession(const QUuid& id, const QString& title, const std::optional<QString>& customTitle,
                               const std::optional<QUrl>& url, const std::optional<QString>& iconSymbolName,
                               std::optional<sync::TabTint> tintColorID, BrowserController* controller, QObject* parent)
    : QObject(parent)
    , m_id(id)
    , m_title(title)
    , m_customTitle(customTitle)
    , m_url(url)
    , m_iconSymbolName(iconSymbolName)
    , m_tintColorID(tintColorID)
    , m_controller(controller)
{
}

BrowserSession::~BrowserSession() = default;

std::unique_ptr<BrowserSession> BrowserSession::makeStandalone(const QUuid& id)
{
    // The session's constructor needs the controller first, so it starts without a parent;
    // setParent below then makes the session its owner.
    auto* controller = new BrowserController(nullptr);
    auto session = std::make_unique<BrowserSession>(id, newTabTitle, std::nullopt, std::nullopt, std::nullopt,
                                                    std::nullopt, controller);
    controller->setParent(session.get());
    session->m_standalone = true;
    return session;
}

WebPage* BrowserSession::webPage()
{
    // The refusal is asked for on every call, so even a page made earlier is withheld while there
    // is one.
    if (!m_standalone || BrowserAvailability::refusal())
        return nullptr;
    if (!m_webPage) {
        // Without an engine nothing is remembered, so the next call tries again.
        WebEngine* engine = WebEngine::shared();
        if (!engine)
            return nullptr;
        m_webPage = engine->makePage(WebEngine::Profile::shared, this);
        trackWebPage(*m_webPage);
    }
    return m_webPage;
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

// Only records the address; navigate and loadCurrentURL do the loading.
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

void BrowserSession::setLoading(bool loading)
{
    if (loading == m_isLoading)
        return;
    m_isLoading = loading;
    Q_EMIT loadingChanged();
}

// Both flags are compared together, so a change of both emits one signal.
void BrowserSession::setHistory(bool canGoBack, bool canGoForward)
{
    if (canGoBack == m_canGoBack && canGoForward == m_canGoForward)
        return;
    m_canGoBack = canGoBack;
    m_canGoForward = canGoForward;
    Q_EMIT historyChanged();
}

void BrowserSession::setFavicon(const QImage& favicon)
{
    // Images are not compared: only null over null is dropped, and setting an equal icon again
    // still emits.
    if (favicon.isNull() && m_favicon.isNull())
        return;
    m_favicon = favicon;
    Q_EMIT faviconChanged();
}

void BrowserSession::setPageThemeColor(const std::optional<QColor>& color)
{
    if (color == m_pageThemeColor)
        return;
    m_pageThemeColor = color;
    Q_EMIT pageThemeColorChanged();
}

void BrowserSession::setHalt(WebPage::Halt halt, const QUrl& timedOutURL)
{
    // The address counts too: giving up on a second address emits even when the kind of halt is
    // the same.
    if (halt == m_halt && timedOutURL == m_timedOutURL)
        return;
    m_halt = halt;
    m_timedOutURL = timedOutURL;
    Q_EMIT haltChanged();
}

void BrowserSession::clearDecoration()
{
    setFavicon(QImage());
    setPageThemeColor(std::nullopt);
}

void BrowserSession::requestAddressFocus()
{
    // A counter rather than a flag, so a repeated request is a change as well.
    ++m_focusAddressToken;
    Q_EMIT focusAddressTokenChanged();
}

QString BrowserSession::displayTitle() const
{
    if (m_customTitle && !m_customTitle->isEmpty())
        return *m_customTitle;
    // "New Tab" counts as no title, so a new tab with an address on example.com is shown as
    // "example.com". An address without a host ends at "New Tab".
    if (!m_title.isEmpty() && m_title != newTabTitle)
        return m_title;
    if (m_url && !m_url->host().isEmpty())
        return m_url->host();
    return newTabTitle;
}

std::optional<QString> BrowserSession::navigate(const QString& text)
{
    if (std::optional<QString> refused = TypedAddress::refusal(text))
        return refused;
    // Text that gives no address changes nothing and returns nullopt, just as a started load does.
    const std::optional<QUrl> url = TypedAddress::url(text);
    if (!url)
        return std::nullopt;
    if (WebPage* page = webPage())
        page->load(*url);
    else
        m_controller->load(*url);
    // Recorded at once, without waiting for the page's queued reports.
    setUrl(url);
    return std::nullopt;
}

WebPage* BrowserSession::shownPage()
{
    // For a standalone tab this may create the page. The result can be null on either route, so
    // callers check it.
    if (WebPage* own = webPage())
        return own;
    return m_controller->page();
}

void BrowserSession::goBack()
{
    if (WebPage* page = shownPage(); page && page->canGoBack())
        page->back();
}

void BrowserSession::goForward()
{
    if (WebPage* page = shownPage(); page && page->canGoForward())
        page->forward();
}

void BrowserSession::reload()
{
    if (WebPage* page = webPage()) {
        // A halted page recovers through its own reload. Otherwise the tab loads the address of
        // its current history entry, and does nothing if it has none.
        if (page->halt() != WebPage::Halt::none)
            page->reload();
        else if (page->hasHistory() && !page->currentHistoryURL().isEmpty())
            page->load(page->currentHistoryURL());
    } else if (WebPage* pane = m_controller->page()) {
        pane->reload();
    }
}

void BrowserSession::stop()
{
    if (WebPage* page = shownPage(); page && page->isLoading())
        page->stop();
}

void BrowserSession::loadCurrentURL()
{
    if (!m_url)
        return;
    if (WebPage* page = webPage())
        page->load(*m_url);
    else
        m_controller->load(*m_url);
}

void BrowserSession::followWebViewOf(BrowserController& controller)
{
    // Replacing this object ends the connection to the controller followed before, so one
    // controller is followed at a time.
    m_webViewSubscription = std::make_unique<QObject>();
    // Holding the controller by reference works because the connection ends when its sender is
    // destroyed.
    connect(&controller, &BrowserController::webViewChanged, m_webViewSubscription.get(),
            [this, &controller] { bind(controller.page()); });
    bind(controller.page());
}

void BrowserSession::bind(WebPage* page)
{
    // The connections below use this object as their context, so replacing it disconnects the
    // previous page.
    m_observations = std::make_unique<QObject>();
    // With no page the flags and the halt are reset at once, while the title, address and
    // decoration stay as they were.
    if (!page) {
        setLoading(false);
        setHistory(false, false);
        setHalt(WebPage::Halt::none, QUrl());
        return;
    }
    QObject* context = m_observations.get();
    // Each value is read when the page reports it and applied on a later turn; a session that has
    // gone by then drops it.
    auto later = [this](auto apply) { QMetaObject::invokeMethod(this, apply, Qt::QueuedConnection); };
    auto history = [this, later, page] {
        later([this, back = page->canGoBack(), forward = page->canGoForward()] {
            setHistory(back, forward);
        });
    };
    // An empty title is skipped, so the title shown stays until the page names itself or
    // applyPaneURL clears it.
    auto title = [this, later, page] {
        later([this, title = page->title()] {
            if (!title.isEmpty())
                setTitle(title);
        });
    };
    auto address = [this, later, page, history] {
        later([this, url = shownAddress(*page)] { applyPaneURL(url); });
        history();
    };
    auto loading = [this, later, page, history] {
        later([this, loading = page->isLoading()] {
            setLoading(loading);
            if (!loading)
                refreshFaviconAndThemeColor();
        });
        history();
    };
    connect(page, &WebPage::titleChanged, context, title);
    connect(page, &WebPage::urlChanged, context, address);
    auto halt = [this, later, page] {
        // The halt is applied before the address; an empty address leaves the one shown alone.
        later([this, halt = page->halt(), givenUp = page->timedOutURL()] {
            setHalt(halt, givenUp);
            if (!givenUp.isEmpty())
                applyPaneURL(givenUp);
        });
    };
    connect(page, &WebPage::loadingChanged, context, loading);
    // shownAddress depends on isLoading, so its answer can change while url() does not: with page
    // A shown and B loading, it gives B.
    connect(page, &WebPage::loadingChanged, context, address);
    connect(page, &WebPage::haltChanged, context, halt);
    // Signals tell only of later changes, so the present values are read once here. Queued calls
    // run in order, so the address is in place, and old decoration cleared, before loading may
    // start a refresh.
    title();
    address();
    loading();
    halt();
}

void BrowserSession::applyPaneURL(const QUrl& reported)
{
    const std::optional<QUrl> url = present(reported);
    // A repeated report of the same address, as after a reload, keeps the title and decoration.
    if (url == m_url)
        return;
    // The address goes first, so listeners to the title change already see the new one. With the
    // title empty, displayTitle falls back to the new host unless a custom title is set.
    setUrl(url);
    // The old page's title and decoration do not belong to the new address.
    setTitle(QString());
    clearDecoration();
}

void BrowserSession::trackWebPage(WebPage& page)
{
    // Every signal leads to the same full sync. Several in one turn queue several runs, and the
    // later ones mostly find values already set.
    auto sync = [this] { QMetaObject::invokeMethod(this, &BrowserSession::syncFromWebPage, Qt::QueuedConnection); };
    connect(&page, &WebPage::titleChanged, this, sync);
    connect(&page, &WebPage::urlChanged, this, sync);
    connect(&page, &WebPage::loadingChanged, this, sync);
    connect(&page, &WebPage::haltChanged, this, sync);
}

void BrowserSession::syncFromWebPage()
{
    // The page may have been destroyed between the signal and this queued call.
    if (!m_webPage)
        return;
    WebPage& page = *m_webPage;
    if (!page.title().isEmpty())
        setTitle(page.title());
    setLoading(page.isLoading());
    const QUrl givenUp = page.timedOutURL();
    // An address given up on wins over the history entry. With neither, m_url stays, so an address
    // recorded before the first load is not erased. Unlike applyPaneURL, this keeps the title.
    if (!givenUp.isEmpty() && givenUp != m_url) {
        setUrl(givenUp);
        clearDecoration();
    } else if (givenUp.isEmpty() && page.hasHistory() && present(page.currentHistoryURL()) != m_url) {
        setUrl(present(page.currentHistoryURL()));
        clearDecoration();
    }
    setHistory(page.canGoBack(), page.canGoForward());
    setHalt(page.halt(), page.timedOutURL());
    // Relies on setLoading and setUrl having run above, as it tests the fields they update.
    if (!m_isLoading && m_url)
        refreshFaviconAndThemeColor();
}

void BrowserSession::refreshFaviconAndThemeColor()
{
    if (!m_url)
        return;
    // Reads m_webPage directly instead of calling webPage(), so a refresh never creates a page.
    QPointer<WebPage> page = m_webPage ? m_webPage.data() : m_controller->page();
    if (!page)
        return;
    // The coroutine runs on after this task object is destroyed; the name only keeps the result
    // from being discarded unread.
    [[maybe_unused]] const QCoro::Task<> refresh = refreshDecoration(page);
}

QCoro::Task<> BrowserSession::refreshDecoration(QPointer<WebPage> page)
{
    // The session can be deleted while a coroutine is suspended, so members are reached through
    // this guarded pointer after each wait.
    QPointer<BrowserSession> self = this;
    co_await updateFavicon(page);
    if (self)
        co_await self->updateThemeColor(page);
}

QCoro::Task<> BrowserSession::updateFavicon(QPointer<WebPage> page)
{
    QPointer<BrowserSession> self = this;
    const std::optional<QUrl> address = co_await PageDecoration::faviconAddress(page);
    if (!address)
        co_return;
    const QImage icon = co_await PageDecoration::fetchFavicon(*address);
    // A missing address or a failed fetch leaves the current icon; clearDecoration is what removes
    // it.
    if (self && !icon.isNull())
        self->setFavicon(icon);
}

QCoro::Task<> BrowserSession::updateThemeColor(QPointer<WebPage> page)
{
    QPointer<BrowserSession> self = this;
    const std::optional<QColor> color = co_await PageDecoration::themeColor(page);
    // Unlike the icon, an absent colour is applied too, and so clears the previous one.
    if (self)
        self->setPageThemeColor(color);
}

} // namespace velk
