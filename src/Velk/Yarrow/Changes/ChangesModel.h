#pragma once

#include <Velk/Yarrow/Connection/YarrowContext.h>
#include <Velk/Yarrow/Connection/YarrowProduct.h>
#include <VelkYarrow/ChangesColumns.h>
#include <VelkYarrow/YarrowAppRecords.h>
#include <VelkYarrow/YarrowChangesRecords.h>

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <chrono>
#include <functional>
#include <map>
#include <optional>

namespace velk {

class PinsStore;
class YarrowPreference;

namespace yarrow {
class YarrowClient;
struct YarrowClientError;
}

// The clock of a Changes model and its follow-up reloads; tests shorten and move them.
struct ChangesModelTiming {
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
    std::chrono::milliseconds pollInterval = std::chrono::seconds(10);
    int pollCycles = 6;
};

// The state behind one Changes board: the selected Yarrow app's pull requests and feature tags, the
// board's view settings, the user's filters, and the board's actions (refresh with a 30 s freshness
// gate, review sync, re-tagging, saving and resetting the view settings). A sync, or a re-tag the
// service is still working on, reloads the board a fixed number of times and then stops. Only the
// newest load writes what it got: a load that a later one superseded changes nothing, and a load
// that succeeds clears the error. Another product or account chosen takes the board, its feature
// filter and its actions' outcomes away at once. Columns, buckets, filtered lists and contributors
// are computed afresh on every call. The model shows nothing: the screen turns its flags, error and
// toast into text. GUI thread; each signal fires only on a real change.
class ChangesModel : public QObject {
    Q_OBJECT
public:
    struct LoadError {
        enum class Kind { http, transport, unauthorized, decode, noAppSelected, insufficientAICredits };

        Kind kind = Kind::http;
        // http: the service's status, or 0 for a failure without one.
        qint64 status = 0;
        // http: the service's message or a description; transport: the network layer's description.
        QString message;
        // transport: the host the failing client talked to.
        QString host;

        static LoadError http(qint64 status, QString message) { return {Kind::http, status, std::move(message), {}}; }
        static LoadError transport(QString message, QString host)
        {
            return {Kind::transport, 0, std::move(message), std::move(host)};
        }
        static LoadError of(Kind kind) { return {kind, 0, {}, {}}; }

        friend bool operator==(const LoadError&, const LoadError&) = default;
    };

    struct Contributor {
        QString login;
        std::optional<QUrl> avatar;
        qint64 count = 0;

        friend bool operator==(const Contributor&, const Contributor&) = default;
    };

    // The product a loaded board shows, with its account: what the board's view settings belong to,
    // and so what an editor of them writes to.
    using Product = YarrowProduct;

    using Timing = ChangesModelTiming;

    static constexpr auto freshFor = std::chrono::seconds(30);

    ChangesModel(YarrowPreference& preference, PinsStore& pins, Timing timing = {}, QObject* parent = nullptr);
    ~ChangesModel() override;

    const std::optional<yarrow::YarrowChangesListEnvelope>& envelope() const { return m_envelope; }
    const std::optional<yarrow::YarrowChangesViewSettings>& viewSettings() const { return m_viewSettings; }
    // Absent until a board is loaded, and again once another product or account is chosen.
    const std::optional<Product>& loadedProduct() const { return m_loadedProduct; }
    const std::optional<QDateTime>& lastFetchedAt() const { return m_lastFetchedAt; }
    bool loading() const { return m_loading; }
    bool syncInFlight() const { return m_syncInFlight; }
    bool retagInFlight() const { return m_retagInFlight; }
    const std::optional<LoadError>& loadError() const { return m_loadError; }
    const std::optional<QString>& toast() const { return m_toast; }
    const std::optional<QString>& activeRepo() const { return m_activeRepo; }
    const QSet<QUuid>& selectedFeatureIDs() const { return m_selectedFeatureIDs; }
    const std::optional<QString>& selectedContributor() const { return m_selectedContributor; }
    const QString& searchQuery() const { return m_searchQuery; }
    YarrowPreference& preference() const { return m_preference; }

    void setActiveRepo(const std::optional<QString>& repository);
    void setSelectedFeatureIDs(const QSet<QUuid>& ids);
    void setSelectedContributor(const std::optional<QString>& login);
    void setSearchQuery(const QString& query);
    // Only the screen clears the toast, once it has been shown long enough.
    void setToast(const std::optional<QString>& text);

