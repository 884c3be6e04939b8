#include "TriageBanner.h"

using namespace Qt::StringLiterals;

namespace velk {

TriageBanner chooseTriageBanner(LLMPreferenceMode mode, bool ollamaUnreachable, bool llmAvailable)
{
    if (mode == LLMPreferenceMode::ollama && ollamaUnreachable)
        return TriageBanner::ollamaNotRunning;
    // Auto names no backend: with no Ollama running and no on-device model, the user has one to choose.
    if ((mode == LLMPreferenceMode::apple || mode == LLMPreferenceMode::automatic) && !llmAvailable)
        return TriageBanner::llmUnavailable;
    return TriageBanner::none;
}

QString triageBannerText(TriageBanner banner)
{
    switch (banner) {
    case TriageBanner::none:
        break;
    case TriageBanner::ollamaNotRunning:
        return u"Ollama isn't running. Start the Ollama app to re-enable detection."_s;
    case TriageBanner::llmUnavailable:
        // Linux has no on-device model: only a server can give these.
        return u"AI summaries and reply suggestions need Ollama or Pemmican, chosen in Settings"_s;
    }
    return {};
}

} // namespace velk
