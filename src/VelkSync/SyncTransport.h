#pragma once

#include <VelkSupport/Expected.h>
#include <VelkSupport/HttpExchange.h>
#include <VelkSync/SyncAccount.h>
#include <VelkSync/SyncError.h>

#include <QByteArray>
#include <QJsonDocument>
#include <QPointer>
#include <QString>
#include <QUrlQuery>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

namespace velk::sync {

// One request to the sync server, sent once and never retried or redirected, with the account's login.
// Every failure comes back as a SyncError with the code the retry decisions read.
class SyncTransport {
public:
    struct TimeLimits {
        // Without a byte moving in either direction.
        std::chrono::milliseconds idle{30'000};
        // For the whole exchange.
        std::chrono::milliseconds total{120'000};
    };

    struct Response {
        int status = 0;
        QByteArray body;
        QJsonDocument json() const { return QJsonDocument::fromJson(body); }
    };

    // `path` is appended to the server's address, already percent-encoded segment by segment. A status
    // outside 2xx is an error; the login goes only over https or to this machine, and never in a header
    // that a control character would split. When `scope` is destroyed the exchange is abandoned and ends
    // with a failure, so whoever no longer wants the answer does not keep a connection open.
    static QCoro::Task<Expected<Response, SyncError>> send(SyncAccount account, TimeLimits limits,
                                                           QByteArray method, QString path, QUrlQuery query = {},
                                                           std::optional<QByteArray> body = std::nullopt,
                                                           QPointer<QObject> scope = {});

    // The error an HTTP status stands for; none for 2xx. `retryAfterHeader` is the Retry-After value.
    static std::optional<SyncError> errorForStatus(int status, const QByteArray& body,
                                                   const std::optional<QByteArray>& retryAfterHeader);

    // One path segment: everything but unreserved characters escaped, so an id cannot name another resource.
    static QString segment(const QString& text);
};

} // namespace velk::sync
