/*
 * Checks how the pins store subscribes, unsubscribes and loads against a fake server. A toggle
 * changes the held pins at once and sends the request afterwards; the answer then replaces the
 * placeholder, confirms the removal or brings the old state back with an error. A toggle also
 * carries the product its view was loaded for, and it has no effect unless that product and its
 * login are still the current ones and their pins are held. Stalled replies let a test act between
 * request and answer, and every wait runs the event loop that the store's requests need.
 */
#include "YarrowTestHome.h"

#include <Velk/Detection/Keychain.h>
#include <Velk/Yarrow/Connection/YarrowPreference.h>
#include <Velk/Yarrow/Connection/YarrowProduct.h>
#include <Velk/Yarrow/Pins/PinsStore.h>
#include <VelkYarrow/UuidText.h>

#include <support/FakeYarrowServer.h>
#include <support/WaitUntil.h>

#include <QCoro/QCoroTask>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

using yarrow::test::FakeYarrowServer;
using Reply = FakeYarrowServer::Reply;

// The id the service gives to a pin created in a test, as opposed to the next one, which is mostly
// used for a pin that a load brings.
const QUuid serverPinId(u"6f1b2c3d-0000-4000-8000-000000000001"_s);
const QUuid loadedPinId(u"6f1b2c3d-0000-4000-8000-000000000002"_s);

// Builds one pin as the service sends it. Both texts are filled in by a single arg() call, so a
// percent sign in one is not taken for a place of the other, and the position then goes to the
// remaining %3.
QByteArray pinJson(const QUuid& id, const QString& entityId, int position)
{
    return u"{\"id\":\"%1\",\"user_id\":\"11111111-2222-4333-8444-555555555555\",\"entity_type\":\"change\","
           "\"entity_id\":\"%2\",\"entity_label\":\"PR %2\",\"entity_icon\":\"Pin\",\"position\":%3}"_s
        .arg(yarrow::uuidText(id), entityId)
        .arg(position)
        .toUtf8();
}

// A create answers with status 201 and the pin wrapped in an object, unlike the list, which holds
// its pins in an array.
Reply pinEnvelope(const QUuid& id, const QString& entityId, int position)
{
    return Reply::json(201, "{\"pin\":" + pinJson(id, entityId, position) + "}");
}

// A delete answers with nothing but the id of the pin that went.
Reply deleted(const QUuid& id)
{
    return Reply::json(200, "{\"id\":\"" + yarrow::uuidText(id).toUtf8() + "\"}");
}

// The store against a fake service reached through the login file of a temporary home.
class PinsStoreTest : public ::testing::Test {
protected:
    // The order matters: chosen() reads the product from the preference and needs a target there,
    // so the login, the apps and the selection have to be set first.
    void SetUp() override
    {
        home.writeLogin(u"tok-pins"_s, server.baseUrl().toString());
        preference.setCachedApps({{test::appId(0), u"velk"_s, u"Velk"_s}});
        preference.setSelectedAppId(test::appId(0));
        velk = chosen();
    }

    // The product chosen now, as a view loaded now holds it.
    YarrowProduct chosen() { return preference.context().target()->product(); }

    // Every create and delete waits until the test answers it.
    void stallWrites()
    {
        server.route("POST", "/api/cli/pins", [](const FakeYarrowServer::Request&) { return Reply::stall(); });
    }

    // A bell of a view loaded for `product`, Velk under the first login unless said.
    void toggle(const QString& entityId, const YarrowProduct& product)
    {
        store.toggleSubscription(product, u"change"_s, entityId, u"PR "_s + entityId, u"Pin"_s, std::nullopt);
    }
    void toggle(const QString& entityId) { toggle(entityId, velk); }

    // Gives the request with this number, counted from 1, or a default one if it never came. The
    // path need not be complete: the delete of a pin is found by the part before its id.
    FakeYarrowServer::Request waitForRequest(const QByteArray& method, const QByteArray& path, qsizetype count = 1)
    {
        EXPECT_TRUE(test::waitUntil([&] { return server.requests(method, path).size() >= count; }));
        return server.requests(method, path).value(count - 1);
    }

