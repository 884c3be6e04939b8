// The Markdown pane's model on real files in temporary folders, on a private session bus.
#include "FakeFileManager.h"

#include <Velk/Documents/MarkdownController.h>
#include <Velk/Sessions/FolderQuestion.h>
#include <VelkDocuments/Log.h>

#include <support/LogCapture.h>
#include <support/WaitUntil.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

using Status = MarkdownController::Status;

class MarkdownControllerTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    QUrl url(const QString& name) const { return QUrl::fromLocalFile(path(name)); }

    // Writes the file whole, in place.
    void write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    // Saves as editors do: a new file renamed over the old one.
    void replace(const QString& name, const QByteArray& bytes) const
    {
        write(name + u".tmp"_s, bytes);
        ASSERT_EQ(::rename(QFile::encodeName(path(name + u".tmp"_s)).constData(),
                           QFile::encodeName(path(name)).constData()),
                  0);
    }
    // The text of the first block shown.
    QString shownText() const
    {
        QString text;
        if (!controller.blocks().isEmpty())
            for (const documents::StyledRun& run : controller.blocks().first().view.text)
                text += run.text;
        return text;
    }
    bool shows(const QString& text) const
    {
        return test::waitUntil([&] { return controller.status() == Status::idle() && shownText() == text; });
    }
    // Lets every read that was started finish and hand its result over, whether it is used or not.
    static void settle()
    {
        FolderQuestion::waitForRunningQuestions();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    QTemporaryDir dir;
    MarkdownController controller;
};

TEST_F(MarkdownControllerTest, AFileCreatedAfterOpeningIsShown)
{
    controller.open(url(u"plan.md"_s));
    EXPECT_EQ(controller.path(), url(u"plan.md"_s));
    EXPECT_TRUE(test::waitUntil([&] { return controller.status() == Status::waitingForCreate(url(u"plan.md"_s)); }));
    EXPECT_TRUE(controller.blocks().isEmpty());
    write(u"plan.md"_s, "# Plan\n");
    EXPECT_TRUE(shows(u"Plan"_s));
}

TEST_F(MarkdownControllerTest, DeletingTheFileWaitsForItAndARecreatedFileIsShown)
{
    write(u"plan.md"_s, "# First\n");
    controller.open(url(u"plan.md"_s));
    ASSERT_TRUE(shows(u"First"_s));
    ASSERT_TRUE(QFile::remove(path(u"plan.md"_s)));
    EXPECT_TRUE(test::waitUntil([&] { return controller.status() == Status::waitingForCreate(url(u"plan.md"_s)); }));
    EXPECT_TRUE(controller.blocks().isEmpty());
    write(u"plan.md"_s, "# Second\n");
    EXPECT_TRUE(shows(u"Second"_s));
}

TEST_F(MarkdownControllerTest, SavesByRenameAndInPlaceAreShownAndABurstOfSavesReadsOnce)
{
    write(u"plan.md"_s, "# One\n");
    controller.open(url(u"plan.md"_s));
    ASSERT_TRUE(shows(u"One"_s));
    replace(u"plan.md"_s, "# Two\n");
    ASSERT_TRUE(shows(u"Two"_s));
    write(u"plan.md"_s, "# Three, longer\n");
    ASSERT_TRUE(shows(u"Three, longer"_s));

    QSignalSpy changes(&controller, &MarkdownController::blocksChanged);
    for (int save = 3; save <= 8; ++save)
        replace(u"plan.md"_s, "# Save " + QByteArray::number(save) + "\n");
    ASSERT_TRUE(shows(u"Save 8"_s));
    settle();
    EXPECT_EQ(changes.count(), 1) << "the burst was read once, after its last save";
}

