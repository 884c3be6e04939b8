#pragma once

#include <memory>

namespace velk {

class Keychain;
class LLMPreference;
class LocalLLM;
class MonitoringPolicyStore;
class SessionStore;
class TerminalSession;
class VelkAskFileWatcher;

// The application's long-lived services, made in the order the rest relies on: the session store
// (which reopens the tabs of the last run, so restored shells start without a policy store), the
// monitoring-policy store handed to it, the language models, Velk's tool and agent skill, and last
// the run-folder watcher. Each goes into its shared slot and out again when the object goes; the
// session files are written out when the application is about to quit. Made once, after the
// QApplication; GUI thread.
class VelkApp {
public:
    VelkApp();
    ~VelkApp();
    VelkApp(const VelkApp&) = delete;
    VelkApp& operator=(const VelkApp&) = delete;

    SessionStore& sessionStore() { return *m_sessionStore; }
    // The store's first terminal; a fresh one when nothing was restored.
    TerminalSession& firstSession();

private:
    std::unique_ptr<SessionStore> m_sessionStore;
    std::unique_ptr<MonitoringPolicyStore> m_policyStore;
    std::unique_ptr<Keychain> m_keychain;
    std::unique_ptr<LLMPreference> m_preference;
    std::unique_ptr<LocalLLM> m_localLLM;
    std::unique_ptr<VelkAskFileWatcher> m_fileWatcher;
};

} // namespace velk
