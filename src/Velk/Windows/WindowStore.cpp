/*
 * Keeps the open windows' models as guarded pointers in registration order and answers lookups
 * from that list, so a destroyed model reads as null instead of dangling. A window coming on
 * screen enters through handleAppear, which registers it before settling its tabs by adoption or
 * restore. Close and quit questions share one flag: once it is set, confirmClose stops asking.
 */
#include "WindowStore.h"

#include "WindowSessionModel.h"

#include <Velk/Browser/BrowserSession.h>
#include <Velk/Sessions/SessionStore.h>
#include <Velk/Sessions/TerminalSession.h>

#include <algorithm>

namespace velk {

WindowStore& WindowStore::shared()
{
    static WindowStore store;
    return store;
}

void WindowStore::registerModel(WindowSessionModel& model)
{
    // Entries of destroyed models are dropped here; until the next registration, readers must cope
    // with null pointers. Re-registering an identity overwrites its entry in place, so the window
    // keeps its position in the order.
    std::erase_if(m_models, [](const auto& item) { return item.second.isNull(); });
    const WindowID id = model.id();
    const auto entry = std::find_if(m_models.begin(), m_models.end(), [&id](const auto& item) { return item.first == id; });
    if (entry != m_models.end())
        entry->second = &model;
    else
        m_models.emplace_back(id, &model);
}

void WindowStore::removeModel(const WindowID& id)
{
    std::erase_if(m_models, [&id](const auto& item) { return item.first == id; });
}

WindowSessionModel* WindowStore::model(const WindowID& id) const
{
    // Null covers both an unknown identity and an entry whose model has been destroyed.
    const auto entry = std::find_if(m_models.cbegin(), m_models.cend(), [&id](const auto& item) { return item.first == id; });
    return entry != m_models.cend() ? entry->second.data() : nullptr;
}

QList<WindowSessionModel*> WindowStore::models() const
{
    QList<WindowSessionModel*> list;
    for (const auto& [id, model] : m_models)
        if (model)
            list.append(model.data());
    return list;
}

WindowSessionModel* WindowStore::activeWindowModel() const
{
    // An identifier that parses as a UUID settles the answer, even when that yields null. The
    // first registered model is used only when there is no callback, no key window, or an
    // identifier that is not a UUID.
    if (m_keyWindowIdentifier)
        if (const std::optional<QString> identifier = m_keyWindowIdentifier()) {
            const QUuid uuid = QUuid::fromString(*identifier);
            if (!uuid.isNull())
                return model(WindowID{uuid});
        }
    const QList<WindowSessionModel*> all = models();
    return all.isEmpty() ? nullptr : all.first();
}

QList<WindowSessionModel*> WindowStore::windowModels(const QUuid& sessionID) const
{
    QList<WindowSessionModel*> holding;
    for (WindowSessionModel* model : models())
        if (model->holds(sessionID))
            holding.append(model);
    return holding;
}

WindowSessionModel* WindowStore::windowModelFor(const QUuid& sessionID) const
{
    const QList<WindowSessionModel*> holding = windowModels(sessionID);
    return holding.isEmpty() ? activeWindowModel() : holding.first();
}

bool WindowStore::confirmClose(CloseScope scope, const QList<TerminalSession*>& sessions) const
{
    if (!m_closeConfirmation || m_quitConfirmed)
        return true;
    // Names are gathered once across all sessions, in the order first met: terminals running vim,
    // make and vim ask about vim and make. An empty list skips the question.
    QStringList programs;
    for (const TerminalSession* session : sessions)
        for (const QString& program : session->foregroundPrograms())
            if (!programs.contains(program))
                programs.append(program);
    return programs.isEmpty() || m_closeConfirmation(scope, programs);
}

bool WindowStore::confirmQuit(const QList<TerminalSession*>& sessions)
{
    // A quit without asking may come while the question is open: its answer then changes nothing.
    if (confirmClose(CloseScope::application, sessions))
        m_quitConfirmed = true;
    return m_quitConfirmed;
}

std::optional<WindowStore::PendingAdoption> WindowStore::takePendingAdoption(const WindowID& id)
{
    const auto entry = m_pendingAdoption.find(id);
    if (entry == m_pendingAdoption.end())
        return std::nullopt;
    // Copied before the erase, which invalidates the iterator. Removing the entry makes the
    // hand-over happen once.
    const PendingAdoption adoption = entry->second;
    m_pendingAdoption.erase(entry);
    return adoption;
}

WindowSessionModel* WindowStore::currentWindowModel() const
{
    return m_currentWindowModel.data();
}

void WindowStore::handleAppear(WindowSessionModel& model)
{
    registerModel(model);
    if (const std::optional<PendingAdoption> adoption = takePendingAdoption(model.id())) {
        model.insertTab(adoption->sessionID, 0);
        // insertTab ignores a session already present, so the tab is looked up by identifier
        // rather than assumed to be at index 0.
        for (const TabEntry& tab : model.tabs())
            if (tab.id == adoption->sessionID) {
                model.select(tab);
                break;
            }
    } else {
        // The flag is set even when this window already has tabs, so no later window takes the
        // restored sessions. A window that adopts a tab never gets here and leaves the restore to
        // the next one.
        if (!m_didConsumeRestore) {
            m_didConsumeRestore = true;
            if (model.tabs().isEmpty()) {
                const QList<TerminalSession*> terminals = model.store().sessions();
                const QList<BrowserSession*> browsers = model.store().browserSessions();
                if (terminals.isEmpty() && browsers.isEmpty()) {
                    model.newTerminal(QStringLiteral("Terminal 1"));
                } else {
                    // Terminals come before browsers: two terminals and one browser give three
                    // tabs with the first terminal selected. At least one list is non-empty here,
                    // so first() is valid.
                    QList<TabEntry> tabs;
                    for (const TerminalSession* session : terminals)
                        tabs.append(TabEntry::terminal(session->id()));
                    for (const BrowserSession* session : browsers)
                        tabs.append(TabEntry::browser(session->id()));
                    model.setTabs(std::move(tabs));
                    model.select(model.tabs().first());
                }
            }
        }
        if (m_welcomeDecision && m_welcomeDecision())
            model.openWelcomeTab();
    }
    // Set last: while the tabs are being settled, currentWindowModel still returns the previous
    // window.
    m_currentWindowModel = &model;
}

} // namespace velk
