#pragma once

#include <QString>

namespace velk {

class YarrowPreference;

// The Plan screen's two tabs, in the order of its tab row.
enum class PlanTab { specs, features };

// The tab button's title.
QString planTabTitle(PlanTab tab);

// What fills the Plan screen below its tab row, decided afresh whenever the
// credentials or the app list change: a note to connect while there are no
// credentials at all, a note that the key was rejected while the service refuses them, a spinner
// until the user's apps are known, then the chosen tab.
enum class PlanScreenContent { notConnected, keyRejected, waitingForProducts, specs, features };

PlanScreenContent planScreenContent(const YarrowPreference& preference, PlanTab tab);

} // namespace velk