    // Takes the pins as JSON objects joined by commas, and empty bytes for a list without pins.
    // The forced load has ended when this returns.
    void loadOnce(const QByteArray& pins)
    {
        server.route("GET", "/api/cli/pins", Reply::json(200, "{\"pins\":[" + pins + "]}"));
        QCoro::waitFor(store.load(true));
    }

    YarrowProduct velk;
    YarrowProduct ops;
    test::YarrowTestHome home;
    FakeYarrowServer server;
    Keychain keychain;
    YarrowPreference preference{keychain, YarrowDeployment{}};
    // The store uses the preference above it, so it has to be built after it and destroyed before
    // it.
    PinsStore store{preference};
};

TEST_F(PinsStoreTest, AClickActsOnlyOnThePinsOfTheChosenProduct)
{
    preference.setCachedApps({{test::appId(0), u"velk"_s, u"Velk"_s}, {test::appId(1), u"ops"_s, u"Ops"_s}});
    loadOnce(pinJson(loadedPinId, u"VELK-PR"_s, 0));
    // Both writes would succeed if they were sent, so a wrong one shows up in the request counts
    // and not as an error.
    server.route("DELETE", "/api/cli/pins/" + yarrow::uuidText(loadedPinId).toUtf8(), deleted(loadedPinId));
    server.route("POST", "/api/cli/pins", pinEnvelope(serverPinId, u"OPS-PR"_s, 0));

    // Another product chosen elsewhere; its pins have not come yet, and the bells show none of Velk's.
    // Ops's first view is already there.
    preference.setSelectedAppId(test::appId(1));
    ops = chosen();
    // The product is the chosen one here, but the store still holds Velk's pins. Acting now would
    // turn the first click into a delete of Velk's pin through Ops.
    toggle(u"VELK-PR"_s, ops);
    toggle(u"OPS-PR"_s, ops);
    EXPECT_FALSE(store.isPinned(u"change"_s, u"VELK-PR"_s));
    EXPECT_FALSE(store.isPinned(u"change"_s, u"OPS-PR"_s));

    // Once Ops's pins are held, a click is for Ops.
    loadOnce({});
    toggle(u"OPS-PR"_s, ops);
    const auto created = waitForRequest("POST", "/api/cli/pins");
    EXPECT_EQ(created.queryItems(), (QList<std::pair<QString, QString>>{{u"app"_s, u"ops"_s}}));
    // Counts the requests of the whole test, so the two early clicks are covered too: they sent
    // neither this delete nor a second create.
    EXPECT_EQ(server.requests("DELETE", "/api/cli/pins").size(), 0) << "Velk's pin was never deleted through Ops";
    EXPECT_EQ(server.requests("POST", "/api/cli/pins").size(), 1);
}

