#pragma once

#include <Velk/Detection/GenerationSchema.h>
#include <Velk/Detection/LLMTextStream.h>

#include <QJsonObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace velk {

// One conversation with the on-device model, its instructions fixed when it was made. Generation
// uses the model's default options (no sampling mode, temperature or token limit). The session must
// outlive a task it returned; a stream keeps what it needs by itself.
class OnDeviceModelSession {
public:
    virtual ~OnDeviceModelSession() = default;

    // Loads the model ahead of the first request, with no prompt prefix; returns at once.
    virtual void prewarm() = 0;
    // Fills the schema's fields, in order, for the prompt; the schema and its guides go into the
    // prompt. Absent when generation fails.
    virtual QCoro::Task<std::optional<QJsonObject>> respond(QString prompt, GenerationSchema schema) = 0;
    // A plain-text answer: each element is the whole answer so far. The stream also ends when
    // generation fails; cancelling it stops generation.
    virtual std::unique_ptr<LLMTextStream> streamResponse(const QString& prompt) = 0;
};

} // namespace velk
