#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace velk {

// Which language-model backend the user chose. The raw texts are what the settings store.
enum class LLMPreferenceMode {
    unset, // "unset": no choice yet; the on-device model serves
    automatic, // "auto": the Ollama server when it can serve, else the on-device model
    apple, // "apple": the on-device model
    ollama, // "ollama": the Ollama server, else the on-device model
    pemmican, // "pemmican": the hosted runner service, else the on-device model
};

inline constexpr std::array allLLMPreferenceModes{LLMPreferenceMode::unset, LLMPreferenceMode::automatic,
    LLMPreferenceMode::apple, LLMPreferenceMode::ollama, LLMPreferenceMode::pemmican};

QString toString(LLMPreferenceMode mode);
// Exact raw texts only: "Apple" is no mode.
std::optional<LLMPreferenceMode> llmPreferenceModeFromString(QStringView text);

} // namespace velk
