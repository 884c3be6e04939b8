#pragma once

#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace velk {

// One Velk per user and data folder. The first process holds a lock file and listens on a local
// socket beside it; a later one finds the lock taken, asks the first for a new window over the
// socket and should then exit, so two processes never share the run folder or its mode files.
// A lock left by a process that died is taken over. GUI thread.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    // `folder` holds the lock and the socket (Velk's data folder).
    explicit SingleInstance(QString folder, QObject* parent = nullptr);
    ~SingleInstance() override;

    enum class Claim {
        first, // this process holds the lock and listens
        handedOver, // the running process was asked for a new window
        holderNotAnswering, // a live process holds the lock but does not answer
    };
    Claim claim();

    // Called in the first process for each new-window request from a later one.
    void setNewWindowHandler(std::function<void()> handler) { m_newWindow = std::move(handler); }

private:
    void listen();
    bool handOver();
    void readRequest(QLocalSocket* socket);

    QString m_folder;
    QLockFile m_lock;
    QLocalServer m_server;
    std::function<void()> m_newWindow;
};

} // namespace velk
