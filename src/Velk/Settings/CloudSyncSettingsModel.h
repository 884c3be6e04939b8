#pragma once

#include <Velk/Sync/SyncAccountStore.h>
#include <VelkSync/SyncAccount.h>

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace velk {

class CloudSyncCoordinator;

// Everything the phone companion's settings page shows and does, without widgets: the "Sync to phone"
// switch, usable only once a sync server is set up; the server, database, user and password, each
// stored when committed and handed to the coordinator at once; a connection test of what is stored;
// and the sync key a companion is paired with, made when the account is first complete. The keyring is
// asked in the background, never while the page waits: the coordinator gets the account once the
// keyring has answered for the latest change, and a test result that arrives after the account changed
// or another test started is dropped. GUI thread.
class CloudSyncSettingsModel : public QObject {
    Q_OBJECT
public:
    // The companion app's name as the caption gives it.
    static constexpr auto companionName = "Velk";

    enum class Tone { secondary, green, red };
    struct Status {
        QString text;
        Tone tone;
        friend bool operator==(const Status&, const Status&) = default;
    };

    explicit CloudSyncSettingsModel(CloudSyncCoordinator& coordinator, SyncAccountStore store = {},
                                    QObject* parent = nullptr);

    static QString caption();

    bool switchOn() const;
    bool switchEnabled() const;
    // Sets the coordinator's switch, then stores it.
    void setSwitchOn(bool on);
    // Why the switch cannot be used, while it cannot.
    std::optional<QString> switchDisabledReason() const;

    QString serverURL() const;
    QString database() const;
    QString login() const;
    // Empty until the keyring has answered, which the page does not wait for.
    QString password() const { return m_password; }
    void setServerURL(const QString& text);
    void setDatabase(const QString& text);
    void setLogin(const QString& text);
    void setPassword(const QString& text);

    bool canTestConnection() const;
    bool testing() const { return m_testing; }
    void testConnection();
    // Absent until a test has run for the account as it is now.
    const std::optional<Status>& connectionStatus() const { return m_status; }

    // The key in base64, as the companion takes it; empty until the account is set up.
    QString syncKey() const;

Q_SIGNALS:
    // Any of the above may read differently.
    void changed();

private:
    void storeField(const char* key, const QString& text);
    // Hands what is stored to the coordinator once the keyring has answered; of several changes in
    // a row, the last one's account is the one handed over.
    void apply();
    void dropTest();
    QCoro::Task<void> runTest(int generation, sync::SyncAccount account);

    CloudSyncCoordinator& m_coordinator;
    SyncAccountStore m_store;
    QString m_password;
    bool m_passwordTyped = false;
    int m_testGeneration = 0;
    int m_accountGeneration = 0;
    bool m_accountPending = false;
    bool m_testing = false;
    std::optional<Status> m_status;
};

} // namespace velk
