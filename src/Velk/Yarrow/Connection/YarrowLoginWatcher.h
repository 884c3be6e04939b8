#pragma once

#include <VelkYarrow/YarrowCLIAuth.h>

#include <QFileSystemWatcher>
#include <QObject>

#include <optional>

namespace velk {

class YarrowPreference;

// Follows the command-line tool's login file while Velk runs, so that a login or logout with the tool
// reaches every window's Yarrow controls at once, also those hidden for want of credentials, without
// waiting for a screen to be shown. It watches the file and its folder (the tool may replace the
// file), or the home folder while that folder does not exist, and tells the preference to read the
// credentials again when what the file holds changed. GUI thread.
class YarrowLoginWatcher : public QObject {
    Q_OBJECT
public:
    explicit YarrowLoginWatcher(YarrowPreference& preference, QObject* parent = nullptr);

private:
    void changed();
    void watchWhatExists();

    YarrowPreference& m_preference;
    QFileSystemWatcher m_watcher;
    // What the file held when last read.
    std::optional<yarrow::YarrowCLIAuth> m_login;
};

} // namespace velk
