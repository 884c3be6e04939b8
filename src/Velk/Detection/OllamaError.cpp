/*
 * Turns Ollama failures into readable English, with the status number or the server's message
 * where the kind calls for it.
 */
#include "OllamaError.h"

#include <VelkSupport/Overloaded.h>

using namespace Qt::StringLiterals;

namespace velk {

QString describe(const OllamaError& error)
{
    switch (error.kind) {
    case OllamaError::Kind::httpStatus:
        return u"Ollama returned HTTP "_s + QString::number(error.status);
    case OllamaError::Kind::serverError:
        return u"Ollama error: "_s + error.message;
    case OllamaError::Kind::notReachable:
        return u"Ollama is not reachable"_s;
    case OllamaError::Kind::incomplete:
        return u"Ollama ended the download before reporting success"_s;
    }
    // There is no default label, so a compiler can warn about a Kind left out; a value outside the
    // cases gives a null string.
    return {};
}

QString describe(const OllamaFailure& failure)
{
    // The inner describe() resolves to the OllamaError overload, so this function does not call
    // itself.
    return std::visit(Overloaded{
                          [](const OllamaError& error) { return describe(error); },
                          [](const HttpFailure& http) { return http.description; },
                      },
                      failure);
}

} // namespace velk
