/*
 * Wires the services together by reference or plain pointer while the unique_ptr members keep
 * ownership, so a shared slot is emptied before its object is destroyed. The policy store and the
 * watcher are given the same run folder path. Teardown begins with the watcher; what the
 * destructor does not reset goes with the members after its body.
 */
#include "VelkApp.h"

#include <Velk/AgentChannel/AgentIntegrationInstaller.h>
#include <Velk/AgentChannel/MonitoringPolicyStore.h>
#include <Velk/AgentChannel/RunFolder.h>
#include <Velk/AgentChannel/VelkAskFileWatcher.h>
#include <Velk/Detection/Keychain.h>
#include <Velk/Detection/LLMPreference.h>
#include <Velk/Detection/LocalLLM.h>
#include <Velk/Detection/NetworkLLMBackendFactory.h>
#include <Velk/Sessions/SessionPersistence.h>
#include <Velk/Sessions/SessionStore.h>
#include <Velk/Sessions/TerminalSession.h>

#include <QCoreApplication>

namespace velk {

VelkApp::VelkApp()
{
    m_sessionStore = std::make_unique<SessionStore>();
    SessionStore::setShared(m_sessionStore.get());
    m_policyStore = std::make_unique<MonitoringPolicyStore>(runDirectoryPath());
    m_sessionStore->setMonitoringPolicyStore(m_policyStore.get());

    m_keychain = std::make_unique<Keychain>();
    m_preference = std::make_unique<LLMPreference>(*m_keychain, LLMPreference::Deployment::fromEnvironment());
    LLMPreference::setShared(m_preference.get());
    m_localLLM = std::make_unique<LocalLLM>(*m_preference, std::make_unique<NetworkLLMBackendFactory>());
    LocalLLM::setShared(m_localLLM.get());
    m_localLLM->configure();
    m_localLLM->prewarm();

    AgentIntegrationInstaller::installCommandLineTool();
    AgentIntegrationInstaller::installAgentSkills();

    m_fileWatcher = std::make_unique<VelkAskFileWatcher>(*m_sessionStore, m_policyStore.get(), runDirectoryPath());
    m_fileWatcher->start();

    // The application is the context object because VelkApp is no QObject; the handler captures
    // nothing, so it does not depend on this object still being there.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, QCoreApplication::instance(),
                     [] { SessionPersistence::shared().flushNow(); });
}

VelkApp::~VelkApp()
{
    // Requests stop reaching sessions before the sessions go, and the sessions go before the
    // services they use.
    m_fileWatcher.reset();
    SessionStore::setShared(nullptr);
    m_sessionStore.reset();
    LocalLLM::setShared(nullptr);
    m_localLLM.reset();
    // The preference itself goes after this body. Members are destroyed in reverse order of
    // declaration, so it goes before the keychain it was given, and the policy store goes last.
    LLMPreference::setShared(nullptr);
}

TerminalSession& VelkApp::firstSession()
{
    if (m_sessionStore->sessions().isEmpty())
        return m_sessionStore->newTab();
    return *m_sessionStore->sessions().first();
}

} // namespace velk
