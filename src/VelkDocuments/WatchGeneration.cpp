/*
 * Hands a descriptor from an opening thread to its taker under a mutex, with the generation number
 * deciding whether it is still wanted. `open` checks the number both before and after the slow
 * call, since `advance` may run in between.
 */
#include "WatchGeneration.h"

#include "FolderWatch.h"

#include <mutex>
#include <utility>

#include <unistd.h>

namespace velk::documents {

struct WatchGeneration::State {
    // Runs when the last copy sharing the state goes, so an untaken descriptor is not leaked.
    ~State()
    {
        if (parked >= 0)
            ::close(parked);
    }

    std::mutex mutex;
    quint64 generation = 0;
    // The descriptor opened for the generation, until the pane takes it.
    int parked = -1;
};

WatchGeneration::WatchGeneration()
    : m_state(std::make_shared<State>())
{
}

quint64 WatchGeneration::current() const
{
    const std::lock_guard lock(m_state->mutex);
    return m_state->generation;
}

void WatchGeneration::advance()
{
    const std::lock_guard lock(m_state->mutex);
    ++m_state->generation;
    if (m_state->parked >= 0)
        ::close(std::exchange(m_state->parked, -1));
}

std::optional<int> WatchGeneration::open(const QString& folder, quint64 generation) const
{
    if (current() != generation)
        return std::nullopt;
    // Outside the lock: on a mount that does not answer, opening waits until it does.
    const Expected<int, int> opened = FolderWatch::openDescriptor(folder);
    if (!opened)
        return opened.error();
    const std::lock_guard lock(m_state->mutex);
    // A slot already filled keeps its descriptor, and the newcomer is closed.
    if (m_state->generation != generation || m_state->parked >= 0) {
        ::close(*opened);
        return std::nullopt;
    }
    m_state->parked = *opened;
    return std::nullopt;
}

std::optional<int> WatchGeneration::take(quint64 generation) const
{
    const std::lock_guard lock(m_state->mutex);
    if (m_state->generation != generation || m_state->parked < 0)
        return std::nullopt;
    // Emptying the slot passes ownership on, so neither `advance` nor `~State` closes the
    // descriptor too.
    return std::exchange(m_state->parked, -1);
}

} // namespace velk::documents
