#pragma once

#include <Velk/Detection/LLMPreferenceMode.h>

#include <QObject>
#include <QString>

namespace velk {

class Keychain;

// The user's choice of language-model backend and the settings each backend needs, kept in the
// settings under "llm.*". Every change of the choice or of a server address is written at once and
// announced with backendConfigurationChanged, which rebuilds LocalLLM's backend. The application
// owns the one instance; it lives on the GUI thread and each property emits only on a real change.
class LLMPreference : public QObject {
    Q_OBJECT
    Q_PROPERTY(velk::LLMPreferenceMode mode READ mode NOTIFY modeChanged)
    Q_PROPERTY(QString ollamaModel READ ollamaModel NOTIFY ollamaModelChanged)
    Q_PROPERTY(QString pemmicanBaseURL READ pemmicanBaseURL WRITE setPemmicanBaseURL NOTIFY pemmicanBaseURLChanged)
    Q_PROPERTY(bool debugDetectReason READ debugDetectReason WRITE setDebugDetectReason NOTIFY debugDetectReasonChanged)
    Q_PROPERTY(QString ollamaBaseURL READ ollamaBaseURL WRITE setOllamaBaseURL NOTIFY ollamaBaseURLChanged)
public:
    // Values that come with the installation rather than from the user.
    struct Deployment {
        QString pemmicanBaseURL; // the hosted service's public endpoint
        QString sharedPemmicanKey; // used when the user has saved no key of their own

        // VELK_PEMMICAN_BASE_URL and VELK_PEMMICAN_SHARED_KEY; absent variables give empty texts.
        static Deployment fromEnvironment();
    };

    static constexpr auto modeKey = "llm.mode";
    static constexpr auto ollamaModelKey = "llm.ollamaModel";
    static constexpr auto pemmicanBaseURLKey = "llm.pemmicanBaseURL";
    static constexpr auto debugDetectReasonKey = "llm.debugDetectReason";
    static constexpr auto ollamaBaseURLKey = "llm.ollamaBaseURL";
    static constexpr auto defaultOllamaBaseURL = "http://localhost:11434";

    // Reads the five settings; writes nothing.
    LLMPreference(const Keychain& keychain, Deployment deployment, QObject* parent = nullptr);

    static LLMPreference& shared();
    static void setShared(LLMPreference* preference);

    LLMPreferenceMode mode() const { return m_mode; }
    QString ollamaModel() const { return m_ollamaModel; }
    QString pemmicanBaseURL() const { return m_pemmicanBaseURL; }
    bool debugDetectReason() const { return m_debugDetectReason; }
    QString ollamaBaseURL() const { return m_ollamaBaseURL; }
    const Deployment& deployment() const { return m_deployment; }

    void setMode(LLMPreferenceMode mode);
    // Clears the Ollama model name, then chooses the on-device model.
    void useApple();
    void useOllama(const QString& model);
    void useAuto();
    void usePemmican();

    // The settings window's mode picker: choosing unset changes nothing; ollama keeps the model name.
    LLMPreferenceMode modeSelection() const { return m_mode; }
    void setModeSelection(LLMPreferenceMode mode);
    // The settings window's model field: reconfigures only while the mode is ollama.
    QString ollamaModelSelection() const { return m_ollamaModel; }
    void setOllamaModelSelection(const QString& model);

    // Does not touch the backend.
    void setDebugDetectReason(bool on);
    // An address is stored trimmed of spaces and line breaks; each stored change rebuilds the backend.
    void setOllamaBaseURL(const QString& address);
    void setPemmicanBaseURL(const QString& address);

    // The user's key from the keyring when it is present and not empty, else the installation's shared
    // key. The keyring answers later (Keychain::read); while the mode is pemmican, its answer rebuilds
    // the backend.
    QString pemmicanAPIKey() const;
    bool usesSharedPemmicanKey() const;

Q_SIGNALS:
    void modeChanged(velk::LLMPreferenceMode mode);
    void ollamaModelChanged(const QString& model);
    void pemmicanBaseURLChanged(const QString& address);
    void debugDetectReasonChanged(bool on);
    void ollamaBaseURLChanged(const QString& address);
    // The backend must be built again from these settings.
    void backendConfigurationChanged();

private:
    void storeMode(LLMPreferenceMode mode);
    void storeOllamaModel(const QString& model);
    void setAddress(QString& field, const char* key, const QString& address, void (LLMPreference::*changed)(const QString&));

    const Keychain& m_keychain;
    Deployment m_deployment;
    LLMPreferenceMode m_mode = LLMPreferenceMode::unset;
    QString m_ollamaModel;
    QString m_pemmicanBaseURL;
    bool m_debugDetectReason = true;
    QString m_ollamaBaseURL;
};

} // namespace velk
