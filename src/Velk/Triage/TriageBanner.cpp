/*
 * Picks at most one note from the chosen mode and three facts about the backend, then gives its
 * text and whether it offers a retry. The first test that holds wins, so their order is the notes'
 * priority.
 */
#include "TriageBanner.h"

using namespace Qt::StringLiterals;

namespace velk {

bool triageBannerOffersRetry(TriageBanner banner)
{
    return banner == TriageBanner::ollamaNotRunning || banner == TriageBanner::pemmicanUnavailable;
}

TriageBanner chooseTriageBanner(LLMPreferenceMode mode, bool ollamaUnreachable, bool llmAvailable, bool ollamaLacksModel)
{
    // Only for an explicit choice of Ollama: in automatic mode an unreachable server can lead to
    // llmUnavailable below instead.
    if (mode == LLMPreferenceMode::ollama && ollamaUnreachable)
        return TriageBanner::ollamaNotRunning;
    // Tested before availability: automatic mode with a missing model and llmAvailable false gives
    // this note, not the general one.
    if ((mode == LLMPreferenceMode::ollama || mode == LLMPreferenceMode::automatic) && ollamaLacksModel)
        return TriageBanner::ollamaHasNoModel;
    if (mode == LLMPreferenceMode::pemmican && !llmAvailable)
        return TriageBanner::pemmicanUnavailable;
    // Auto names no backend: with no Ollama running and no on-device model, the user has one to choose.
    if ((mode == LLMPreferenceMode::apple || mode == LLMPreferenceMode::automatic) && !llmAvailable)
        return TriageBanner::llmUnavailable;
    return TriageBanner::none;
}

QString triageBannerText(TriageBanner banner)
{
    // Without a default label the compiler can warn when a new note has no text here.
    switch (banner) {
    case TriageBanner::none:
        break;
    case TriageBanner::ollamaNotRunning:
        return u"Ollama isn't running. Start the Ollama app to re-enable detection."_s;
    case TriageBanner::llmUnavailable:
        // Linux has no on-device model: only a server can give these.
        return u"AI summaries and reply suggestions need Ollama or Pemmican, chosen in Settings"_s;
    case TriageBanner::ollamaHasNoModel:
        return u"Ollama has no model installed. Pull one in Settings to enable detection."_s;
    case TriageBanner::pemmicanUnavailable:
        return u"Pemmican is unavailable, so detection uses the prompt heuristic. Check its key and address in Settings."_s;
    }
    return {};
}

} // namespace velk
