/*
 * Edits the sync account and passes it to the coordinator. The server, database and user are
 * stored as settings text and the password in the keyring; a change to one of them ends in apply,
 * which loads the whole account in the background and gives it to the coordinator. The switch, the
 * connection test and the sync key then read the coordinator's state. Answers arrive late and in
 * between other changes, so counters decide which of them still count.
 */
#include "CloudSyncSettingsModel.h"

#include <Velk/Sync/CloudSyncCoordinator.h>
#include <VelkSupport/AfterFinished.h>
#include <VelkSync/SyncDatabase.h>

#include <QPointer>
#include <QSettings>

using namespace Qt::StringLiterals;

namespace velk {

CloudSyncSettingsModel::CloudSyncSettingsModel(CloudSyncCoordinator& coordinator, SyncAccountStore store,
                                               QObject* parent)
    : QObject(parent)
    , m_coordinator(coordinator)
    , m_store(std::move(store))
{
    connect(&m_coordinator, &CloudSyncCoordinator::enabledChanged, this, &CloudSyncSettingsModel::changed);
    connect(&m_coordinator, &CloudSyncCoordinator::availabilityChanged, this, &CloudSyncSettingsModel::changed);
    // The page is shown at once; the keyring may take seconds to answer, or not answer at all.
    afterFinished(m_store.passwordInBackground(), this,
                  [this](const QString& password) {
                      // A password stored meanwhile is the one that counts.
                      if (m_passwordTyped)
                          return;
                      m_password = password;
                      Q_EMIT changed();
                  });
}

QString CloudSyncSettingsModel::caption()
{
    return u"When on, sessions and attention prompts sync to the "_s + QString::fromLatin1(companionName)
        + u" app on your phone via your sync server. Open the phone companion to receive notifications and answer "
          u"prompts remotely."_s;
}

bool CloudSyncSettingsModel::switchOn() const
{
    // While the coordinator is unavailable the switch reads as off, whatever enabled says.
    return m_coordinator.isAvailable() && m_coordinator.enabled();
}

bool CloudSyncSettingsModel::switchEnabled() const
{
    return m_coordinator.isAvailable();
}

void CloudSyncSettingsModel::setSwitchOn(bool on)
{
    // Without this, a switch that only looks off for want of an account could overwrite the stored
    // choice.
    if (!switchEnabled())
        return;
    m_coordinator.setEnabled(on);
    QSettings().setValue(QString::fromLatin1(CloudSyncCoordinator::enabledKey), on);
    Q_EMIT changed();
}

std::optional<QString> CloudSyncSettingsModel::switchDisabledReason() const
{
    if (switchEnabled())
        return std::nullopt;
    return u"Set up a sync server below (server URL, database, user and password) to turn this on."_s;
}

QString CloudSyncSettingsModel::serverURL() const
{
    return SyncAccountStore::storedText(SyncAccountStore::serverURLKey);
}

QString CloudSyncSettingsModel::database() const
{
    return SyncAccountStore::storedText(SyncAccountStore::databaseKey);
}

QString CloudSyncSettingsModel::login() const
{
    return SyncAccountStore::storedText(SyncAccountStore::loginKey);
}

void CloudSyncSettingsModel::setServerURL(const QString& text)
{
    storeField(SyncAccountStore::serverURLKey, text.trimmed());
}

void CloudSyncSettingsModel::setDatabase(const QString& text)
{
    storeField(SyncAccountStore::databaseKey, text.trimmed());
}

void CloudSyncSettingsModel::setLogin(const QString& text)
{
    storeField(SyncAccountStore::loginKey, text.trimmed());
}

void CloudSyncSettingsModel::setPassword(const QString& text)
{
    // Compared as typed, without the trimming the other fields get. Until the keyring has
    // answered, m_password is empty, so leaving the untouched empty field returns here and does
    // not replace the stored password with nothing.
    if (text == m_password)
        return;
    // Keeps the read started in the constructor from replacing this text if it answers later.
    m_passwordTyped = true;
    m_password = text;
    afterFinished(m_store.storePasswordInBackground(text), this, [this, text](bool stored) {
        if (stored || m_password != text)
            return;
        // The keyring keeps what it held, and the field shows that again, unless another one was typed
        // since: what it held is read, since the page may have been shown before the keyring answered.
        afterFinished(m_store.passwordInBackground(), this, [this, text](const QString& held) {
            if (m_password != text)
                return;
            m_password = held;
            Q_EMIT changed();
        });
    });
    // Queued behind the password on the keyring's thread, so it reads what was just stored.
    apply();
}

void CloudSyncSettingsModel::storeField(const char* key, const QString& text)
{
    // Leaving a field without changing it must not load the account again or discard a test
    // result.
    if (SyncAccountStore::storedText(key) == text)
        return;
    SyncAccountStore::storeText(key, text);
    apply();
}

void CloudSyncSettingsModel::apply()
{
    // Of two quick changes numbered 4 and 5, the answer for 4 finds the counter at 5 and is
    // ignored, so the coordinator gets the account once, for the latest change.
    const int generation = ++m_accountGeneration;
    m_accountPending = true;
    dropTest();
    afterFinished(m_store.loadWithKeyInBackground(), this,
                  [this, generation](const std::optional<sync::SyncAccount>& account) {
                      if (generation != m_accountGeneration)
                          return;
                      m_accountPending = false;
                      // A test started meanwhile tested the account this one replaces.
                      dropTest();
                      m_coordinator.setAccount(account);
                      Q_EMIT changed();
                  });
    // Sent before the keyring answers, so the page drops the old result and disables the test
    // button right away.
    Q_EMIT changed();
}

void CloudSyncSettingsModel::dropTest()
{
    // Moving the counter on makes a test that is still running discard its own answer when it
    // returns.
    ++m_testGeneration;
    m_testing = false;
    m_status.reset();
}

bool CloudSyncSettingsModel::canTestConnection() const
{
    return !m_testing && !m_accountPending && m_coordinator.account().has_value();
}

void CloudSyncSettingsModel::testConnection()
{
    // Until the pending account has arrived, the coordinator still holds the previous one, and a
    // test would report on that.
    if (m_accountPending || !m_coordinator.account())
        return;
    m_testing = true;
    m_status = Status{u"Testing…"_s, Tone::secondary};
    Q_EMIT changed();
    runTest(++m_testGeneration, *m_coordinator.account());
}

QCoro::Task<void> CloudSyncSettingsModel::runTest(int generation, sync::SyncAccount account)
{
    // The model can be destroyed while the server is being asked. The account is taken by value
    // and the database lives in the coroutine, so neither depends on the model.
    const QPointer<CloudSyncSettingsModel> self(this);
    const sync::SyncDatabase database(std::move(account));
    auto reading = database.currentSequence();
    const auto read = co_await reading;
    // The pointer is checked first, because comparing the counter already reads a member.
    if (!self || generation != m_testGeneration)
        co_return;
    m_testing = false;
    m_status = read ? Status{u"Connected"_s, Tone::green} : Status{read.error().message, Tone::red};
    Q_EMIT changed();
}

QString CloudSyncSettingsModel::syncKey() const
{
    const auto& account = m_coordinator.account();
    return account && account->key ? QString::fromLatin1(account->key->bytes().toBase64()) : QString();
}

} // namespace velk
