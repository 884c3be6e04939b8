#pragma once

#include <QString>

namespace velk {

// The instruction texts that tell a language model what to do. The on-device backend sends all of
// them; the Ollama backend sends the four task prompts as its system message. Byte-exact: lines
// joined by single line feeds, no line feed after the last.
class LLMPrompts {
public:
    // Warm-up of the on-device model only.
    static const QString& warmUp();
    static const QString& questionSummary();
    static const QString& replySuggestion();
    static const QString& activity();
    static const QString& attentionDetection();
};

} // namespace velk
