#pragma once

#include <Velk/Detection/OnDeviceModelSession.h>

#include <QString>

#include <memory>

namespace velk {

// The system's default on-device language model. Linux has none: SystemOnDeviceModel reports itself
// unavailable. Tests script one.
class OnDeviceModel {
public:
    virtual ~OnDeviceModel() = default;

    virtual bool isAvailable() const = 0;
    // A new session with no tools and these instructions.
    virtual std::unique_ptr<OnDeviceModelSession> makeSession(const QString& instructions) = 0;
};

} // namespace velk
