/*
 * Holds the state and the texts of the language model settings: the choice of backend, the Ollama
 * server with its models and downloads, and the Pemmican key. Choices live in LLMPreference and
 * the key in the keyring; only probe results, a running download and a key save are kept here. A
 * probe asks whether the server answers and then lists its models, and the status, notice and
 * model rows are derived from that. Probes run as coroutines and may be overtaken, so each checks
 * after every wait whether it is still the current one.
 */
#include "LLMSettingsModel.h"

#include "ByteCountText.h"

#include <Velk/Detection/Keychain.h>
#include <Velk/Detection/LLMPreference.h>
#include <Velk/Detection/LocalLLM.h>
#include <Velk/Detection/OllamaPullStream.h>

#include <QPointer>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

// The modes in which Ollama may be used. It decides whether the Ollama section shows and whether a
// finished download may change the mode.
bool isHealthyMode(LLMPreferenceMode mode)
{
    return mode == LLMPreferenceMode::automatic || mode == LLMPreferenceMode::ollama;
}

} // namespace

// Only the on-device row carries false, in line with its label.
QList<LLMSettingsModel::BackendRow> LLMSettingsModel::backendRows()
{
    return {
        {u"On-device model (not available on Linux)"_s, LLMPreferenceMode::apple, false},
        {u"Auto (prefer Ollama if running)"_s, LLMPreferenceMode::automatic, true},
        {u"Ollama"_s, LLMPreferenceMode::ollama, true},
        {u"Pemmican (cloud · gpt-5.4-nano)"_s, LLMPreferenceMode::pemmican, true},
    };
}

LLMSettingsModel::LLMSettingsModel(LLMPreference& preference, Keychain& keychain, LocalLLM* front, OllamaLimits limits,
                                   QObject* parent)
    : QObject(parent)
    , m_preference(preference)
    , m_keychain(keychain)
    , m_front(front)
    , m_limits(limits)
    , m_ollamaAddressEdit(addressSettleDelay)
    , m_pemmicanAddressEdit(addressSettleDelay)
{
    connect(&m_preference, &LLMPreference::modeChanged, this, &LLMSettingsModel::changed);
    connect(&m_preference, &LLMPreference::ollamaModelChanged, this, &LLMSettingsModel::changed);
    connect(&m_preference, &LLMPreference::pemmicanBaseURLChanged, this, &LLMSettingsModel::changed);
    connect(&m_preference, &LLMPreference::debugDetectReasonChanged, this, &LLMSettingsModel::changed);
    // The key field shows what the keyring holds once it has answered.
    connect(&m_keychain, &Keychain::answered, this, [this](Keychain::Account account) {
        if (account == Keychain::Account::pemmican)
            Q_EMIT changed();
    });
    // The front is optional. Without it no backend gets rebuilt for a new address, so the
    // preference's own signal starts the probe.
    if (!m_front) {
        connect(&m_preference, &LLMPreference::ollamaBaseURLChanged, this, &LLMSettingsModel::probe);
        return;
    }
    // A new address is probed once the backend for it is built, so that the probe asks that backend.
    connect(m_front, &LocalLLM::configured, this, [this] {
        // The front may be configured again while the address stays the same; only an address that
        // differs from the last one probed needs a new probe.
        if (m_preference.ollamaBaseURL() != m_probedURL)
            probe();
        Q_EMIT changed();
    });
    // A probe of the chosen backend can itself cause this signal, so nothing is started while one
    // is running.
    connect(m_front, &LocalLLM::chosenServerReachabilityChanged, this, [this](bool reachable) {
        // A server that came back while the pane showed it unreachable has its models listed again.
        if (reachable && !m_probing && m_lastProbeError)
            probe();
        Q_EMIT changed();
    });
}

// Defined here, where OllamaPullStream is a complete type, as deleting the stream requires.
LLMSettingsModel::~LLMSettingsModel() = default;

void LLMSettingsModel::shown()
{
    probe();
}

void LLMSettingsModel::hidden()
{
    // Edits are stored before the counter moves, so that a probe which storing the address starts
    // at once is outdated along with any earlier one.
    commitAddresses();
    ++m_probeGeneration;
}

