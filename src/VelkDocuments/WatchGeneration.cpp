#include "WatchGeneration.h"

#include "FolderWatch.h"

#include <unistd.h>

namespace velk::documents {

std::optional<Expected<int, int>> WatchGeneration::open(const QString& folder, quint64 generation) const
{
    if (current() != generation)
        return std::nullopt;
    Expected<int, int> opened = FolderWatch::openDescriptor(folder);
    if (opened && current() != generation) {
        ::close(*opened);
        return std::nullopt;
    }
    return opened;
}

} // namespace velk::documents
