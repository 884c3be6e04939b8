#pragma once

#include "YarrowContext.h"
#include "YarrowDeployment.h"
#include "YarrowProduct.h"
#include "YarrowTokenSource.h"

#include <Velk/Detection/Keychain.h>

#include <VelkYarrow/RateLimitState.h>
#include <VelkYarrow/YarrowAppRecords.h>
#include <VelkYarrow/YarrowClient.h>

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUuid>

#include <chrono>
#include <optional>

namespace velk {


// Velk's connection to the Yarrow service: whether the integration is on, which of the user's apps is
// selected, the user's apps as last fetched, the last rate-limit reading, and the Updates screen's
// bookkeeping. It decides where the credentials come from (the command-line login file, read anew on
// every call, else the token pasted into the settings and kept in the keyring) and hands out a new
// client for each operation. A client made with a token other than the previous one drops the apps,
// the selection and the rate limit, since they belonged to another account, and raises the product
// context's generation, as any change of the chosen product does; after a refusal the
// selection stays for the next credentials' app list to confirm or replace. The four stored values
// live in the settings under "yarrow.*" and are written on every assignment. The application owns the
// one instance; GUI thread; each signal fires only on a real change.
class YarrowPreference : public QObject {
    Q_OBJECT
public:
    static constexpr auto enabledKey = "yarrow.enabled";
    static constexpr auto selectedAppIdKey = "yarrow.selectedAppId";
    static constexpr auto lastFetchedAtKey = "yarrow.lastFetchedAt";
    static constexpr auto lastSeenDigestDateKey = "yarrow.lastSeenDigestDate";

    // Reads the stored values and writes them back in their normal form: a selection that is no UUID
    // and a fetch time of zero or less are removed, a UUID in lower case is rewritten in upper case.
    YarrowPreference(Keychain& keychain, YarrowDeployment deployment, QObject* parent = nullptr);

    static YarrowPreference& shared();
    static bool hasShared();
    static void setShared(YarrowPreference* preference);

    const YarrowDeployment& deployment() const { return m_deployment; }

    bool enabled() const { return m_enabled; }
    void setEnabled(bool on);
    const std::optional<QUuid>& selectedAppId() const { return m_selectedAppId; }
    void setSelectedAppId(const std::optional<QUuid>& id);
    const std::optional<QDateTime>& lastFetchedAt() const { return m_lastFetchedAt; }
    void setLastFetchedAt(const std::optional<QDateTime>& when);
    const std::optional<QString>& lastSeenDigestDate() const { return m_lastSeenDigestDate; }
    void setLastSeenDigestDate(const std::optional<QString>& date);
    const QList<yarrow::YarrowApp>& cachedApps() const { return m_cachedApps; }
    void setCachedApps(const QList<yarrow::YarrowApp>& apps);
    const std::optional<yarrow::RateLimitState>& rateLimit() const { return m_rateLimit; }
    void setRateLimit(const std::optional<yarrow::RateLimitState>& state);

    // A 401 to a request made with the credentials in force: the token no longer opens the account,
    // so what was loaded with it goes everywhere, as for a logout (the chosen product stays), and the
    // apps are asked for again.
    // A token is refused once, so the 401 of that new request ends there; a request made with
    // credentials since replaced changes nothing. Other failures are none of its business. A store
    // tells it before showing the failure, since the drop clears what the stores show.
    void noticeFailure(const yarrow::YarrowClient& client, const yarrow::YarrowClientError& error);
    // The service answered 401 to the credentials in force. It stays so until they change, even if a
    // later request with them succeeds: a service that refuses only some requests must not have every
    // store drop and reload in turn for ever.
    bool credentialsRefused() const { return m_refusedToken.has_value(); }

    // The first cached app whose id is the selection.
    std::optional<yarrow::YarrowApp> selectedApp() const;

