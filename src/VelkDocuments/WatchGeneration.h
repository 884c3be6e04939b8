#pragma once

#include <QString>

#include <memory>
#include <optional>

namespace velk::documents {

// Which folder watch a pane still wants, shared with the threads that open its watches: every close
// and open of the pane moves it on. A watch is opened only for the generation of the moment and is
// parked here for the pane to take; one the pane has moved on from is closed at once, by the thread
// that opened it or by the move. However fast files are opened, a pane thus holds at most a watch or
// two of the user's few inotify instances. Copies share one generation; thread-safe.
class WatchGeneration {
public:
    WatchGeneration();

    quint64 current() const;
    // Moves on, closing a watch parked for the generation left.
    void advance();

    // Opens the watch on `folder` (see FolderWatch::openDescriptor) for `generation` and parks it; the
    // errno of a failure, or nothing (also when the generation moved on). Any thread.
    std::optional<int> open(const QString& folder, quint64 generation) const;
    // The descriptor parked for `generation`, which the caller then owns; none when there is none.
    std::optional<int> take(quint64 generation) const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace velk::documents
