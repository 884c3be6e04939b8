#pragma once

#include <Velk/Yarrow/Connection/YarrowContext.h>
#include <VelkYarrow/YarrowPinRecords.h>

#include <QCoro/QCoroTask>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace velk {

class YarrowPreference;
struct YarrowProduct;

namespace yarrow {
class YarrowClient;
}

// The user's subscriptions (pins) to entities of the selected Yarrow app, kept in memory by pin key
// ("type|id", raw strings, compared exactly). A toggle changes the map at once and then creates or
// deletes the pin on the service; a failure puts back what it changed and records a short message.
// A subscribe first stores a placeholder (position -1) that the service's pin replaces. An unsubscribe
// of a pin whose subscribe is still under way waits for it and deletes the pin the service created.
// Loads: an unforced load of the app being loaded returns at once; any other load supersedes the
// running one, which then writes nothing. A change of credentials empties the map; a 401 to any request
// is the refusal of the token, and an unsubscribe so refused puts nothing back. The pins are those of
// the product chosen: another product or account empties the map at once, and an answer for the one
// left changes nothing. Nothing is retried.
// GUI thread.
class PinsStore : public QObject {
    Q_OBJECT
public:
    explicit PinsStore(YarrowPreference& preference, QObject* parent = nullptr);
    ~PinsStore() override;

    static PinsStore& shared();
    static bool hasShared();
    static void setShared(PinsStore* store);

    static QString pinKey(const QString& entityType, const QString& entityId);

    const QHash<QString, yarrow::YarrowPin>& pinsByKey() const { return m_pinsByKey; }
    bool loading() const { return m_loading; }
    const std::optional<QString>& lastError() const { return m_lastError; }
    const std::optional<QString>& lastLoadedSlug() const { return m_lastLoadedSlug; }

    bool isPinned(const QString& entityType, const QString& entityId) const;
    // Whether the pins held are those of `product`: it is the product chosen under the account in
    // force, in the same generation.
    bool holdsPinsOf(const YarrowProduct& product) const;
    // Toggles the pin of an entity of `product`, the one whose view shows the entity. Does nothing
    // unless that product is still the chosen one under the account in force, nor while the pins held
    // are another product's (the chosen product's have not come yet).
    void toggleSubscription(const YarrowProduct& product, const QString& entityType, const QString& entityId,
                            const QString& entityLabel,
                            const std::optional<QString>& entityIcon,
                            const std::optional<QMap<QString, QString>>& entityMeta);
    // Without the integration, credentials or a selected app, returns at once and changes nothing.
    // When it starts a load it returns once that load has ended.
    QCoro::Task<void> load(bool force);

Q_SIGNALS:
    void pinsChanged();
    void loadingChanged(bool loading);
    void lastErrorChanged();

private:
    struct PendingSubscribe;

    void subscribe(const QString& key, YarrowContext::Target target, yarrow::YarrowCreatePinBody body);
    void unsubscribe(const QString& key, YarrowContext::Target target);
    QCoro::Task<void> createPin(QString key, YarrowContext::Target target, yarrow::YarrowCreatePinBody body,
                                std::shared_ptr<PendingSubscribe> pending);
    QCoro::Task<void> deletePin(QString key, YarrowContext::Target target, yarrow::YarrowPin pin);
    void setLoading(bool loading);
    void setLastError(const std::optional<QString>& error);
    // Another product or account: the pins left go.
    void forget(YarrowContext::Change change);

    YarrowPreference& m_preference;
    QHash<QString, yarrow::YarrowPin> m_pinsByKey;
    bool m_loading = false;
    std::optional<QString> m_lastError;
    std::optional<QString> m_lastLoadedSlug;
    // The product context generation of the pins held; none before a load and after another account,
    // 0 while another product's pins are awaited.
    std::optional<quint64> m_pinsGeneration;
    // Counts loads; only the newest may write what it got.
    quint64 m_loadGeneration = 0;
    QHash<QString, std::shared_ptr<PendingSubscribe>> m_inFlightSubscribes;
};

} // namespace velk
