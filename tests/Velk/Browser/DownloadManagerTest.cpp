/*
 * Runs downloads through a browser pane against loopback servers and checks what the download item
 * reports and which files end up on disk. The fixture points XDG_DOWNLOAD_DIR at a temporary
 * folder, where finished files are moved from the manager's writing folder.
 * DownloadManager::shared() is one object for the whole run, so tests compare its item count
 * before and after instead of expecting an empty list. Tests that look at a running transfer use a
 * server that holds back the rest of the body until release(). The first test calls the moving
 * step directly, without a browser.
 */
#include "BrowserFixture.h"
#include "HeldResponseServer.h"

#include <Velk/Browser/DownloadManager.h>
#include <Velk/Browser/DownloadMove.h>
#include <Velk/Browser/DownloadMoveWatch.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace velk;
using velk::test::BrowserFixture;
using velk::test::HeldResponseServer;
using velk::test::LoopbackHttpServer;
using velk::test::waitUntil;

namespace {

using Phase = DownloadItem::Phase;

// Downloads land in a folder of the test's own.
struct DownloadFixture : BrowserFixture {
    DownloadFixture()
        : m_savedFolder(qgetenv("XDG_DOWNLOAD_DIR"))
    {
        // The old value was read in the initializer list, before this overwrites it. The
        // destructor body puts it back before `folder` is destroyed, so the variable stops naming
        // the directory before the directory is removed.
        qputenv("XDG_DOWNLOAD_DIR", folder.path().toLocal8Bit());
    }
    ~DownloadFixture() { qputenv("XDG_DOWNLOAD_DIR", m_savedFolder); }

    // The suggested name is report.pdf whatever `path` is, so a test can tell a name taken from
    // the header from one taken from the address.
    void attachment(const QString& path, const QByteArray& body, int status = 200)
    {
        // Body and status are captured by value because the handler runs later, when the page is
        // requested, after this call has returned.
        pages[path] = [body, status](const LoopbackHttpServer::Request&) {
            LoopbackHttpServer::Reply reply;
            reply.status = status;
            reply.body = body;
            reply.headers = {{"Content-Type", "application/pdf"}, {"Content-Disposition", "attachment; filename=\"report.pdf\""}};
            return reply;
        };
    }

    // Opens `address` in a new pane and returns the download it turned into.
    DownloadItem* download(const QUrl& address)
    {
        DownloadManager& manager = DownloadManager::shared();
        // The shared manager may still list items of earlier tests, so a new download shows as
        // growth of the list, not as a list that is no longer empty.
        const qsizetype before = manager.items().size();
        terminal().browserController().open(address, false);
        // A null result means no download appeared in time; callers assert on it before they use
        // the item.
        if (!waitUntil([&] { return manager.items().size() > before; }))
            return nullptr;
        // Relies on the newest item being listed first, which the test with three downloads
        // checks.
        return manager.items().first();
    }

    // Waits for any final phase and compares the kind afterwards, so a download that ends in
    // another way fails at once and does not use up the whole wait.
    static bool ends(DownloadItem* item, Phase::Kind kind)
    {
        return waitUntil([&] { return item->phase().isFinal(); }) && item->phase().kind == kind;
    }

