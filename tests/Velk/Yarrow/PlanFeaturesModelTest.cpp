#include "YarrowTestHome.h"

#include <Velk/Detection/Keychain.h>
#include <Velk/Documents/MarkdownController.h>
#include <Velk/Yarrow/Connection/YarrowPreference.h>
#include <Velk/Yarrow/Plan/PlanFeaturesModel.h>

#include <support/FakeYarrowServer.h>
#include <support/WaitUntil.h>

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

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

QByteArray featureBody(const QString& slug)
{
    return u"{\"feature\":{\"slug\":\"%1\",\"name\":\"%1\"}}"_s.arg(slug).toUtf8();
}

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
    std::optional<PlanFeaturesModel> model;
};

TEST(PlanFeaturesOrder, DatedLatestFirstThenNamesAsAFileBrowserOrdersThem)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const auto at = [](int day) { return std::optional(QDateTime(QDate(2026, 3, day), QTime(9, 0), Qt::UTC)); };
    QList<YarrowFeatureSummary> features{
        {u"a"_s, u"feature 10"_s, {}, {}, {}},   {u"b"_s, u"old"_s, {}, {}, at(1)},
        {u"c"_s, u"Feature 2"_s, {}, {}, {}},    {u"d"_s, u"tie first"_s, {}, {}, at(4)},
        {u"e"_s, u"apples"_s, {}, {}, {}},       {u"f"_s, u"tie second"_s, {}, {}, at(4)},
        {u"g"_s, u"newest"_s, {}, {}, at(8)},
    };
    std::stable_sort(features.begin(), features.end(), &PlanFeaturesModel::featureOrder);
    EXPECT_EQ(names(features), (QStringList{u"newest"_s, u"tie first"_s, u"tie second"_s, u"old"_s, u"apples"_s,
                                            u"Feature 2"_s, u"feature 10"_s}));
}

TEST_F(PlanFeaturesModelTest, ChoosingAFeatureAsksForTwentyEventsAndFailingPartsStayEmpty)
{
    server.route("GET", "/api/cli/features/checkout", Reply::json(200, featureBody(u"checkout"_s)));
    const Reply down = Reply::json(500, R"({"error":{"code":"x","message":"down"}})");
    server.route("GET", "/api/cli/features/checkout/status", down);
    server.route("GET", "/api/cli/events", down);
    server.route("GET", "/api/cli/specs", down);
    QCoro::waitFor(model->select({u"checkout"_s, u"Checkout"_s, {}, {}, {}}));

    EXPECT_EQ(model->workspaceContent(), PlanFeaturesModel::WorkspaceContent::page);
    EXPECT_EQ(model->workspaceError(), std::nullopt);
    EXPECT_EQ(model->selectedStatus(), std::nullopt);
    EXPECT_TRUE(model->selectedEvents().isEmpty());
    EXPECT_TRUE(model->relatedSpecs().isEmpty());
    EXPECT_FALSE(model->workspaceLoading());
    EXPECT_EQ(server.requests("GET", "/api/cli/events").value(0).queryItems(),
              (QList<std::pair<QString, QString>>{{u"app"_s, u"velk"_s}, {u"feature"_s, u"checkout"_s}, {u"limit"_s, u"20"_s}}));
    EXPECT_EQ(server.requests("GET", "/api/cli/specs").value(0).queryItems(),
              (QList<std::pair<QString, QString>>{{u"app"_s, u"velk"_s}, {u"feature"_s, u"checkout"_s}}));
}

TEST_F(PlanFeaturesModelTest, GoingBackDuringAFetchLeavesTheListAndEndsLoading)
{
    server.route("GET", "/api/cli/features/checkout", Reply::stall());
    auto selecting = model->select({u"checkout"_s, u"Checkout"_s, {}, {}, {}});
    ASSERT_TRUE(test::waitUntil([&] { return server.requests("GET", "/api/cli/features/checkout").size() == 1; }));
    EXPECT_EQ(model->workspaceContent(), PlanFeaturesModel::WorkspaceContent::fetching);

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
    EXPECT_EQ(model->error(), u"Token rejected. Check Settings → Yarrow."_s);
    EXPECT_EQ(model->listContent(), PlanFeaturesModel::ListContent::error);
    EXPECT_EQ(preference.selectedApp(), std::nullopt) << "the refused token took its products with it";

    preference.setCachedApps({{test::appId(0), u"velk"_s, u"Velk"_s}});
    preference.setSelectedAppId(test::appId(0));
    server.route("GET", "/api/cli/features", Reply::json(200, R"({"features":[]})"));
    QCoro::waitFor(model->reloadFeatures());
    EXPECT_EQ(model->listContent(), PlanFeaturesModel::ListContent::empty);

    home.removeLogin();
    QCoro::waitFor(model->reloadFeatures());
    EXPECT_EQ(model->error(), u"Pick a product from the switcher to see its features."_s)
        << "the logout took the old account's product with it";
    preference.setCachedApps({{test::appId(0), u"velk"_s, u"Velk"_s}});
    preference.setSelectedAppId(test::appId(0));
    QCoro::waitFor(model->reloadFeatures());
    EXPECT_EQ(model->error(), u"Connect Yarrow in Settings to see features."_s);
}

} // namespace
} // namespace velk
