/*
 * Builds the surroundings of a Changes model for one test: a temporary login home, a fake HTTP
 * service, the preference, the pins store and the model joined to them. Tests set the service's
 * answers first and then reload, so that the model fetches them. Members are constructed in
 * declaration order and the later ones take references to earlier ones, so reordering them breaks
 * construction. The model reads the time through a callback, so changing the clock member takes
 * effect without making a new model.
 */
#pragma once

#include "YarrowTestHome.h"

#include <Velk/Detection/Keychain.h>
#include <Velk/Yarrow/Changes/ChangesModel.h>
#include <Velk/Yarrow/Connection/YarrowPreference.h>
#include <Velk/Yarrow/Pins/PinsStore.h>

#include <support/FakeYarrowChanges.h>
#include <support/FakeYarrowServer.h>
#include <support/WaitUntil.h>

#include <QCoro/QCoroTask>
#include <QTest>
#include <QTimeZone>

#include <chrono>
#include <memory>

namespace velk::test {

// A Changes model against a fake service reached through the login file of a temporary home, with
// a clock the test moves and follow-up reloads a few milliseconds apart.
class ChangesTestBoard {
public:
    using Reply = yarrow::test::FakeYarrowServer::Reply;
    using PR = yarrow::test::FakePullRequest;

    // The login and the answers are in place before the model is made, so its first request meets
    // a known reply. Product 0 is cached and chosen by hand, without a product list from the
    // service.
    ChangesTestBoard()
    {
        home.writeLogin(QStringLiteral("tok-changes"), server.baseUrl().toString());
        preference.setCachedApps({{appId(0), QStringLiteral("velk"), QStringLiteral("Velk")}});
        preference.setSelectedAppId(appId(0));
        server.route("GET", "/api/cli/pins", Reply::json(200, R"({"pins":[]})"));
        serve({});
        model = makeModel();
    }

    std::unique_ptr<ChangesModel> makeModel()
    {
        ChangesModel::Timing timing;
        timing.now = [this] { return clock; };
        timing.pollInterval = std::chrono::milliseconds(5);
        return std::make_unique<ChangesModel>(preference, pins, timing);
    }

    void serve(const QList<PR>& prs, const QList<yarrow::test::FakeFeatureTag>& tags = {})
    {
        server.route("GET", "/api/cli/changes", Reply::json(200, yarrow::test::changesListBody(prs, tags)));
    }

    void serveSettings(const QStringList& columns, int newHours = 12, int staleDays = 5)
    {
        server.route("GET", "/api/cli/changes/view-settings",
                     Reply::json(200, yarrow::test::viewSettingsBody(columns, newHours, staleDays)));
    }

    // The lookup by the shorter path takes in the view-settings requests too, so they are
    // subtracted: 3 requests, 1 of them for settings, count as 2.
    qsizetype changesRequests() const { return server.requests("GET", "/api/cli/changes").size() - settingsRequests(); }
    qsizetype settingsRequests() const { return server.requests("GET", "/api/cli/changes/view-settings").size(); }

    // The first request for the changes list itself (not its view settings).
    int firstChangesRequest() const
    {
        for (const auto& request : server.requests("GET", "/api/cli/changes"))
            if (request.path.endsWith("/api/cli/changes"))
                return request.index;
        return -1;
    }

    // Blocks until the reload has finished, so the model can be checked on the next line.
    void refresh(bool force) { QCoro::waitFor(model->refresh(force)); }

    YarrowTestHome home;
    yarrow::test::FakeYarrowServer server;
    Keychain keychain;
    YarrowPreference preference{keychain, YarrowDeployment{}};
    PinsStore pins{preference};
    QDateTime clock = QDateTime(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC);
    std::unique_ptr<ChangesModel> model;
};

} // namespace velk::test
