#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <optional>

namespace velk::test {

// A pouchdb-server (from the project's npm packages) holding its databases in memory, or on disk where a
// test stops and restarts it, on 127.0.0.1 at a free port, with one admin login so that requests must
// authenticate. Started in the constructor, which returns once the server answers; stopped in the
// destructor.
class PouchServer {
public:
    enum class Storage { memory, disk };

    explicit PouchServer(Storage storage = Storage::memory, QString login = QStringLiteral("velk"),
                         QString password = QStringLiteral("sync-secret"));
    ~PouchServer();
    PouchServer(const PouchServer&) = delete;
    PouchServer& operator=(const PouchServer&) = delete;

    // Ends the server as an outage would: whoever talks to it finds nothing listening.
    void stop();
    // Starts it again on the same port; on disk it holds what it held before. False when it did not come up.
    bool restart();

    bool isReady() const { return m_ready; }
    QUrl url() const;
    const QString& login() const { return m_login; }
    const QString& password() const { return m_password; }

    // A blocking request with the admin login, for setting up and inspecting what the code under test
    // cannot: the status and the body, or none when the server did not answer.
    struct Answer {
        int status = 0;
        QByteArray body;
    };
    std::optional<Answer> request(const QByteArray& method, const QByteArray& target,
                                  const QByteArray& body = {}) const;

private:
    bool start(quint16 port);
    bool launch();
    std::optional<Answer> send(const QByteArray& method, const QByteArray& target, const QByteArray& body,
                               bool withLogin) const;

    QTemporaryDir m_dir;
    QProcess m_process;
    Storage m_storage;
    quint16 m_port = 0;
    QString m_login;
    QString m_password;
    bool m_ready = false;
};

} // namespace velk::test
