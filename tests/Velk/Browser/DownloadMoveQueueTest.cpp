#include <Velk/Browser/DownloadItem.h>
#include <Velk/Browser/DownloadMoveQueue.h>
#include <Velk/Browser/DownloadRowPresenter.h>
#include <Velk/Sessions/FolderQuestion.h>

#include <support/WaitUntil.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace velk;
using velk::test::waitUntil;

namespace {

QByteArray bytes(qsizetype size, char first)
{
    QByteArray data(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        data[i] = char(first + i % 26);
    return data;
}

bool sameFileSystem(const QString& one, const QString& other)
{
    struct stat a {}, b {};
    return ::stat(QFile::encodeName(one).constData(), &a) == 0 && ::stat(QFile::encodeName(other).constData(), &b) == 0
        && a.st_dev == b.st_dev;
}

// Writes all of `data` to the pipe, which the copy empties as it reads.
bool writeAll(int pipe, const QByteArray& data)
{
    for (qsizetype done = 0; done < data.size();) {
        const ssize_t put = ::write(pipe, data.constData() + done, size_t(data.size() - done));
        if (put < 0)
            return false;
        done += put;
    }
    return true;
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// A file copied from another file system (here /dev/shm) for longer than a folder is given to answer
// says it is moving, with the bytes copied, and never that the folder does not answer; nothing that
// looks like it is in the downloads folder until it is whole. A second file waits its turn, says it is
// moving meanwhile, and then lands under a name of its own beside the first. The first file is a pipe
// the test fills, so the copy runs exactly as long as the test wants it to.
TEST(DownloadMoveQueue, ASlowCopySaysItIsMovingAndTheNextWaitsItsTurn)
{
    QTemporaryDir shared(u"/dev/shm/velk-test-XXXXXX"_s);
    QTemporaryDir downloads;
    if (!shared.isValid() || sameFileSystem(shared.path(), downloads.path()))
        GTEST_SKIP() << "needs /dev/shm on a file system of its own";
    const QString pipe = QDir(shared.path()).filePath(u"report.bin"_s);
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
    const QString second = QDir(shared.path()).filePath(u"second"_s);
    {
        QFile file(second);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes(1000, 'A'));
    }

    DownloadItem first(u"report.bin"_s, std::nullopt);
    first.setDestinationPath(pipe);
    DownloadItem next(u"report.bin"_s, std::nullopt);
    next.setDestinationPath(second);
    QStringList said;
    QObject::connect(&first, &DownloadItem::changed, [&] {
        const QString status = DownloadRowPresenter::statusText(first);
        if (said.isEmpty() || said.last() != status)
            said.append(status);
    });
    const QByteArray chunk = bytes(1'000'000, 'a');
    const qint64 size = 4 * chunk.size();
    std::optional<DownloadMove::Outcome> firstMoved;
    std::optional<DownloadMove::Outcome> nextMoved;
    DownloadMoveQueue queue([&] { return downloads.path(); });
    queue.move(first, pipe, u"report.bin"_s, size, [&](const DownloadMove::Outcome& outcome) {
        EXPECT_FALSE(nextMoved) << "the second file moved before the first";
        firstMoved = outcome;
    });
    queue.move(next, second, u"report.bin"_s, 1000, [&](const DownloadMove::Outcome& outcome) { nextMoved = outcome; });

    int writer = -1;
    ASSERT_TRUE(waitUntil([&] { return (writer = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK)) >= 0; }));
    ASSERT_EQ(::fcntl(writer, F_SETFL, 0), 0);
    ASSERT_TRUE(writeAll(writer, chunk));
    ASSERT_TRUE(waitUntil([&] { return first.moving() && first.moving()->copiedBytes == chunk.size(); }));
    EXPECT_EQ(DownloadRowPresenter::statusText(first), u"Moving to the Downloads folder: "_s
                  + DownloadRowPresenter::formattedBytes(chunk.size()) + u" of "_s + DownloadRowPresenter::formattedBytes(size));
    EXPECT_TRUE(DownloadRowPresenter::showsProgressBar(first));
    EXPECT_EQ(DownloadRowPresenter::progressFraction(first), 0.25);
    EXPECT_EQ(DownloadRowPresenter::action(first), std::nullopt) << "a file on its way has nothing to cancel";
    EXPECT_EQ(DownloadRowPresenter::statusText(next), u"Moving to the Downloads folder…"_s);
    EXPECT_TRUE(QDir(downloads.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty());

    // Held past the time a folder has to answer: the copy is under way, so it still says it moves.
    QElapsedTimer held;
    held.start();
    EXPECT_TRUE(waitUntil([&] { return held.elapsed() > 3 * FolderQuestion::answerWithin.count(); }));
    EXPECT_TRUE(first.moving() && first.moving()->folderAnswers);
    EXPECT_TRUE(next.moving() && next.moving()->folderAnswers);

    for (int i = 1; i < 4; ++i)
        ASSERT_TRUE(writeAll(writer, chunk));
    ::close(writer);
    ASSERT_TRUE(waitUntil([&] { return firstMoved && nextMoved; }));
    EXPECT_EQ(firstMoved->movedTo, QDir(downloads.path()).filePath(u"report.bin"_s)) << firstMoved->error.toStdString();
    EXPECT_EQ(nextMoved->movedTo, QDir(downloads.path()).filePath(u"report-2.bin"_s)) << nextMoved->error.toStdString();
    EXPECT_EQ(contents(*firstMoved->movedTo), chunk + chunk + chunk + chunk);
    EXPECT_EQ(contents(*nextMoved->movedTo), bytes(1000, 'A'));
    EXPECT_FALSE(QFileInfo::exists(pipe));
    EXPECT_FALSE(QFileInfo::exists(second));
    EXPECT_EQ(QDir(downloads.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              (QStringList{u"report-2.bin"_s, u"report.bin"_s}));
    EXPECT_FALSE(first.moving());
    EXPECT_FALSE(next.moving());

    EXPECT_TRUE(said.contains(u"Moving to the Downloads folder…"_s)) << said.join(u" | "_s).toStdString();
    for (const QString& status : std::as_const(said))
        EXPECT_FALSE(status.contains(u"does not answer"_s)) << status.toStdString();
}
