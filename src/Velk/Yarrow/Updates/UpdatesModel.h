#pragma once

#include <Velk/Yarrow/Connection/YarrowContext.h>
#include <VelkYarrow/YarrowClientError.h>
#include <VelkYarrow/YarrowDigestRecords.h>

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUuid>

#include <chrono>
#include <functional>
#include <optional>

namespace velk {

class YarrowPreference;

// The Updates screen's state: the selected app's digest as last received, whether a load runs and why
// the last one failed. A refresh that is not forced sends nothing while a digest is shown and the last
// fetch is under 30 seconds old. A load that a newer one superseded writes nothing; another product or
// account drops the digest and the failure at once, and a new account's digest is fetched as soon as
// its app list is there, whether or not that list changed the selection. That there is no digest is
// said only once the service answered so for the selected app; until then the screen shows the
// spinner. The screen records the date of each digest it shows, which is what clears the Updates
// pill's dot. GUI thread.
class UpdatesModel : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    static constexpr std::chrono::seconds activationDebounce{30};

    struct LoadError {
        enum class Kind { http, transport, unauthorized, decode, noAppSelected };

        Kind kind = Kind::http;
        qint64 status = 0;
        // http: the service's message; transport: the network's description.
        QString message;

        friend bool operator==(const LoadError&, const LoadError&) = default;
    };

    // What the content area shows, first match wins.
    enum class Content { emptyKey, loading, error, digest, noDigest };

    explicit UpdatesModel(YarrowPreference& preference, Clock clock = {}, QObject* parent = nullptr);

    bool loading() const { return m_loading; }
    const std::optional<yarrow::YarrowDigest>& digest() const { return m_digest; }
    const std::optional<LoadError>& loadError() const { return m_loadError; }

    Content content() const;
    // The error view's sentence for the current failure, or for a refused key; empty without either.
    QString errorMessage() const;
    // "Rate limited — try again shortly", "Loading…", "Updated 5 minutes ago" or nothing.
    QString statusLine() const;
    // The selected app's name, or "the selected app".
    QString selectedAppName() const;
    QString noDigestText() const;
    bool refreshEnabled() const;

    // Completes at once when it starts no load, otherwise when that load has ended.
    QCoro::Task<void> refresh(bool force);
    // Drops the running load, as when the screen goes away.
    void cancelLoad();

    // "now", "5 minutes ago", "yesterday", "last week", "3 months ago".
    static QString namedRelativeDate(const QDateTime& date, const QDateTime& now);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> load(quint64 started);
    static LoadError loadErrorFor(const yarrow::YarrowClientError& error);
    void fail(LoadError error);
    void settle();
    void forget(YarrowContext::Change change);
    void appsArrived();

    YarrowPreference& m_preference;
    Clock m_clock;
    bool m_loading = false;
    std::optional<yarrow::YarrowDigest> m_digest;
    std::optional<LoadError> m_loadError;
    // The host the failing client talked to, named in the transport message.
    QString m_failedHost;
    // Only the newest load may write what it got.
    quint64 m_generation = 0;
    // The digest date last recorded as seen while the card was on screen.
    std::optional<QString> m_cardDate;
    bool m_repairingSelection = false;
    // The app whose digest the service last answered for (with a digest or with none).
    std::optional<QUuid> m_answeredFor;
    // The credentials changed: the next app list is the new account's, and its digest is asked for.
    bool m_awaitingApps = false;
};

} // namespace velk
