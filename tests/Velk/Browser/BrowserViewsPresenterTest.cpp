// The decisions of the browser's downloads popover and its rows, without widgets.
#include <Velk/Browser/DownloadItem.h>
#include <Velk/Browser/DownloadRowPresenter.h>
#include <Velk/Browser/DownloadsPopoverSide.h>
#include <Velk/Shell/Palette.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

using Kind = DownloadItem::Phase::Kind;

// Runs the phases against different byte counts, because the status text depends on both. The
// colours are checked after the loop, on items of their own.
TEST(DownloadRowPresenter, EachPhaseHasItsIconColourActionAndStatus)
{
    struct Case {
        DownloadItem::Phase phase;
        qint64 received, total;
        QString icon, status;
        std::optional<DownloadRowPresenter::Action> action;
        bool bar;
    };
    const QString kilo = DownloadRowPresenter::formattedBytes(1500);
    const QString mega = DownloadRowPresenter::formattedBytes(3'000'000);
    // A total of -1 means unknown. In progress, no bytes read "Starting…", 1500 bytes of an
    // unknown total show just that amount, and only a known total adds "of" and a bar. A completed
    // file shows its size, or "Completed" if no bytes were counted. Failed and cancelled rows
    // ignore the counts and offer no action.
    for (const Case& c : {
             Case{DownloadItem::Phase::inProgress(), 0, -1, u"arrow.down.circle"_s, u"Starting…"_s,
                  DownloadRowPresenter::Action::cancel, false},
             Case{DownloadItem::Phase::inProgress(), 1500, -1, u"arrow.down.circle"_s, kilo,
                  DownloadRowPresenter::Action::cancel, false},
             Case{DownloadItem::Phase::inProgress(), 1500, 3'000'000, u"arrow.down.circle"_s, kilo + u" of "_s + mega,
                  DownloadRowPresenter::Action::cancel, true},
             Case{DownloadItem::Phase::completed(), 0, -1, u"doc.fill"_s, u"Completed"_s,
                  DownloadRowPresenter::Action::showInFileManager, false},
             Case{DownloadItem::Phase::completed(), 1500, 1500, u"doc.fill"_s, kilo,
                  DownloadRowPresenter::Action::showInFileManager, false},
             Case{DownloadItem::Phase::failed(u"Server returned 404"_s), 0, -1, u"exclamationmark.circle"_s,
                  u"Server returned 404"_s, std::nullopt, false},
             Case{DownloadItem::Phase::cancelled(), 10, 100, u"slash.circle"_s, u"Cancelled"_s, std::nullopt, false},
         }) {
        DownloadItem item(u"report.pdf"_s, std::nullopt);
        item.setTotalBytes(c.total);
        // The condition keeps an unknown total of -1 out of the division. For 1500 of 3'000'000
        // bytes the fraction is 0.0005.
        item.setProgress(c.total > 0 ? double(c.received) / double(c.total) : 0, c.received);
        item.setPhase(c.phase);
        EXPECT_EQ(DownloadRowPresenter::iconSymbol(c.phase.kind), c.icon);
        EXPECT_EQ(DownloadRowPresenter::statusText(item), c.status);
        EXPECT_EQ(DownloadRowPresenter::action(item), c.action);
        EXPECT_EQ(DownloadRowPresenter::showsProgressBar(item), c.bar) << c.status.toStdString();
    }
    // The rows above compare with formattedBytes() itself, so this line is what pins the format:
    // units go by thousands, where steps of 1024 would give about 1.46.
    EXPECT_EQ(kilo, u"1.5 kB"_s);
    // Addresses are compared, not colour values: the function has to return a reference to the
    // palette entry itself, and two entries that happen to look alike still count as different.
    EXPECT_EQ(&DownloadRowPresenter::iconColor(Kind::inProgress), &Palette::attention());
    EXPECT_EQ(&DownloadRowPresenter::iconColor(Kind::failed), &Palette::negative());
    DownloadItem failed(u"report.pdf"_s, std::nullopt);
    failed.setPhase(DownloadItem::Phase::failed(u"Failed"_s));
    EXPECT_EQ(&DownloadRowPresenter::statusColor(failed), &Palette::negative());
    DownloadItem completed(u"report.pdf"_s, std::nullopt);
    completed.setProgress(1, 1500);
    completed.setPhase(DownloadItem::Phase::completed());
    EXPECT_EQ(&DownloadRowPresenter::statusColor(completed), &Palette::textSecondary());
    // A finished file kept out of the downloads folder says why and where in place of its size.
    completed.setPlaceNote(u"The Downloads folder does not answer. Kept in /data/Velk/Downloads."_s);
    // The phase is still completed, so the note alone has changed both the text and its colour,
    // which was the secondary one just before.
    EXPECT_EQ(DownloadRowPresenter::statusText(completed), *completed.placeNote());
    EXPECT_EQ(&DownloadRowPresenter::statusColor(completed), &Palette::negative());
    EXPECT_EQ(DownloadRowPresenter::actionHelp(DownloadRowPresenter::Action::showInFileManager),
              u"Show in file manager"_s);
    EXPECT_EQ(DownloadRowPresenter::actionHelp(DownloadRowPresenter::Action::cancel), u"Cancel download"_s);
}

