/*
 * Makes real changes in a temporary folder and waits for the watch to signal each of them. start()
 * gives either a watch or an errno value, so a failure to start is told apart from a quiet folder.
 */
#include <VelkDocuments/FolderWatch.h>

#include <support/WaitUntil.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;
using velk::documents::FolderWatch;

namespace {

void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST(FolderWatch, ReportsEntriesCreatedWrittenDeletedAndRenamed)
{
    QTemporaryDir dir;
    auto watch = FolderWatch::start(dir.path());
    ASSERT_TRUE(watch);
    // The watch comes back as a raw pointer that the caller must delete.
    std::unique_ptr<FolderWatch> owner(*watch);
    // Connected before the first write, so no signal of that write can be missed.
    QSignalSpy spy(owner.get(), &FolderWatch::changed);
    const QString path = dir.filePath(u"a.md"_s);

    write(path, "one");
    ASSERT_TRUE(velk::test::waitUntil([&] { return spy.count() > 0; })) << "create";
    // One change may raise several signals, so the steps ask for more than zero and start again
    // from an empty spy.
    spy.clear();
    write(path, "one more");
    ASSERT_TRUE(velk::test::waitUntil([&] { return spy.count() > 0; })) << "written in place";
    spy.clear();
    write(dir.filePath(u"b.tmp"_s), "two");
    ASSERT_TRUE(velk::test::waitUntil([&] { return spy.count() > 0; })) << "second file";
    spy.clear();
    ASSERT_TRUE(QFile::rename(dir.filePath(u"b.tmp"_s), dir.filePath(u"c.md"_s)));
    ASSERT_TRUE(velk::test::waitUntil([&] { return spy.count() > 0; })) << "rename";
    spy.clear();
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(velk::test::waitUntil([&] { return spy.count() > 0; })) << "delete";
}

TEST(FolderWatch, AMissingFolderGivesItsErrno)
{
    const auto watch = FolderWatch::start(u"/nonexistent/velk-folder"_s);
    ASSERT_FALSE(watch);
    EXPECT_EQ(watch.error(), ENOENT);
}

} // namespace
