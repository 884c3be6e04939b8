#include "BrowserTabPresenter.h"

#include "BrowserAvailability.h"
#include "BrowserController.h"
#include "BrowserSession.h"
#include "PageHaltText.h"
#include "WebPage.h"

#include <Velk/Shell/Palette.h>
#include <Velk/Tabs/SessionStatusStyle.h>

#include <QTimer>
// Only the type of the controller's view-changed signal; no widget is touched here.

#include <algorithm>
#include <cmath>
#include <utility>

namespace velk {

double BrowserTabPresenter::addressFieldWidth(double measuredTextWidth)
{
    return std::clamp(std::ceil(measuredTextWidth) + 24.0, 140.0, 480.0);
}

BrowserTabPresenter::AddressColors BrowserTabPresenter::addressColors(std::optional<sync::TabTint> themeTint,
                                                                     bool focused, Appearance appearance)
{
    if (!themeTint) {
        const QColor control = Palette::controlBackground().resolve(appearance);
        if (focused)
            return {control, Palette::separatorStrong().resolve(appearance)};
        return {withOpacity(control, 0.5), Qt::transparent};
    }
    const QColor tint = tabTintColor(*themeTint).resolve(appearance);
    return focused ? AddressColors{withOpacity(tint, 0.22), withOpacity(tint, 0.6)}
                   : AddressColors{withOpacity(tint, 0.14), withOpacity(tint, 0.3)};
}

BrowserTabPresenter::BrowserTabPresenter(BrowserSession& session, BrowserSurfaceContext context, bool isActive,
                                         QObject* parent)
    : QObject(parent)
    , m_session(&session)
    , m_refusal(BrowserAvailability::refusal())
    , m_context(context)
    , m_isActive(isActive)
    , m_addressText(session.url() ? session.url()->toString() : QString())
    , m_hadURL(session.url().has_value())
{
    connect(&session, &BrowserSession::urlChanged, this, &BrowserTabPresenter::onURLChanged);
    connect(&session, &BrowserSession::historyChanged, this, &BrowserTabPresenter::changed);
    connect(&session, &BrowserSession::haltChanged, this, &BrowserTabPresenter::changed);
    connect(&session, &BrowserSession::loadingChanged, this, &BrowserTabPresenter::onLoadingChanged);
    connect(&session, &BrowserSession::focusAddressTokenChanged, this, &BrowserTabPresenter::onFocusToken);
    if (BrowserController* controller = session.controller())
        connect(controller, &BrowserController::webViewChanged, this, &BrowserTabPresenter::changed);
    if (content() == Content::StartPrompt && m_isActive)
        requestPromptFocusLater();
    loadIfNeeded();
}

void BrowserTabPresenter::setContext(BrowserSurfaceContext context)
{
    if (context.kind == m_context.kind && context.isFresh == m_context.isFresh)
        return;
    m_context = context;
    Q_EMIT changed();
}

void BrowserTabPresenter::setActive(bool active)
{
    if (active == m_isActive)
        return;
    m_isActive = active;
    loadIfNeeded();
    Q_EMIT changed();
}

BrowserTabPresenter::Content BrowserTabPresenter::content() const
{
    if (m_refusal)
        return Content::Unavailable;
    if (!m_session || !m_session->url())
        return Content::StartPrompt;
    if (m_session->halt() != WebPage::Halt::none)
        return Content::Halted;
    if (m_session->isStandalone())
        return Content::Page;
    BrowserController* controller = m_session->controller();
    return controller && controller->webView() ? Content::Page : Content::Filler;
}

QString BrowserTabPresenter::haltTitle() const
{
    return content() == Content::Halted ? PageHaltText::noticeTitle(m_session->halt()) : QString();
}

QString BrowserTabPresenter::haltDetail() const
{
    return content() == Content::Halted ? PageHaltText::noticeDetail(m_session->halt(), m_session->timedOutURL())
                                         : QString();
}

bool BrowserTabPresenter::showsToolbar() const
{
    // A tab without an address is only the start prompt, and one without a browser only its reason;
    // a pane keeps its close button.
    if (m_context.kind == BrowserSurfaceContext::Kind::Pane)
        return true;
    return content() != Content::StartPrompt && content() != Content::Unavailable;
}

bool BrowserTabPresenter::showsToolbarAddressField() const
{
    return !m_refusal && m_session && m_session->url();
}

bool BrowserTabPresenter::backEnabled() const
{
    return m_session && m_session->canGoBack();
}

bool BrowserTabPresenter::forwardEnabled() const
{
    return m_session && m_session->canGoForward();
}

bool BrowserTabPresenter::reloadEnabled() const
{
    return !m_refusal && m_session && m_session->url();
}

bool BrowserTabPresenter::showsLoading() const
{
    return reloadEnabled() && m_session->isLoading();
}

bool BrowserTabPresenter::showsNewTabButton() const
{
    return m_context.kind == BrowserSurfaceContext::Kind::Tab;
}

bool BrowserTabPresenter::showsFreshBadge() const
{
    return m_context.kind == BrowserSurfaceContext::Kind::Pane && m_context.isFresh;
}

bool BrowserTabPresenter::showsCloseButton() const
{
    return m_context.kind == BrowserSurfaceContext::Kind::Pane;
}

void BrowserTabPresenter::setAddressText(const QString& text)
{
    if (text == m_addressText)
        return;
    m_addressText = text;
    m_addressRefusal.clear();
    m_typedWhileFocused = m_addressFocused;
    Q_EMIT changed();
}

QString BrowserTabPresenter::measuredAddressText() const
{
    return m_addressText.isEmpty() ? QString(placeholder) : m_addressText;
}

void BrowserTabPresenter::setAddressFocused(bool focused)
{
    if (focused == m_addressFocused)
        return;
    m_addressFocused = focused;
    m_typedWhileFocused = false;
    Q_EMIT changed();
}

void BrowserTabPresenter::submitAddress()
{
    // The field lets go first: an address makes the start prompt, and with it a focused field, go,
    // and a field hidden with the keyboard would hand it to the next widget in the window.
    setAddressFocused(false);
    if (!m_session)
        return;
    if (std::optional<QString> refused = m_session->navigate(m_addressText)) {
        m_addressRefusal = *refused;
        Q_EMIT changed();
        requestFocusLater();
    }
}

void BrowserTabPresenter::goBack()
{
    if (backEnabled())
        m_session->goBack();
}

void BrowserTabPresenter::goForward()
{
    if (forwardEnabled())
        m_session->goForward();
}

void BrowserTabPresenter::reload()
{
    if (reloadEnabled())
        m_session->reload();
}

void BrowserTabPresenter::reloadOrStop()
{
    if (showsLoading())
        m_session->stop();
    else
        reload();
}

void BrowserTabPresenter::onURLChanged()
{
    // A navigation finishing under the user's typing leaves the typed text alone; a field that only
    // holds the focus (an empty pane focuses its field by itself) shows the new address.
    if (!m_typedWhileFocused)
        m_addressText = m_session->url() ? m_session->url()->toString() : QString();
    // Only when the prompt comes on screen: a surface that had no address already keeps its focus.
    const bool hadURL = std::exchange(m_hadURL, m_session->url().has_value());
    if (hadURL && content() == Content::StartPrompt && m_isActive)
        requestPromptFocusLater();
    Q_EMIT changed();
}

void BrowserTabPresenter::onLoadingChanged()
{
    // A refusal speaks of the text typed then: once another page loads it no longer says anything.
    if (m_session && m_session->isLoading())
        m_addressRefusal.clear();
    Q_EMIT changed();
}

void BrowserTabPresenter::onFocusToken()
{
    if (m_isActive)
        requestFocusLater();
}

void BrowserTabPresenter::requestFocusLater()
{
    // On the next turn, once the field that should take the focus is on screen.
    QTimer::singleShot(0, this, &BrowserTabPresenter::focusRequested);
}

void BrowserTabPresenter::requestPromptFocusLater()
{
    // Only if the prompt is still there then, and no page is on its way: a pane's new web view
    // reports an empty address for a moment before the page's, and a pane opened on a page must
    // leave the keyboard where it was.
    QTimer::singleShot(0, this, [this] {
        const BrowserController* controller = m_session ? m_session->controller() : nullptr;
        const bool pageComing = controller && controller->webView();
        if (content() == Content::StartPrompt && m_isActive && !pageComing)
            Q_EMIT focusRequested();
    });
}

void BrowserTabPresenter::loadIfNeeded()
{
    if (m_refusal || !m_isActive || !m_session || !m_session->url())
        return;
    if (WebPage* page = m_session->webPage()) {
        if (!page->hasHistory())
            m_session->loadCurrentURL();
        return;
    }
    if (!m_session->controller()->webView())
        m_session->loadCurrentURL();
}

} // namespace velk
