/*
 * Sessions keep no script of their own: each logs what it was asked in the model that made it and
 * takes its answers from that model's lists, so a test sets up and inspects the model alone, and
 * the model must outlive its sessions. A structured request suspends once before it answers. A
 * stream is filled with its snapshots before the caller gets it.
 */
#include "ScriptedOnDeviceModel.h"

#include <QCoro/QCoroTimer>

#include <chrono>

namespace velk::test {

namespace {

class ScriptedSession final : public OnDeviceModelSession {
public:
    ScriptedSession(ScriptedOnDeviceModel& model, QString instructions)
        : m_model(model)
        , m_instructions(std::move(instructions))
    {
    }

    void prewarm() override { m_model.prewarmedInstructions.append(m_instructions); }

    QCoro::Task<std::optional<QJsonObject>> respond(QString prompt, GenerationSchema schema) override
    {
        m_model.requests.append({m_instructions, prompt, schema});
        std::optional<QJsonObject> reply;
        if (!m_model.replies.isEmpty())
            reply = m_model.replies.takeFirst();
        // Request and reply are settled before this suspension, so overlapping calls get their
        // replies in call order.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        co_return reply;
    }

    std::unique_ptr<LLMTextStream> streamResponse(const QString& prompt) override
    {
        m_model.requests.append({m_instructions, prompt, std::nullopt});
        auto stream = std::make_unique<LLMTextStream>();
        for (const QString& snapshot : m_model.snapshots)
            stream->yieldText(snapshot);
        if (!m_model.holdStreams)
            stream->finish();
        ScriptedOnDeviceModel* model = &m_model;
        LLMTextStream* self = stream.get();
        // Ending a stream that finish() has already closed does not count as a cancellation.
        stream->setOnTermination([model, self] {
            if (!self->isFinished())
                ++model->streamsCancelled;
        });
        return stream;
    }

private:
    ScriptedOnDeviceModel& m_model;
    QString m_instructions;
};

} // namespace

std::unique_ptr<OnDeviceModelSession> ScriptedOnDeviceModel::makeSession(const QString& instructions)
{
    sessionInstructions.append(instructions);
    return std::make_unique<ScriptedSession>(*this, instructions);
}

} // namespace velk::test
