/*
 * Converts between the backend modes and the texts the settings store.
 */
#include "LLMPreferenceMode.h"

using namespace Qt::StringLiterals;

namespace velk {

QString toString(LLMPreferenceMode mode)
{
    switch (mode) {
    case LLMPreferenceMode::unset:
        return u"unset"_s;
    case LLMPreferenceMode::automatic:
        return u"auto"_s;
    case LLMPreferenceMode::apple:
        return u"apple"_s;
    case LLMPreferenceMode::ollama:
        return u"ollama"_s;
    case LLMPreferenceMode::pemmican:
        return u"pemmican"_s;
    }
    Q_UNREACHABLE();
    return {};
}

std::optional<LLMPreferenceMode> llmPreferenceModeFromString(QStringView text)
{
    // Compares against toString, so both directions share one set of texts. A new mode must also
    // join allLLMPreferenceModes, or its stored text reads back as no mode.
    for (const LLMPreferenceMode mode : allLLMPreferenceModes) {
        if (text == toString(mode))
            return mode;
    }
    return std::nullopt;
}

} // namespace velk