void LLMSettingsModel::editOllamaBaseURL(const QString& text)
{
    // The address is stored only after a delay, so that half-typed text is not probed;
    // commitAddresses cuts the wait short.
    m_ollamaAddressEdit.schedule([this, text] { m_preference.setOllamaBaseURL(text); });
}

void LLMSettingsModel::editPemmicanBaseURL(const QString& text)
{
    m_pemmicanAddressEdit.schedule([this, text] { m_preference.setPemmicanBaseURL(text); });
}

void LLMSettingsModel::commitAddresses()
{
    m_ollamaAddressEdit.fireNow();
    m_pemmicanAddressEdit.fireNow();
}

OllamaLLM* LLMSettingsModel::chosenOllama() const
{
    // Null without a front, and also when detection currently runs on some other backend. Callers
    // use it to ask whether Ollama is the chosen backend.
    return m_front ? dynamic_cast<OllamaLLM*>(m_front->backend().get()) : nullptr;
}

bool LLMSettingsModel::reachable() const
{
    // The backend's latest answer goes before m_reachable, which only remembers the last completed
    // probe of this pane.
    if (const OllamaLLM* chosen = chosenOllama())
        return chosen->lastReachable();
    return m_reachable;
}

void LLMSettingsModel::probe()
{
    const int generation = ++m_probeGeneration;
    // Remembered for the configured handler, which compares it with the address then in force.
    m_probedURL = m_preference.ollamaBaseURL();
    // The task runs on by itself; the generation tells it whether its answer still counts.
    [[maybe_unused]] auto task = runProbe(generation, m_probedURL);
}

void LLMSettingsModel::testConnection()
{
    // Storing a new address already probes it.
    const int generation = m_probeGeneration;
    commitAddresses();
    // An unchanged counter means that storing the addresses started no probe. Probing in either
    // case would ask the server twice for one click.
    if (m_probeGeneration == generation)
        probe();
}

bool LLMSettingsModel::probeStillCounts(int generation, const QString& url) const
{
    // The counter alone is not enough: with a front, a new address is probed only once its backend
    // is configured, and until then an answer from the old address would still carry the current
    // number.
    return generation == m_probeGeneration && url == m_preference.ollamaBaseURL();
}

QCoro::Task<void> LLMSettingsModel::runProbe(int generation, QString url)
{
    // Everything up to the first co_await runs inside the call to probe, so the pane shows the
    // cleared state immediately. After a wait the model may be gone, hence the guarded pointer;
    // the address is a copy for the same reason.
    const QPointer<LLMSettingsModel> self(this);
    m_probing = true;
    m_installedModels.clear();
    m_listed = false;
    m_lastProbeError.reset();
    Q_EMIT changed();

    // Lives in the coroutine across both waits. It lists the models even when the chosen backend
    // answered the probe.
    OllamaLLM client(url, m_preference.ollamaModel(), m_limits);
    // The chosen server is asked through its own backend, so that its answer counts for detection too.
    const bool ok = chosenOllama() ? co_await m_front->probeChosenBackend() : co_await client.probe();
    // An overtaken probe leaves all members as they are, m_probing included, because they now
    // belong to the newer probe.
    if (!self || !probeStillCounts(generation, url))
        co_return;
    m_reachable = ok;
    if (!ok) {
        m_installedModels.clear();
        m_lastProbeError = u"Couldn't reach Ollama at "_s + url + u". Is the Ollama app running?"_s;
        m_probing = false;
        Q_EMIT changed();
        co_return;
    }
    QStringList names = co_await client.listModels();
    // Listing was another wait, during which the address or the model itself may have gone.
    if (!self || !probeStillCounts(generation, url))
        co_return;
    m_installedModels = std::move(names);
    m_listed = true;
    // Someone who explicitly chose Ollama but no model gets the first one listed. In automatic
    // mode the selection stays empty, and notice tells which model is used instead.
    if (m_preference.mode() == LLMPreferenceMode::ollama && m_preference.ollamaModel().isEmpty()
        && !m_installedModels.isEmpty())
        m_preference.useOllama(m_installedModels.first());
    m_probing = false;
    Q_EMIT changed();
}