TEST_F(PinsStoreTest, ABellOfAViewLoadedForAProductOrAccountLeftSinceWritesNothing)
{
    preference.setCachedApps({{test::appId(0), u"velk"_s, u"Velk"_s}, {test::appId(1), u"ops"_s, u"Ops"_s}});
    loadOnce(pinJson(loadedPinId, u"VELK-PR"_s, 0));
    server.route("POST", "/api/cli/pins", pinEnvelope(serverPinId, u"NEW"_s, 0));
    server.route("DELETE", "/api/cli/pins/" + yarrow::uuidText(loadedPinId).toUtf8(), deleted(loadedPinId));

    // Ops chosen in another window and its pins come before Velk's board has gone.
    preference.setSelectedAppId(test::appId(1));
    loadOnce({});
    // The store holds Ops's pins while the click comes from a Velk view. Judged by the store alone
    // it would pin a Velk item in Ops.
    toggle(u"NEW"_s, velk);
    EXPECT_FALSE(store.isPinned(u"change"_s, u"NEW"_s));

    // Velk again, but under a new login: the bells of the board loaded under the old one stay silent.
    preference.setSelectedAppId(test::appId(0));
    home.writeLogin(u"tok-other"_s, server.baseUrl().toString());
    // Has the preference take up the new login before the apps and the selection are set again, so
    // that these belong to the new account.
    preference.currentTokenSource();
    preference.setCachedApps({{test::appId(0), u"velk"_s, u"Velk"_s}});
    preference.setSelectedAppId(test::appId(0));
    loadOnce(pinJson(loadedPinId, u"VELK-PR"_s, 0));
    // The slug is the same as under the old login, so a store that compared slugs alone would let
    // the old board's clicks through.
    ASSERT_EQ(store.lastLoadedSlug(), u"velk"_s);
    toggle(u"NEW"_s, velk);
    toggle(u"VELK-PR"_s, velk);
    EXPECT_FALSE(store.isPinned(u"change"_s, u"NEW"_s));
    // The loaded pin is still held, so the old board's click on it did not unsubscribe.
    EXPECT_TRUE(store.isPinned(u"change"_s, u"VELK-PR"_s));

    // The view loaded under the new login writes, and only for its own product.
    toggle(u"NEW"_s, chosen());
    const auto created = waitForRequest("POST", "/api/cli/pins");
    EXPECT_EQ(created.queryItems(), (QList<std::pair<QString, QString>>{{u"app"_s, u"velk"_s}}));
    // The token shows that the create went out under the new login and not under the one the test
    // began with.
    EXPECT_EQ(created.header("Authorization"), "Bearer tok-other");
    EXPECT_EQ(server.requests("POST", "/api/cli/pins").size(), 1);
    EXPECT_TRUE(server.requests("DELETE", "/api/cli/pins").isEmpty());
}

TEST_F(PinsStoreTest, ASubscribeShowsAtOnceAndThenHoldsTheServicesPin)
{
    stallWrites();
    store.toggleSubscription(velk, u"change"_s, u"ABC"_s, u"PR ABC"_s, u"Pin"_s,
                             QMap<QString, QString>{{u"repo"_s, u"a/b"_s}});
    // The create is stalled, so what is held here is the store's own placeholder.
    ASSERT_TRUE(store.isPinned(u"change"_s, u"ABC"_s));
    EXPECT_FALSE(store.isPinned(u"change"_s, u"abc"_s)) << "keys compare exactly";
    // The key is the entity type and the entity id with a bar between them. The placeholder has
    // position -1 until the service assigns a real one.
    EXPECT_EQ(store.pinsByKey().value(u"change|ABC"_s).position, -1);

    const auto request = waitForRequest("POST", "/api/cli/pins");
    EXPECT_EQ(request.queryItems(), (QList<std::pair<QString, QString>>{{u"app"_s, u"velk"_s}}));
    // Compares the whole object, so an extra field would fail as well. The placeholder's id and
    // position are not sent.
    EXPECT_EQ(QJsonDocument::fromJson(request.body).object(),
              (QJsonObject{{u"entity_type"_s, u"change"_s}, {u"entity_id"_s, u"ABC"_s}, {u"entity_label"_s, u"PR ABC"_s},
                           {u"entity_icon"_s, u"Pin"_s}, {u"entity_meta"_s, QJsonObject{{u"repo"_s, u"a/b"_s}}}}));
    server.http().respond(request.index, pinEnvelope(serverPinId, u"ABC"_s, 4));
    // Waits for the id, because the key alone has been there since the click. The service's pin
    // takes the placeholder's place under the same key.
    ASSERT_TRUE(test::waitUntil([&] { return store.pinsByKey().value(u"change|ABC"_s).id == serverPinId; }));
    EXPECT_EQ(store.pinsByKey().value(u"change|ABC"_s).position, 4);
    EXPECT_EQ(store.lastError(), std::nullopt);
}

TEST_F(PinsStoreTest, AFailedSubscribeRevertsAndSaysSo)
{
    server.route("POST", "/api/cli/pins", Reply::json(500, R"({"error":{"code":"x","message":"down"}})"));
    toggle(u"ABC"_s);
    // Holds because no event loop has run since the click, so the refusal can't have been handled
    // yet.
    EXPECT_TRUE(store.isPinned(u"change"_s, u"ABC"_s));
    ASSERT_TRUE(test::waitUntil([&] { return store.lastError().has_value(); }));
    EXPECT_EQ(store.lastError(), u"Couldn't subscribe."_s);
    EXPECT_FALSE(store.isPinned(u"change"_s, u"ABC"_s));
}

