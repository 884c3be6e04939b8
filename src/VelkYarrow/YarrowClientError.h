#pragma once

#include <QNetworkReply>
#include <QString>

namespace velk::yarrow {

// The one error of every request the client makes. Only the members of the error's kind are set, so
// member-wise equality is the equality of each case: http by status and message, transport by code and
// description, decode by description, and the three cases without payload by kind alone.
struct YarrowClientError {
    enum class Kind { http, transport, decode, unauthorized, insufficientAICredits, missingKey };

    Kind kind = Kind::http;
    // http: the response's status, or 0 for a failure that has no HTTP status.
    qint64 status = 0;
    // http: the service's message; transport: the network layer's description; decode: what failed.
    QString message;
    // transport: what went wrong below HTTP (refused, timed out, host not found, TLS failure, ...).
    QNetworkReply::NetworkError transportCode = QNetworkReply::NoError;

    static YarrowClientError http(qint64 status, QString message);
    static YarrowClientError transport(QNetworkReply::NetworkError code, QString description);
    static YarrowClientError decode(QString description);
    static YarrowClientError unauthorized();
    static YarrowClientError insufficientAICredits();
    static YarrowClientError missingKey();

    friend bool operator==(const YarrowClientError&, const YarrowClientError&) = default;
};

} // namespace velk::yarrow