    // A file that cannot be opened reads as empty, so a missing file shows up as a mismatch only
    // against a body that is not empty.
    QByteArray saved(const QString& name) const
    {
        QFile file(QDir(folder.path()).filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir folder;

private:
    QByteArray m_savedFolder;
};

// The letters a to z repeated, so lost or misplaced bytes usually change the content. bytes(1000)
// ends in 'l' (999 % 26 = 11) and the next part starts at 'a' again, which makes the joint between
// two parts visible.
QByteArray bytes(int size)
{
    QByteArray data(size, '\0');
    for (int i = 0; i < size; ++i)
        data[i] = char('a' + i % 26);
    return data;
}

} // namespace

// The file is renamed where it can be and copied from another file system (/dev/shm, where it is
// one): either way the name is the suggested one or the first free counter, and no file is replaced.
TEST(DownloadManager, AFinishedFileMovesUnderTheSuggestedNameOrTheFirstFreeCounter)
{
    QTemporaryDir shared(u"/dev/shm/velk-test-XXXXXX"_s);
    QTemporaryDir local;
    QStringList writingFolders{local.path()};
    // Where /dev/shm cannot hold a folder, only the local folder is tried.
    if (shared.isValid())
        writingFolders.append(shared.path());
    for (const QString& writing : writingFolders) {
        // Each writing folder gets a new destination, so the names taken and the counters start
        // over.
        QTemporaryDir folder;
        for (const QString& taken : {u"report.pdf"_s, u"report-2.pdf"_s, u"README"_s, u"archive.tar.gz"_s, u".bashrc"_s}) {
            QFile file(QDir(folder.path()).filePath(taken));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("already there");
        }
        struct Case {
            QString suggested;
            QString saved;
        };
        // The counter goes before the last suffix, so archive.tar.gz becomes archive.tar-2.gz,
        // while the leading dot of .bashrc starts no suffix. With report.pdf and report-2.pdf
        // taken, 3 is the first free number. A slash becomes an underscore, and an empty name
        // becomes "download".
        const std::vector<Case> cases{
            {u"report.pdf"_s, u"report-3.pdf"_s},
            {u"notes.txt"_s, u"notes.txt"_s},
            {u"README"_s, u"README-2"_s},
            {u"archive.tar.gz"_s, u"archive.tar-2.gz"_s},
            {u"a/b.txt"_s, u"a_b.txt"_s},
            {u""_s, u"download"_s},
            {u"/"_s, u"_"_s},
            {u".bashrc"_s, u".bashrc-2"_s},
        };
        for (const Case& c : cases) {
            const QString written = QDir(writing).filePath(u"written"_s);
            QFile file(written);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // The content is the expected name, so reading the target back proves that this very
            // file arrived there.
            file.write(c.saved.toUtf8());
            // Closing writes out what QFile still buffers, so the move finds the whole content.
            file.close();
            DownloadMoveWatch watch;
            // safeName is given only the text, so the counter has to come from moveInto, which is
            // given the folder.
            const DownloadMove::Outcome moved =
                DownloadMove::moveInto(written, folder.path(), DownloadMove::safeName(c.suggested), watch);
            EXPECT_EQ(moved.movedTo, QDir(folder.path()).filePath(c.saved))
                << writing.toStdString() << " " << c.suggested.toStdString() << " " << moved.error.toStdString();
            EXPECT_FALSE(QFileInfo::exists(written));
            QFile saved(QDir(folder.path()).filePath(c.saved));
            EXPECT_TRUE(saved.open(QIODevice::ReadOnly));
            EXPECT_EQ(saved.readAll(), c.saved.toUtf8());
        }
        // The file that held the name first must still have its own content after all the moves.
        QFile kept(QDir(folder.path()).filePath(u"report.pdf"_s));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), "already there");
    }

    // Without an address, or with one that has no last path segment, the name falls back to
    // "download". A query is not part of the name.
    EXPECT_EQ(DownloadManager::initialFilename(std::nullopt), u"download"_s);
    EXPECT_EQ(DownloadManager::initialFilename(QUrl(u"http://127.0.0.1/"_s)), u"download"_s);
    EXPECT_EQ(DownloadManager::initialFilename(QUrl(u"http://127.0.0.1"_s)), u"download"_s);
    EXPECT_EQ(DownloadManager::initialFilename(QUrl(u"http://127.0.0.1/files/report.pdf?x=1"_s)), u"report.pdf"_s);
}

TEST(DownloadManager, WithoutXdgDownloadDirFilesGoToTheDesktopsDownloadFolder)
{
    velk::test::TempHome home;
    const QByteArray saved = qgetenv("XDG_DOWNLOAD_DIR");
    // With the variable gone the answer has to come from the home folder, which is a temporary one
    // here.
    qunsetenv("XDG_DOWNLOAD_DIR");
    EXPECT_EQ(DownloadManager::downloadsFolder(), QDir(home.path()).filePath(u"Downloads"_s));
    qputenv("XDG_DOWNLOAD_DIR", saved);
}

TEST(DownloadManager, AnAttachmentIsSavedUnderItsSuggestedName)
{
    DownloadFixture fixture;
    const QByteArray body = bytes(3000);
    fixture.attachment(u"/files/attachment"_s, body);

    DownloadItem* item = fixture.download(fixture.url(u"/files/attachment"_s));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->sourceURL(), fixture.url(u"/files/attachment"_s));
    EXPECT_TRUE(DownloadFixture::ends(item, Phase::Kind::completed)) << item->phase().message.toStdString();
    // The address ends in "attachment", so this name can only come from the Content-Disposition
    // header.
    EXPECT_EQ(item->filename(), u"report.pdf"_s);
    EXPECT_EQ(fixture.saved(u"report.pdf"_s), body);
    EXPECT_EQ(item->fractionCompleted(), 1.0);
    EXPECT_EQ(item->receivedBytes(), body.size());
    EXPECT_EQ(item->totalBytes(), body.size());
    EXPECT_FALSE(item->cancelAction);
}

