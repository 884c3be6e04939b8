#pragma once

#include <support/LoopbackHttpServer.h>

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>

namespace velk::test {

// The Pemmican runner service as Velk meets it, on 127.0.0.1 under a path prefix: the runner list, and
// for each runner the creation of a run and the reading of it back. A request without the bearer key
// gets 401; an unknown runner or run gets 404. Replies are scripted per runner; every request is recorded.
class FakePemmicanServer {
public:
    using Reply = LoopbackHttpServer::Reply;
    using Request = LoopbackHttpServer::Request;

    FakePemmicanServer(QByteArray apiKey, QByteArray prefix = "/pm");

    // http://127.0.0.1:<port> followed by the prefix.
    QString baseUrl() const;
    // The reply to GET api/runners; 200 with an empty list unless set.
    void setProbeReply(Reply reply);
    // A runner that creates runs "run-1", "run-2"... and reads each back as completed with this output.
    void setOutput(const QString& runnerId, const QJsonValue& output);
    // Replaces the reply to creating a run, or to reading one back, for this runner.
    void setCreateReply(const QString& runnerId, Reply reply);
    void setReadReply(const QString& runnerId, Reply reply);

    QList<Request> requests() const { return m_http.requests(); }
    LoopbackHttpServer& http() { return m_http; }

    // A run document as the service sends it.
    static Reply runDocument(const QJsonValue& document);

private:
    struct Runner {
        std::optional<Reply> create;
        std::optional<Reply> read;
        QJsonValue output;
    };

    Reply handle(const Request& request);

    LoopbackHttpServer m_http;
    QByteArray m_apiKey;
    QByteArray m_prefix;
    Reply m_probe;
    QMap<QString, Runner> m_runners;
    int m_runs = 0;
};

} // namespace velk::test