TEST_F(PinsStoreTest, AnUnsubscribeBeforeTheCreateReturnsDeletesTheCreatedPin)
{
    stallWrites();
    server.route("DELETE", "/api/cli/pins/" + yarrow::uuidText(serverPinId).toUtf8(), deleted(serverPinId));
    toggle(u"ABC"_s);
    // The second click finds the placeholder, whose id the service doesn't know, so no delete can
    // be sent for it yet.
    toggle(u"ABC"_s);
    EXPECT_FALSE(store.isPinned(u"change"_s, u"ABC"_s)) << "unpinned at once";

    const auto create = waitForRequest("POST", "/api/cli/pins");
    EXPECT_TRUE(server.requests("DELETE", "/api/cli/pins").isEmpty()) << "the delete waits for the created pin";
    // The answer brings the real id, which is what the waiting delete needs for its path.
    server.http().respond(create.index, pinEnvelope(serverPinId, u"ABC"_s, 4));

    const auto deletion = waitForRequest("DELETE", "/api/cli/pins/");
    EXPECT_EQ(deletion.path, "/svc/api/cli/pins/" + yarrow::uuidText(serverPinId).toUtf8());
    // One create and one delete make 2 requests in all. Anything more would mean the store had
    // repeated a write or reloaded.
    ASSERT_TRUE(test::waitUntil([&] { return server.http().requests().size() == 2; }));
    EXPECT_FALSE(store.isPinned(u"change"_s, u"ABC"_s)) << "the created pin is not put back";
    EXPECT_EQ(store.lastError(), std::nullopt);
}

TEST_F(PinsStoreTest, AnUnsubscribeWaitingForAFailedCreateSendsNothing)
{
    stallWrites();
    toggle(u"ABC"_s);
    // The pin is gone from view now, and its removal waits for a create that is about to fail.
    toggle(u"ABC"_s);
    const auto create = waitForRequest("POST", "/api/cli/pins");
    server.http().respond(create.index, Reply::json(500, "{}"));
    // The failed create still reports its own error, though the user has since unsubscribed.
    // Nothing exists at the service, so there is no pin to delete or to put back.
    ASSERT_TRUE(test::waitUntil([&] { return store.lastError().has_value(); }));
    EXPECT_EQ(store.lastError(), u"Couldn't subscribe."_s);
    EXPECT_FALSE(store.isPinned(u"change"_s, u"ABC"_s));
    // A later request shows the server is past anything the failed create could have caused.
    loadOnce({});
    EXPECT_TRUE(server.requests("DELETE", "/api/cli/pins").isEmpty());
}

TEST_F(PinsStoreTest, AFailedDeletePutsBackThePinWhoseDeletionWasTried)
{
    // Both pins can be deleted in this test, and both deletes are refused, so each half has to end
    // with its pin held again.
    const auto refusedDelete = [](const FakeYarrowServer::Request&) { return Reply::json(500, "{}"); };
    server.route("DELETE", "/api/cli/pins/" + yarrow::uuidText(loadedPinId).toUtf8(), refusedDelete);
    server.route("DELETE", "/api/cli/pins/" + yarrow::uuidText(serverPinId).toUtf8(), refusedDelete);

    SCOPED_TRACE("a loaded pin");
    loadOnce(pinJson(loadedPinId, u"L1"_s, 2));
    toggle(u"L1"_s);
    EXPECT_FALSE(store.isPinned(u"change"_s, u"L1"_s));
    // The pin went at the click, so its return means that the refusal has been handled.
    ASSERT_TRUE(test::waitUntil([&] { return store.isPinned(u"change"_s, u"L1"_s); }));
    EXPECT_EQ(store.pinsByKey().value(u"change|L1"_s).id, loadedPinId);
    EXPECT_EQ(store.lastError(), u"Couldn't unsubscribe."_s);

    SCOPED_TRACE("a pin whose create was still under way");
    // Just the creates are stalled here; the delete routes set above keep refusing.
    stallWrites();
    toggle(u"ABC"_s);
    toggle(u"ABC"_s);
    const auto create = waitForRequest("POST", "/api/cli/pins");
    server.http().respond(create.index, pinEnvelope(serverPinId, u"ABC"_s, 4));
    // Several steps lie behind this wait: the create is answered, the delete goes out with the new
    // id, it is refused, and the pin comes back.
    ASSERT_TRUE(test::waitUntil([&] { return store.isPinned(u"change"_s, u"ABC"_s); }));
    const auto restored = store.pinsByKey().value(u"change|ABC"_s);
    EXPECT_EQ(restored.id, serverPinId) << "the created pin, never the placeholder the service never saw";
    EXPECT_EQ(restored.position, 4);
}