// A move that fails (here the downloads folder is a file) keeps the file and names the reason.
TEST(DownloadManager, AMoveThatFailsKeepsTheFileAndSaysWhy)
{
    DownloadFixture fixture;
    const QString notAFolder = QDir(fixture.folder.path()).filePath(u"Downloads"_s);
    QFile blocker(notAFolder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Replaces the folder the fixture has set, and must happen before the download starts. The
    // fixture's destructor still restores the value from before the test, as it saved that one on
    // construction.
    qputenv("XDG_DOWNLOAD_DIR", notAFolder.toLocal8Bit());
    fixture.attachment(u"/files/attachment"_s, bytes(3000));

    DownloadItem* item = fixture.download(fixture.url(u"/files/attachment"_s));
    ASSERT_NE(item, nullptr);
    // The transfer itself succeeded, so the phase is completed; the failed move is told by the
    // place note alone.
    EXPECT_TRUE(DownloadFixture::ends(item, Phase::Kind::completed)) << item->phase().message.toStdString();
    EXPECT_EQ(item->destinationPath(), QDir(DownloadManager::writingFolder()).filePath(u"report.pdf"_s));
    ASSERT_TRUE(item->placeNote());
    EXPECT_TRUE(item->placeNote()->startsWith(u"The file could not be moved to the Downloads folder: "_s))
        << item->placeNote()->toStdString();
    // The start and the end of the note are compared; the reason between them is left open.
    EXPECT_TRUE(item->placeNote()->endsWith(u" Kept in "_s + DownloadManager::writingFolder() + u'.'));
    EXPECT_TRUE(QFileInfo::exists(*item->destinationPath()));
}

TEST(DownloadManager, ADownloadOfUnknownLengthKeepsItsTotalUnknownWhileItRuns)
{
    DownloadFixture fixture;
    const QByteArray first = bytes(1024);
    const QByteArray rest = bytes(3000);
    // The chunk sizes are hexadecimal: 400 is the 1024 bytes of `first`, bb8 the 3000 of `rest`,
    // and the chunk of size 0 ends the body. Changing either size means changing its prefix too.
    // No Content-Length is sent, so the client cannot know the total.
    HeldResponseServer server("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nTransfer-Encoding: chunked\r\n"
                              "Content-Disposition: attachment; filename=\"data.bin\"\r\nConnection: close\r\n\r\n",
                              "400\r\n" + first + "\r\n", "bb8\r\n" + rest + "\r\n0\r\n\r\n");

    DownloadItem* item = fixture.download(server.url(u"/files/chunked"_s));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(waitUntil([&] { return item->receivedBytes() == first.size(); }));
    EXPECT_EQ(item->totalBytes(), -1);
    EXPECT_EQ(item->phase(), Phase::inProgress());
    EXPECT_TRUE(DownloadManager::shared().hasActiveDownloads());

    server.release();
    EXPECT_TRUE(DownloadFixture::ends(item, Phase::Kind::completed)) << item->phase().message.toStdString();
    // Only body bytes count, 1024 + 3000 = 4024, without the chunk framing.
    EXPECT_EQ(item->receivedBytes(), first.size() + rest.size());
    EXPECT_EQ(item->fractionCompleted(), 1.0);
    EXPECT_EQ(fixture.saved(u"data.bin"_s), first + rest);
}

TEST(DownloadManager, ASlowBodyReportsProgressBeforeItCompletes)
{
    DownloadFixture fixture;
    const QByteArray first = bytes(1000);
    const QByteArray rest = bytes(3000);
    // Content-Length must equal the two parts together, 1000 + 3000.
    HeldResponseServer server("HTTP/1.1 200 OK\r\nContent-Type: application/pdf\r\nContent-Length: 4000\r\n"
                              "Content-Disposition: attachment; filename=\"report.pdf\"\r\nConnection: close\r\n\r\n",
                              first, rest);

    DownloadItem* item = fixture.download(server.url(u"/files/slow"_s));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(waitUntil([&] { return item->receivedBytes() == first.size() && item->totalBytes() == 4000; }));
    // 1000 / 4000 is 0.25, which a double holds exactly, so comparing for equality works.
    EXPECT_EQ(item->fractionCompleted(), 0.25);
    EXPECT_EQ(item->phase(), Phase::inProgress());

    server.release();
    EXPECT_TRUE(DownloadFixture::ends(item, Phase::Kind::completed)) << item->phase().message.toStdString();
    EXPECT_EQ(fixture.saved(u"report.pdf"_s), first + rest);
}

TEST(DownloadManager, AnAttachmentAnsweredWith404IsShownNotSaved)
{
    DownloadFixture fixture;
    fixture.attachment(u"/files/missing"_s, "not here", 404);
    const qsizetype before = DownloadManager::shared().items().size();

    // Opens the page directly because download() would wait for an item that must not appear. The
    // checks for its absence make sense only once the load has ended.
    BrowserController& controller = fixture.terminal().browserController();
    controller.open(fixture.url(u"/files/missing"_s), false);
    ASSERT_TRUE(BrowserFixture::loaded(controller));
    EXPECT_EQ(controller.currentURLString(), fixture.url(u"/files/missing"_s).toString());
    EXPECT_EQ(DownloadManager::shared().items().size(), before);
    EXPECT_TRUE(QDir(fixture.folder.path()).isEmpty());
}

TEST(DownloadManager, ThreeDownloadsOfOneNameGetThreeFiles)
{
    DownloadFixture fixture;
    const QByteArray first = bytes(1000);
    const QByteArray rest = bytes(1000);
    HeldResponseServer server("HTTP/1.1 200 OK\r\nContent-Type: application/pdf\r\nContent-Length: 2000\r\n"
                              "Content-Disposition: attachment; filename=\"report.pdf\"\r\nConnection: close\r\n\r\n",
                              first, rest);

    // All three are running, and none of their files is complete, before the first one ends.
    std::vector<DownloadItem*> items;
    for (int i = 0; i < 3; ++i)
        items.push_back(fixture.download(server.url(u"/files/report"_s)));
    ASSERT_TRUE(waitUntil([&] { return server.answered() == 3; }));
    server.release();

    QStringList names;
    for (DownloadItem* item : items) {
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(DownloadFixture::ends(item, Phase::Kind::completed)) << item->phase().message.toStdString();
        names.append(item->filename());
    }
    // Each file is moved as it ends, in whatever order they end.
    names.sort();
    // Sorted by character, '-' comes before '.', so the name without a counter is last.
    EXPECT_EQ(names, (QStringList{u"report-2.pdf"_s, u"report-3.pdf"_s, u"report.pdf"_s}));
    for (const QString& name : names)
        EXPECT_EQ(fixture.saved(name), first + rest) << name.toStdString();
    EXPECT_EQ(DownloadManager::shared().items().first(), items.back()) << "the newest download comes first";
}

TEST(DownloadManager, ACancelledDownloadStaysCancelled)
{
    DownloadFixture fixture;
    HeldResponseServer server("HTTP/1.1 200 OK\r\nContent-Type: application/pdf\r\nContent-Length: 4000\r\n"
                              "Content-Disposition: attachment; filename=\"report.pdf\"\r\nConnection: close\r\n\r\n",
                              bytes(1000), bytes(3000));

    DownloadItem* item = fixture.download(server.url(u"/files/long"_s));
    ASSERT_NE(item, nullptr);
    // Waits until a quarter has arrived, so the cancel hits a transfer that is under way.
    ASSERT_TRUE(waitUntil([&] { return item->fractionCompleted() == 0.25; }));
    DownloadManager::shared().cancel(*item);
    EXPECT_EQ(item->phase(), Phase::cancelled()) << "at once";
    EXPECT_FALSE(item->cancelAction);

    // The transfer's own end comes later and changes nothing; the rest of the body is not wanted.
    EXPECT_TRUE(waitUntil([&] { return server.hungUp() == 1; }));
    // Must follow the wait above: release() marks the answered sockets as finished, and a finished
    // socket that disconnects is no longer counted as hung up.
    server.release();
    EXPECT_TRUE(waitUntil([&] { return !QDir(DownloadManager::writingFolder()).exists(u"report.pdf"_s); }));
    EXPECT_TRUE(QDir(fixture.folder.path()).isEmpty());
    EXPECT_EQ(item->phase(), Phase::cancelled());
    EXPECT_EQ(item->fractionCompleted(), 0.25);

    EXPECT_TRUE(DownloadManager::shared().hasFinishedDownloads());
    // A cancelled download counts as finished, so clearing removes it along with finished items of
    // earlier tests. After this `item` is only compared as a pointer.
    DownloadManager::shared().clearFinished();
    EXPECT_FALSE(DownloadManager::shared().items().contains(item));
    EXPECT_FALSE(DownloadManager::shared().hasFinishedDownloads());
}
