/*
 * Keeps a map from session id to browser view, with each view also a page of the shared stack.
 * Views are made by activate and dropped by sync once the model no longer lists their session.
 * Raising the chosen page in the stack is left to the caller, which gets the view back.
 */
#include "BrowserTabViews.h"

#include <Velk/Browser/BrowserSession.h>
#include <Velk/Browser/BrowserTabView.h>
#include <Velk/Windows/WindowSessionModel.h>

#include <QSet>
#include <QStackedLayout>

namespace velk {

BrowserTabViews::BrowserTabViews(WindowSessionModel& model, QStackedLayout& stack, QWidget& area)
    : QObject(&area)
    , m_model(model)
    , m_stack(stack)
    , m_area(area)
{
}

void BrowserTabViews::sync()
{
    QSet<QUuid> wanted;
    for (const BrowserSession* session : m_model.browserSessions())
        wanted.insert(session->id());
    for (auto entry = m_views.begin(); entry != m_views.end();) {
        if (wanted.contains(entry.key())) {
            ++entry;
            continue;
        }
        // The tab's own close button may be what closed it.
        m_stack.removeWidget(entry.value());
        // Taking a widget out of the stack neither hides nor deletes it; it would stay a visible
        // child of the area until the deferred delete runs.
        entry.value()->hide();
        entry.value()->deleteLater();
        entry = m_views.erase(entry);
    }
}

BrowserTabView* BrowserTabViews::makeView(BrowserSession& session)
{
    auto* view = new BrowserTabView(session, BrowserSurfaceContext::tab(), false, {}, [this] { m_model.newBrowserTab(); },
                                    &m_area);
    view->setThemeTint(m_model.themeTint());
    m_stack.addWidget(view);
    m_views.insert(session.id(), view);
    return view;
}

BrowserTabView* BrowserTabViews::activate(const ViewMode& mode)
{
    BrowserTabView* shown = nullptr;
    if (mode.kind == ViewMode::Kind::browser) {
        shown = m_views.value(mode.id);
        // An id the model doesn't list yet leaves this null, and a later call can still make the
        // view.
        if (!shown)
            for (BrowserSession* session : m_model.browserSessions())
                if (session->id() == mode.id)
                    shown = makeView(*session);
    }
    // The others are switched off first, so two views are never left active together.
    for (BrowserTabView* view : std::as_const(m_views))
        if (view != shown)
            view->setActive(false);
    if (shown)
        shown->setActive(true);
    return shown;
}

} // namespace velk
