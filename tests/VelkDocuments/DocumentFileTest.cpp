/*
 * Checks that a document is either read whole or refused with a readable reason, and that a stamp
 * tells one state of a path from the next. read() returns the bytes with their stamp, while
 * stampOf() gives a stamp alone for later comparison. The test files are made in temporary folders
 * that go away with the test.
 */
#include <VelkDocuments/DocumentFile.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using velk::documents::DocumentFile;

namespace {

// Replaces an existing file of that name. The bytes are flushed when the QFile goes out of scope,
// so callers can read the path at once. The open is checked with EXPECT because a fatal assertion
// cannot be used in a function that returns a value.
QString write(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

TEST(DocumentFile, ReadsARegularUtf8FileWithTheStampOfWhatWasRead)
{
    QTemporaryDir dir;
    const QString path = write(dir, u"notes.md"_s, "# Caf\xc3\xa9\n");
    const auto file = DocumentFile::read(path);
    ASSERT_TRUE(file) << file.error().toStdString();
    EXPECT_EQ(file->utf8, QByteArray("# Caf\xc3\xa9\n"));
    EXPECT_EQ(file->stamp, DocumentFile::stampOf(path));
    // The size is in bytes: seven characters, with the accented one taking two.
    EXPECT_EQ(file->stamp.size, 8);
}

TEST(DocumentFile, ARenamedReplacementChangesTheStampEvenWithinOneClockTick)
{
    QTemporaryDir dir;
    const QString path = write(dir, u"notes.md"_s, "old");
    const auto before = DocumentFile::stampOf(path);
    // "new" is as long as "old" and may carry the same time, so neither can be relied on to tell
    // them apart. Both files exist before the rename, so they cannot share an inode.
    write(dir, u"notes.md.tmp"_s, "new");
    ASSERT_EQ(::rename(QFile::encodeName(dir.filePath(u"notes.md.tmp"_s)).constData(),
                       QFile::encodeName(path).constData()), 0);
    EXPECT_NE(DocumentFile::stampOf(path), before);
    EXPECT_EQ(DocumentFile::stampOf(dir.filePath(u"gone.md"_s)), std::nullopt);
}

// Files an agent may name that must not block the reader or fill memory: each is refused at once.
TEST(DocumentFile, RefusesWhatIsNotASmallRegularTextFile)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(u"pipe"_s);
    // Opening a pipe for a blocking read waits for a writer, so a reader that did so would hang
    // here instead of failing.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Sparse: nine MiB on paper, nothing on disk.
    const QString huge = dir.filePath(u"huge.log"_s);
    ASSERT_EQ(::truncate(QFile::encodeName(write(dir, u"huge.log"_s, "x")).constData(), 9 * 1024 * 1024), 0);
    const struct Case {
        const char* name;
        QString path;
        QString error;
    } cases[] = {
        {"device", u"/dev/zero"_s, u"Not a regular file."_s},
        {"fifo without a writer", fifo, u"Not a regular file."_s},
        {"folder", dir.path(), u"Not a regular file."_s},
        {"over 8 MiB", huge, u"The file is larger than 8 MiB."_s},
        {"invalid UTF-8", write(dir, u"bad.md"_s, "caf\xe9 \xff"), u"The file isn't valid UTF-8 text."_s},
        {"missing", dir.filePath(u"missing.md"_s), u"No such file or directory"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = DocumentFile::read(c.path);
        ASSERT_FALSE(file);
        EXPECT_EQ(file.error(), c.error);
    }
}

TEST(DocumentFile, AFileOfExactlyTheLimitIsRead)
{
    QTemporaryDir dir;
    // The limit is inclusive: a file of this size passes, and the nine MiB one above does not.
    const QString path = write(dir, u"big.md"_s, QByteArray(DocumentFile::maximumSize, 'a'));
    const auto file = DocumentFile::read(path);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->utf8.size(), DocumentFile::maximumSize);
}

} // namespace
