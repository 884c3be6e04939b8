#pragma once

#include <Velk/AgentChannel/MonitoringPolicyStore.h>
#include <Velk/AgentChannel/RunFolder.h>
#include <Velk/Attention/NotificationManager.h>
#include <Velk/Detection/Keychain.h>
#include <Velk/Detection/LLMBackendFactory.h>
#include <Velk/Detection/LLMPreference.h>
#include <Velk/Detection/LocalLLM.h>
#include <Velk/Sessions/SessionPersistence.h>
#include <Velk/Sessions/TerminalSession.h>
#include <Velk/Sessions/VelkTerminalView.h>

#include <support/TempHome.h>
#include <support/WaitUntil.h>

#include <QDir>
#include <QFile>

#include <memory>

namespace velk::test {

inline QString readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A clock the test moves by hand; sessions read it until the fixture goes.
struct ManualClock {
    QDateTime current = QDateTime::currentDateTimeUtc();
    ManualClock() { TerminalSession::setClock([this] { return current; }); }
    void advance(double seconds) { current = current.addMSecs(static_cast<qint64>(seconds * 1000)); }
};

// Hands out the backend a test put here for whichever network backend the preference names.
struct FixedBackendFactory : LLMBackendFactory {
    std::shared_ptr<LLMBackend> backend;
    std::shared_ptr<LLMBackend> makeOllama(const QString&, const QString&) override { return backend; }
    std::shared_ptr<LLMBackend> makePemmican(const PemmicanSettings&) override { return backend; }
};

struct CountingNotifications : NotificationManager {
    int count = 0;
    int withdrawn = 0;
    void notifyAttention(TerminalSession&) override { ++count; }
    void withdrawAttention(const TerminalSession&, const QUuid&) override { ++withdrawn; }
};

// A temporary HOME with Velk's data folder, a policy store, a session-file store and a counting
// notifier installed, and SHELL set for the sessions the test starts.
class SessionFixture {
public:
    explicit SessionFixture(const QString& shell = QStringLiteral("/bin/bash"))
        : m_savedShell(qgetenv("SHELL"))
        , persistence(velkDataPath())
        , policyStore(runDirectoryPath())
        , preference(keychain, {})
        , localLLM(preference, std::unique_ptr<LLMBackendFactory>(factory))
    {
        qputenv("SHELL", shell.toLocal8Bit());
        SessionPersistence::setShared(&persistence);
        NotificationManager::setShared(&notifications);
        LLMPreference::setShared(&preference);
        LocalLLM::setShared(&localLLM);
    }
    ~SessionFixture()
    {
        LocalLLM::setShared(nullptr);
        LLMPreference::setShared(nullptr);
        NotificationManager::setShared(nullptr);
        SessionPersistence::setShared(nullptr);
        TerminalSession::setClock(nullptr);
        qputenv("SHELL", m_savedShell);
    }

    std::unique_ptr<TerminalSession> makeSession(const QString& folder, std::optional<QString> command = std::nullopt,
                                                 bool withStore = true)
    {
        auto session = std::make_unique<TerminalSession>(QUuid::createUuid(), QStringLiteral("Terminal"), folder,
                                                         std::move(command));
        if (withStore) {
            session->setMonitoringPolicyStore(&policyStore);
            policyStore.registerSession(session->id());
        }
        session->terminalView().resize(800, 400);
        return session;
    }

    static bool screenShows(TerminalSession& session, const QString& text)
    {
        return waitUntil([&] { return session.terminalView().visibleLines().join(u'\n').contains(text); });
    }

private:
    QByteArray m_savedShell;

public:
    TempHome home;
    SessionPersistence persistence;
    MonitoringPolicyStore policyStore;
    CountingNotifications notifications;
    Keychain keychain;
    LLMPreference preference;
    // Owned by localLLM; put a backend in it before choosing a network backend in `preference`.
    FixedBackendFactory* factory = new FixedBackendFactory;
    LocalLLM localLLM;
};

} // namespace velk::test
