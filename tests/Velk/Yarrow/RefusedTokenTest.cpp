#include "YarrowNotificationFixtures.h"
#include "YarrowTestHome.h"

#include <Velk/Detection/Keychain.h>
#include <Velk/Documents/MarkdownController.h>
#include <Velk/Yarrow/Changes/ChangesBoardPresenter.h>
#include <Velk/Yarrow/Changes/ChangesModel.h>
#include <Velk/Yarrow/Connection/YarrowPreference.h>
#include <Velk/Yarrow/Notifications/NotificationsStore.h>
#include <Velk/Yarrow/Pins/PinsStore.h>
#include <Velk/Yarrow/Plan/PlanFeaturesModel.h>
#include <Velk/Yarrow/Plan/PlanScreenContent.h>
#include <Velk/Yarrow/Plan/ProductSwitcherModel.h>
#include <Velk/Yarrow/Updates/UpdatesModel.h>

#include <support/FakeYarrowChanges.h>
#include <support/FakeYarrowServer.h>
#include <support/WaitUntil.h>

#include <QCoro/QCoroTask>
#include <QFile>
#include <QSet>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

using yarrow::test::FakeYarrowServer;
using Reply = FakeYarrowServer::Reply;

QByteArray digestBody()
{
    QFile file(QStringLiteral(VELK_YARROW_VIEW_FIXTURES "/digest-card.json"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every store of the Yarrow screens over one preference, against a fake service that answers each
// token it knows until the test revokes it, and 401 from then on.
class RefusedTokenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto serve = [this](const QByteArray& path, QByteArray body) {
            server.route("GET", path, [this, body](const FakeYarrowServer::Request& request) {
                return revoked.contains(request.header("Authorization")) ? Reply::json(401, "{}") : Reply::json(200, body);
            });
        };
        serve("/api/cli/apps", test::appListBody({u"velk"_s, u"pad"_s}));
        serve("/api/cli/notifications",
              test::notificationListJson({test::notificationJson(1, u"2026-03-04T11:00:00Z"_s)}, 1));
        serve("/api/cli/pins", R"({"pins":[]})");
        serve("/api/cli/digest", digestBody());
        serve("/api/cli/changes", yarrow::test::changesListBody({yarrow::test::FakePullRequest{}}));
        serve("/api/cli/features", R"({"features":[{"slug":"checkout","name":"Checkout"}]})");
    }

    // Signs in with the command-line tool and loads every store for that account.
    void signInAndLoad(const QString& token)
    {
        home.writeLogin(token, server.baseUrl().toString());
        preference.recheckTokenSource();
        QCoro::waitFor(preference.loadAppsIfNeeded());
        QCoro::waitFor(notifications.load(true));
        QCoro::waitFor(updates.refresh(true));
        QCoro::waitFor(changes.refresh(true));
        QCoro::waitFor(features.reloadFeatures());
        ASSERT_EQ(preference.cachedApps().size(), 2);
        ASSERT_EQ(notifications.unreadCount(), 1);
        ASSERT_EQ(updates.content(), UpdatesModel::Content::digest);
        ASSERT_TRUE(changes.envelope());
        ASSERT_EQ(features.features().size(), 1);
    }

    test::YarrowTestHome home;
    FakeYarrowServer server;
    QSet<QByteArray> revoked;
    Keychain keychain;
    YarrowPreference preference{keychain, YarrowDeployment{}};
    NotificationsStore notifications{preference};
    PinsStore pins{preference};
    UpdatesModel updates{preference};
    ChangesModel changes{preference, pins};
    MarkdownController markdown;
    PlanFeaturesModel features{preference, markdown};
};

TEST_F(RefusedTokenTest, ARefusedTokenDropsWhatItLoadedEverywhereWhileTheRefusingScreenSaysWhy)
{
    QSignalSpy announced(&preference, &YarrowPreference::credentialsChanged);
    const struct {
        const char* name;
        std::function<void()> refusedLoad;
        std::function<QString()> shownFailure;
        QString expected;
    } cases[] = {
        {"the notifications' poll", [&] { QCoro::waitFor(notifications.load(true)); },
         [&] { return notifications.lastError().value_or(QString()); }, u"The operation couldn't be completed."_s},
        {"the Updates screen's refresh", [&] { QCoro::waitFor(updates.refresh(true)); },
         [&] { return updates.errorMessage(); }, u"Your Yarrow key was rejected. Open Settings → Yarrow."_s},
        {"the Changes board's refresh", [&] { QCoro::waitFor(changes.refresh(true)); },
         [&] { return changes.loadError() ? ChangesBoardPresenter::bannerMessage(*changes.loadError()) : QString(); },
         u"Your Yarrow key was rejected. Open Settings → Yarrow."_s},
        {"the Plan's feature list", [&] { QCoro::waitFor(features.reloadFeatures()); },
         [&] { return features.error().value_or(QString()); }, u"Token rejected. Check Settings → Yarrow."_s},
    };
    int account = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString token = u"tok-%1"_s.arg(++account);
        signInAndLoad(token);
        revoked.insert("Bearer " + token.toUtf8());
        const qsizetype before = announced.size();
        const qsizetype appRequests = server.requests("GET", "/api/cli/apps").size();

        c.refusedLoad();
        EXPECT_EQ(c.shownFailure(), c.expected) << "shown after everything else let go";
        EXPECT_TRUE(preference.credentialsRefused());
        EXPECT_TRUE(preference.cachedApps().isEmpty());
        EXPECT_EQ(preference.selectedAppId(), std::nullopt);
        EXPECT_FALSE(productSwitcher::shouldShow(preference));
        EXPECT_EQ(planScreenContent(preference, PlanTab::features), PlanScreenContent::notConnected);
        EXPECT_EQ(notifications.unreadCount(), 0);
        EXPECT_TRUE(notifications.notifications().isEmpty());
        EXPECT_NE(updates.content(), UpdatesModel::Content::digest);
        EXPECT_FALSE(changes.envelope());

        // The apps are asked for again, and that request's own 401 ends it.
        EXPECT_TRUE(test::waitUntil([&] { return server.requests("GET", "/api/cli/apps").size() > appRequests; }));
        QCoro::waitFor(preference.loadAppsIfNeeded());
        QCoro::waitFor(notifications.load(true));
        EXPECT_EQ(announced.size(), before + 1) << "a refused token is dropped once";
        EXPECT_TRUE(preference.cachedApps().isEmpty());
    }
}

