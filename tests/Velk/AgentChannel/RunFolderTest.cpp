/*
 * Checks where the run folder lies, who may read it and in which order reply files show up there.
 * Permissions come from stat, and the order of appearance from an inotify watch on the real
 * folder. The reply to a refused request is a pair: an error file with the text, then an empty
 * answer file.
 */
#include "AgentTestHome.h"

#include <Velk/AgentChannel/RunFolder.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

// Gives the permission bits, or -1 when the path can't be read by stat, a value no real mode can
// equal.
int unixMode(const QString& path)
{
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777) : -1;
}

// The names that appear in a folder, in the order they appear (a rename into place counts).
QStringList namesAppearing(int fd)
{
    QStringList names;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t length = ::read(fd, buffer, sizeof buffer);
        if (length <= 0)
            break;
        for (ssize_t offset = 0; offset < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            // Temporary names of the atomic writes are not what a reader looks for.
            const QByteArray name(event->name);
            // A finished "req-2.answer" passes, while a temporary name with something after
            // ".answer." is skipped.
            if (event->len > 0 && !name.startsWith('#') && !name.contains(".answer.") && !name.contains(".error."))
                names.append(QString::fromUtf8(name));
            // Events vary in size: a fixed header, then len bytes of name with its padding.
            // Stepping by the header alone would land inside the name.
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    return names;
}

TEST(RunFolder, LivesInVelksDataFolderAndIsPrivate)
{
    test::AgentTestHome home;
    const QString expected = home.filePath(u".local/share/Velk/run"_s);
    QDir().mkpath(expected);
    // Sets mode 0705 first, so the 0700 below shows that runDirectoryPath() tightens a folder that
    // already exists.
    QFile::setPermissions(expected, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                        | QFile::ExeOther);
    EXPECT_EQ(runDirectoryPath(), expected);
    EXPECT_EQ(unixMode(expected), 0700);
}

TEST(RunFolder, WritesAnswersWholeAndPrivate)
{
    test::AgentTestHome home;
    const RunFolder folder(home.runDir());
    ASSERT_TRUE(folder.writeAnswer(u"Yes — ok\nsecond line"_s, u"req-1"_s));
    EXPECT_EQ(test::AgentTestHome::read(folder.filePath(u"req-1"_s, u".answer")), "Yes \xe2\x80\x94 ok\nsecond line");
    EXPECT_EQ(unixMode(folder.filePath(u"req-1"_s, u".answer")), 0600);

    // An id that could reach outside the folder or cut the path short writes nothing.
    for (const QString& id : {u"../escape"_s, u"a/b"_s, u".."_s, u"x.mode\u0000"_s, QString()})
        EXPECT_FALSE(folder.writeAnswer(u"text"_s, id));
    EXPECT_EQ(QDir(home.runDir()).entryList(QDir::Files), QStringList{u"req-1.answer"_s});
    EXPECT_FALSE(QFile::exists(home.filePath(u".local/share/Velk/escape.answer"_s)));
}

TEST(RunFolder, WritesTheErrorFileBeforeTheEmptyAnswer)
{
    test::AgentTestHome home;
    const RunFolder folder(home.runDir());
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(fd, 0);
    // The watch must stand before the first reply, as inotify reports just what happens
    // afterwards. Both creation and renaming into place count as appearing.
    ASSERT_GE(::inotify_add_watch(fd, QFile::encodeName(home.runDir()).constData(), IN_MOVED_TO | IN_CREATE), 0);

    folder.replyError(AgentReplyError::monitoringOff, u"req-2"_s);
    folder.writeErrorReply(u"md: no file open"_s, u"req-3"_s);
    // A reader that waits for the answer file can rely on the error text being there already when
    // the answer turns up empty.
    EXPECT_EQ(namesAppearing(fd),
              (QStringList{u"req-2.error"_s, u"req-2.answer"_s, u"req-3.error"_s, u"req-3.answer"_s}));
    ::close(fd);

    EXPECT_EQ(test::AgentTestHome::read(folder.filePath(u"req-2"_s, u".error")),
              "velk: monitoring is off for this terminal\n");
    // writeErrorReply() stores the caller's text as it is, while replyError() above gives a fixed
    // text with the "velk: " prefix and a newline.
    EXPECT_EQ(test::AgentTestHome::read(folder.filePath(u"req-3"_s, u".error")), "md: no file open");
    EXPECT_TRUE(QFile::exists(folder.filePath(u"req-2"_s, u".answer")));
    EXPECT_EQ(QFileInfo(folder.filePath(u"req-2"_s, u".answer")).size(), 0);
}

} // namespace
} // namespace velk