TEST_F(MarkdownControllerTest, SavingAnotherFileOfTheFolderReadsNothing)
{
    write(u"plan.md"_s, "# Plan\n");
    controller.open(url(u"plan.md"_s));
    ASSERT_TRUE(shows(u"Plan"_s));
    QSignalSpy changes(&controller, &MarkdownController::blocksChanged);
    // Another entry of the folder changes; the open file is as last read, so it is not read again.
    // (No wait for an event can tell this apart; a slow machine can only make this pass wrongly.)
    write(u"other.md"_s, "# Other\n");
    EXPECT_FALSE(test::waitUntil([&] { return changes.count() > 0; }, std::chrono::milliseconds(500)));
    EXPECT_EQ(shownText(), u"Plan"_s);
}

TEST_F(MarkdownControllerTest, InvalidUtf8ShowsTheReadErrorUntilTheFileIsFixed)
{
    write(u"plan.md"_s, "caf\xe9\n");
    controller.open(url(u"plan.md"_s));
    EXPECT_TRUE(test::waitUntil([&] {
        return controller.status() == Status::readError(url(u"plan.md"_s), u"The file isn't valid UTF-8 text."_s);
    }));
    EXPECT_TRUE(controller.blocks().isEmpty());
    replace(u"plan.md"_s, "# Fixed\n");
    EXPECT_TRUE(shows(u"Fixed"_s));
}

TEST_F(MarkdownControllerTest, DevicesAndFifosGiveTheErrorAtOnce)
{
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(u"pipe"_s)).constData(), 0600), 0);
    for (const QUrl& target : {QUrl::fromLocalFile(u"/dev/zero"_s), url(u"pipe"_s)}) {
        SCOPED_TRACE(target.toString().toStdString());
        controller.open(target);
        EXPECT_TRUE(test::waitUntil(
            [&] { return controller.status() == Status::readError(target, u"Not a regular file."_s); }));
    }
}

TEST_F(MarkdownControllerTest, OpeningBWhileAIsLoadingEndsOnB)
{
    write(u"a.md"_s, "# A\n");
    write(u"b.md"_s, "# B\n");
    // Nothing is handed back before the event loop runs, so A's read is still in flight.
    controller.open(url(u"a.md"_s));
    controller.open(url(u"b.md"_s));
    ASSERT_TRUE(shows(u"B"_s));
    settle();
    EXPECT_EQ(shownText(), u"B"_s);
    EXPECT_EQ(controller.path(), url(u"b.md"_s));
}

TEST_F(MarkdownControllerTest, AReadOvertakenByACloseOrAVanishedFileWritesNothing)
{
    write(u"a.md"_s, "# A\n");
    controller.open(url(u"a.md"_s));
    controller.close();
    settle();
    EXPECT_EQ(controller.path(), std::nullopt);
    EXPECT_TRUE(controller.blocks().isEmpty());
    EXPECT_EQ(controller.status(), Status::idle());

    controller.open(url(u"a.md"_s));
    ASSERT_TRUE(QFile::remove(path(u"a.md"_s)));
    controller.reload();
    settle();
    EXPECT_EQ(controller.status(), Status::waitingForCreate(url(u"a.md"_s)));
    EXPECT_TRUE(controller.blocks().isEmpty()) << "the vanished file's text does not come back";
}

TEST_F(MarkdownControllerTest, AFolderThatDoesNotExistIsLoggedAndNeverWatched)
{
    test::LogCapture log("velk.documents");
    const QUrl missing = QUrl::fromLocalFile(path(u"nowhere/plan.md"_s));
    controller.open(missing);
    EXPECT_TRUE(test::waitUntil([&] { return controller.status() == Status::waitingForCreate(missing); }));
    settle();
    EXPECT_TRUE(log.contains(u"markdown watcher: failed to open dir "_s + path(u"nowhere"_s) + u": errno=2"_s))
        << log.lines().join(u'\n').toStdString();
}

// The inotify instances this process holds: each is a descriptor on an anonymous inode of that name.
qsizetype inotifyInstances()
{
    qsizetype held = 0;
    for (const QString& fd : QDir(u"/proc/self/fd"_s).entryList(QDir::NoDotAndDotDot | QDir::System)) {
        std::error_code error;
        if (std::filesystem::read_symlink("/proc/self/fd/" + fd.toStdString(), error) == "anon_inode:inotify")
            ++held;
    }
    return held;
}