void LLMSettingsModel::startPull(const QString& model)
{
    // Deleting a stream closes its connection.
    m_pullStream.reset();
    m_pullError.reset();
    m_pullStatus = u"starting"_s;
    // A total of zero makes the progress text show the status alone until the server reports
    // sizes.
    m_pullCompleted = 0;
    m_pullTotal = 0;
    // Address and model are noted now because both settings can change while the download runs;
    // pullFinished works from these copies.
    m_pullURL = m_preference.ollamaBaseURL();
    m_pullModel = model;
    OllamaLLM client(m_pullURL, model, m_limits);
    // The client ends with this function; the stream is what keeps the download going.
    m_pullStream = client.pull(model);
    connect(m_pullStream.get(), &OllamaPullStream::progressReceived, this, &LLMSettingsModel::pullProgressed);
    connect(m_pullStream.get(), &OllamaPullStream::finished, this, &LLMSettingsModel::pullFinished);
    connect(m_pullStream.get(), &OllamaPullStream::failed, this, &LLMSettingsModel::pullFailed);
    Q_EMIT changed();
}

void LLMSettingsModel::cancelPull()
{
    // Deleted directly, unlike in endPull, since this is not called from one of the stream's
    // signals. Once it is gone, neither finished nor failed can arrive for the cancelled download.
    m_pullStream.reset();
    m_pullStatus.reset();
    Q_EMIT changed();
}

void LLMSettingsModel::pullProgressed(const PullProgress& progress)
{
    m_pullStatus = progress.status;
    // A report may leave out either number; the last one known then stays on display.
    if (progress.completed)
        m_pullCompleted = *progress.completed;
    if (progress.total)
        m_pullTotal = *progress.total;
    Q_EMIT changed();
}

// The stream finishes only after the server said "success".
void LLMSettingsModel::pullFinished()
{
    endPull();
    // The model was downloaded to the server at the old address, so selecting it for the new one
    // could name a model that server does not have.
    if (m_preference.ollamaBaseURL() != m_pullURL) {
        m_pullError = u"Base URL changed during pull — re-probe to refresh."_s;
        Q_EMIT changed();
        return;
    }
    // A backend the user chose while the download ran stays chosen; the model is remembered for later.
    if (isHealthyMode(m_preference.mode()))
        m_preference.useOllama(m_pullModel);
    else
        m_preference.setOllamaModelSelection(m_pullModel);
    Q_EMIT changed();
    // Lists the models again so that the new one appears among the installed rows.
    probe();
}

void LLMSettingsModel::pullFailed(const OllamaFailure& failure)
{
    endPull();
    m_pullError = u"Pull failed: "_s + describe(failure);
    Q_EMIT changed();
}

// Called from the stream's own signal, so it is deleted once that returns.
void LLMSettingsModel::endPull()
{
    // Releasing empties the member at once, so a new download can start before the old stream is
    // deleted.
    if (m_pullStream)
        m_pullStream.release()->deleteLater();
    m_pullStatus.reset();
}

QString LLMSettingsModel::pullProgressText() const
{
    const QString status = m_pullStatus.value_or(u"starting"_s);
    if (m_pullTotal < 1)
        return status;
    // With 536,870,912 of 2,147,483,648 bytes done, the status is followed by "512 MB / 2 GB".
    return status + u" — "_s + byteCountText(m_pullCompleted) + u" / "_s + byteCountText(m_pullTotal);
}

QString LLMSettingsModel::modeDescription() const
{
    switch (m_preference.mode()) {
    case LLMPreferenceMode::automatic:
        return u"Velk uses Ollama when it's running, otherwise falls back to the prompt heuristic."_s;
    case LLMPreferenceMode::apple:
        return u"There is no on-device model on Linux, so Velk falls back to the prompt heuristic. Choose Ollama or Pemmican for AI detection."_s;
    case LLMPreferenceMode::ollama:
        return u"Velk uses your Ollama install. If Ollama is not running, the app falls back to the prompt heuristic and shows a banner."_s;
    case LLMPreferenceMode::pemmican:
        if (!hostedRunnerConfigured())
            return u"Velk uses Pemmican's hosted gpt-5.4-nano, but the hosted runner is not configured in this installation, so Velk falls back to the prompt heuristic."_s;
        return u"Velk uses Pemmican's hosted gpt-5.4-nano. Sends each terminal snapshot to "_s + pemmicanDomain()
            + u"; per-call latency is higher than local but classification quality is better."_s;
    case LLMPreferenceMode::unset:
        // With no mode set there is nothing to describe, and the text is empty.
        break;
    }
    return {};
}

