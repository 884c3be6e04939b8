#pragma once

#include <Velk/Detection/LLMPreferenceMode.h>

#include <QString>

namespace velk {

// The one note about the language-model backend the triage screen shows over its content.
enum class TriageBanner { none, ollamaNotRunning, llmUnavailable, ollamaHasNoModel, pemmicanUnavailable };

// Whether a retry can bring the chosen backend back: the note then offers "Retry".
bool triageBannerOffersRetry(TriageBanner banner);

// The Ollama notes win over the general one, which asks for a server and so shows only while no
// server is chosen or Auto finds none running; a chosen server is never asked to be chosen, but says
// what it lacks. A user who never chose a backend sees nothing.
TriageBanner chooseTriageBanner(LLMPreferenceMode mode, bool ollamaUnreachable, bool llmAvailable,
                                bool ollamaLacksModel = false);

// What the note says; empty for none.
QString triageBannerText(TriageBanner banner);

} // namespace velk