TEST_F(RefusedTokenTest, AServiceThatRefusesOneRequestOnlyHasEverythingDroppedOnce)
{
    signInAndLoad(u"tok-partial"_s);
    server.route("GET", "/api/cli/digest", Reply::json(401, "{}"));
    QSignalSpy announced(&preference, &YarrowPreference::credentialsChanged);
    QCoro::waitFor(updates.refresh(true));
    // The apps come again with the same token; the screens that reload with them meet the same 401.
    ASSERT_TRUE(test::waitUntil([&] { return preference.cachedApps().size() == 2 && preference.selectedAppId(); }));
    QCoro::waitFor(updates.refresh(true));
    EXPECT_EQ(updates.errorMessage(), u"Your Yarrow key was rejected. Open Settings → Yarrow."_s);
    EXPECT_EQ(announced.size(), 1);
    EXPECT_EQ(preference.cachedApps().size(), 2);
}

TEST_F(RefusedTokenTest, ARefusalOfCredentialsAlreadyReplacedChangesNothing)
{
    signInAndLoad(u"tok-old"_s);
    auto late = preference.client();
    ASSERT_TRUE(late);
    signInAndLoad(u"tok-new"_s);
    revoked.insert("Bearer tok-old");
    const auto refused = QCoro::waitFor(late->apps());
    ASSERT_FALSE(refused);
    preference.noticeFailure(*late, refused.error());
    EXPECT_FALSE(preference.credentialsRefused());
    EXPECT_EQ(preference.cachedApps().size(), 2);
    EXPECT_EQ(notifications.unreadCount(), 1);
}

} // namespace
} // namespace velk
