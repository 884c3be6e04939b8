#include "PlanScreenContent.h"

#include <Velk/Yarrow/Connection/YarrowPreference.h>

using namespace Qt::StringLiterals;

namespace velk {

QString planTabTitle(PlanTab tab)
{
    return tab == PlanTab::specs ? u"Specs"_s : u"Features"_s;
}

PlanScreenContent planScreenContent(const YarrowPreference& preference, PlanTab tab)
{
    // Whether the integration is switched on plays no part: a window already on
    // the screen keeps it.
    if (preference.tokenSource().kind == YarrowTokenSource::Kind::none)
        return PlanScreenContent::notConnected;
    // A token the service refused waits for no products: the user has to sign in again.
    if (preference.credentialsRefused() && preference.cachedApps().isEmpty())
        return PlanScreenContent::keyRejected;
    if (preference.cachedApps().isEmpty())
        return PlanScreenContent::waitingForProducts;
    return tab == PlanTab::specs ? PlanScreenContent::specs : PlanScreenContent::features;
}

} // namespace velk
