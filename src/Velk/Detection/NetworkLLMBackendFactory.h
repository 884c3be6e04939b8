#pragma once

#include <Velk/Detection/LLMBackendFactory.h>
#include <Velk/Detection/OllamaLLM.h>
#include <Velk/Detection/PemmicanLLM.h>

namespace velk {

// Makes LocalLLM's Ollama and Pemmican backends and starts each one's reachability check. The Pemmican
// runner identifiers are the installation's, read once when the factory is made. GUI thread.
class NetworkLLMBackendFactory final : public LLMBackendFactory {
public:
    explicit NetworkLLMBackendFactory(PemmicanLLM::Runners runners = PemmicanLLM::Runners::fromEnvironment(),
                                      OllamaLLM::Limits ollamaLimits = {}, PemmicanLLM::Limits pemmicanLimits = {});

    std::shared_ptr<LLMBackend> makeOllama(const QString& baseURL, const QString& model) override;
    std::shared_ptr<LLMBackend> makePemmican(const PemmicanSettings& settings) override;

private:
    PemmicanLLM::Runners m_runners;
    OllamaLLM::Limits m_ollamaLimits;
    PemmicanLLM::Limits m_pemmicanLimits;
};

} // namespace velk
