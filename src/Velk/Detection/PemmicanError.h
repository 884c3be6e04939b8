#pragma once

#include <Velk/Detection/LLMHttpTransfer.h>

#include <QString>

namespace velk {

// Why a Pemmican run gave no output. The first four kinds are the service's; the others carry what the
// network layer, the JSON parser or the decoder reported. Only the log shows it, in textualForm().
struct PemmicanError {
    enum class Kind {
        httpStatus, // a status outside 200 to 299, or -1 for a reply that is not HTTP
        serverError, // the run failed, or ended without an output
        notReachable, // no base URL to send to
        malformed, // the run document is not a JSON object
        transport, // the HTTP client's failure
        invalidJSON, // a body the JSON parser refused
        undecodable, // JSON of the wrong shape
    };

    Kind kind = Kind::notReachable;
    int status = 0; // httpStatus
    QString message; // serverError, invalidJSON, undecodable
    HttpFailure transfer; // transport

    static PemmicanError httpStatus(int status) { return {Kind::httpStatus, status, {}, {}}; }
    static PemmicanError serverError(QString message) { return {Kind::serverError, 0, std::move(message), {}}; }
    static PemmicanError notReachable() { return {Kind::notReachable, 0, {}, {}}; }
    static PemmicanError malformed() { return {Kind::malformed, 0, {}, {}}; }
    static PemmicanError transportFailure(HttpFailure failure) { return {Kind::transport, 0, {}, std::move(failure)}; }
    static PemmicanError invalidJSON(QString message) { return {Kind::invalidJSON, 0, std::move(message), {}}; }
    static PemmicanError undecodable(QString message) { return {Kind::undecodable, 0, std::move(message), {}}; }

    // Only an abort by someone else: the owner of the task let go of it.
    bool isCancellation() const { return kind == Kind::transport && transfer.kind == HttpFailure::Kind::cancelled; }

    friend bool operator==(const PemmicanError&, const PemmicanError&) = default;
};

// The case's name, then its value in parentheses, a text as a quoted literal: httpStatus(404),
// serverError("unknown"), notReachable. A failure of the HTTP client is its own description.
QString textualForm(const PemmicanError& error);

} // namespace velk
