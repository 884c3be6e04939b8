/*
 * Locates the run folder and writes replies into it. Both reply writers check the request id
 * before it becomes part of a path, then write through a temporary file, so a waiting tool never
 * reads half a reply. An answer is one file, an error is two in a fixed order.
 */
#include "RunFolder.h"

#include "AtomicFile.h"
#include "Log.h"
#include "VelkAskRequest.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

constexpr QFileDevice::Permissions ownerOnlyFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions ownerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

} // namespace

QString velkDataPath()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // Qt returns an empty string when it cannot determine the location; without this fallback the
    // path would become "/Velk" at the file system root.
    if (base.isEmpty())
        base = QDir::homePath() + u"/.local/share"_s;
    const QString path = base + u"/Velk"_s;
    QDir().mkpath(path);
    return path;
}

QString runDirectoryPath()
{
    const QString path = velkDataPath() + u"/run"_s;
    QDir().mkpath(path);
    // Any program of the user's may drop requests here, and nobody else may: that is what lets
    // file requests go without a token.
    QFile::setPermissions(path, ownerOnlyFolder);
    return path;
}

RunFolder::RunFolder(QString path)
    : m_path(std::move(path))
{
}

QString RunFolder::filePath(const QString& requestId, QStringView suffix) const
{
    // Plain joining: id "A1" with ".answer" in "/x/run" gives "/x/run/A1.answer". The id is not
    // checked here, so callers that write must do that first.
    return m_path + u'/' + requestId + suffix;
}

bool RunFolder::writeAnswer(const QString& text, const QString& requestId) const
{
    if (!isValidRequestId(requestId)) {
        // Only the length is logged, which keeps arbitrary text from a rejected id out of the log.
        qCWarning(lcAgentChannel) << "writeAnswer refused an invalid request id of" << requestId.size()
                                  << "characters";
        return false;
    }
    if (auto written = writeFileAtomically(filePath(requestId, u".answer"), text.toUtf8(), ownerOnlyFile);
        !written) {
        qCWarning(lcAgentChannel).noquote() << u"writeAnswer failed for "_s + requestId + u": "_s + written.error();
        return false;
    }
    return true;
}

// If the ".error" file cannot be written, no ".answer" follows, since an empty answer alone would
// look like a real, empty reply.
void RunFolder::writeErrorReply(const QString& errorText, const QString& requestId) const
{
    if (!isValidRequestId(requestId))
        return;
    // Failures are not reported: a tool that gets no answer times out on its own.
    if (writeFileAtomically(filePath(requestId, u".error"), errorText.toUtf8(), ownerOnlyFile))
        writeFileAtomically(filePath(requestId, u".answer"), {}, ownerOnlyFile);
}

void RunFolder::replyError(const QString& message, const QString& requestId) const
{
    writeErrorReply(message + u'\n', requestId);
}

void RunFolder::replyError(AgentReplyError error, const QString& requestId) const
{
    replyError(agentReplyText(error), requestId);
}

bool writeAnswer(const QString& text, const QString& requestId)
{
    // Looks the folder up anew, which also recreates it if it was deleted meanwhile.
    return RunFolder(runDirectoryPath()).writeAnswer(text, requestId);
}

} // namespace velk
