/*
 * Drives the features model against a fake HTTP server and checks list order, request queries,
 * error texts and the fate of late answers. The fixture writes the server's address into the test
 * home's login, so the model's requests end up in the server's log. Tests set routes, await a load
 * or a choice, then read the model's state and that log. For late answers they stall a route,
 * change the choice or the product, and release the reply by the request's index. The model
 * follows the product held in the preference, so routes have to be in place before a product is
 * chosen.
 */
#include "YarrowTestHome.h"

#include <Velk/Detection/Keychain.h>
#include <Velk/Documents/MarkdownController.h>
#include <Velk/Yarrow/Connection/YarrowPreference.h>
#include <Velk/Yarrow/Plan/PlanFeaturesModel.h>

#include <support/FakeYarrowServer.h>
#include <support/WaitUntil.h>

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

using yarrow::YarrowFeatureSummary;
using yarrow::test::FakeYarrowServer;
using Reply = FakeYarrowServer::Reply;

QStringList names(const QList<YarrowFeatureSummary>& features)
{
    QStringList result;
    for (const auto& feature : features)
        result << feature.name;
    return result;
}

// arg fills both markers with the same text, so "checkout" gives a feature whose slug and name are
// both "checkout". Nothing is escaped for JSON, so the slug must hold no quote or backslash.
QByteArray featureBody(const QString& slug)
{
    return u"{\"feature\":{\"slug\":\"%1\",\"name\":\"%1\"}}"_s.arg(slug).toUtf8();
}

// Members are built in the order declared and destroyed in reverse. The preference needs the
// keychain, and the model needs the preference and the markdown controller, so the model has to
// stay last.
class PlanFeaturesModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        home.writeLogin(u"tok-features"_s, server.baseUrl().toString());
        preference.setCachedApps({{test::appId(0), u"velk"_s, u"Velk"_s}});
        preference.setSelectedAppId(test::appId(0));
        // Made after the selection, so that setting it up starts no load.
        model.emplace(preference, markdown);
    }

    test::YarrowTestHome home;
    FakeYarrowServer server;
    Keychain keychain;
    YarrowPreference preference{keychain, YarrowDeployment{}};
    MarkdownController markdown;
    // An optional puts off construction until SetUp has run; the test bodies can then use it
    // without a check.
    std::optional<PlanFeaturesModel> model;

    // Rows open only from a list of the product chosen: this one lists "checkout".
    void listCheckout()
    {
        server.route("GET", "/api/cli/features",
                     Reply::json(200, R"({"features":[{"slug":"checkout","name":"Checkout"}]})"));
        QCoro::waitFor(model->reloadFeatures());
        // A failed ASSERT returns from this helper alone, and the calling test carries on.
        ASSERT_EQ(names(model->features()), QStringList{u"Checkout"_s});
    }
};

TEST(PlanFeaturesOrder, DatedLatestFirstThenNamesAsAFileBrowserOrdersThem)
{
    // Names are compared by the rules of a locale, so a fixed one keeps the result from depending
    // on the machine. The setting holds for the whole process.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const auto at = [](int day) { return std::optional(QDateTime(QDate(2026, 3, day), QTime(9, 0), Qt::UTC)); };
    // The last field is the date. Days 8, 4, 4 and 1 come first, then the undated names, with case
    // ignored and 2 before 10 as numbers. Plain character order would give "Feature 2", "apples",
    // "feature 10" instead.
    QList<YarrowFeatureSummary> features{
        {u"a"_s, u"feature 10"_s, {}, {}, {}},   {u"b"_s, u"old"_s, {}, {}, at(1)},
        {u"c"_s, u"Feature 2"_s, {}, {}, {}},    {u"d"_s, u"tie first"_s, {}, {}, at(4)},
        {u"e"_s, u"apples"_s, {}, {}, {}},       {u"f"_s, u"tie second"_s, {}, {}, at(4)},
        {u"g"_s, u"newest"_s, {}, {}, at(8)},
    };
    // The two rows of day 4 compare as equal, so it is the stable sort that keeps "tie first"
    // ahead of "tie second".
    std::stable_sort(features.begin(), features.end(), &PlanFeaturesModel::featureOrder);
    EXPECT_EQ(names(features), (QStringList{u"newest"_s, u"tie first"_s, u"tie second"_s, u"old"_s, u"apples"_s,
                                            u"Feature 2"_s, u"feature 10"_s}));
}

