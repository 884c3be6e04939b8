#pragma once

#include <Velk/AgentChannel/AgentReplyError.h>

#include <QString>

namespace velk {

// Velk's own data folder, $XDG_DATA_HOME/Velk (~/.local/share/Velk by default), created when missing.
QString velkDataPath();

// The run folder, Velk/run in the data folder, through which agents and the application exchange
// request, answer, error and mode files. Created with mode 0700 (and brought back to it) on every
// call; a failure is ignored, and the reads and writes that follow fail where they happen.
QString runDirectoryPath();

// Replies in one run folder, each file written whole with mode 0600. Main thread.
class RunFolder {
public:
    explicit RunFolder(QString path);

    const QString& path() const { return m_path; }
    QString filePath(const QString& requestId, QStringView suffix) const;

    // The answer to a request, as UTF-8 with no line end added. Logs and returns false on failure;
    // refuses an id that could name a file outside the request's own (see isValidRequestId).
    bool writeAnswer(const QString& text, const QString& requestId) const;
    // An error reply: `errorText` exactly as given in the ".error" file, then an empty ".answer".
    // The tool waits for the answer file, so the error file must be there first.
    void writeErrorReply(const QString& errorText, const QString& requestId) const;
    // The watcher's form: the message followed by one line feed.
    void replyError(const QString& message, const QString& requestId) const;
    void replyError(AgentReplyError error, const QString& requestId) const;

private:
    QString m_path;
};

// runDirectoryPath()'s folder.
bool writeAnswer(const QString& text, const QString& requestId);

} // namespace velk
