#pragma once

#include <Velk/Detection/OnDeviceModel.h>

namespace velk {

// The operating system's own model. Linux ships none, so it is never available and its sessions
// answer every request with a failure.
class SystemOnDeviceModel final : public OnDeviceModel {
public:
    bool isAvailable() const override;
    std::unique_ptr<OnDeviceModelSession> makeSession(const QString& instructions) override;
};

} // namespace velk
