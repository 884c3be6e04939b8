#pragma once

#include <QDateTime>

namespace velk {

class YarrowPreference;

// Whether the Updates pill carries its dot: the integration is on, credentials exist, and the last
// digest the Updates screen showed is dated before today's local date. A user who has never been
// shown a digest sees no dot; a digest dated ahead of the local date counts as seen.
bool hasUnseenDigest(const YarrowPreference& preference, const QDateTime& now);

} // namespace velk
