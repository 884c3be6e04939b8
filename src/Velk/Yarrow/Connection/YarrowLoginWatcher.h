#pragma once

#include <VelkYarrow/YarrowCLIAuth.h>

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <optional>

namespace velk {

class YarrowPreference;

// Follows the command-line tool's login file while Velk runs, so that a login or logout with the tool
// reaches every window's Yarrow controls at once, also those hidden for want of credentials, without
// waiting for a screen to be shown. It watches the file and its folder (the tool may replace the
// file), or the home folder while that folder does not exist, and tells the preference to read the
// credentials again when what the file holds changed. The file is read only once it has rested: a
// save that empties the file before writing it again, or goes through a file of another name, is
// seen whole, not as a logout and a new login that would forget the chosen product. GUI thread.
class YarrowLoginWatcher : public QObject {
    Q_OBJECT
public:
    // Longer than an editor's or a tool's save takes between emptying the file and filling it again.
    static constexpr std::chrono::milliseconds defaultRest{1000};

    explicit YarrowLoginWatcher(YarrowPreference& preference, QObject* parent = nullptr,
                                std::chrono::milliseconds rest = defaultRest);

    // A change was seen and the file has not rested since.
    bool waitingForRest() const { return m_rest.isActive(); }
    // A wait under way starts again with the new period.
    void setRestPeriod(std::chrono::milliseconds rest);

private:
    void changed();
    void rested();
    void watchWhatExists();

    YarrowPreference& m_preference;
    QFileSystemWatcher m_watcher;
    QTimer m_rest;
    // What the file held when last read.
    std::optional<yarrow::YarrowCLIAuth> m_login;
};

} // namespace velk
