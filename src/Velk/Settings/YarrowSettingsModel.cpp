/*
 * Turns the state of YarrowPreference into the texts, tones and flags a settings view displays,
 * and passes the user's edits back to it. Signals from the preference and its context update or
 * drop what is held here, and changed() then tells the view to read again. Connection tests and
 * token saves finish later, so each carries a mark, a run number or the token itself, and an
 * outcome whose mark is out of date is ignored. shown() and hidden() bracket the time on screen.
 */
#include "YarrowSettingsModel.h"

#include <Velk/Windows/WindowSessionModel.h>
#include <Velk/Windows/WindowStore.h>
#include <Velk/Yarrow/Connection/YarrowPreference.h>

#include <QPointer>

#include <utility>
#include <Velk/Yarrow/YarrowMessages.h>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

using Kind = YarrowTokenSource::Kind;

// The client's errors carry no sentence of their own.
const QString genericDescription = u"The operation couldn't be completed."_s;

} // namespace

YarrowSettingsModel::YarrowSettingsModel(YarrowPreference& preference, WindowStore& windows, QObject* parent)
    : QObject(parent)
    , m_preference(preference)
    , m_windows(windows)
    , m_source(preference.tokenSource())
{
    // The windows are moved before changed() goes out, so a view that reads on that signal finds
    // them already in triage.
    connect(&m_preference, &YarrowPreference::enabledChanged, this, [this](bool on) {
        if (!on && m_shown)
            moveYarrowWindowsToTriage();
        Q_EMIT changed();
    });
    connect(&m_preference, &YarrowPreference::tokenSourceChanged, this, &YarrowSettingsModel::readTokenSource);
    connect(&m_preference.context(), &YarrowContext::changed, this, [this](YarrowContext::Change change) {
        if (change == YarrowContext::Change::account)
            forgetTest();
    });
    connect(&m_preference, &YarrowPreference::cachedAppsChanged, this, &YarrowSettingsModel::changed);
    connect(&m_preference, &YarrowPreference::selectedAppIdChanged, this, &YarrowSettingsModel::changed);
}

void YarrowSettingsModel::shown()
{
    m_shown = true;
    readTokenSource();
}

void YarrowSettingsModel::hidden()
{
    m_shown = false;
    // A test started as run 1 finds 2 here when its answer arrives and returns without touching
    // anything. It will not clear m_testing either, so that is done now.
    ++m_testRun;
    if (m_testing) {
        m_testing = false;
        Q_EMIT changed();
    }
}

void YarrowSettingsModel::setEnabled(bool on)
{
    m_preference.setEnabled(on);
}

void YarrowSettingsModel::moveYarrowWindowsToTriage()
{
    for (WindowSessionModel* window : m_windows.models()) {
        const ViewMode::Kind kind = window->viewMode().kind;
        if (kind == ViewMode::Kind::updates || kind == ViewMode::Kind::plan || kind == ViewMode::Kind::changes)
            window->setViewMode(ViewMode::triage());
    }
}

void YarrowSettingsModel::recheckCLI()
{
    // Every window's Yarrow controls follow, not only this pane.
    m_preference.recheckTokenSource();
}

void YarrowSettingsModel::readTokenSource()
{
    m_source = m_preference.tokenSource();
    // A login with the command-line tool takes the field out of use: what the keyring said of a token
    // typed there concerns nothing any more.
    if (m_source.kind == Kind::cliLogin)
        m_tokenSaveError.reset();
    Q_EMIT changed();
}

void YarrowSettingsModel::forgetTest()
{
    // What the last test found out was about the old credentials, and a test still running asked
    // with them: its answer will show nothing.
    m_lastTestAppCount.reset();
    m_lastTestError.reset();
    Q_EMIT changed();
}

bool YarrowSettingsModel::testEnabled() const
{
    return !m_testing && m_source.kind != Kind::none;
}

void YarrowSettingsModel::testConnection()
{
    // A QCoro task starts at once and runs on after its handle is dropped, so the handle is not
    // kept. The number is raised before the call, which puts any earlier run out of date first.
    [[maybe_unused]] auto task = runTest(++m_testRun);
}

QCoro::Task<void> YarrowSettingsModel::runTest(int run)
{
    const auto client = m_preference.client();
    YarrowContext& context = m_preference.context();
    // Taken before the request, to tell after the wait whether the credentials are still those it
    // was sent with.
    const quint64 generation = context.generation();
    if (!client) {
        // The test this one replaced no longer runs either.
        if (std::exchange(m_testing, false))
            Q_EMIT changed();
        co_return;
    }
    m_testing = true;
    m_lastTestError.reset();
    Q_EMIT changed();

    const QPointer<YarrowSettingsModel> self(this);
    auto request = client->apps();
    const auto apps = co_await request;
    // The wait returns to the event loop, where this object may be deleted or another run begun.
    // self is tested first because m_testRun is a member. A superseded run leaves m_testing alone:
    // it now belongs to the newer run, or hidden() has cleared it.
    if (!self || run != m_testRun)
        co_return;
    // An answer about credentials replaced meanwhile is no one's: the new account's own list stands.
    if (!context.isCurrent(generation)) {
        m_testing = false;
        Q_EMIT changed();
        co_return;
    }
    if (apps) {
        m_preference.setCachedApps(*apps);
        m_lastTestAppCount = int(apps->size());
        m_preference.repairSelection();
    } else {
        m_preference.noticeFailure(*client, apps.error());
        m_lastTestError = testErrorText(apps.error(), client->baseURL().host());
    }
    m_testing = false;
    Q_EMIT changed();
}

