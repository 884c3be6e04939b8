/*
 * Runs the operations of YarrowClient against a fake HTTP server and checks what goes over the
 * wire, what comes back and how failures are reported. The table built by catalogue() gives each
 * operation's expected method, path, query and body, a canned answer and a callable that performs
 * it; four of the tests walk it, so one new row is enough to put an operation through all four.
 * The outcome() helpers wait for a coroutine and turn its result into an optional error, where
 * nullopt means success. The later tests cover cases the table cannot express, such as odd query
 * values, slugs, empty id lists and two loads in flight. Routes have to be set on the server
 * before the call that needs them.
 */
#include <support/FakeYarrowServer.h>
#include "Printers.h"

#include <VelkSupport/LogMessageHandler.h>
#include <VelkYarrow/UuidText.h>
#include <VelkYarrow/YarrowClient.h>

#include <QCoro/QCoroTask>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <support/LogCapture.h>

#include <gtest/gtest.h>

#include <functional>
#include <set>

using namespace Qt::StringLiterals;
using namespace velk::yarrow;
using velk::yarrow::test::FakeYarrowServer;
using Reply = FakeYarrowServer::Reply;
using QuerySet = std::set<std::pair<QString, QString>>;
using Outcome = std::optional<YarrowClientError>;
using velk::Expected;