bool LLMSettingsModel::showsPemmicanSection() const
{
    return m_preference.mode() == LLMPreferenceMode::pemmican;
}

bool LLMSettingsModel::showsOllamaSection() const
{
    return isHealthyMode(m_preference.mode());
}

QString LLMSettingsModel::pemmicanDomain() const
{
    // Read from the deployment's address, not from the one edited in the pane. An empty address
    // has no host, and neither has one without a scheme, which parses as a path;
    // hostedRunnerConfigured takes both as not configured.
    return QUrl(m_preference.deployment().pemmicanBaseURL).host();
}

bool LLMSettingsModel::hostedRunnerConfigured() const
{
    return !pemmicanDomain().isEmpty();
}

// No key is built into Velk: an installation may provide a shared one, otherwise each user pastes their own.
QString LLMSettingsModel::pemmicanFooter() const
{
    // Has to come first, since the two texts below name the domain, which is empty in this case.
    if (!hostedRunnerConfigured())
        return u"To configure it, start Velk with VELK_PEMMICAN_BASE_URL set to the service's address and "
               u"VELK_PEMMICAN_DETECT_RUNNER, VELK_PEMMICAN_SUMMARIZE_RUNNER, VELK_PEMMICAN_SUGGEST_RUNNER and "
               u"VELK_PEMMICAN_DESCRIBE_RUNNER set to its runner identifiers; VELK_PEMMICAN_SHARED_KEY may give "
               u"a key for everyone."_s;
    if (m_preference.deployment().sharedPemmicanKey.isEmpty())
        return u"Velk calls Pemmican runners (gpt-5.4-nano) per detection with your own API key — create one at "_s
            + pemmicanDomain() + u" → Keys."_s;
    return u"Velk calls Pemmican runners (gpt-5.4-nano) per detection. Ships with a shared API key by default — paste your own from "_s
        + pemmicanDomain() + u" → Keys to bill against your account."_s;
}

QString LLMSettingsModel::apiKey() const
{
    // No key and a keyring that has not yet answered both read as empty; the answered signal makes
    // the pane ask again.
    return m_keychain.read(Keychain::Account::pemmican).value_or(QString());
}

void LLMSettingsModel::saveAPIKey(const QString& text)
{
    const QString key = text.trimmed();
    // While a save is under way the keyring may still report the old key, so the text is compared
    // with the last key submitted. The same key given twice is then saved once.
    if (key == m_submittedKey.value_or(apiKey()))
        return;
    m_submittedKey = key;
    m_savingKey = true;
    Q_EMIT changed();
    // If key A and then key B are submitted, the outcome for A is ignored and m_savingKey stays
    // set until B's arrives. A failure also forgets the submitted key, so that the same text can
    // be tried again. Only a successful save announces a changed backend configuration.
    m_keychain.saveInBackground(key, Keychain::Account::pemmican, this, [this, key](const std::optional<QString>& failure) {
        // Only the outcome of the last key given counts.
        if (key != m_submittedKey)
            return;
        m_savingKey = false;
        m_keySaveError = failure;
        if (failure)
            m_submittedKey.reset();
        Q_EMIT changed();
        if (!failure)
            Q_EMIT m_preference.backendConfigurationChanged();
    });
}

QString LLMSettingsModel::apiKeyPlaceholder() const
{
    if (!m_preference.usesSharedPemmicanKey())
        return u"your key is saved in the keyring"_s;
    if (m_preference.deployment().sharedPemmicanKey.isEmpty())
        return u"paste your Pemmican API key"_s;
    return u"leave blank to use shared Velk key"_s;
}

std::optional<QString> LLMSettingsModel::apiKeyNotice() const
{
    // A user with a key of their own needs no notice; the two texts below tell a missing key from
    // a shared one.
    if (!m_preference.usesSharedPemmicanKey())
        return std::nullopt;
    if (m_preference.deployment().sharedPemmicanKey.isEmpty())
        return u"No API key: Pemmican is unavailable until you paste your own key."_s;
    return u"Using the shared Velk API key. Calls are billed to the Velk maintainer. Paste your own key to use your account."_s;
}