QString YarrowSettingsModel::testErrorText(const yarrow::YarrowClientError& error, const QString& host)
{
    using ErrorKind = yarrow::YarrowClientError::Kind;
    switch (error.kind) {
    case ErrorKind::http:
        // The number goes in first and the message last, so a %1 or %2 inside the message is not
        // replaced. Status 503 with the message Busy gives "HTTP 503: Busy".
        return u"HTTP %1: %2"_s.arg(error.status).arg(error.message);
    case ErrorKind::transport:
        return u"Couldn't reach %1 (%2)."_s.arg(host, error.message);
    case ErrorKind::unauthorized:
        return yarrowMessages::keyRejected();
    case ErrorKind::decode:
        return yarrowMessages::unknownFormat();
    case ErrorKind::insufficientAICredits:
    case ErrorKind::missingKey:
        break;
    }
    return u"Unexpected error: "_s + genericDescription;
}

YarrowSettingsModel::StatusRow YarrowSettingsModel::statusRow() const
{
    switch (m_source.kind) {
    case Kind::cliLogin: {
        const auto endpoint = m_preference.deployment().endpoint();
        // The token source's own apiBase wins over the deployment's endpoint; with neither, the
        // detail is an empty text rather than no detail.
        return {Tone::green, u"Connected via Yarrow CLI"_s,
                m_source.apiBase.value_or(endpoint ? endpoint->toString() : QString()), true};
    }
    case Kind::pastedToken:
        return {Tone::secondary, u"Using a pasted personal access token"_s, std::nullopt, false};
    case Kind::none:
        break;
    }
    // Without an endpoint a pasted token has nowhere to go, so the hint differs, and
    // tokenFieldEnabled() is false too.
    if (!m_preference.deployment().endpoint()) {
        return {Tone::faint, u"Not configured"_s,
                u"Run `yarrow login` in your terminal. This installation names no Yarrow service for a pasted token."_s,
                false};
    }
    return {Tone::faint, u"Not connected"_s, u"Run `yarrow login` in your terminal — or paste a token below."_s, false};
}

YarrowSettingsModel::TestStatus YarrowSettingsModel::testStatus() const
{
    // The error is looked at first, since a failed test leaves the count of an earlier success in
    // place.
    if (m_lastTestError)
        return {Tone::red, u"Not reachable"_s};
    if (m_lastTestAppCount) {
        const int count = *m_lastTestAppCount;
        // A count of 1 reads "1 app"; 0 and 2 read "0 apps" and "2 apps".
        return {Tone::green, u"Reachable — %1 app%2"_s.arg(count).arg(count == 1 ? QString() : u"s"_s)};
    }
    return {Tone::faint, u"Not tested"_s};
}

QString YarrowSettingsModel::tokenHeader() const
{
    return m_source.kind == Kind::cliLogin ? u"Personal access token (not used)"_s : u"Personal access token"_s;
}

bool YarrowSettingsModel::tokenFieldEnabled() const
{
    return m_source.kind != Kind::cliLogin && m_preference.deployment().endpoint().has_value();
}

QString YarrowSettingsModel::tokenPlaceholder() const
{
    return m_preference.deployment().tokenPrefix + u"…"_s;
}

QString YarrowSettingsModel::tokenFooter() const
{
    if (m_source.kind == Kind::cliLogin) {
        return u"Velk is using your Yarrow CLI login. Run `yarrow logout` to fall back to a pasted token. Tokens are stored in your keyring."_s;
    }
    if (!m_preference.deployment().endpoint())
        return u"Set VELK_YARROW_BASE_URL to the Yarrow service's address to use a pasted token."_s;
    return u"Mint a token at "_s + m_preference.deployment().tokenPageAddress()
           + u" — or run `yarrow login` in your terminal to skip this. Stored in your keyring."_s;
}

QString YarrowSettingsModel::pastedToken() const
{
    return m_preference.pastedToken();
}

void YarrowSettingsModel::saveToken(const QString& text)
{
    const QString token = text.trimmed();
    // While a save runs the keyring may still hold the old token, so the text is compared with the
    // last one submitted, and with the stored one only if there is none. A repeated
    // editingFinished then doesn't save the same text twice.
    if (token == m_submittedToken.value_or(pastedToken()))
        return;
    m_submittedToken = token;
    m_savingToken = true;
    Q_EMIT changed();
    m_preference.savePastedToken(token, [self = QPointer(this), token](const std::optional<QString>& failure) {
        // Only the outcome of the last token given counts.
        if (!self || token != self->m_submittedToken)
            return;
        // If a and then b are saved, the outcome of a returns above, and m_savingToken stays true
        // until that of b arrives.
        self->m_savingToken = false;
        self->m_tokenSaveError = failure;
        // Forgetting the submitted token lets the same text be tried again; otherwise the
        // comparison at the top would drop it.
        if (failure)
            self->m_submittedToken.reset();
        Q_EMIT self->changed();
    });
}

bool YarrowSettingsModel::showsAppPicker() const
{
    return m_preference.cachedApps().size() >= 2;
}

QList<YarrowSettingsModel::AppRow> YarrowSettingsModel::appRows() const
{
    QList<AppRow> rows;
    for (const yarrow::YarrowApp& app : m_preference.cachedApps())
        rows.append({app.name, app.id});
    return rows;
}

std::optional<QUuid> YarrowSettingsModel::selectedAppId() const
{
    return m_preference.selectedAppId();
}

void YarrowSettingsModel::chooseApp(const QUuid& id)
{
    m_preference.setSelectedAppId(id);
}

} // namespace velk
