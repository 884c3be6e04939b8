/*
 * Reports no model, yet makeSession still returns a real session, whose requests end at once
 * without any work.
 */
#include "SystemOnDeviceModel.h"

namespace velk {

namespace {

class UnavailableSession final : public OnDeviceModelSession {
public:
    void prewarm() override {}

    // Completes without suspending.
    QCoro::Task<std::optional<QJsonObject>> respond(QString, GenerationSchema) override { co_return std::nullopt; }

    // The stream is finished before it is returned, so a consumer sees an end without text.
    std::unique_ptr<LLMTextStream> streamResponse(const QString&) override
    {
        auto stream = std::make_unique<LLMTextStream>();
        stream->finish();
        return stream;
    }
};

} // namespace

bool SystemOnDeviceModel::isAvailable() const
{
    return false;
}

std::unique_ptr<OnDeviceModelSession> SystemOnDeviceModel::makeSession(const QString&)
{
    return std::make_unique<UnavailableSession>();
}

} // namespace velk