TEST_F(PlanFeaturesModelTest, ChoosingAFeatureAsksForTwentyEventsAndFailingPartsStayEmpty)
{
    // The feature itself answers 200 while its status, events and specs answer 500. The page must
    // still open without an error, with those three parts left empty.
    server.route("GET", "/api/cli/features/checkout", Reply::json(200, featureBody(u"checkout"_s)));
    const Reply down = Reply::json(500, R"({"error":{"code":"x","message":"down"}})");
    server.route("GET", "/api/cli/features/checkout/status", down);
    server.route("GET", "/api/cli/events", down);
    server.route("GET", "/api/cli/specs", down);
    listCheckout();
    QCoro::waitFor(model->select({u"checkout"_s, u"Checkout"_s, {}, {}, {}}));

    EXPECT_EQ(model->workspaceContent(), PlanFeaturesModel::WorkspaceContent::page);
    EXPECT_EQ(model->workspaceError(), std::nullopt);
    EXPECT_EQ(model->selectedStatus(), std::nullopt);
    EXPECT_TRUE(model->selectedEvents().isEmpty());
    EXPECT_TRUE(model->relatedSpecs().isEmpty());
    EXPECT_FALSE(model->workspaceLoading());
    // Comparing the whole list of pairs fixes the order and number of the query items. If no
    // request was made, value(0) gives a default one and the comparison fails instead of reading
    // past the end.
    EXPECT_EQ(server.requests("GET", "/api/cli/events").value(0).queryItems(),
              (QList<std::pair<QString, QString>>{{u"app"_s, u"velk"_s}, {u"feature"_s, u"checkout"_s}, {u"limit"_s, u"20"_s}}));
    EXPECT_EQ(server.requests("GET", "/api/cli/specs").value(0).queryItems(),
              (QList<std::pair<QString, QString>>{{u"app"_s, u"velk"_s}, {u"feature"_s, u"checkout"_s}}));
}

TEST_F(PlanFeaturesModelTest, GoingBackDuringAFetchLeavesTheListAndEndsLoading)
{
    listCheckout();
    server.route("GET", "/api/cli/features/checkout", Reply::stall());
    auto selecting = model->select({u"checkout"_s, u"Checkout"_s, {}, {}, {}});
    // The request reaches the server only once the event loop runs, so the test waits for it
    // before it looks at the fetching state.
    ASSERT_TRUE(test::waitUntil([&] { return server.requests("GET", "/api/cli/features/checkout").size() == 1; }));
    EXPECT_EQ(model->workspaceContent(), PlanFeaturesModel::WorkspaceContent::fetching);

    // The choice is cleared before the reply is released, so a good answer arrives for a feature
    // nobody has open. Were it taken, the page would fill again and its events would be asked for.
    model->clearSelection();
    server.http().respond(server.requests("GET", "/api/cli/features/checkout").value(0).index,
                          Reply::json(200, featureBody(u"checkout"_s)));
    QCoro::waitFor(std::move(selecting));
    EXPECT_EQ(model->selectedSummary(), std::nullopt);
    EXPECT_EQ(model->selectedFeature(), std::nullopt);
    EXPECT_FALSE(model->workspaceLoading());
    EXPECT_TRUE(server.requests("GET", "/api/cli/events").isEmpty()) << "a dropped choice asks for nothing more";
}

TEST_F(PlanFeaturesModelTest, ListFailuresAndMissingPreconditionsGiveTheirTexts)
{
    server.route("GET", "/api/cli/features", Reply::json(401, R"({"error":{"code":"unauthorized","message":"no"}})"));
    QCoro::waitFor(model->reloadFeatures());
    EXPECT_EQ(model->error(), u"Your Yarrow key was rejected. Run `yarrow login` in your terminal again, or paste a new token in Settings \u2192 Yarrow."_s);
    EXPECT_EQ(model->listContent(), PlanFeaturesModel::ListContent::error);
    EXPECT_EQ(preference.selectedApp(), std::nullopt) << "the refused token took its products with it";

    // The 401 removed the product, so it is cached and selected again; without it the next reload
    // would stop at the missing product and not show the empty list.
    preference.setCachedApps({{test::appId(0), u"velk"_s, u"Velk"_s}});
    preference.setSelectedAppId(test::appId(0));
    server.route("GET", "/api/cli/features", Reply::json(200, R"({"features":[]})"));
    QCoro::waitFor(model->reloadFeatures());
    EXPECT_EQ(model->listContent(), PlanFeaturesModel::ListContent::empty);

    // At this reload both the login and the product are gone, and the text about the product wins,
    // so that check comes before the one for the login.
    home.removeLogin();
    QCoro::waitFor(model->reloadFeatures());
    EXPECT_EQ(model->error(), u"Pick a product from the switcher to see its features."_s)
        << "the logout took the old account's product with it";
    preference.setCachedApps({{test::appId(0), u"velk"_s, u"Velk"_s}});
    preference.setSelectedAppId(test::appId(0));
    QCoro::waitFor(model->reloadFeatures());
    EXPECT_EQ(model->error(), u"Connect Yarrow in Settings to see features."_s);
}

