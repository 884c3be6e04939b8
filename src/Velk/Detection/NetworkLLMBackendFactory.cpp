/*
 * Builds Ollama and Pemmican backends from the given settings plus the runners and limits fixed at
 * construction, and returns each one with a probe started but not awaited.
 */
#include "NetworkLLMBackendFactory.h"

namespace velk {

NetworkLLMBackendFactory::NetworkLLMBackendFactory(PemmicanLLM::Runners runners, OllamaLLM::Limits ollamaLimits,
                                                   PemmicanLLM::Limits pemmicanLimits)
    : m_runners(std::move(runners))
    , m_ollamaLimits(ollamaLimits)
    , m_pemmicanLimits(pemmicanLimits)
{
}

std::shared_ptr<LLMBackend> NetworkLLMBackendFactory::makeOllama(const QString& baseURL, const QString& model)
{
    auto backend = std::make_shared<OllamaLLM>(baseURL, model, m_ollamaLimits);
    // The check runs on by itself and touches only this backend's state.
    [[maybe_unused]] const QCoro::Task<bool> check = backend->probe();
    return backend;
}

std::shared_ptr<LLMBackend> NetworkLLMBackendFactory::makePemmican(const PemmicanSettings& settings)
{
    auto backend = std::make_shared<PemmicanLLM>(settings.apiKey, settings.baseURL, m_runners, m_pemmicanLimits);
    // Dropping the task does not stop the probe: a QCoro coroutine runs on after its Task is
    // destroyed.
    [[maybe_unused]] const QCoro::Task<bool> check = backend->probe();
    return backend;
}

} // namespace velk
