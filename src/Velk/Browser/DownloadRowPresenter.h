#pragma once

#include "DownloadItem.h"

#include <QLatin1StringView>
#include <QString>

#include <optional>

namespace velk {

class DynamicColor;

// What one row of the downloads popover shows and does for its download, decided without widgets:
// the phase's icon and colour, the status line, whether a progress bar shows, the trailing action
// and what a click on the row opens.
class DownloadRowPresenter {
public:
    enum class Action { cancel, showInFileManager };
    // What clicking the row does: nothing, open the file with its default application, or, for a
    // file that could run as a program, only show it in the file manager.
    enum class Opening { none, open, reveal };

    static constexpr auto cancelHelp = QLatin1StringView("Cancel download");
    static constexpr auto showInFileManagerHelp = QLatin1StringView("Show in file manager");

    DownloadRowPresenter() = delete;

    static QString iconSymbol(DownloadItem::Phase::Kind phase);
    static const DynamicColor& iconColor(DownloadItem::Phase::Kind phase);
    static bool showsProgressBar(const DownloadItem& item);
    // What the bar shows: the transfer's share, or the copy's while a move copies.
    static double progressFraction(const DownloadItem& item);
    static QString statusText(const DownloadItem& item);
    static const DynamicColor& statusColor(const DownloadItem& item);
    static std::optional<Action> action(const DownloadItem& item);
    static QString actionSymbol(Action action);
    static QLatin1StringView actionHelp(Action action);
    static Opening opening(const DownloadItem& item);
    // The same for a finished file, read from the file itself; any thread.
    static Opening openingOfFile(const QString& path);
    // A byte count as the desktop shows file sizes, in powers of 1000.
    static QString formattedBytes(qint64 bytes);
};

} // namespace velk
