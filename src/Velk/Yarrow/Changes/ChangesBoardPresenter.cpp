#include "ChangesBoardPresenter.h"

#include <Velk/Windows/WindowSessionModel.h>
#include <Velk/Yarrow/Connection/YarrowPreference.h>

#include <algorithm>
#include <Velk/Yarrow/YarrowMessages.h>

using namespace Qt::StringLiterals;

namespace velk {

ChangesBoardPresenter::ChangesBoardPresenter(ChangesModel& model, WindowSessionModel* window,
                                             std::chrono::milliseconds toastTime, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_window(window)
{
    m_toastTimer.setSingleShot(true);
    m_toastTimer.setInterval(toastTime);
    connect(&m_toastTimer, &QTimer::timeout, this, [this] { m_model.setToast(std::nullopt); });
    connect(&m_model, &ChangesModel::loadingChanged, this, [this] {
        if (m_model.loading())
            m_awaitingApps = false;
    });
    for (auto signal : {&ChangesModel::envelopeChanged, &ChangesModel::loadingChanged, &ChangesModel::syncInFlightChanged,
                        &ChangesModel::retagInFlightChanged, &ChangesModel::loadErrorChanged,
                        &ChangesModel::filtersChanged})
        connect(&m_model, signal, this, &ChangesBoardPresenter::changed);
    connect(&m_model, &ChangesModel::toastChanged, this, [this] {
        restartToastTimer();
        Q_EMIT changed();
    });
    YarrowPreference& preference = m_model.preference();
    connect(&preference, &YarrowPreference::rateLimitChanged, this, &ChangesBoardPresenter::changed);
    connect(&preference, &YarrowPreference::tokenSourceChanged, this, &ChangesBoardPresenter::changed);
    connect(&preference, &YarrowPreference::selectedAppIdChanged, this, &ChangesBoardPresenter::forceRefresh);
    // The model has dropped the old account's board by now. A refused token waits for other
    // credentials; any other change is followed, also when the new account's list keeps the chosen
    // product and so changes no selection.
    connect(&preference, &YarrowPreference::credentialsChanged, this, [this] {
        m_awaitingApps = !m_model.preference().credentialsRefused();
        Q_EMIT changed();
    });
    connect(&preference, &YarrowPreference::cachedAppsChanged, this, &ChangesBoardPresenter::appsArrived);
    if (m_window)
        connect(m_window, &WindowSessionModel::viewModeChanged, this, [this] {
            if (m_window->viewMode() == ViewMode::changes())
                [[maybe_unused]] auto task = m_model.refresh(false);
        });
}

void ChangesBoardPresenter::start()
{
    [[maybe_unused]] auto task = m_model.refresh(false);
}

void ChangesBoardPresenter::forceRefresh()
{
    // The credentials may have come or gone since the screen was last drawn (a login or logout
    // elsewhere): with none the model loads nothing, and only a redraw shows the placeholder in place
    // of the stale board.
    if (!credentialsPresent())
        Q_EMIT changed();
    [[maybe_unused]] auto task = m_model.refresh(true);
}

void ChangesBoardPresenter::appsArrived()
{
    if (!m_awaitingApps || m_model.preference().cachedApps().isEmpty())
        return;
    // Whoever filled the list repairs the selection right after; a repair that changes it reloads by
    // itself, and the board then asks for what the selection became.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_awaitingApps)
                forceRefresh();
        },
        Qt::QueuedConnection);
}

bool ChangesBoardPresenter::credentialsPresent() const
{
    return m_model.preference().tokenSource() != YarrowTokenSource::none();
}

ChangesBoardPresenter::Content ChangesBoardPresenter::content() const
{
    if (!credentialsPresent())
        return Content::placeholder;
    const auto& envelope = m_model.envelope();
    if ((m_model.loading() || m_awaitingApps) && !envelope)
        return Content::spinner;
    // A refusal met elsewhere (a subscribe on a card, another screen) leaves no error of the board's own.
    if (m_model.loadError() || (!envelope && m_model.preference().credentialsRefused()))
        return Content::banner;
    if (envelope)
        return envelope->pullRequests.isEmpty() ? Content::empty : Content::board;
    return Content::nothing;
}

std::optional<QString> ChangesBoardPresenter::statusText() const
{
    const auto& rateLimit = m_model.preference().rateLimit();
    if (rateLimit && rateLimit->remaining == 0)
        return u"Rate limited \u2014 try again shortly"_s;
    if (m_model.loading())
        return u"Loading\u2026"_s;
    if (m_model.syncInFlight())
        return u"Syncing reviews\u2026"_s;
    if (m_model.retagInFlight())
        return u"Re-tagging\u2026"_s;
    return std::nullopt;
}

QString ChangesBoardPresenter::bannerMessage() const
{
    const auto& error = m_model.loadError();
    if (error)
        return bannerMessage(*error);
    return m_model.preference().credentialsRefused()
               ? bannerMessage(ChangesModel::LoadError::of(ChangesModel::LoadError::Kind::unauthorized))
               : QString();
}

QString ChangesBoardPresenter::bannerMessage(const ChangesModel::LoadError& error)
{
    using Kind = ChangesModel::LoadError::Kind;
    switch (error.kind) {
    case Kind::http:
        return u"HTTP "_s + QString::number(error.status) + u": "_s + error.message;
    case Kind::transport:
        return u"Couldn't reach "_s + error.host + u". "_s + error.message;
    case Kind::unauthorized:
        return yarrowMessages::keyRejected();
    case Kind::decode:
        return yarrowMessages::unknownFormat();
    case Kind::noAppSelected:
        return u"No Yarrow app selected. Open Settings \u2192 Yarrow."_s;
    case Kind::insufficientAICredits:
        return u"Out of Anthropic credits. Add credits in Yarrow to re-tag with AI."_s;
    }
    return {};
}

bool ChangesBoardPresenter::refreshEnabled() const
{
    // Also on the placeholder: a login made meanwhile is read when it is pressed.
    return !m_model.loading();
}

bool ChangesBoardPresenter::actionsShown() const
{
    return m_model.envelope().has_value();
}

bool ChangesBoardPresenter::actionsEnabled() const
{
    return !m_model.syncInFlight() && !m_model.retagInFlight();
}

QStringList ChangesBoardPresenter::menuRepositories() const
{
    QStringList repositories;
    if (const auto& envelope = m_model.envelope())
        for (const yarrow::YarrowPullRequest& pr : envelope->pullRequests)
            if (!repositories.contains(pr.repository))
                repositories.append(pr.repository);
    std::sort(repositories.begin(), repositories.end());
    return repositories;
}

std::optional<QString> ChangesBoardPresenter::retagTitle() const
{
    const auto& repository = m_model.activeRepo();
    if (!repository)
        return std::nullopt;
    return u"Re-Tag "_s + *repository + u" with AI"_s;
}

void ChangesBoardPresenter::retagActiveRepository()
{
    if (const auto& repository = m_model.activeRepo())
        m_model.retag(*repository);
}

void ChangesBoardPresenter::restartToastTimer()
{
    if (m_model.toast())
        m_toastTimer.start();
    else
        m_toastTimer.stop();
}

} // namespace velk