TEST_F(PlanFeaturesModelTest, AnotherProductTakesTheListAndThePageAndNothingIsAskedUnderItsNameWithTheOldIds)
{
    preference.setCachedApps({{test::appId(0), u"velk"_s, u"Velk"_s}, {test::appId(1), u"other"_s, u"Other"_s}});
    const QUuid related(u"a1b2c3d4-0000-4000-8000-000000000001"_s);
    // The list gives the id in lower case, while the request for the spec is expected with it in
    // upper case.
    const QByteArray relatedPath = "/api/cli/specs/A1B2C3D4-0000-4000-8000-000000000001";
    server.route("GET", "/api/cli/features/checkout", Reply::json(200, featureBody(u"checkout"_s)));
    server.route("GET", "/api/cli/features/checkout/status", Reply::json(200, R"({"status":{}})"));
    server.route("GET", "/api/cli/events", Reply::json(200, R"({"events":[]})"));
    server.route("GET", "/api/cli/specs",
                 Reply::json(200, R"({"specs":[{"id":"a1b2c3d4-0000-4000-8000-000000000001","title":"Retries"}]})"));
    server.route("GET", relatedPath, Reply::stall());
    listCheckout();
    // A copy, as is the spec below: the switch empties the model's lists, and the test still
    // presses these rows afterwards.
    const YarrowFeatureSummary checkout = model->features().first();
    QCoro::waitFor(model->select(checkout));
    ASSERT_EQ(model->workspaceContent(), PlanFeaturesModel::WorkspaceContent::page);
    ASSERT_EQ(model->relatedSpecs().size(), 1);
    const yarrow::YarrowSpecSummary spec = model->relatedSpecs().first();
    // A related spec pressed before the other product is chosen, answered after.
    auto pressedBefore = model->openSpec(spec);
    ASSERT_TRUE(test::waitUntil([&] { return server.requests("GET", relatedPath).size() == 1; }));

    // The other product's list is slow.
    server.route("GET", "/api/cli/features", Reply::stall());
    // The checks that follow do not wait for anything, so the old page and rows must be gone by
    // the time this call returns.
    preference.setSelectedAppId(test::appId(1));
    EXPECT_EQ(model->selectedSummary(), std::nullopt) << "the page went with its product";
    EXPECT_EQ(model->selectedFeature(), std::nullopt);
    EXPECT_TRUE(model->relatedSpecs().isEmpty());
    EXPECT_TRUE(model->features().isEmpty()) << "Velk's rows are not shown under the other product";
    EXPECT_EQ(model->listContent(), PlanFeaturesModel::ListContent::loading);

    // What the gone page and list offered, pressed while the other product's list loads.
    QCoro::waitFor(model->openSpec(spec));
    QCoro::waitFor(model->select(checkout));
    EXPECT_EQ(model->selectedSummary(), std::nullopt);
    server.http().respond(server.requests("GET", relatedPath).value(0).index,
                          Reply::json(200, R"({"id":"a1b2c3d4-0000-4000-8000-000000000001","title":"Retries","content":"x"})"));
    QCoro::waitFor(std::move(pressedBefore));
    EXPECT_EQ(markdown.path(), std::nullopt) << "what came for the product left is not shown";
    // List requests are skipped because the new product rightly asks for its own. The others must
    // carry app=velk as their first query item, which proves that no old slug or id went out with
    // app=other.
    for (const auto& request : server.requests()) {
        if (request.path.endsWith("/api/cli/features"))
            continue;
        SCOPED_TRACE(request.target.toStdString());
        EXPECT_EQ(request.queryItems().value(0), (std::pair<QString, QString>{u"app"_s, u"velk"_s}));
    }
    EXPECT_EQ(server.requests("GET", relatedPath).size(), 1);
    // Looking up this path also finds the status request beneath it, so the count takes just the
    // paths that end in "/features/checkout". The one expected comes from the first choice; the
    // second press adds none.
    const auto featureFetches = server.requests("GET", "/api/cli/features/checkout");
    EXPECT_EQ(std::count_if(featureFetches.begin(), featureFetches.end(),
                            [](const auto& request) { return request.path.endsWith("/features/checkout"); }),
              1);
}

} // namespace
} // namespace velk
