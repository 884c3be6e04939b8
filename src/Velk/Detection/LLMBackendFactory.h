#pragma once

#include <Velk/Detection/LLMBackend.h>

#include <QString>

#include <memory>

namespace velk {

// Builds the network backends LocalLLM may choose. Each backend returned is new and starts out
// available; its one reachability check has already been started in the background on the GUI
// thread, and that check touches only this backend.
class LLMBackendFactory {
public:
    struct PemmicanSettings {
        QString apiKey; // trimmed; may be empty
        QString baseURL; // trimmed; the service's default endpoint when the setting was blank
    };

    virtual ~LLMBackendFactory() = default;

    virtual std::shared_ptr<LLMBackend> makeOllama(const QString& baseURL, const QString& model) = 0;
    virtual std::shared_ptr<LLMBackend> makePemmican(const PemmicanSettings& settings) = 0;
};

} // namespace velk