TEST_F(MarkdownControllerTest, ManyOpensHoldAWatchOrTwoAndLeaveNoDescriptorBehind)
{
    // The user's inotify instances are few (128 by default) and shared by all of their programs: a
    // burst of opens must not take one for each, not even for the moment before their reads are
    // handed over.
    const qsizetype others = inotifyInstances();
    const auto descriptors = [] { return QDir(u"/proc/self/fd"_s).entryList(QDir::NoDotAndDotDot | QDir::System).size(); };
    write(u"a.md"_s, "# A\n");
    write(u"b.md"_s, "# B\n");
    const auto openMany = [&] {
        for (int open = 0; open < 100; ++open)
            controller.open(url(open % 2 ? u"a.md"_s : u"b.md"_s));
        controller.open(url(u"a.md"_s));
        // Every read has run; none has been handed over, which takes the event loop.
        FolderQuestion::waitForRunningQuestions();
        EXPECT_LE(inotifyInstances() - others, 2);
        EXPECT_TRUE(shows(u"A"_s));
        settle();
    };
    // The first round also starts the reader threads, which keep a descriptor or two of their own.
    openMany();
    const qsizetype before = descriptors();
    openMany();
    EXPECT_EQ(descriptors(), before);
    EXPECT_EQ(inotifyInstances() - others, 1) << "the last file's watch";
    // The last watch still reports.
    replace(u"a.md"_s, "# Again\n");
    EXPECT_TRUE(shows(u"Again"_s));
}

TEST_F(MarkdownControllerTest, CopySourcePutsTheFileOnTheClipboardUnlessItIsEmpty)
{
    int copied = 0;
    const auto copy = [&] { controller.copySource([&copied] { ++copied; }); };
    copy();
    settle();
    EXPECT_EQ(copied, 0) << "nothing open";
    write(u"empty.md"_s, "");
    controller.open(url(u"empty.md"_s));
    QGuiApplication::clipboard()->setText(u"before"_s);
    copy();
    settle();
    EXPECT_EQ(copied, 0);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"before"_s);

    write(u"plan.md"_s, "# Plan\n\nText on *disk*.\n");
    controller.open(url(u"plan.md"_s));
    copy();
    EXPECT_TRUE(test::waitUntil([&] { return copied == 1; }));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"# Plan\n\nText on *disk*.\n"_s);
}

TEST_F(MarkdownControllerTest, EveryOpenFirstClosesTheOtherPanes)
{
    int closed = 0;
    controller.setCloseOtherPanes([&closed] { ++closed; });
    controller.open(url(u"a.md"_s), u"Feature spec"_s);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(controller.displayName(), u"Feature spec"_s);
    controller.open(url(u"b.md"_s));
    EXPECT_EQ(closed, 2);
    EXPECT_EQ(controller.displayName(), std::nullopt);
}

TEST_F(MarkdownControllerTest, RevealAsksTheFileManagerToShowTheFile)
{
    FakeFileManager fileManager;
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"fake-file-manager"_s);
    ASSERT_TRUE(bus.registerObject(u"/org/freedesktop/FileManager1"_s, &fileManager, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(bus.registerService(u"org.freedesktop.FileManager1"_s));

    controller.open(url(u"later.md"_s));
    controller.revealInFinder();
    settle();
    write(u"later.md"_s, "# Here\n");
    controller.revealInFinder();
    EXPECT_TRUE(test::waitUntil([&] { return !fileManager.shown.isEmpty(); }));
    EXPECT_EQ(fileManager.shown, (QList<QStringList>{{url(u"later.md"_s).toString()}}))
        << "a missing file is not revealed";

    bus.unregisterService(u"org.freedesktop.FileManager1"_s);
    QDBusConnection::disconnectFromBus(u"fake-file-manager"_s);
}

} // namespace
} // namespace velk
