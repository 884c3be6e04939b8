#pragma once

#include <Velk/Detection/OnDeviceModel.h>

#include <QJsonObject>
#include <QList>
#include <QStringList>

#include <optional>

namespace velk::test {

// An on-device model that answers from a script and records what it was asked. Structured replies
// are taken in order (an absent one is a failed generation; none left is a failure too); a streamed
// answer yields the scripted snapshots and then ends, unless holdStreams keeps it open. Answers come
// from the event loop, as a real model's would.
class ScriptedOnDeviceModel final : public OnDeviceModel {
public:
    struct Request {
        QString instructions;
        QString prompt;
        std::optional<GenerationSchema> schema; // absent for a streamed answer
    };

    bool available = true;
    QList<std::optional<QJsonObject>> replies;
    QStringList snapshots;
    bool holdStreams = false;

    QStringList sessionInstructions; // every session made, in order
    QStringList prewarmedInstructions;
    QList<Request> requests;
    int streamsCancelled = 0;

    bool isAvailable() const override { return available; }
    std::unique_ptr<OnDeviceModelSession> makeSession(const QString& instructions) override;
};

} // namespace velk::test
