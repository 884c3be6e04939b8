/*
 * Holds the backend choice, the Ollama model name, two server addresses and a debug switch in
 * memory, and mirrors them to QSettings. The constructor loads them once; after that each setter
 * writes the setting, updates the member and then signals. Choices that touch several values store
 * them all before the single backendConfigurationChanged, so whoever rebuilds the backend reads a
 * consistent set. The Pemmican key is not kept here but asked of the Keychain on each call.
 */
#include "LLMPreference.h"

#include "Keychain.h"

#include <VelkSupport/SettingBoolean.h>

#include <QSettings>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

LLMPreference* sharedPreference = nullptr;

// A default QSettings takes its location from the application's organization and name, so these
// must be set before the first read.
QVariant storedValue(const char* key)
{
    return QSettings().value(QString::fromLatin1(key));
}

// A stored text is taken as it is, the empty text included; anything else means the key's default.
QString readText(const char* key, const QString& fallback)
{
    const QVariant value = storedValue(key);
    // A missing key yields an invalid QVariant, which is no QString and so gives the fallback.
    return value.typeId() == QMetaType::QString ? value.toString() : fallback;
}

void write(const char* key, const QVariant& value)
{
    QSettings().setValue(QString::fromLatin1(key), value);
}

} // namespace

LLMPreference::Deployment LLMPreference::Deployment::fromEnvironment()
{
    return Deployment{qEnvironmentVariable("VELK_PEMMICAN_BASE_URL"), qEnvironmentVariable("VELK_PEMMICAN_SHARED_KEY")};
}

// The Pemmican address falls back to m_deployment, not to the moved-from parameter, so
// m_deployment must stay declared before m_pemmicanBaseURL. A missing or unknown mode text becomes
// unset.
LLMPreference::LLMPreference(const Keychain& keychain, Deployment deployment, QObject* parent)
    : QObject(parent)
    , m_keychain(keychain)
    , m_deployment(std::move(deployment))
    , m_mode(llmPreferenceModeFromString(readText(modeKey, QString())).value_or(LLMPreferenceMode::unset))
    , m_ollamaModel(readText(ollamaModelKey, QString()))
    , m_pemmicanBaseURL(readText(pemmicanBaseURLKey, m_deployment.pemmicanBaseURL))
    , m_debugDetectReason(settingBoolean(storedValue(debugDetectReasonKey)).value_or(true))
    , m_ollamaBaseURL(readText(ollamaBaseURLKey, QString::fromLatin1(defaultOllamaBaseURL)))
{
    // The backend was built with the shared key while the keyring was being asked for the user's.
    connect(&m_keychain, &Keychain::answered, this, [this](Keychain::Account account) {
        if (account == Keychain::Account::pemmican && m_mode == LLMPreferenceMode::pemmican)
            Q_EMIT backendConfigurationChanged();
    });
}

LLMPreference& LLMPreference::shared()
{
    if (!sharedPreference)
        qFatal("LLMPreference::shared() used before the application made it");
    return *sharedPreference;
}

void LLMPreference::setShared(LLMPreference* preference)
{
    // Only the pointer is kept, with no ownership. After a null, shared() aborts the program until
    // another instance is set.
    sharedPreference = preference;
}

void LLMPreference::setMode(LLMPreferenceMode mode)
{
    storeMode(mode);
    // Sent even if the mode is the same, so choosing a mode again also rebuilds the backend.
    Q_EMIT backendConfigurationChanged();
}

void LLMPreference::useApple()
{
    // Cleared before the mode changes, so slots of modeChanged already see the empty name.
    storeOllamaModel(QString());
    storeMode(LLMPreferenceMode::apple);
    Q_EMIT backendConfigurationChanged();
}

void LLMPreference::useOllama(const QString& model)
{
    storeOllamaModel(model);
    storeMode(LLMPreferenceMode::ollama);
    Q_EMIT backendConfigurationChanged();
}

void LLMPreference::useAuto()
{
    setMode(LLMPreferenceMode::automatic);
}

void LLMPreference::usePemmican()
{
    setMode(LLMPreferenceMode::pemmican);
}

void LLMPreference::setModeSelection(LLMPreferenceMode mode)
{
    switch (mode) {
    case LLMPreferenceMode::unset:
        return;
    case LLMPreferenceMode::apple:
        useApple();
        return;
    case LLMPreferenceMode::ollama:
        // Passes the current name back in, so only the mode can really change.
        useOllama(m_ollamaModel);
        return;
    case LLMPreferenceMode::automatic:
    case LLMPreferenceMode::pemmican:
        setMode(mode);
        return;
    }
}

void LLMPreference::setOllamaModelSelection(const QString& model)
{
    // In the other modes the name is only saved; it takes effect when ollama is chosen through
    // setModeSelection.
    if (m_mode == LLMPreferenceMode::ollama)
        useOllama(model);
    else
        storeOllamaModel(model);
}

void LLMPreference::setDebugDetectReason(bool on)
{
    // Written before the comparison, so picking the value that was only a default still records
    // it.
    write(debugDetectReasonKey, on);
    if (m_debugDetectReason == on)
        return;
    m_debugDetectReason = on;
    Q_EMIT debugDetectReasonChanged(on);
}

void LLMPreference::setOllamaBaseURL(const QString& address)
{
    setAddress(m_ollamaBaseURL, ollamaBaseURLKey, address, &LLMPreference::ollamaBaseURLChanged);
}

void LLMPreference::setPemmicanBaseURL(const QString& address)
{
    setAddress(m_pemmicanBaseURL, pemmicanBaseURLKey, address, &LLMPreference::pemmicanBaseURLChanged);
}

QString LLMPreference::pemmicanAPIKey() const
{
    // No answer yet, no key and an empty key are treated alike. usesSharedPemmicanKey repeats this
    // test, and the two must stay in step.
    if (const auto key = m_keychain.read(Keychain::Account::pemmican); key && !key->isEmpty())
        return *key;
    return m_deployment.sharedPemmicanKey;
}

bool LLMPreference::usesSharedPemmicanKey() const
{
    const auto key = m_keychain.read(Keychain::Account::pemmican);
    return !key || key->isEmpty();
}

void LLMPreference::storeMode(LLMPreferenceMode mode)
{
    write(modeKey, toString(mode));
    if (m_mode == mode)
        return;
    // Updated before the signal, so a slot that calls mode() reads the new value.
    m_mode = mode;
    Q_EMIT modeChanged(mode);
}

void LLMPreference::storeOllamaModel(const QString& model)
{
    write(ollamaModelKey, model);
    if (m_ollamaModel == model)
        return;
    m_ollamaModel = model;
    Q_EMIT ollamaModelChanged(model);
}

// The address is published as typed, then once more trimmed; only a trimmed address is written and
// rebuilds the backend, so typing a trailing space rebuilds it once.
void LLMPreference::setAddress(QString& field, const char* key, const QString& address,
                               void (LLMPreference::*changed)(const QString&))
{
    // With "abc" stored, typing "abc " publishes "abc ", then the nested call publishes "abc",
    // writes it and signals one rebuild. The nesting stops there, because trimmed text equals its
    // own trim. An unchanged address skips the property signal but is still written and still
    // rebuilds.
    if (field != address) {
        field = address;
        Q_EMIT(this->*changed)(address);
    }
    if (const QString trimmed = address.trimmed(); trimmed != address) {
        setAddress(field, key, trimmed, changed);
        return;
    }
    write(key, address);
    Q_EMIT backendConfigurationChanged();
}

} // namespace velk
