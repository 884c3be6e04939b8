/*
 * Turns a DownloadItem's phase, byte counts, move state and place note into what a row shows and
 * offers. The functions keep no state and read the item at each call, so a caller asks again after
 * every change. While the phase is in progress, a move into the downloads folder takes precedence
 * over the transfer: it replaces the status text and the bar's share, and removes the cancel
 * action. Deciding how a file opens is the one part that touches the file itself, and can
 * therefore block.
 */
#include "DownloadRowPresenter.h"

#include <Velk/Shell/Palette.h>

#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

using Kind = DownloadItem::Phase::Kind;

// Types the desktop's opener would run rather than show: a downloaded file of these is only shown
// in the file manager, so one click never starts a program from the web.
bool runsAsProgram(const QString& path)
{
    static const QStringList programTypes{
        u"application/x-executable"_s, u"application/x-sharedlib"_s,   u"application/x-shellscript"_s,
        u"application/x-desktop"_s,    u"application/vnd.appimage"_s,  u"application/x-msdownload"_s,
        u"application/java-archive"_s,
    };
    // By default Qt looks at the content as well as the name, so this may read from the file and
    // wait on its folder.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    for (const QString& program : programTypes)
        if (type.inherits(program))
            return true;
    return false;
}

QString movingText(const DownloadItem& item, const DownloadItem::Moving& moving)
{
    // Tested before the byte counts, so a copy that stalls half way reports the silent folder
    // instead of a figure that stands still.
    if (!moving.folderAnswers) {
        const QString kept = item.destinationPath() ? QFileInfo(*item.destinationPath()).absolutePath() : QString();
        return u"The Downloads folder does not answer. Kept in "_s + kept + u" until it does."_s;
    }
    // A rename copies no bytes and so keeps the plain text below. A copy with 1500000 of 3000000
    // bytes done reads "1.5 MB of 3.0 MB" in an English locale.
    if (moving.copiedBytes > 0 && moving.totalBytes > 0)
        return u"Moving to the Downloads folder: "_s + DownloadRowPresenter::formattedBytes(moving.copiedBytes) + u" of "_s
            + DownloadRowPresenter::formattedBytes(moving.totalBytes);
    return u"Moving to the Downloads folder…"_s;
}

} // namespace

QString DownloadRowPresenter::iconSymbol(Kind phase)
{
    // There is no default case, so a compiler can warn when a Kind is added without a symbol; the
    // empty string after the switch serves values outside the enum.
    switch (phase) {
    case Kind::inProgress:
        return u"arrow.down.circle"_s;
    case Kind::completed:
        return u"doc.fill"_s;
    case Kind::failed:
        return u"exclamationmark.circle"_s;
    case Kind::cancelled:
        return u"slash.circle"_s;
    }
    return {};
}

const DynamicColor& DownloadRowPresenter::iconColor(Kind phase)
{
    switch (phase) {
    case Kind::inProgress:
        return Palette::attention();
    case Kind::failed:
        return Palette::negative();
    case Kind::completed:
    case Kind::cancelled:
        break;
    }
    return Palette::textSecondary();
}

bool DownloadRowPresenter::showsProgressBar(const DownloadItem& item)
{
    if (item.phase().kind != Kind::inProgress)
        return false;
    // A move shows its bar only while it copies: a rename is done at once.
    if (const auto moving = item.moving())
        return moving->folderAnswers && moving->copiedBytes > 0 && moving->totalBytes > 0;
    // Without a known total there is no share to show, and the status line gives the received
    // bytes alone.
    return item.totalBytes() > 0;
}

double DownloadRowPresenter::progressFraction(const DownloadItem& item)
{
    // 500 of 2000 bytes gives 0.25; a copy that has passed the expected size, say 2500 of 2000, is
    // held at 1.0. A total of 0 is never divided by: the transfer's own fraction is used instead.
    if (const auto moving = item.moving(); moving && moving->totalBytes > 0)
        return std::min(1.0, double(moving->copiedBytes) / double(moving->totalBytes));
    return item.fractionCompleted();
}

QString DownloadRowPresenter::statusText(const DownloadItem& item)
{
    switch (item.phase().kind) {
    case Kind::inProgress:
        // The checks run from the most specific to the least: a move, a transfer of known size,
        // one of unknown size, and last one that has received nothing.
        if (const auto moving = item.moving())
            return movingText(item, *moving);
        if (item.totalBytes() > 0)
            return formattedBytes(item.receivedBytes()) + u" of "_s + formattedBytes(item.totalBytes());
        if (item.receivedBytes() > 0)
            return formattedBytes(item.receivedBytes());
        return u"Starting…"_s;
    case Kind::completed:
        // A file that is not where downloads go says so before anything else.
        if (item.placeNote())
            return *item.placeNote();
        // A finished download with no received bytes counted says "Completed" rather than showing
        // a size of zero.
        return item.receivedBytes() > 0 ? formattedBytes(item.receivedBytes()) : u"Completed"_s;
    case Kind::failed:
        return item.phase().message;
    case Kind::cancelled:
        return u"Cancelled"_s;
    }
    return {};
}

const DynamicColor& DownloadRowPresenter::statusColor(const DownloadItem& item)
{
    const bool stalled = item.phase().kind == Kind::inProgress && item.moving() && !item.moving()->folderAnswers;
    // The whole chain of || is the condition of the ?:, so any one of the three gives the negative
    // colour, including a completed download that carries a place note.
    return item.phase().kind == Kind::failed || item.placeNote() || stalled ? Palette::negative() : Palette::textSecondary();
}

std::optional<DownloadRowPresenter::Action> DownloadRowPresenter::action(const DownloadItem& item)
{
    switch (item.phase().kind) {
    case Kind::inProgress:
        // A file on its way into the folder has no transfer left to cancel.
        if (item.moving())
            return std::nullopt;
        return Action::cancel;
    case Kind::completed:
        return Action::showInFileManager;
    case Kind::failed:
    case Kind::cancelled:
        break;
    }
    return std::nullopt;
}

QString DownloadRowPresenter::actionSymbol(Action action)
{
    return action == Action::cancel ? u"xmark.circle.fill"_s : u"magnifyingglass.circle.fill"_s;
}

QLatin1StringView DownloadRowPresenter::actionHelp(Action action)
{
    return action == Action::cancel ? cancelHelp : showInFileManagerHelp;
}

// Reads the file on the calling thread. DownloadRow::open() makes the same checks itself and hands
// openingOfFile() to another thread, so the GUI does not wait.
DownloadRowPresenter::Opening DownloadRowPresenter::opening(const DownloadItem& item)
{
    if (item.phase().kind != Kind::completed || !item.destinationPath())
        return Opening::none;
    return openingOfFile(*item.destinationPath());
}

DownloadRowPresenter::Opening DownloadRowPresenter::openingOfFile(const QString& path)
{
    return runsAsProgram(path) ? Opening::reveal : Opening::open;
}

QString DownloadRowPresenter::formattedBytes(qint64 bytes)
{
    // One decimal and steps of 1000: 1500 bytes become "1.5 kB" in an English locale.
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

} // namespace velk
