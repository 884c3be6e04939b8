#pragma once

#include <VelkYarrow/YarrowAppRecords.h>

#include <QString>

#include <optional>

namespace velk {

class YarrowPreference;

// What the product switcher shows and does: it shows only while the integration is on, has credentials
// and the user has two apps or more; its face names the selected app, else the first one; choosing an
// app selects it for the whole application, even when it already was, as long as it is one of the
// user's apps now: a choice offered before a change of account selects nothing.
namespace productSwitcher {

bool hasCredentials(const YarrowPreference& preference);
bool shouldShow(const YarrowPreference& preference);
// The selected app's name; the first app's when the selection names none of them; "Product" without apps.
QString currentTitle(const YarrowPreference& preference);
// Where the app the face names stands among the apps, which the list marks as chosen; none without apps.
std::optional<qsizetype> currentIndex(const YarrowPreference& preference);
// False when the app is not among the apps of the credentials in force.
bool select(YarrowPreference& preference, const yarrow::YarrowApp& app);

} // namespace productSwitcher

} // namespace velk
