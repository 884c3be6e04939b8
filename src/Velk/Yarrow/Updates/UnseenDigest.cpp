#include "UnseenDigest.h"

#include <Velk/Yarrow/Connection/YarrowPreference.h>

namespace velk {

bool hasUnseenDigest(const YarrowPreference& preference, const QDateTime& now)
{
    if (!preference.enabled() || preference.tokenSource() == YarrowTokenSource::none())
        return false;
    const auto& seen = preference.lastSeenDigestDate();
    if (!seen)
        return false;
    // Two yyyy-MM-dd keys compare as text in date order.
    const QString today = now.toLocalTime().date().toString(Qt::ISODate);
    return *seen < today;
}

} // namespace velk
