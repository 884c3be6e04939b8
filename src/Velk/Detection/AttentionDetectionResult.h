#pragma once

#include <Velk/Detection/AttentionKind.h>

#include <QString>
#include <QStringList>

#include <optional>

namespace velk {

// A language model's judgement that the bottom of a terminal's text is a prompt waiting for the
// user. The terminal session turns it into a signal of source llm.
struct AttentionDetectionResult {
    AttentionKind kind = AttentionKind::generalInput;
    QString question; // the prompt line
    QStringList options; // the choices, in screen order
    std::optional<QString> programContext;
    std::optional<QString> reason; // the model's short reasoning

    friend bool operator==(const AttentionDetectionResult&, const AttentionDetectionResult&) = default;
};

} // namespace velk