namespace {

// The same id in two spellings. Operations are given this parsed value, while the expected paths
// and bodies hold the upper-case text below, so a row passes only if the client writes ids in
// upper case.
const QUuid lowerCaseId = *parseUuidText(u"7c9e6679-7425-40de-944b-e07fc1f90ae7");
constexpr char upperCaseId[] = "7C9E6679-7425-40DE-944B-E07FC1F90AE7";

// Text made while the test runs, on the heap: literals live in static storage, where a value destroyed twice
// by a faulty coroutine frame goes unnoticed.
QString runTime(QStringView text)
{
    return text.toString();
}

// VELK_YARROW_FIXTURES has to be a macro for a string literal, because QStringLiteral works on
// literals only. The open is checked with EXPECT since ASSERT cannot be used in a function that
// returns a value; after a failed open the result is empty bytes.
QByteArray fixture(const QString& name)
{
    QFile file(QStringLiteral(VELK_YARROW_FIXTURES) + u'/' + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

// Awaits an operation; on success runs `check` on its value, on failure hands back the error.
template <class T, class Check>
Outcome outcome(QCoro::Task<Expected<T, YarrowClientError>> task, Check check)
{
    // waitFor runs a nested event loop until the coroutine finishes, which lets the tests read as
    // straight-line code. The result is kept in a local so that the reference passed to the check
    // stays valid.
    auto result = QCoro::waitFor(std::move(task));
    if (!result)
        return result.error();
    // An Expected<void> has no value to dereference, so the other branch must not even be compiled
    // for it. Whatever the check finds wrong is recorded by gtest and does not change the return
    // value: nullopt only says that the operation itself succeeded.
    if constexpr (std::is_void_v<T>)
        check();
    else
        check(*result);
    return std::nullopt;
}

// For operations that return no value. The empty lambda selects the two-argument template above,
// which then takes its void branch.
Outcome outcome(QCoro::Task<Expected<void, YarrowClientError>> task)
{
    return outcome(std::move(task), [] {});
}

// Putting the items in a set makes the comparison independent of the order in which the client
// writes them. The items are held in a local because both iterators must come from the same
// container.
QuerySet querySet(const FakeYarrowServer::Request& request)
{
    const auto items = request.queryItems();
    return QuerySet(items.cbegin(), items.cend());
}

// Adds the app=velk pair that nearly every row expects. For example, app({{feature, sign-in}})
// gives the two pairs app=velk and feature=sign-in, and app() gives app=velk alone.
QuerySet app(QuerySet more = {})
{
    more.insert({u"app"_s, u"velk"_s});
    return more;
}

// One pin object used in two wrappers: the list row puts it in a "pins" array, the create row
// under "pin". Its id is lowerCaseId, which the create row compares after decoding.
const QByteArray pinJson = R"({"id":"7c9e6679-7425-40de-944b-e07fc1f90ae7","user_id":"0f8fad5b-d9cb-469f-a165-70867728950e",)"
                           R"("entity_type":"spec","entity_id":"7C9E6679-7425-40DE-944B-E07FC1F90AE7",)"
                           R"("entity_label":"Login","entity_icon":"Pin","position":0,"pinned_at":"2025-03-10T08:00:00Z"})";
// Carries null for pin_id and read_at, and a time with a fraction and an offset. The notifications
// row therefore passes only if the decoder accepts both.
const QByteArray notificationJson =
    R"({"id":"7c9e6679-7425-40de-944b-e07fc1f90ae7","user_id":"0f8fad5b-d9cb-469f-a165-70867728950e",)"
    R"("pin_id":null,"entity_type":"change","entity_id":"x","entity_label":"#1 t","trigger_type":"pr_merged",)"
    R"("title":"Merged","body":"","read_at":null,"created_at":"2025-03-10T08:00:00.250+01:00"})";
// The two flags differ on purpose of comparison: one row expects in-app to be true and another
// expects desktop to be false, so a decoder that swapped them would be caught.
const QByteArray preferencesJson = R"({"global":{"in_app_enabled":true,"desktop_enabled":false},"overrides":[]})";
const QByteArray viewSettingsJson = R"({"effective":{"visible_columns":["open","merged"],"new_hours":12,"stale_days":5}})";

// One row of the table: what a single operation should send, and the answer that lets it succeed.
// Method and path serve twice, as the route to set on the server and as the values to compare with
// the recorded request.
struct Endpoint {
    const char* name;
    // The record type named by the decode-failure line.
    const char* record;
    QByteArray method;
    // The path the operation passes, which is also what arrives after the prefix.
    QByteArray path;
    // Absent for a URL that must carry no "?" at all.
    std::optional<QuerySet> query;
    // Absent for a request without body and without Content-Type.
    std::optional<QJsonObject> body;
    // The body of the 200 answer in the success test. The tests that use routeAll() replace it
    // with their own reply.
    QByteArray response;
    // Performs the operation and inspects the decoded value. The inspection runs only on success,
    // so the same callable also serves the failure tests, where just the returned error matters.
    std::function<Outcome(const YarrowClient&)> call;
};

// Builds the rows afresh on each call, reading the fixture files again. Some rows share a method
// and path, such as "specs" and "specs of a feature", and differ only in query, body and answer. A
// caller that wants each row's own answer must therefore set the route right before making that
// row's call, not set all routes first.
std::vector<Endpoint> catalogue()
{
    YarrowChangesViewSettingsPatch reset;
    // Only this member is set, and the expected body is exactly {"reset":true}. Members left unset
    // have to be omitted from the JSON, not sent as null.
    reset.reset = true;
    // The final nullopt has no counterpart in the expected body, which holds just the four entity
    // keys.
    YarrowCreatePinBody pin{u"spec"_s, QString::fromLatin1(upperCaseId), u"Login"_s, u"Pin"_s, std::nullopt};
    // The id goes in as a QUuid and is expected back in the body as upper-case text under pin_id.
    YarrowNotificationPreferencesPatch preferences{lowerCaseId, true, false};
    return {
        {"apps", "YarrowAppList", "GET", "/api/cli/apps", std::nullopt, std::nullopt,
         R"({"apps":[{"id":"0f8fad5b-d9cb-469f-a165-70867728950e","slug":"velk","name":"Velk"}]})",
         [](const YarrowClient& c) {
             // value(0) returns a default-constructed app when the list is empty, so an empty
             // answer shows up as a failed comparison instead of an access outside the list.
             return outcome(c.apps(), [](const QList<YarrowApp>& apps) { EXPECT_EQ(apps.value(0).slug, u"velk"_s); });
         }},
        {"digest", "YarrowDigestEnvelope", "GET", "/api/cli/digest", app(), std::nullopt, fixture(u"digest.json"_s),
         [](const YarrowClient& c) {
             // A failing ASSERT inside this lambda leaves only the lambda. That is enough to keep
             // the dereference after it from running on an empty optional; outcome() still returns
             // nullopt and the test goes on to its next check.
             return outcome(c.digest(runTime(u"velk")), [](const std::optional<YarrowDigest>& d) {
                 ASSERT_TRUE(d.has_value());
                 EXPECT_EQ(d->eventCount, 42);
             });
         }},
        {"specs", "YarrowSpecList", "GET", "/api/cli/specs", app(), std::nullopt,
         R"({"specs":[{"id":"7c9e6679-7425-40de-944b-e07fc1f90ae7","title":"Login"}]})",
         [](const YarrowClient& c) {
             return outcome(c.specs(runTime(u"velk")), [](const QList<YarrowSpecSummary>& s) { EXPECT_EQ(s.size(), 1); });
         }},
        {"specs of a feature", "YarrowSpecList", "GET", "/api/cli/specs", app({{u"feature"_s, u"sign-in"_s}}),
         std::nullopt, R"({"specs":[]})",
         [](const YarrowClient& c) {
             // The second argument adds feature=sign-in to the query. The path is the same as in
             // the row above, so only the query tells the two requests apart.
             return outcome(c.specs(runTime(u"velk"), runTime(u"sign-in")), [](const auto& s) { EXPECT_TRUE(s.isEmpty()); });
         }},
        {"spec", "YarrowSpec", "GET", QByteArray("/api/cli/specs/") + upperCaseId, app(), std::nullopt,
         R"({"id":"7c9e6679-7425-40de-944b-e07fc1f90ae7","title":"Login","content":"# Login"})",
         [](const YarrowClient& c) {
             // The argument was parsed from lower-case text, but the route is registered under the
             // upper-case spelling; that is also the path compared afterwards.
             return outcome(c.spec(runTime(u"velk"), lowerCaseId),
                            [](const YarrowSpec& s) { EXPECT_EQ(s.content, u"# Login"_s); });
         }},
        {"features", "YarrowFeatureList", "GET", "/api/cli/features", app(), std::nullopt,
         R"({"features":[{"slug":"sign-in","name":"Sign-in"}]})",
         [](const YarrowClient& c) {
             return outcome(c.features(runTime(u"velk")), [](const auto& f) { EXPECT_EQ(f.value(0).slug, u"sign-in"_s); });
         }},
        {"feature", "YarrowFeatureShow", "GET", "/api/cli/features/sign-in", app(), std::nullopt,
         R"({"feature":{"slug":"sign-in","name":"Sign-in"}})",
         [](const YarrowClient& c) {
             // The answer wraps the record in a "feature" object, and the operation hands back the
             // inner record.
             return outcome(c.feature(runTime(u"velk"), runTime(u"sign-in")),
                            [](const YarrowFeature& f) { EXPECT_EQ(f.name, u"Sign-in"_s); });
         }},
        {"feature status", "YarrowFeatureStatusEnvelope", "GET", "/api/cli/features/sign-in/status", app(),
         std::nullopt, R"({"status":{"status":"active","summary":"[{\"text\":\"fine\"}]"}})",
         [](const YarrowClient& c) {
             // The summary arrives as a JSON string which itself contains JSON, here
             // [{"text":"fine"}] with escaped quotes. It has to be decoded a second time to give a
             // list of parts. An absent summary falls back to an empty list and then an empty
             // part, so the comparison fails cleanly.
             return outcome(c.featureStatus(runTime(u"velk"), runTime(u"sign-in")), [](const std::optional<YarrowFeatureStatus>& s) {
                 ASSERT_TRUE(s.has_value());
                 EXPECT_EQ(s->summary.value_or(QList<RichTextPart>{}).value(0).text, u"fine"_s);
             });
         }},
        {"events", "YarrowEventList", "GET", "/api/cli/events",
         app({{u"feature"_s, u"sign-in"_s}, {u"limit"_s, u"20"_s}}), std::nullopt,
         R"({"events":[{"id":"e1","type":"pr_merged"}]})",
         [](const YarrowClient& c) {
             // The number 20 is expected in the query as the text "20".
             return outcome(c.events(runTime(u"velk"), runTime(u"sign-in"), 20), [](const auto& e) { EXPECT_EQ(e.size(), 1); });
         }},
        {"changes", "YarrowChangesListEnvelope", "GET", "/api/cli/changes", app(), std::nullopt,
         fixture(u"changes-list.json"_s),
         [](const YarrowClient& c) {
             return outcome(c.changes(runTime(u"velk")),
                            [](const YarrowChangesListEnvelope& e) { EXPECT_EQ(e.pullRequests.size(), 9); });
         }},
        {"view settings", "YarrowChangesViewSettings", "GET", "/api/cli/changes/view-settings", app(), std::nullopt,
         viewSettingsJson,
         [](const YarrowClient& c) {
             return outcome(c.changesViewSettings(runTime(u"velk")),
                            [](const auto& s) { EXPECT_EQ(s.effective.newHours, 12); });
         }},
        {"update view settings", "YarrowChangesViewSettings", "PUT", "/api/cli/changes/view-settings", app(),
         QJsonObject{{u"reset"_s, true}}, viewSettingsJson,
         [reset](const YarrowClient& c) {
             // The patch is captured by value because catalogue() has returned, and its locals are
             // gone, by the time the row is called. The pin and preferences rows do the same.
             return outcome(c.updateChangesViewSettings(runTime(u"velk"), reset),
                            [](const auto& s) { EXPECT_EQ(s.effective.staleDays, 5); });
         }},
        {"sync all repositories", "YarrowChangesSyncResult", "POST", "/api/cli/changes/sync", app(), QJsonObject{},
         R"({"queued":4,"repositories":["velk/app","velk/cli"]})",
         [](const YarrowClient& c) {
             // Without a repository the body is still present, as an empty object. The row holds
             // QJsonObject{} and not nullopt, so the success test also expects a Content-Type.
             return outcome(c.syncChanges(runTime(u"velk")), [](const auto& r) { EXPECT_EQ(r.queued, 4); });
         }},
        {"sync one repository", "YarrowChangesSyncResult", "POST", "/api/cli/changes/sync", app(),
         QJsonObject{{u"repository"_s, u"velk/app"_s}}, R"({"queued":1,"repositories":["velk/app"]})",
         [](const YarrowClient& c) {
             return outcome(c.syncChanges(runTime(u"velk"), runTime(u"velk/app")), [](const auto& r) { EXPECT_EQ(r.queued, 1); });
         }},
        {"retag", "YarrowChangesRetagResult", "POST", "/api/cli/changes/retag", app({{u"repo"_s, u"velk/app"_s}}),
         std::nullopt, R"({"processing":true})",
         [](const YarrowClient& c) {
             // Unlike a sync, a retag names its repository in the query under "repo" and sends no
             // body, so this POST must go out without a Content-Type.
             return outcome(c.retagChanges(runTime(u"velk"), runTime(u"velk/app")),
                            [](const auto& r) { EXPECT_EQ(r.processing, true); });
         }},
        {"pins", "YarrowPinList", "GET", "/api/cli/pins", app(), std::nullopt, "{\"pins\":[" + pinJson + "]}",
         [](const YarrowClient& c) {
             return outcome(c.pins(runTime(u"velk")), [](const auto& p) { EXPECT_EQ(p.size(), 1); });
         }},
        {"pins of a type", "YarrowPinList", "GET", "/api/cli/pins", app({{u"entity_type"_s, u"spec"_s}}),
         std::nullopt, R"({"pins":[]})",
         [](const YarrowClient& c) {
             return outcome(c.pins(runTime(u"velk"), runTime(u"spec")), [](const auto& p) { EXPECT_TRUE(p.isEmpty()); });
         }},
        {"create pin", "YarrowPinEnvelope", "POST", "/api/cli/pins", app(),
         QJsonObject{{u"entity_type"_s, u"spec"_s},
                     {u"entity_id"_s, QString::fromLatin1(upperCaseId)},
                     {u"entity_label"_s, u"Login"_s},
                     {u"entity_icon"_s, u"Pin"_s}},
         "{\"pin\":" + pinJson + "}",
         [pin](const YarrowClient& c) {
             // The entity id is plain text and is passed on as given, whereas the pin's own id is
             // compared as a QUuid, for which letter case does not matter.
             return outcome(c.createPin(runTime(u"velk"), pin), [](const YarrowPin& p) { EXPECT_EQ(p.id, lowerCaseId); });
         }},
        {"delete pin", "YarrowPinDeleted", "DELETE", QByteArray("/api/cli/pins/") + upperCaseId, app(), std::nullopt,
         R"({"id":"00000000-0000-0000-0000-000000000000"})",
         [](const YarrowClient& c) { return outcome(c.deletePin(runTime(u"velk"), lowerCaseId)); }},
        {"notifications", "YarrowNotificationList", "GET", "/api/cli/notifications", app({{u"limit"_s, u"50"_s}}),
         std::nullopt, "{\"notifications\":[" + notificationJson + "],\"unread_count\":7}",
         [](const YarrowClient& c) {
             // With the flag false, unread_only is left out of the query instead of being sent as
             // "false". The next row passes true, and its limit of -1 is expected unchanged.
             return outcome(c.notifications(runTime(u"velk"), 50, false), [](const YarrowNotificationList& l) {
                 // The count is 7 while the list holds one entry, so it must be read from
                 // unread_count and cannot be derived from the list.
                 EXPECT_EQ(l.unreadCount, 7);
                 EXPECT_EQ(l.notifications.size(), 1);
             });
         }},
        {"unread notifications", "YarrowNotificationList", "GET", "/api/cli/notifications",
         app({{u"limit"_s, u"-1"_s}, {u"unread_only"_s, u"true"_s}}), std::nullopt,
         R"({"notifications":[],"unread_count":0})",
         [](const YarrowClient& c) { return outcome(c.notifications(runTime(u"velk"), -1, true), [](const auto&) {}); }},
        {"mark read", "YarrowNotificationAck", "PATCH", "/api/cli/notifications/read", app(),
         QJsonObject{{u"ids"_s, QJsonArray{QString::fromLatin1(upperCaseId), u"0F8FAD5B-D9CB-469F-A165-70867728950E"_s}}},
         R"({"ok":true})",
         [](const YarrowClient& c) {
             // Both ids are expected in upper case and in the order given, since JSON arrays
             // compare element by element.
             return outcome(c.markNotificationsRead(
                 u"velk"_s, {lowerCaseId, *parseUuidText(u"0f8fad5b-d9cb-469f-a165-70867728950e")}));
         }},
        {"mark all read", "YarrowNotificationAck", "PATCH", "/api/cli/notifications/read", app(),
         QJsonObject{{u"all"_s, true}}, R"({"ok":true})",
         [](const YarrowClient& c) { return outcome(c.markAllNotificationsRead(runTime(u"velk"))); }},
        {"preferences", "YarrowNotificationPreferences", "GET", "/api/cli/notifications/preferences", app(),
         std::nullopt, preferencesJson,
         [](const YarrowClient& c) {
             return outcome(c.notificationPreferences(runTime(u"velk")),
                            [](const auto& p) { EXPECT_TRUE(p.global.inAppEnabled); });
         }},
        {"update preferences", "YarrowNotificationPreferences", "PUT", "/api/cli/notifications/preferences", app(),
         QJsonObject{{u"pin_id"_s, QString::fromLatin1(upperCaseId)},
                     {u"in_app_enabled"_s, true},
                     {u"desktop_enabled"_s, false}},
         preferencesJson,
         [preferences](const YarrowClient& c) {
             // Both flags are expected in the body, the false one included: a value of false is
             // sent, and only an unset one is omitted.
             return outcome(c.updateNotificationPreferences(runTime(u"velk"), preferences),
                            [](const auto& p) { EXPECT_FALSE(p.global.desktopEnabled); });
         }},
    };
}

// gtest builds a new fixture object for each test, so recorded requests, routes and the last rate
// limit do not carry over from one test to the next.
class YarrowClientEndpointsTest : public ::testing::Test {
protected:
    // Declared before the client, whose initialiser asks it for the base URL, and so also
    // destroyed after it.
    FakeYarrowServer server;
    YarrowClient client{server.baseUrl(), u"tok-123"_s};

    // Routes every endpoint of the catalogue to `reply`.
    void routeAll(const Reply& reply)
    {
        // Rows that share a method and path register the same reply more than once, which makes no
        // difference here because the reply is the same for all.
        for (const Endpoint& e : catalogue())
            server.route(e.method, e.path, reply);
    }
};

TEST_F(YarrowClientEndpointsTest, EveryOperationSendsItsRequestAndReturnsItsRecord)
{
    for (const Endpoint& e : catalogue()) {
        SCOPED_TRACE(e.name);
        // Set inside the loop, right before the call, because a later row may use the same method
        // and path with a different answer.
        server.route(e.method, e.path, Reply::json(200, e.response, {{"x-ratelimit-remaining", "9"}}));
        const Outcome error = e.call(client);
        // The message is evaluated only when the assertion fails, which is when there is an error
        // to dereference.
        ASSERT_FALSE(error.has_value()) << error->message.toStdString();
        EXPECT_EQ(client.lastRateLimit()->remaining, 9);

        const auto request = server.requests().last();
        EXPECT_EQ(request.method, e.method);
        // The base URL carries the prefix /svc, which has to be kept in front of the operation's
        // path: /api/cli/apps arrives as /svc/api/cli/apps.
        EXPECT_EQ(request.path, "/svc" + e.path);
        if (e.query) {
            EXPECT_EQ(querySet(request), *e.query);
        } else {
            EXPECT_FALSE(request.query.has_value());
        }
        EXPECT_EQ(request.header("Authorization"), "Bearer tok-123");
        EXPECT_EQ(request.header("Accept"), "application/json");
        if (e.body) {
            EXPECT_EQ(request.header("Content-Type"), "application/json");
            // Compared as parsed objects, so key order and spacing are free; the raw text is
            // printed on a mismatch.
            EXPECT_EQ(QJsonDocument::fromJson(request.body).object(), *e.body) << request.body.toStdString();
            // A plain text search is enough because none of the expected bodies contains the word
            // "null" in a key or value.
            EXPECT_FALSE(request.body.contains("null"));
        } else {
            EXPECT_FALSE(request.hasHeader("Content-Type"));
            EXPECT_TRUE(request.body.isEmpty());
        }
    }
}

TEST_F(YarrowClientEndpointsTest, EveryOperationPassesOnTheServiceErrors)
{
    // A 401 gives unauthorized even with an empty body. The 402 is recognised as missing credits
    // through the code in its envelope, and the 503 keeps its status along with the envelope's
    // message.
    const struct {
        const char* name;
        Reply reply;
        YarrowClientError expected;
    } failures[] = {
        {"unauthorized", Reply::json(401, {}), YarrowClientError::unauthorized()},
        {"out of credits", Reply::json(402, R"({"error":{"code":"insufficient_ai_credits","message":"Top up"}})"),
         YarrowClientError::insufficientAICredits()},
        {"server error", Reply::json(503, R"({"error":{"code":"maintenance","message":"Back soon"}})"),
         YarrowClientError::http(503, u"Back soon"_s)},
    };
    for (const auto& failure : failures) {
        routeAll(failure.reply);
        for (const Endpoint& e : catalogue()) {
            SCOPED_TRACE(std::string(failure.name) + " / " + e.name);
            // An operation that succeeded would return nullopt, which is unequal to every expected
            // error, so this one comparison covers that case too.
            EXPECT_EQ(e.call(client), failure.expected);
        }
    }
}

TEST_F(YarrowClientEndpointsTest, EveryOperationSendsItsRequestOnceWhateverBecomesOfTheConnection)
{
    // Broken connections count as transport errors, even after a complete 200 head when the body
    // stops short of its 100 bytes. Bytes that do not form a complete HTTP head count as http
    // errors; a head cut off in the middle of a header name is among these.
    const struct {
        const char* name;
        Reply reply;
        YarrowClientError::Kind kind;
    } failures[] = {
        {"reset", Reply::reset(), YarrowClientError::Kind::transport},
        {"closed without a word", Reply::raw({}), YarrowClientError::Kind::transport},
        {"not HTTP", Reply::raw("SSH-2.0-OpenSSH_9.2p1\r\n"), YarrowClientError::Kind::http},
        {"a status line and nothing more", Reply::raw("HTTP/1.1 201 Created\r\nContent-Le"),
         YarrowClientError::Kind::http},
        {"a body cut short", Reply::raw("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"apps\""),
         YarrowClientError::Kind::transport},
    };
    for (const auto& failure : failures) {
        routeAll(failure.reply);
        for (const Endpoint& e : catalogue()) {
            SCOPED_TRACE(std::string(failure.name) + " / " + e.name);
            // The server keeps its requests across rows and failures, so the check below compares
            // with the count just before this call.
            const qsizetype before = server.requests().size();
            const Outcome error = e.call(client);
            ASSERT_TRUE(error.has_value());
            EXPECT_EQ(error->kind, failure.kind);
            // The status is 0 even in the case that began with "201 Created": a status from an
            // incomplete head is not reported.
            if (failure.kind == YarrowClientError::Kind::http) {
                EXPECT_EQ(*error, YarrowClientError::http(0, u"non-HTTP response"_s));
            }
            EXPECT_EQ(server.requests().size(), before + 1);
            // The client is shared by the whole test, so this holds only if none of the failures
            // so far has left a reading behind.
            EXPECT_FALSE(client.lastRateLimit().has_value());
        }
    }
}

TEST_F(YarrowClientEndpointsTest, AnUndecodableAnswerNamesTheRecordAndThePathPassed)
{
    // An empty array is valid JSON, but the records here are decoded from objects, so the one
    // reply makes decoding fail for each row.
    routeAll(Reply::json(200, "[]"));
    for (const Endpoint& e : catalogue()) {
        SCOPED_TRACE(e.name);
        // A new capture for each row, so that the line count below belongs to this call alone.
        velk::test::LogCapture log{nullptr, velk::test::LogCapture::Tags::with};
        const Outcome error = e.call(client);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->kind, YarrowClientError::Kind::decode);
        ASSERT_EQ(log.lines().size(), 1);
        // The path is the one passed by the operation, without the /svc prefix and without the
        // query. For the first row the line begins "[Yarrow] decode failed for YarrowAppList at
        // /api/cli/apps: ".
        EXPECT_EQ(log.lines()[0], u"[Yarrow] decode failed for "_s + QLatin1StringView(e.record) + u" at "_s
                                      + QString::fromLatin1(e.path) + u": "_s + error->message);
    }
}

TEST_F(YarrowClientEndpointsTest, QueryValuesAreSentAsGiven)
{
    server.route("GET", "/api/cli/changes", Reply::json(200, R"({"pull_requests":[],"feature_tags":[]})"));
    server.route("GET", "/api/cli/specs", Reply::json(200, R"({"specs":[]})"));
    server.route("GET", "/api/cli/events", Reply::json(200, R"({"events":[]})"));
    server.route("POST", "/api/cli/changes/retag", Reply::json(200, "{}"));
    // An empty string and an absent value are different things: an empty feature or repository is
    // sent as a key with an empty value, while "events without filters" expects no key beyond app.
    // In "a&b=c+d e" an unescaped "&" would end the value after "a", so the whole text must arrive
    // as a single item. The limit of -5 is neither clamped nor dropped.
    const struct {
        const char* name;
        std::function<Outcome()> call;
        QuerySet query;
    } cases[] = {
        {"empty app slug", [&] { return outcome(client.changes(runTime(u"")), [](const auto&) {}); }, {{u"app"_s, u""_s}}},
        {"app slug with reserved characters",
         [&] { return outcome(client.changes(runTime(u"a&b=c+d e")), [](const auto&) {}); }, {{u"app"_s, u"a&b=c+d e"_s}}},
        {"empty feature filter", [&] { return outcome(client.specs(runTime(u"velk"), runTime(u"")), [](const auto&) {}); },
         app({{u"feature"_s, u""_s}})},
        {"events without filters", [&] { return outcome(client.events(runTime(u"velk")), [](const auto&) {}); }, app()},
        {"negative limit", [&] { return outcome(client.events(runTime(u"velk"), std::nullopt, -5), [](const auto&) {}); },
         app({{u"limit"_s, u"-5"_s}})},
        {"retag of an empty repository",
         [&] { return outcome(client.retagChanges(runTime(u"velk"), runTime(u"")), [](const auto&) {}); },
         app({{u"repo"_s, u""_s}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome error = c.call();
        ASSERT_FALSE(error.has_value()) << error->message.toStdString();
        EXPECT_EQ(querySet(server.requests().last()), c.query);
    }
}

TEST_F(YarrowClientEndpointsTest, DroppedAnswersMustStillDecode)
{
    // The client does not hand the flag to its caller, so false and true both count as completion.
    // The field must still be there, as the empty object further down shows.
    server.route("PATCH", "/api/cli/notifications/read", Reply::json(200, R"({"ok":false})"));
    EXPECT_EQ(outcome(client.markAllNotificationsRead(runTime(u"velk"))), std::nullopt)
        << "an acknowledgement of false still completes; the store reloads";
    EXPECT_EQ(outcome(client.markNotificationsRead(runTime(u"velk"), {lowerCaseId})), std::nullopt);

    server.route("PATCH", "/api/cli/notifications/read", Reply::json(200, "{}"));
    EXPECT_EQ(outcome(client.markNotificationsRead(runTime(u"velk"), {lowerCaseId}))->kind, YarrowClientError::Kind::decode);

    // An empty body is no valid record either, so a delete answered with 200 and nothing else
    // fails with a decode error.
    server.route("DELETE", QByteArray("/api/cli/pins/") + upperCaseId, Reply::json(200, {}));
    EXPECT_EQ(outcome(client.deletePin(runTime(u"velk"), lowerCaseId))->kind, YarrowClientError::Kind::decode);

    // For these two reads "nothing there" is a valid answer. An explicit null for the digest and
    // an absent "status" key both give success with an empty optional.
    server.route("GET", "/api/cli/digest", Reply::json(200, R"({"digest":null})"));
    EXPECT_EQ(outcome(client.digest(runTime(u"velk")), [](const auto& d) { EXPECT_FALSE(d.has_value()); }), std::nullopt);
    server.route("GET", "/api/cli/features/sign-in/status", Reply::json(200, "{}"));
    EXPECT_EQ(outcome(client.featureStatus(runTime(u"velk"), runTime(u"sign-in")), [](const auto& s) { EXPECT_FALSE(s.has_value()); }),
              std::nullopt);
}

TEST_F(YarrowClientEndpointsTest, AMarkReadWithoutIdsSendsNothing)
{
    // No route is set, since no request may arrive. The refusal takes the form of an http error
    // with status 0, the same status other refusals made before sending use.
    const Outcome error = outcome(client.markNotificationsRead(runTime(u"velk"), {}));
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind, YarrowClientError::Kind::http);
    EXPECT_EQ(error->status, 0);
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(YarrowClientEndpointsTest, AFeatureSlugStaysOneSegmentOfThePath)
{
    // The reserved characters of the slug are percent-encoded: "/" to %2F, "?" to %3F, "#" to %23,
    // "%" to %25 and the space to %20. The dots stay as they are. Left unescaped, the slashes and
    // dots would lead out of /features to another endpoint.
    server.route("GET", "/api/cli/features/a%2F..%2F..%2Fpins%3Fx%23y%25z%20w",
                 Reply::json(200, R"({"feature":{"slug":"odd","name":"Odd"}})"));
    // Characters outside ASCII are encoded as UTF-8 bytes, so é becomes the two bytes C3 A9.
    server.route("GET", "/api/cli/features/caf%C3%A9/status", Reply::json(200, "{}"));
    EXPECT_EQ(outcome(client.feature(runTime(u"velk"), runTime(u"a/../../pins?x#y%z w")), [](const auto&) {}), std::nullopt);
    EXPECT_EQ(outcome(client.featureStatus(runTime(u"velk"), runTime(u"café")), [](const auto&) {}), std::nullopt);
    const qsizetype sent = server.requests().size();
    EXPECT_EQ(sent, 2);

    // Encoding does not change dots, so a slug of "." or ".." would still act as a step in the
    // path, and an empty one would leave no segment at all. These are refused before sending,
    // which is why the request count must stay at 2.
    for (const QString& slug : {u"."_s, u".."_s, u""_s}) {
        SCOPED_TRACE(slug.toStdString());
        EXPECT_EQ(outcome(client.feature(runTime(u"velk"), slug), [](const auto&) {}), YarrowClientError::http(0, u"bad URL"_s));
        EXPECT_EQ(outcome(client.featureStatus(runTime(u"velk"), slug), [](const auto&) {}),
                  YarrowClientError::http(0, u"bad URL"_s));
    }
    EXPECT_EQ(server.requests().size(), sent);
}

TEST_F(YarrowClientEndpointsTest, TheChangesBoardLoadsItsListAndSettingsTogether)
{
    server.route("GET", "/api/cli/changes", Reply::json(200, fixture(u"changes-list.json"_s)));
    server.route("GET", "/api/cli/changes/view-settings", Reply::json(200, viewSettingsJson));
    // A QCoro task starts running when it is called, so both loads are under way before the first
    // wait. They are then awaited in the opposite order, which works only if neither depends on
    // the other being collected first.
    auto changes = client.changes(runTime(u"velk"));
    auto settings = client.changesViewSettings(runTime(u"velk"));
    const auto settingsResult = QCoro::waitFor(settings);
    const auto changesResult = QCoro::waitFor(changes);
    ASSERT_TRUE(changesResult && settingsResult);

    // Feeds the decoded settings through the same column and clamp helpers that the bucketing
    // relies on. The time is a constant, not the clock, so the result does not depend on when the
    // test runs.
    const BucketingOptions options{ChangesColumns::columns(settingsResult->effective.visibleColumns),
                                   ChangesColumns::clampNewHours(settingsResult->effective.newHours),
                                   ChangesColumns::clampStaleDays(settingsResult->effective.staleDays),
                                   QDateTime(QDate(2025, 3, 10), QTime(12, 0), Qt::UTC)};
    QList<qint64> merged;
    for (const YarrowPullRequest& pr : changesResult->pullRequests) {
        if (ChangesColumns::bucket(toBucketable(pr), options) == ChangesColumnKey::merged)
            merged.append(pr.prNumber);
    }
    // Of the nine pull requests in the fixture only number 99 may land in the merged column; one
    // more or one fewer makes the lists unequal.
    EXPECT_EQ(merged, QList<qint64>{99});
}

} // namespace
