#pragma once

#include <VelkYarrow/YarrowAppRecords.h>

#include <QString>

namespace velk {

class YarrowPreference;

// What the product switcher shows and does: it shows only while the integration is on, has credentials
// and the user has two apps or more; its face names the selected app, else the first one; choosing an
// app selects it for the whole application, even when it already was.
namespace productSwitcher {

bool hasCredentials(const YarrowPreference& preference);
bool shouldShow(const YarrowPreference& preference);
// The selected app's name; the first app's when the selection names none of them; "Product" without apps.
QString currentTitle(const YarrowPreference& preference);
void select(YarrowPreference& preference, const yarrow::YarrowApp& app);

} // namespace productSwitcher

} // namespace velk