    // Reads the login file and, without one, the keyring. An installation without an endpoint has no use
    // for a pasted token, so then only a login counts.
    YarrowTokenSource tokenSource() const;
    // The same reading by whatever is about to load: when the credentials differ from those last
    // seen (a login or logout with the command-line tool meanwhile), what belonged to the old ones is
    // dropped and everyone is told (credentialsChanged).
    YarrowTokenSource currentTokenSource();
    // A new client for the current credentials; absent without credentials or a usable address. Like
    // currentTokenSource(), it notices credentials other than those last seen.
    std::optional<yarrow::YarrowClient> client();
    // The product and account every screen works for, with their generation.
    YarrowContext& context() const { return *m_context; }
    // Reads the credentials against those last seen; a change is announced as by client().
    void noticeCredentials();
    // Fetches the user's apps once per set of credentials and repairs the selection. A failure leaves
    // everything as it was and asks again by itself after a wait that doubles with each failure up to
    // a longest one (a service away at launch is taken up once it answers); a refusal or a change of
    // credentials ends the waiting.
    QCoro::Task<void> loadAppsIfNeeded();
    // The waits between two attempts at the app list: the first, and the longest one.
    void setAppsRetryDelays(std::chrono::milliseconds first, std::chrono::milliseconds longest);
    bool appsRetryPending() const { return m_appsRetry.isActive(); }
    // A Yarrow screen or pill comes on screen: the credentials are read against those last seen, and
    // an app list still missing for credentials not refused is asked for now, not after the wait.
    void noticeShown();
    // A selection that is absent or names no app of the list becomes the first app, or none.
    void repairSelection();

    // The login file may have been written or removed meanwhile: whatever shows the token source reads it again.
    void recheckTokenSource();

    // Reading the pasted token loads the keyring's client and asks the keyring over D-Bus: a launch
    // defers it until its first window is on screen, the token counting as none meanwhile. Allowing
    // the reads again says the token source may have changed.
    void deferKeyringReads();
    void allowKeyringReads();

    // The token kept in the keyring, the empty text when none. The keyring is asked on a worker
    // thread: until it answers (and while keyring reads are deferred) the token counts as none, and
    // its answer says the token source may have changed, as a save does.
    QString pastedToken() const;
    // Stores the token trimmed (the empty text deletes it) on a worker thread, as the keyring may take
    // seconds to answer. Once stored, tokenSourceChanged fires, and a token other than the one before
    // drops the apps, the selection and the rate limit. `done` gets the failure in words, or none.
    void savePastedToken(const QString& text, Keychain::SaveDone done = {});

    // The host a client made now would talk to, for messages about a service that cannot be reached.
    QString serviceHost() const;

Q_SIGNALS:
    void enabledChanged(bool on);
    void selectedAppIdChanged();
    void lastFetchedAtChanged();
    void lastSeenDigestDateChanged();
    void cachedAppsChanged();
    void rateLimitChanged();
    // The pasted token was saved or can be read again, or the login file was checked again: whatever
    // shows the token source reads it again.
    void tokenSourceChanged();
    // The credentials in force changed (pasted, cleared, a login or logout with the command-line tool):
    // whatever holds data of the old account drops it now. The apps, the selection and the rate limit
    // go right after; tokenSourceChanged and a new fetch of the apps follow from the event loop.
    void credentialsChanged();

private:
    struct Credentials {
        QString token;
        QUrl baseURL;
    };
    std::optional<Credentials> credentials() const;
    // Compares the credentials just read with those last seen; a change is announced, and drops the
    // cached state when there were credentials before.
    void follow(const std::optional<Credentials>& found);
    // `keepSelection`: the selection outlives the drop, for the app list of the next credentials to
    // confirm (it names one of their apps) or replace.
    void changeAccount(bool dropCachedState, bool keepSelection = false);
    void scheduleAppsRetry();
    void pastedTokenAnswered(Keychain::Account account);

    Keychain& m_keychain;
    YarrowDeployment m_deployment;
    bool m_enabled = true;
    std::optional<QUuid> m_selectedAppId;
    std::optional<QDateTime> m_lastFetchedAt;
    std::optional<QString> m_lastSeenDigestDate;
    QList<yarrow::YarrowApp> m_cachedApps;
    std::optional<yarrow::RateLimitState> m_rateLimit;
    // The token of the credentials last read, none when there were none; unset before the first reading.
    std::optional<std::optional<QString>> m_lastSeenToken;
    // The token of the credentials in force once the service refused it.
    std::optional<QString> m_refusedToken;
    bool m_announcementQueued = false;
    bool m_keyringReadsDeferred = false;
    YarrowContext* m_context;
    // App list requests on their way.
    int m_appsRequests = 0;
    QTimer m_appsRetry;
    std::chrono::milliseconds m_firstAppsRetryDelay{2000};
    std::chrono::milliseconds m_longestAppsRetryDelay{20000};
    std::chrono::milliseconds m_nextAppsRetryDelay = m_firstAppsRetryDelay;
};

} // namespace velk
