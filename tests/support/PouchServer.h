#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <optional>

namespace velk::test {

// A pouchdb-server (from the project's npm packages) holding its databases in memory, on 127.0.0.1 at a
// free port, with one admin login so that requests must authenticate. Started in the constructor,
// which returns once the server answers; stopped in the destructor.
class PouchServer {
public:
    PouchServer(QString login = QStringLiteral("velk"), QString password = QStringLiteral("sync-secret"));
    ~PouchServer();
    PouchServer(const PouchServer&) = delete;
    PouchServer& operator=(const PouchServer&) = delete;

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
    std::optional<Answer> send(const QByteArray& method, const QByteArray& target, const QByteArray& body,
                               bool withLogin) const;

    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
    QString m_login;
    QString m_password;
    bool m_ready = false;
};

} // namespace velk::test
