#pragma once

#include <VelkSupport/Expected.h>

#include <QString>

#include <atomic>
#include <memory>
#include <optional>

namespace velk::documents {

// Which folder watch a pane still wants, shared with the threads that open its watches: every close
// and open of the pane moves it on, and a watch asked for before it moved is not opened, or is closed
// at once when it moved while the watch opened. Watches a pane has moved on from thus never pile up
// against the user's small limit of inotify instances, however fast files are opened. Copies share
// one generation; thread-safe.
class WatchGeneration {
public:
    quint64 current() const { return m_value->load(); }
    void advance() { ++*m_value; }

    // The descriptor that watches `folder` (see FolderWatch::openDescriptor), or nothing when the
    // generation is no longer `generation`. Any thread.
    std::optional<Expected<int, int>> open(const QString& folder, quint64 generation) const;

private:
    std::shared_ptr<std::atomic<quint64>> m_value = std::make_shared<std::atomic<quint64>>(0);
};

} // namespace velk::documents
