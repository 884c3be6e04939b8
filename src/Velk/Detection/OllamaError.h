#pragma once

#include <Velk/Detection/LLMHttpTransfer.h>

#include <QString>

#include <variant>

namespace velk {

// What went wrong with an Ollama server, as the settings pane shows it ("Pull failed: " + describe()).
struct OllamaError {
    enum class Kind {
        httpStatus, // the server answered with a status outside the accepted range
        serverError, // the server sent an error object
        notReachable, // no usable base URL
        incomplete, // a download ended before the server reported success
    };

    Kind kind = Kind::notReachable;
    int status = 0; // httpStatus only
    QString message; // serverError only

    static OllamaError httpStatus(int status) { return {Kind::httpStatus, status, {}}; }
    static OllamaError serverError(QString message) { return {Kind::serverError, 0, std::move(message)}; }
    static OllamaError notReachable() { return {Kind::notReachable, 0, {}}; }
    static OllamaError incomplete() { return {Kind::incomplete, 0, {}}; }

    friend bool operator==(const OllamaError&, const OllamaError&) = default;
};

// A download fails with the server's error or with the HTTP client's.
using OllamaFailure = std::variant<OllamaError, HttpFailure>;

QString describe(const OllamaError& error);
QString describe(const OllamaFailure& failure);

} // namespace velk
