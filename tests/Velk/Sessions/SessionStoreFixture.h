#pragma once

#include <support/LogCapture.h>

#include "SessionFixture.h"

#include <Velk/Sessions/SessionStore.h>

#include <QFile>
#include <QStringList>

#include <cerrno>
#include <csignal>
#include <memory>

namespace velk::test {

// SessionFixture plus what the store's tests share: the session files read again as a new launch
// would read them, and file helpers inside the temporary home.
class SessionStoreFixture : public SessionFixture {
public:
    explicit SessionStoreFixture(const QString& shell = QStringLiteral("/bin/bash"))
        : SessionFixture(shell)
    {
    }
    ~SessionStoreFixture() { SessionPersistence::setShared(nullptr); }

    // What the next launch reads: the files as they are on disk now.
    SessionPersistence& reopenFiles()
    {
        m_reopened.push_back(std::make_unique<SessionPersistence>(velkDataPath()));
        SessionPersistence::setShared(m_reopened.back().get());
        return *m_reopened.back();
    }

    static QByteArray read(const QString& path)
    {
        QFile input(path);
        return input.open(QIODevice::ReadOnly) ? input.readAll() : QByteArray();
    }
    static void write(const QString& path, const QByteArray& content)
    {
        QFile output(path);
        if (output.open(QIODevice::WriteOnly | QIODevice::Truncate))
            output.write(content);
    }
    static QString dataFile(const QString& name) { return velkDataPath() + u'/' + name; }

    static qint32 childPid(TerminalSession& session)
    {
        return qint32(session.terminalView().terminal().pty().processId());
    }
    // Gives the view a size (a view never shown has none, so its screen reads empty) and waits
    // until the shell has run a first command.
    static bool waitForShell(TerminalSession& session)
    {
        session.terminalView().resize(800, 400);
        type(session, QStringLiteral("echo shell-ready-$((40+2))\r"));
        return screenShows(session, QStringLiteral("shell-ready-42"));
    }
    static bool processGone(qint32 pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }
    static void type(TerminalSession& session, const QString& text)
    {
        session.terminalView().terminal().send(text.toUtf8());
    }

private:
    std::vector<std::unique_ptr<SessionPersistence>> m_reopened;
};

} // namespace velk::test