// A finished transfer on its way into the downloads folder says where its move stands, with the copy's
// bar while it copies, and offers nothing to cancel.
TEST(DownloadRowPresenter, AFileOnItsWaySaysWhereItsMoveStands)
{
    struct Case {
        DownloadItem::Moving moving;
        QString status;
        bool bar;
        double fraction;
        bool warns;
    };
    const QString kept = u"/data/Velk/Downloads"_s;
    // The first value says whether the folder answers, followed by the bytes copied and the total.
    // With nothing copied there is no bar yet, and 750'000 of 3'000'000 gives 0.25. When the
    // folder stops answering the bar goes, though the fraction stays at 0.25, and the text takes
    // the warning colour.
    for (const Case& c : {
             Case{{true, 0, 3'000'000}, u"Moving to the Downloads folder…"_s, false, 0, false},
             Case{{true, 750'000, 3'000'000},
                  u"Moving to the Downloads folder: "_s + DownloadRowPresenter::formattedBytes(750'000) + u" of "_s
                      + DownloadRowPresenter::formattedBytes(3'000'000),
                  true, 0.25, false},
             Case{{false, 750'000, 3'000'000},
                  u"The Downloads folder does not answer. Kept in "_s + kept + u" until it does."_s, false, 0.25, true},
         }) {
        DownloadItem item(u"report.pdf"_s, std::nullopt);
        // The waiting message names the folder only, so the file name has to be cut off this path.
        item.setDestinationPath(kept + u"/report.pdf"_s);
        item.setTotalBytes(3'000'000);
        // The transfer itself is complete, with a fraction of 1, so the 0 and 0.25 expected below
        // can only come from the move.
        item.setProgress(1, 3'000'000);
        item.setMoving(c.moving);
        EXPECT_EQ(DownloadRowPresenter::statusText(item), c.status);
        EXPECT_EQ(DownloadRowPresenter::showsProgressBar(item), c.bar) << c.status.toStdString();
        EXPECT_EQ(DownloadRowPresenter::progressFraction(item), c.fraction) << c.status.toStdString();
        EXPECT_EQ(&DownloadRowPresenter::statusColor(item), c.warns ? &Palette::negative() : &Palette::textSecondary());
        // The icon checked next is that of a download in progress, a phase that otherwise offers
        // cancel; the move is what takes the action away.
        EXPECT_EQ(DownloadRowPresenter::action(item), std::nullopt);
        EXPECT_EQ(DownloadRowPresenter::iconSymbol(item.phase().kind), u"arrow.down.circle"_s);
    }
}

// A click opens only a finished file, and one that could run as a program only in the file manager.
TEST(DownloadRowPresenter, AClickOpensFinishedDocumentsAndOnlyShowsProgramsInTheFileManager)
{
    QTemporaryDir folder;
    // Writes a real file and returns its path. The QFile closes when the lambda returns, so the
    // content is flushed before opening() is asked about it.
    const auto saved = [&](const QString& name, const QByteArray& content) {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return file.fileName();
    };
    struct Case {
        QString path;
        DownloadItem::Phase phase;
        DownloadRowPresenter::Opening opening;
    };
    // No file is given execute permission, so a program has to be recognised without it. "tool"
    // has no extension either, which leaves its content, starting with the ELF signature. That
    // literal is split after \x7f because a hex escape runs on over hex digits and would take in
    // the E. The last two rows are plain text and are refused for their phase alone.
    for (const Case& c : {
             Case{saved(u"notes.txt"_s, "plain words\n"), DownloadItem::Phase::completed(),
                  DownloadRowPresenter::Opening::open},
             Case{saved(u"install.sh"_s, "#!/bin/sh\necho hi\n"), DownloadItem::Phase::completed(),
                  DownloadRowPresenter::Opening::reveal},
             Case{saved(u"app.desktop"_s, "[Desktop Entry]\nType=Application\nExec=true\n"),
                  DownloadItem::Phase::completed(), DownloadRowPresenter::Opening::reveal},
             Case{saved(u"tool"_s, QByteArray("\x7f" "ELF\x02\x01\x01", 7) + QByteArray(64, '\0')),
                  DownloadItem::Phase::completed(), DownloadRowPresenter::Opening::reveal},
             Case{saved(u"half.txt"_s, "half"), DownloadItem::Phase::inProgress(), DownloadRowPresenter::Opening::none},
             Case{saved(u"bad.txt"_s, "bad"), DownloadItem::Phase::failed(u"Failed"_s), DownloadRowPresenter::Opening::none},
         }) {
        DownloadItem item(QFileInfo(c.path).fileName(), std::nullopt);
        item.setDestinationPath(c.path);
        item.setPhase(c.phase);
        EXPECT_EQ(DownloadRowPresenter::opening(item), c.opening) << c.path.toStdString();
    }
    // Completed, but with no destination path set, so there is nothing to open or to show.
    DownloadItem unsaved(u"x"_s, std::nullopt);
    unsaved.setPhase(DownloadItem::Phase::completed());
    EXPECT_EQ(DownloadRowPresenter::opening(unsaved), DownloadRowPresenter::Opening::none);
}

// The pane's toolbar, and with it the button, is at the bottom of the window: a popover opens
// where it fits within the window, whichever side that is.
TEST(DownloadsPopoverSide, ThePopoverOpensWhereItFitsWithinTheWindow)
{
    using Side = PopoverPlacement::Side;
    // The window spans 200 to 800 from top to bottom. The check after the loop uses a window
    // reaching down to 1200 on a screen that ends at 1080: the button ends at 1026, so only 54 are
    // left below it, too few for 120, although the window alone would offer 174.
    const QRect screen(0, 0, 1920, 1080);
    const QRect window(400, 200, 1000, 600);
    struct Case {
        const char* what;
        QRect button;
        int height;
        Side side;
    };
    // With the button at 760 to 786 only 14 are left below and 560 above, so even the short
    // popover goes up. At 480 there are 280 above and 294 below; both would do, and below is
    // preferred. A height of 500 fits neither side in the last two rows, so the larger room wins:
    // 400 above against 174 below, then 100 against 474.
    for (const Case& c : {
             Case{"short, at the window's bottom", QRect(1300, 760, 26, 26), 120, Side::above},
             Case{"long, at the window's bottom", QRect(1300, 760, 26, 26), 400, Side::above},
             Case{"short, at the window's top", QRect(1300, 210, 26, 26), 120, Side::below},
             Case{"short, in the window's middle", QRect(1300, 480, 26, 26), 120, Side::below},
             Case{"too tall for either side, more room above", QRect(1300, 600, 26, 26), 500, Side::above},
             Case{"too tall for either side, more room below", QRect(1300, 300, 26, 26), 500, Side::below},
         }) {
        EXPECT_EQ(downloadsPopoverSide(c.button, c.height, 6, window, screen), c.side) << c.what;
    }
    // A window taller than the screen's free area: the screen's edge counts.
    EXPECT_EQ(downloadsPopoverSide(QRect(100, 1000, 26, 26), 120, 6, QRect(0, 0, 800, 1200), screen), Side::above);

    // Along the side too it stays within the window where it fits there, else within the screen.
    EXPECT_EQ(downloadsPopoverArea(QSize(342, 120), window, screen), window);
    // The window starts 200 left of the screen, so its visible part is 0 to 800, which is wide
    // enough for 342. The area is that part, not the whole window.
    EXPECT_EQ(downloadsPopoverArea(QSize(342, 120), QRect(-200, 100, 1000, 600), screen), QRect(0, 100, 800, 600));
    // A height of 700 exceeds the window's 600, so the whole screen becomes the area.
    EXPECT_EQ(downloadsPopoverArea(QSize(342, 700), window, screen), screen);
    // Here the width decides: 342 does not fit into a window 300 wide, although the height would.
    EXPECT_EQ(downloadsPopoverArea(QSize(342, 120), QRect(400, 200, 300, 600), screen), screen);
}

} // namespace
} // namespace velk