    // The injected clock's reading.
    QDateTime now() const { return m_timing.now(); }

    // Loads unless the board is fresh; returns once the load it started has ended.
    QCoro::Task<void> refresh(bool force);
    // Asks the service to re-read review states of one repository, or of all of them, of the product
    // the board shows; nothing without a board (none is shown once another product or account is
    // chosen).
    void syncReviews(const std::optional<QString>& repository);
    // Asks the service to re-tag one repository's pull requests with AI, under the same rule.
    void retag(const QString& repository);
    // Writes the view settings of `product`, the one whose settings the user edited, while it is still
    // the product chosen under the same account; nothing is sent otherwise. Absent values leave that
    // setting as it is. The change shows at once and is undone on failure; an answer that comes after
    // another product or account was chosen changes nothing.
    QCoro::Task<void> saveViewSettings(Product product, std::optional<QList<yarrow::ChangesColumnKey>> columns,
                                       std::optional<qint64> newHours, std::optional<qint64> staleDays);
    // Drops the user's own settings of `product` on the service, under the same rule; nothing changes
    // before its answer.
    QCoro::Task<void> resetViewSettings(Product product);

    QList<yarrow::ChangesColumnKey> visibleColumns() const;
    // Every one of the seven columns, each with the filtered pull requests it holds at `now`.
    std::map<yarrow::ChangesColumnKey, QList<yarrow::YarrowPullRequest>> buckets(const QDateTime& now) const;
    // The list after the closed, repository, feature, contributor and search filters, order kept.
    QList<yarrow::YarrowPullRequest> filteredPullRequests(const QList<yarrow::YarrowPullRequest>& pullRequests) const;
    // Authors of the open pull requests of the active repository, most pull requests first.
    QList<Contributor> contributors() const;

    // The text a failure carries for the user, where it has no case of its own.
    static QString describe(const yarrow::YarrowClientError& error);

Q_SIGNALS:
    void envelopeChanged();
    void viewSettingsChanged();
    void loadedProductChanged();
    void lastFetchedAtChanged();
    void loadingChanged();
    void syncInFlightChanged();
    void retagInFlightChanged();
    void loadErrorChanged();
    void toastChanged();
    // The repository, feature, contributor or search filter changed.
    void filtersChanged();

private:
    QCoro::Task<void> load();
    QCoro::Task<void> runSync(YarrowContext::Target target, std::optional<QString> repository);
    QCoro::Task<void> runRetag(YarrowContext::Target target, QString repository);
    QCoro::Task<void> poll(quint64 generation);
    void startPolling();
    void failLoad(const yarrow::YarrowClient& client, const yarrow::YarrowClientError& error);
    // A failed action's error that takes the board's place; false when the action shows a toast instead.
    bool takeActionError(const yarrow::YarrowClient& client, const yarrow::YarrowClientError& error, bool creditsCount);
    // Another product or account: the board left goes, with its feature filter (and, for another
    // account, every filter), and its loads and actions still on their way write nothing.
    void forget(YarrowContext::Change change);
    void setEnvelope(std::optional<yarrow::YarrowChangesListEnvelope> envelope);
    void setLoadedProduct(const std::optional<Product>& product);

    void setViewSettings(const std::optional<yarrow::YarrowChangesViewSettings>& settings);
    void setLastFetchedAt(const std::optional<QDateTime>& when);
    void setLoading(bool on);
    void setSyncInFlight(bool on);
    void setRetagInFlight(bool on);
    void setLoadError(const std::optional<LoadError>& error);

    YarrowPreference& m_preference;
    PinsStore& m_pins;
    Timing m_timing;
    std::optional<yarrow::YarrowChangesListEnvelope> m_envelope;
    std::optional<yarrow::YarrowChangesViewSettings> m_viewSettings;
    std::optional<Product> m_loadedProduct;
    std::optional<QDateTime> m_lastFetchedAt;
    bool m_loading = false;
    bool m_syncInFlight = false;
    bool m_retagInFlight = false;
    std::optional<LoadError> m_loadError;
    std::optional<QString> m_toast;
    std::optional<QString> m_activeRepo;
    QSet<QUuid> m_selectedFeatureIDs;
    std::optional<QString> m_selectedContributor;
    QString m_searchQuery;
    // Counts loads; only the newest may write what it got.
    quint64 m_loadGeneration = 0;
    // Counts follow-up pollings; a restarted one ends the one before.
    quint64 m_pollGeneration = 0;
};

} // namespace velk
