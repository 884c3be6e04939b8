#include "TriageBanner.h"

namespace velk {

TriageBanner chooseTriageBanner(LLMPreferenceMode mode, bool ollamaUnreachable, bool llmAvailable)
{
    if (mode == LLMPreferenceMode::ollama && ollamaUnreachable)
        return TriageBanner::ollamaNotRunning;
    if (mode != LLMPreferenceMode::unset && !llmAvailable)
        return TriageBanner::llmUnavailable;
    return TriageBanner::none;
}

} // namespace velk