TEST_F(PinsStoreTest, AnUnforcedLoadOfTheAppBeingLoadedReturnsAndASupersededLoadWritesNothing)
{
    // This first load is answered and counts as request 1, so the stalled ones below are the
    // second and the third.
    loadOnce(pinJson(loadedPinId, u"L1"_s, 0));
    ASSERT_EQ(store.lastLoadedSlug(), u"velk"_s);
    server.route("GET", "/api/cli/pins", [](const FakeYarrowServer::Request&) { return Reply::stall(); });

    auto first = store.load(false);
    const auto firstRequest = waitForRequest("GET", "/api/cli/pins", 2);
    EXPECT_TRUE(store.loading());
    // Would never return if an unforced load waited for the running one, since that one is
    // stalled.
    QCoro::waitFor(store.load(false));
    EXPECT_EQ(server.requests("GET", "/api/cli/pins").size(), 2) << "returned at once, nothing sent";

    // A forced load does not join the running one but sends its own request and takes over from
    // it.
    auto second = store.load(true);
    const auto secondRequest = waitForRequest("GET", "/api/cli/pins", 3);
    // The older request fails while the newer one is still open. Its load ends, but it may touch
    // neither the loading state, nor the error, nor the pins.
    server.http().respond(firstRequest.index, Reply::json(500, "{}"));
    QCoro::waitFor(std::move(first));
    EXPECT_TRUE(store.loading()) << "the superseded load leaves the state to the running one";
    EXPECT_EQ(store.lastError(), std::nullopt);
    EXPECT_TRUE(store.isPinned(u"change"_s, u"L1"_s));

    // The running load's answer replaces the held pins as a whole, so the old one goes and the new
    // one comes.
    server.http().respond(secondRequest.index, Reply::json(200, "{\"pins\":[" + pinJson(serverPinId, u"N2"_s, 1) + "]}"));
    QCoro::waitFor(std::move(second));
    EXPECT_FALSE(store.loading());
    EXPECT_FALSE(store.isPinned(u"change"_s, u"L1"_s));
    EXPECT_TRUE(store.isPinned(u"change"_s, u"N2"_s));
}

TEST_F(PinsStoreTest, WithoutTheIntegrationOrASelectedAppNothingHappens)
{
    const struct {
        const char* name;
        std::function<void(YarrowPreference&)> change;
    } cases[] = {
        {"switched off", [](YarrowPreference& p) { p.setEnabled(false); }},
        {"a selection not among the apps", [](YarrowPreference& p) { p.setSelectedAppId(test::appId(9)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts back the working state before each case, so that the change under test is the sole
        // reason why nothing is sent.
        preference.setEnabled(true);
        preference.setSelectedAppId(test::appId(0));
        c.change(preference);
        QCoro::waitFor(store.load(true));
        EXPECT_FALSE(store.loading());
        // Looks at requests of any kind over the whole test so far, which covers the cases before
        // this one too.
        EXPECT_TRUE(server.requests().isEmpty());
    }
    // The last case has left a selection that matches no app, with the integration switched on.
    // The click still carries the product kept from SetUp, which no longer matches what is chosen.
    toggle(u"ABC"_s);
    EXPECT_FALSE(store.isPinned(u"change"_s, u"ABC"_s)) << "no selected app: the click has no effect";
}

} // namespace
} // namespace velk
