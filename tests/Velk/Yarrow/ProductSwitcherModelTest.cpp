/*
 * Checks which entry the product switcher marks and what title it shows, both read from the same
 * preference. The app list is set by hand, so no service is needed, and the cases then go through
 * different selections.
 */
#include "YarrowTestHome.h"

#include <Velk/Detection/Keychain.h>
#include <Velk/Yarrow/Connection/YarrowPreference.h>
#include <Velk/Yarrow/Plan/ProductSwitcherModel.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

// The switcher's list marks the product its face names: the one selected, or the first while the
// selection names none of the user's products.
TEST(ProductSwitcherModel, TheListMarksTheProductTheFaceNames)
{
    test::YarrowTestHome home;
    Keychain keychain;
    YarrowPreference preference{keychain, YarrowDeployment{}};
    EXPECT_EQ(productSwitcher::currentIndex(preference), std::nullopt) << "no products, none marked";
    EXPECT_EQ(productSwitcher::currentTitle(preference), u"Product"_s);

    preference.setCachedApps({{test::appId(0), u"velk"_s, u"Velk"_s}, {test::appId(1), u"docs"_s, u"Docs"_s},
                              {test::appId(2), u"ops"_s, u"Ops"_s}});
    struct Case {
        const char* what;
        std::optional<QUuid> selected;
        // Expected index into the three cached apps, from 0 to 2.
        qsizetype marked;
    };
    // Id 7 is not among the cached ids 0 to 2, so the mark falls back to index 0 and the title to
    // `Velk`, as with no selection.
    for (const Case& c : {Case{"nothing selected", std::nullopt, 0}, Case{"the second", test::appId(1), 1},
                          Case{"the last", test::appId(2), 2}, Case{"a product of another account", test::appId(7), 0}}) {
        SCOPED_TRACE(c.what);
        preference.setSelectedAppId(c.selected);
        EXPECT_EQ(productSwitcher::currentIndex(preference), c.marked);
        EXPECT_EQ(productSwitcher::currentTitle(preference), preference.cachedApps().at(c.marked).name);
    }
}

} // namespace
} // namespace velk
