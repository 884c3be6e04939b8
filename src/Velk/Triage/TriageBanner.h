#pragma once

#include <Velk/Detection/LLMPreferenceMode.h>

#include <QString>

namespace velk {

// The one note about the language-model backend the triage screen shows over its content.
enum class TriageBanner { none, ollamaNotRunning, llmUnavailable };

// The Ollama note wins over the general one, which asks for a server and so shows only while the
// on-device model is the chosen backend; a user who never chose a backend sees neither.
TriageBanner chooseTriageBanner(LLMPreferenceMode mode, bool ollamaUnreachable, bool llmAvailable);

// What the note says; empty for none.
QString triageBannerText(TriageBanner banner);

} // namespace velk
