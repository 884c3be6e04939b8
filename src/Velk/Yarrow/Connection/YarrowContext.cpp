/*
 * Pairs the preference's client and chosen app with a generation number, which later calls compare
 * to tell whether work is still current.
 */
#include "YarrowContext.h"

#include "YarrowPreference.h"

namespace velk {

YarrowContext::YarrowContext(YarrowPreference& preference)
    : QObject(&preference)
    , m_preference(preference)
{
}

std::optional<YarrowContext::Target> YarrowContext::target()
{
    // Goes first: reading the credentials may raise the generation and drop the selection, so the
    // app and m_generation are read afterwards.
    auto client = m_preference.client();
    auto app = m_preference.selectedApp();
    if (!client || !app)
        return std::nullopt;
    return Target{std::move(*client), std::move(*app), m_generation};
}

std::optional<YarrowContext::Target> YarrowContext::targetFor(quint64 generation)
{
    auto made = target();
    if (!made || made->generation != generation)
        return std::nullopt;
    return made;
}

bool YarrowContext::isCurrent(quint64 generation)
{
    m_preference.noticeCredentials();
    return generation == m_generation;
}

void YarrowContext::raise(Change change)
{
    // Raised before the signal, so slots calling target() already get the new number.
    ++m_generation;
    Q_EMIT changed(change);
}

} // namespace velk