QString LLMSettingsModel::pemmicanBaseURLPlaceholder() const
{
    return m_preference.deployment().pemmicanBaseURL;
}

QString LLMSettingsModel::ollamaFooter() const
{
    return u"Velk talks to Ollama over HTTP. Default install runs on "_s
        + QString::fromLatin1(LLMPreference::defaultOllamaBaseURL) + u'.';
}

QList<LLMSettingsModel::ModelRow> LLMSettingsModel::modelRows() const
{
    const QString current = m_preference.ollamaModel();
    QList<ModelRow> rows;
    if (current.isEmpty())
        rows.append({u"— pick a model —"_s, QString()});
    for (const QString& name : m_installedModels)
        rows.append({name, name});
    // A selected model the server does not list keeps its row, so the choice stays visible. With A
    // and B installed and C selected, the rows are A, B and "C (not installed)", the last still
    // carrying C as its value. While a probe has the list cleared, the selected model is marked
    // this way too.
    if (!current.isEmpty() && !m_installedModels.contains(current))
        rows.append({current + u" (not installed)"_s, current});
    return rows;
}

bool LLMSettingsModel::serverHasNoModel() const
{
    // While a probe runs, the chosen server's last answer tells.
    const bool listedNone = m_listed ? m_installedModels.isEmpty() : (chosenOllama() && m_front->chosenServerLacksModel());
    // A selected model makes this false even if the list is empty: the question is whether
    // detection has anything to fall back on without a selection.
    return reachable() && listedNone && m_preference.ollamaModel().isEmpty();
}

LLMSettingsModel::Line LLMSettingsModel::status() const
{
    if (!reachable())
        return {u"Not reachable"_s, Tone::orange};
    // Without a model chosen, detection runs on the first model the server lists, so one must be installed.
    if (!serverHasNoModel())
        return {u"Reachable"_s, Tone::green};
    return {u"Needs model"_s, Tone::orange};
}

std::optional<LLMSettingsModel::Line> LLMSettingsModel::notice() const
{
    // A failed probe outranks the rest, since advice about models means little when the server did
    // not answer.
    if (m_lastProbeError)
        return Line{*m_lastProbeError, Tone::red};
    if (!reachable() || !m_preference.ollamaModel().isEmpty())
        return std::nullopt;
    const LLMPreferenceMode mode = m_preference.mode();
    // In the other modes detection does not go to Ollama, so a missing model selection has no
    // effect.
    if (mode != LLMPreferenceMode::automatic && mode != LLMPreferenceMode::ollama)
        return std::nullopt;
    if (serverHasNoModel())
        return Line{u"Ollama has no model installed. Detection is using the prompt heuristic until you pull one."_s,
                    Tone::orange};
    // A backend that already took a listed model names the one really in use, which is more exact
    // than the guess from this pane's list below.
    if (const OllamaLLM* chosen = chosenOllama(); chosen && chosen->tookListedModel())
        return Line{u"No model is selected, so Velk uses "_s + chosen->model() + u", the first model Ollama lists."_s,
                    Tone::secondary};
    // The list cannot be empty here: the server is reachable, no model is selected and
    // serverHasNoModel was false, which with m_listed set leaves at least one name for first to
    // return.
    if (m_listed)
        return Line{u"No model is selected, so Velk uses "_s + m_installedModels.first() + u", the first model Ollama lists."_s,
                    Tone::secondary};
    return std::nullopt;
}

bool LLMSettingsModel::showsDownloadBlock() const
{
    // An empty list does not contain the recommended model either, so a reachable server with
    // nothing installed gets the download offer.
    return reachable() && !m_installedModels.contains(QString::fromLatin1(recommendedModel));
}

QString LLMSettingsModel::pullButtonTitle() const
{
    if (pulling())
        return u"Pulling…"_s;
    return u"Pull "_s + QString::fromLatin1(recommendedModel) + u" (~1.9 GB)"_s;
}

} // namespace velk
