#pragma once

#include <Velk/Detection/LLMPreferenceMode.h>
#include <Velk/Detection/OllamaLLM.h>
#include <VelkSupport/Debouncer.h>

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace velk {

class Keychain;
class LLMPreference;
class LocalLLM;
class OllamaPullStream;

// Everything the Detection settings pane shows and does, without widgets: which backend rows and
// sections appear, the Pemmican key kept in the keyring, the Ollama server's state found by a probe
// and the download of the recommended model. Every setting lives in LLMPreference or the keyring;
// this object only holds what the server told it. While an Ollama server is the chosen backend, its
// state is the chosen backend's own, which detection uses, and a probe asks through that backend;
// otherwise a short-lived client of its own asks. The model list and a download use a client for the
// address set when they started, and a result that arrives after the address changed, or after a
// newer probe started or the pane went away, changes nothing. An address being typed is stored once
// the typing settles, so that the backend is not rebuilt for every key. GUI thread.
class LLMSettingsModel : public QObject {
    Q_OBJECT
public:
    static constexpr auto recommendedModel = "qwen2.5:3b";
    // How long an address field must rest before what was typed is stored.
    static constexpr std::chrono::milliseconds addressSettleDelay{600};

    struct BackendRow {
        QString text;
        LLMPreferenceMode mode;
        bool enabled;
    };
    // The backend picker's rows, in order; the on-device model does not exist on Linux.
    static QList<BackendRow> backendRows();

    enum class Tone { secondary, green, orange, red };
    struct Line {
        QString text;
        Tone tone;
        friend bool operator==(const Line&, const Line&) = default;
    };
    struct ModelRow {
        QString text;
        QString model;
        friend bool operator==(const ModelRow&, const ModelRow&) = default;
    };

    // `front` is the shared language-model front; without it (a settings window on its own) every probe
    // uses a client of the pane's own.
    LLMSettingsModel(LLMPreference& preference, Keychain& keychain, LocalLLM* front = nullptr, OllamaLimits limits = {},
                     QObject* parent = nullptr);
    ~LLMSettingsModel() override;

    LLMPreference& preference() const { return m_preference; }

    // The pane came on screen: probe whatever backend is chosen.
    void shown();
    // The pane went away: an address being typed is stored, the running probe no longer counts; a
    // download goes on.
    void hidden();

    // The address fields as the user types in them; each is stored once typing settles, or at once
    // when the user is done with the field.
    void editOllamaBaseURL(const QString& text);
    void editPemmicanBaseURL(const QString& text);
    void commitAddresses();

    bool probing() const { return m_probing; }
    bool reachable() const;
    const QStringList& installedModels() const { return m_installedModels; }
    const std::optional<QString>& lastProbeError() const { return m_lastProbeError; }
    // Starts a probe of the current address; the one before it no longer counts.
    void probe();
    // Stores an address being typed, then probes it (once).
    void testConnection();

    bool pulling() const { return m_pullStream != nullptr; }
    const std::optional<QString>& pullStatus() const { return m_pullStatus; }
    qint64 pullCompleted() const { return m_pullCompleted; }
    qint64 pullTotal() const { return m_pullTotal; }
    const std::optional<QString>& pullError() const { return m_pullError; }
    void startPull(const QString& model);
    // Stops the download and closes its connection; shows no error.
    void cancelPull();
    // "<status>" alone while the size is unknown, else "<status> — <done> / <total>".
    QString pullProgressText() const;

    // Under the backend picker.
    QString modeDescription() const;
    bool showsPemmicanSection() const;
    bool showsOllamaSection() const;

    // The installation gave the hosted service's address; without it there is nothing to call.
    bool hostedRunnerConfigured() const;
    // Says how to configure the hosted runner while it is not.
    QString pemmicanFooter() const;
    // What the keyring holds for Pemmican, the empty text when nothing.
    QString apiKey() const;
    // Stores the key trimmed (the empty text removes it) on a worker thread, then rebuilds the backend;
    // a key equal to the one last given is not written again.
    void saveAPIKey(const QString& text);
    bool savingAPIKey() const { return m_savingKey; }
    // Why the last key given could not be stored; the field then keeps what was typed.
    const std::optional<QString>& apiKeySaveError() const { return m_keySaveError; }
    QString apiKeyPlaceholder() const;
    // The line under the key field while the user has no key of their own.
    std::optional<QString> apiKeyNotice() const;
    QString pemmicanBaseURLPlaceholder() const;

    QString ollamaFooter() const;
    // A picker while the server listed models, else a free text field.
    bool showsModelPicker() const { return !m_installedModels.isEmpty(); }
    QList<ModelRow> modelRows() const;
    // The status light and its word.
    Line status() const;
    // The red probe error, or the orange "no model" note.
    std::optional<Line> notice() const;
    bool showsDownloadBlock() const;
    QString pullButtonTitle() const;
    bool showsProgressBar() const { return pulling() && m_pullTotal >= 1; }

Q_SIGNALS:
    // Any of the above may read differently.
    void changed();

private:
    // The chosen backend when it is an Ollama server, else null.
    OllamaLLM* chosenOllama() const;
    // The last probe listed no model, and none is selected: one must be pulled.
    bool serverHasNoModel() const;
    bool probeStillCounts(int generation, const QString& url) const;
    QCoro::Task<void> runProbe(int generation, QString url);
    void pullProgressed(const PullProgress& progress);
    void pullFinished();
    void pullFailed(const OllamaFailure& failure);
    void endPull();
    QString pemmicanDomain() const;

    LLMPreference& m_preference;
    Keychain& m_keychain;
    LocalLLM* m_front;
    OllamaLimits m_limits;
    Debouncer m_ollamaAddressEdit;
    Debouncer m_pemmicanAddressEdit;

    int m_probeGeneration = 0;
    QString m_probedURL;
    bool m_probing = false;
    bool m_reachable = false;
    QStringList m_installedModels;
    // The last probe finished with the server's list, empty or not.
    bool m_listed = false;
    std::optional<QString> m_lastProbeError;

    std::unique_ptr<OllamaPullStream> m_pullStream;
    QString m_pullURL;
    QString m_pullModel;
    std::optional<QString> m_pullStatus;
    qint64 m_pullCompleted = 0;
    qint64 m_pullTotal = 0;
    std::optional<QString> m_pullError;

    std::optional<QString> m_submittedKey;
    bool m_savingKey = false;
    std::optional<QString> m_keySaveError;
};

} // namespace velk
