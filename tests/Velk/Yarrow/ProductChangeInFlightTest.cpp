/*
 * Checks that nothing of a product or account left is shown, kept or requested once a late answer
 * for it arrives. A fake service answers by product and token, and its answers carry the product's
 * slug, so a leak shows as text. The first test walks a table of screens: it loads as bravo,
 * starts a request the service holds back, changes the product or login, releases the answer, and
 * compares the screen and the requests sent since with the forbidden names. The request has to
 * reach the service before the change. A second test follows the board's filters.
 */
#include "YarrowTestHome.h"

#include <Velk/Detection/Keychain.h>
#include <Velk/Documents/MarkdownController.h>
#include <Velk/Sessions/SessionStore.h>
#include <Velk/Settings/YarrowSettingsModel.h>
#include <Velk/Windows/WindowStore.h>
#include <Velk/Yarrow/Changes/ChangesModel.h>
#include <Velk/Yarrow/Connection/YarrowPreference.h>
#include <Velk/Yarrow/Notifications/NotificationsBellPresenter.h>
#include <Velk/Yarrow/Notifications/NotificationsStore.h>
#include <Velk/Yarrow/Pins/BellPresenter.h>
#include <Velk/Yarrow/Pins/PinsStore.h>
#include <Velk/Yarrow/Plan/CachedSpecFile.h>
#include <Velk/Yarrow/Plan/PlanFeaturesModel.h>
#include <Velk/Yarrow/Plan/PlanSpecsModel.h>
#include <Velk/Yarrow/Plan/SpecPaneFollowsProduct.h>
#include <Velk/Yarrow/Updates/UpdatesModel.h>
#include <VelkYarrow/UuidText.h>

#include <support/FakeYarrowChanges.h>
#include <support/FakeYarrowServer.h>
#include <support/WaitUntil.h>

#include <QCoro/QCoroTask>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

using yarrow::test::FakeYarrowServer;
using Reply = FakeYarrowServer::Reply;
using Request = FakeYarrowServer::Request;

// Two accounts, each with products of its own; every answer about a product names it, so that what a
// screen shows can be told apart by name.
const QStringList accountA{u"bravo"_s, u"charlie"_s};
// Three products against account A's two: the Settings case tells whose app list was counted by
// its length alone.
const QStringList accountB{u"delta"_s, u"echo"_s, u"foxtrot"_s};
const QString tokenA = u"tok-a"_s;
const QString tokenB = u"tok-b"_s;

// Gives a product's place over both accounts: bravo 0, charlie 1, delta 2, echo 3, foxtrot 4. App
// ids, unread counts and digest dates are derived from it, so a slug added to account A shifts the
// numbers of account B. A slug in neither list gives -1.
int indexOf(const QString& slug)
{
    return int((accountA + accountB).indexOf(slug));
}

QUuid productId(const QString& slug)
{
    return test::appId(indexOf(slug));
}

// A version 5 UUID is a hash of the namespace and the slug, so a product's tag has the same id
// wherever it is worked out and needs no table. Spec ids use another namespace, which keeps a
// product's tag and spec apart.
QUuid tagId(const QString& slug)
{
    return QUuid::createUuidV5(QUuid(u"5b8f1e4a-1c1d-4b7e-9a55-0d7c1f8e2a10"_s), slug);
}

QUuid specId(const QString& slug)
{
    return QUuid::createUuidV5(QUuid(u"9d3a7c21-4f0e-4e3b-8f7a-3b2c1d0e9f87"_s), slug);
}

// Unread counts differ by product, so a count shown names its product too.
int unreadOf(const QString& slug)
{
    // bravo has 11, charlie 12, delta 13, echo 14, foxtrot 15. None is 0, so an emptied count
    // cannot be taken for a product's, and none is the beginning of another, which the comparison
    // with the start of the bell's tooltip relies on.
    return 11 + indexOf(slug);
}

QByteArray json(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The slug serves as the name too, so rows of app names can be compared directly with an account's
// list of slugs.
QByteArray appsBody(const QStringList& slugs)
{
    QJsonArray apps;
    for (const QString& slug : slugs)
        apps.append(QJsonObject{{u"id"_s, yarrow::uuidText(productId(slug))}, {u"slug"_s, slug}, {u"name"_s, slug}});
    return json({{u"apps"_s, apps}});
}

QJsonObject specSummary(const QString& slug)
{
    return {{u"id"_s, yarrow::uuidText(specId(slug))}, {u"title"_s, QString(slug + u" spec"_s)}};
}

// Rewrites the fixture's date to the 10th plus the product's index, so bravo's digest is dated
// 2026-03-10 and foxtrot's 2026-03-14. A fixture that cannot be opened gives an empty body.
QByteArray digestBody(const QString& slug)
{
    QFile file(QStringLiteral(VELK_YARROW_VIEW_FIXTURES "/digest-card.json"));
    QByteArray body = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    // The digest's date names the product it came for.
    return body.replace("2026-03-03", u"2026-03-%1"_s.arg(10 + indexOf(slug)).toUtf8());
}

// Undoes the dating of digestBody: 2026-03-11 gives charlie. A date that belongs to no product
// comes back as it is, so it can still be read in the text of a failed check.
QString slugOfDigestDate(const QString& date)
{
    for (const QString& slug : accountA + accountB)
        if (date == u"2026-03-%1"_s.arg(10 + indexOf(slug)))
            return slug;
    return date;
}

// Reads the `app` query item. A request without one gives an empty string, which matches no slug.
QString productOf(const Request& request)
{
    for (const auto& [name, value] : request.queryItems())
        if (name == u"app"_s)
            return value;
    return {};
}

// The service's answer to a request about `slug` (empty for the app list), under `token`.
Reply answer(const Request& request, const QByteArray& path, const QString& slug, const QString& token)
{
    // The app list goes by the token alone: `tok-a` gets account A and whatever else gets account
    // B.
    if (path == "/api/cli/apps")
        return Reply::json(200, appsBody(token == tokenA ? accountA : accountB));
    if (path == "/api/cli/changes") {
        // Repository and author are the same for every product, while title and feature tag
        // differ. Filters on the first two therefore fit each product's board, but a filter on
        // bravo's tag would leave charlie's board empty.
        yarrow::test::FakePullRequest pr;
        pr.title = QString(slug + u" PR"_s);
        pr.repository = u"shared"_s;
        pr.author = u"ann"_s;
        pr.featureTagIDs = {tagId(slug)};
        return Reply::json(200, yarrow::test::changesListBody({pr}, {{tagId(slug), QString(slug + u" feature"_s)}}));
    }
    if (path == "/api/cli/changes/view-settings")
        return Reply::json(200, yarrow::test::viewSettingsBody({u"open"_s}, 12, 5));
    if (path == "/api/cli/notifications") {
        // The id is hashed from the tag's id and the slug, so it stays the same from one load to
        // the next; the pin below gets its id likewise from the spec's id.
        const QJsonObject notification{{u"id"_s, yarrow::uuidText(QUuid::createUuidV5(tagId(slug), slug))},
                                       {u"user_id"_s, u"11111111-2222-4333-8444-555555555555"_s},
                                       {u"entity_type"_s, u"change"_s},
                                       {u"entity_id"_s, QString(slug + u"-PR"_s)},
                                       {u"entity_label"_s, QString(slug + u" PR"_s)},
                                       {u"trigger_type"_s, u"pr_review_requested"_s},
                                       {u"title"_s, QString(slug + u" note"_s)},
                                       {u"body"_s, QString(slug + u" body"_s)},
                                       {u"created_at"_s, u"2026-03-04T11:00:00Z"_s}};
        return Reply::json(200, json({{u"notifications"_s, QJsonArray{notification}}, {u"unread_count"_s, unreadOf(slug)}}));
    }
    if (path == "/api/cli/pins") {
        const QJsonObject pin{{u"id"_s, yarrow::uuidText(QUuid::createUuidV5(specId(slug), slug))},
                              {u"user_id"_s, u"11111111-2222-4333-8444-555555555555"_s},
                              {u"entity_type"_s, u"change"_s},
                              {u"entity_id"_s, QString(slug + u"-PR"_s)},
                              {u"entity_label"_s, QString(slug + u" PR"_s)},
                              {u"position"_s, 0}};
        return Reply::json(200, json({{u"pins"_s, QJsonArray{pin}}}));
    }
    if (path == "/api/cli/digest")
        return Reply::json(200, digestBody(slug));
    if (path == "/api/cli/specs")
        return Reply::json(200, json({{u"specs"_s, QJsonArray{specSummary(slug)}}}));
    // Matches the one spec that belongs to the product in the query. Bravo's spec asked for under
    // charlie falls through to the 404 at the end.
    if (path == "/api/cli/specs/" + yarrow::uuidText(specId(slug)).toUtf8()) {
        QJsonObject spec = specSummary(slug);
        spec.insert(u"content"_s, QString(u"# "_s + slug));
        return Reply::json(200, json(spec));
    }
    if (path == "/api/cli/features")
        return Reply::json(200, json({{u"features"_s, QJsonArray{QJsonObject{{u"slug"_s, QString(slug + u"-feature"_s)},
                                                                             {u"name"_s, QString(slug + u" feature"_s)}}}}}));
    // The feature's own page has to be matched before the prefix test below, which would otherwise
    // answer it with a bare status.
    if (path == "/api/cli/features/" + slug.toUtf8() + "-feature")
        return Reply::json(200, json({{u"feature"_s, QJsonObject{{u"slug"_s, QString(slug + u"-feature"_s)},
                                                                 {u"name"_s, QString(slug + u" feature"_s)}}}}));
    // Whatever else lies under the features gets an empty status, including the page of a feature
    // that belongs to another product.
    if (path.startsWith("/api/cli/features/"))
        return Reply::json(200, R"({"status":{}})");
    if (path == "/api/cli/events")
        return Reply::json(200, R"({"events":[]})");
    Q_UNUSED(request);
    return Reply::json(404, R"({"error":{"code":"not_found","message":"No such endpoint"}})");
}

// A failure that names the product it came for.
Reply failure(const QString& slug)
{
    return Reply::json(500, json({{u"error"_s, QJsonObject{{u"code"_s, u"down"_s}, {u"message"_s, QString(slug + u" is down"_s)}}}}));
}

enum class Change { product, account };
enum class Outcome { data, failure };

// Everything of Yarrow over one preference and one fake service, signed in to account A with bravo
// chosen. The screens are made once the product is chosen, so that choosing it starts no load.
struct World {
    // The handler stands before the first login is written, so the app list asked for by
    // loadAppsIfNeeded gets an answer. With that list bravo becomes the chosen product, and the
    // screens are built last.
    World()
    {
        server.http().setHandler([this](const Request& request) {
            // Cuts the first four characters off the path, so the comparisons can start at `/api`.
            // Further down, seven characters come off the header, the length of `Bearer ` with its
            // space.
            const QByteArray path = request.path.mid(4);
            const QString slug = productOf(request);
            const QString token = QString::fromUtf8(request.header("Authorization").mid(7));
            // Holding comes before failing, so a request picked for holding is noted by its index
            // and left unanswered even while failures are switched on. An empty `hold` picks
            // nothing.
            if (hold && hold(request)) {
                held.append(request.index);
                return Reply::stall();
            }
            // The app list goes on working while the rest fails, since after a change of account a
            // product can be chosen just from the new list.
            if (failing && path != "/api/cli/apps")
                return failure(slug);
            return answer(request, path, slug, token);
        });
        home.writeLogin(tokenA, server.baseUrl().toString());
        preference.recheckTokenSource();
        QCoro::waitFor(preference.loadAppsIfNeeded());
        screens = std::make_unique<Screens>(preference);
    }

    test::YarrowTestHome home;
    FakeYarrowServer server;
    Keychain keychain;
    YarrowPreference preference{keychain, YarrowDeployment{}};
    std::function<bool(const Request&)> hold;
    // Indexes of the unanswered requests in order of arrival; the test hands them to respond()
    // later.
    QList<int> held;
    bool failing = false;

    // Members are built in the order declared, whatever the initializer list says: windows,
    // markdown, pins and notifications have to stand above the models that take them in their
    // constructors.
    struct Screens {
        explicit Screens(YarrowPreference& preference)
            : pins(preference)
            , notifications(preference)
            , bell(notifications, preference)
            , updates(preference)
            , changes(preference, pins)
            , specs(preference, markdown)
            , features(preference, markdown)
            , settings(preference, windows)
        {
            // The Markdown controller is built without the preference, so the link between the
            // chosen product and the open spec has to be made from outside.
            closeSpecsWithTheProduct(preference, markdown);
        }

        SessionStore sessions;
        WindowStore windows;
        MarkdownController markdown;
        PinsStore pins;
        NotificationsStore notifications;
        NotificationsBellPresenter bell;
        UpdatesModel updates;
        ChangesModel changes;
        PlanSpecsModel specs;
        PlanFeaturesModel features;
        YarrowSettingsModel settings;
        // Made by the subscribe bell's case alone, because it needs a loaded board to name its
        // product.
        std::unique_ptr<BellPresenter> prBell;
        // A copy of the product the board was loaded for, taken by loadBoard. It outlasts the
        // board's own, so the steps after the change can still act in bravo's name.
        std::optional<ChangesModel::Product> boardProduct;
    };
    // Declared last and so destroyed first, while the preference its members refer to still
    // exists.
    std::unique_ptr<Screens> screens;
};

// Holds the requests of one method and path about one product.
std::function<bool(const Request&)> holding(QByteArray method, QByteArray path, QString slug)
{
    // Captured by value, since the predicate outlives this call. The path is cut like the
    // handler's, and as the product must match too, the same request made for charlie goes
    // through.
    return [method, path, slug](const Request& request) {
        return request.method == method && request.path.mid(4) == path && productOf(request) == slug;
    };
}

// Waits until a task started in the test has ended.
std::function<bool()> whenDone(QCoro::Task<void> task)
{
    // A Task can be moved but not copied, while std::function wants something copyable, so the
    // task lives behind a shared pointer. The predicate can then be asked again and again whether
    // it has ended.
    auto held = std::make_shared<QCoro::Task<void>>(std::move(task));
    return [held] { return held->isReady(); };
}

QString names(const QStringList& parts)
{
    return parts.join(u" | "_s);
}

// One row of the table. The steps get the World's screens by reference and keep no state of their
// own, so the same row can serve several worlds.
struct Case {
    const char* name;
    // Loads what the old product shows.
    std::function<void(World::Screens&)> before;
    // The request held while the product or account changes, and the event its answer ends with.
    std::function<bool(const Request&)> hold;
    // Does not wait for the load it starts: the test still has to change the product while the
    // request hangs, so it gets a predicate to ask later.
    std::function<std::function<bool()>(World::Screens&)> start;
    // What is done afterwards with what the old product showed: none of it may be sent.
    std::function<void(World::Screens&)> afterwards;
    // Everything the screen shows, keeps or selects, as text in which a product appears by name.
    std::function<QString(World::Screens&, YarrowPreference&)> shown;
};

// Builds the eleven rows. The shared lambdas are copied into the rows that call them, because the
// rows outlive this function.
std::vector<Case> cases()
{
    // Keeps the board's product for the steps after the change, when the board itself may name
    // another or none.
    const auto loadBoard = [](World::Screens& s) {
        QCoro::waitFor(s.changes.refresh(true));
        s.boardProduct = s.changes.loadedProduct();
    };
    // Collects titles, product, error, filters and running actions. For an error it is the message
    // that tells: a late failure for bravo reads `bravo is down`.
    const auto board = [](World::Screens& s, YarrowPreference&) {
        QStringList parts;
        if (const auto& envelope = s.changes.envelope())
            for (const auto& pr : envelope->pullRequests)
                parts << pr.title;
        if (const auto& product = s.changes.loadedProduct())
            parts << u"board of "_s + product->app.slug;
        if (const auto& error = s.changes.loadError())
            parts << error->message;
        // Tag ids are hashes and name nothing, so a selected one is turned back into its slug by
        // trying the five products.
        for (const QString& slug : accountA + accountB)
            if (s.changes.selectedFeatureIDs().contains(tagId(slug)))
                parts << u"feature filter of "_s + slug;
        // A sync or retag still running counts as something kept of the old product. The board's
        // product is read here, so a row using this lambda has to call loadBoard first.
        if (s.changes.syncInFlight() || s.changes.retagInFlight())
            parts << u"an action running for "_s + s.boardProduct->app.slug;
        return names(parts);
    };
    return {
        {"the Changes board", loadBoard, holding("GET", "/api/cli/changes", u"bravo"_s),
         [](World::Screens& s) { return whenDone(s.changes.refresh(true)); },
         [](World::Screens& s) {
             // Sync and retag work from the board's current state, while the two settings calls
             // are handed bravo's product outright. By now the board has moved on, so none of the
             // four may send a request in bravo's name.
             s.changes.syncReviews(std::nullopt);
             s.changes.retag(u"shared"_s);
             QCoro::waitFor(s.changes.saveViewSettings(*s.boardProduct, QList{yarrow::ChangesColumnKey::open}, 3, 4));
             QCoro::waitFor(s.changes.resetViewSettings(*s.boardProduct));
         },
         board},
        {"the Changes filters",
         [loadBoard](World::Screens& s) {
             loadBoard(s);
             // Of these three filters the tag alone names bravo, and the board's text gives it by
             // slug; repository and author would look the same for each product.
             s.changes.setSelectedFeatureIDs({tagId(u"bravo"_s)});
             s.changes.setActiveRepo(u"shared"_s);
             s.changes.setSelectedContributor(u"ann"_s);
         },
         holding("GET", "/api/cli/changes", u"bravo"_s), [](World::Screens& s) { return whenDone(s.changes.refresh(true)); },
         [](World::Screens& s) { QCoro::waitFor(s.changes.refresh(true)); }, board},
        {"the Plan's specs", [](World::Screens& s) { QCoro::waitFor(s.specs.reload()); },
         holding("GET", "/api/cli/specs", u"bravo"_s), [](World::Screens& s) { return whenDone(s.specs.reload()); },
         [](World::Screens& s) {
             // Acts like a click on a row of the old list: the spec is bravo's while the chosen
             // product no longer is.
             QCoro::waitFor(s.specs.open({specId(u"bravo"_s), u"bravo spec"_s, {}, {}, {}}));
         },
         [](World::Screens& s, YarrowPreference&) {
             QStringList parts;
             for (const auto& spec : s.specs.specs())
                 parts << spec.title;
             if (const auto& product = s.specs.loadedProduct())
                 parts << u"specs of "_s + product->app.slug;
             parts << s.specs.error().value_or(QString());
             if (s.markdown.path())
                 parts << u"pane: "_s + s.markdown.path()->fileName();
             return names(parts);
         }},
        {"a spec in the Markdown pane",
         [](World::Screens& s) {
             QCoro::waitFor(s.specs.reload());
             // The pane has to show the spec before the held request opens it a second time, so
             // that there is something to let go of.
             QCoro::waitFor(s.specs.open({specId(u"bravo"_s), u"bravo spec"_s, {}, {}, {}}));
             ASSERT_TRUE(s.markdown.path());
         },
         [](const Request& request) { return request.path.endsWith(yarrow::uuidText(specId(u"bravo"_s)).toUtf8()); },
         [](World::Screens& s) { return whenDone(s.specs.open({specId(u"bravo"_s), u"bravo spec"_s, {}, {}, {}})); },
         [](World::Screens&) {},
         [](World::Screens& s, YarrowPreference&) {
             // The pane's file name is worked out from the spec's id, so the comparison is with
             // the name CachedSpecFile gives for bravo's spec.
             const bool bravo = s.markdown.path()
                                && s.markdown.path()->fileName() == CachedSpecFile::fileName(specId(u"bravo"_s));
             return bravo ? u"pane shows bravo spec"_s : QString();
         }},
        {"the Plan's features", [](World::Screens& s) { QCoro::waitFor(s.features.reloadFeatures()); },
         holding("GET", "/api/cli/features", u"bravo"_s),
         [](World::Screens& s) { return whenDone(s.features.reloadFeatures()); },
         [](World::Screens& s) {
             // Picks bravo's feature after the change, as from a list drawn earlier; its page may
             // neither open nor be asked for.
             QCoro::waitFor(s.features.select({u"bravo-feature"_s, u"bravo feature"_s, {}, {}, {}}));
         },
         [](World::Screens& s, YarrowPreference&) {
             QStringList parts;
             for (const auto& feature : s.features.features())
                 parts << feature.name;
             parts << s.features.error().value_or(QString());
             if (const auto& summary = s.features.selectedSummary())
                 parts << u"page of "_s + summary->name;
             return names(parts);
         }},
        {"a Plan feature page",
         [](World::Screens& s) {
             QCoro::waitFor(s.features.reloadFeatures());
         },
         holding("GET", "/api/cli/features/bravo-feature", u"bravo"_s),
         [](World::Screens& s) { return whenDone(s.features.select({u"bravo-feature"_s, u"bravo feature"_s, {}, {}, {}})); },
         [](World::Screens& s) { QCoro::waitFor(s.features.openSpec({specId(u"bravo"_s), u"bravo spec"_s, {}, {}, {}})); },
         [](World::Screens& s, YarrowPreference&) {
             // Summary, loaded feature, error and pane are gathered separately, so that one of
             // them left over is enough to fail the check.
             QStringList parts;
             if (const auto& summary = s.features.selectedSummary())
                 parts << u"page of "_s + summary->name;
             if (const auto& feature = s.features.selectedFeature())
                 parts << feature->name;
             parts << s.features.workspaceError().value_or(QString());
             if (s.markdown.path())
                 parts << u"pane: "_s + s.markdown.path()->fileName();
             return names(parts);
         }},
        {"the Updates screen", [](World::Screens& s) { QCoro::waitFor(s.updates.refresh(true)); },
         holding("GET", "/api/cli/digest", u"bravo"_s), [](World::Screens& s) { return whenDone(s.updates.refresh(true)); },
         [](World::Screens&) {},
         [](World::Screens& s, YarrowPreference&) {
             QStringList parts;
             // The digest is told apart by its date, turned back into the product's name. The date
             // is read just while a digest is the content, since digest() is dereferenced for it.
             if (s.updates.content() == UpdatesModel::Content::digest)
                 parts << u"digest of "_s + slugOfDigestDate(s.updates.digest()->digestDate);
             parts << s.updates.errorMessage();
             return names(parts);
         }},
        {"the notifications and their bell",
         [](World::Screens& s) {
             // The bell is told it is on view before the load. The assertion makes sure that
             // bravo's count of 11 has arrived, or the later checks would prove nothing.
             s.bell.shown();
             QCoro::waitFor(s.notifications.load(true));
             ASSERT_EQ(s.notifications.unreadCount(), unreadOf(u"bravo"_s));
         },
         holding("GET", "/api/cli/notifications", u"bravo"_s),
         [](World::Screens& s) { return whenDone(s.notifications.load(true)); },
         [](World::Screens& s) {
             s.notifications.markAllRead();
             // After the change the store may be empty or hold the new product's notes. first()
             // needs a list that is not empty, hence the condition.
             if (!s.notifications.notifications().isEmpty())
                 s.notifications.markRead(s.notifications.notifications().first());
         },
         [](World::Screens& s, YarrowPreference&) {
             QStringList parts;
             for (const auto& notification : s.notifications.notifications())
                 parts << notification.title;
             parts << s.notifications.lastError().value_or(QString());
             // The count is looked for in the store and at the start of the bell's tooltip, since
             // either could lag behind: 11 in one of them names bravo.
             for (const QString& slug : accountA + accountB)
                 if (s.notifications.unreadCount() == unreadOf(slug) || s.bell.toolTip().startsWith(QString::number(unreadOf(slug))))
                     parts << u"unread count of "_s + slug;
             return names(parts);
         }},
        {"the pins",
         [loadBoard](World::Screens& s) {
             loadBoard(s);
             QCoro::waitFor(s.pins.load(true));
         },
         holding("GET", "/api/cli/pins", u"bravo"_s), [](World::Screens& s) { return whenDone(s.pins.load(true)); },
         [](World::Screens& s) {
             // The first call names a change bravo had pinned and the second one it had not, so
             // removing and adding are both tried with the old product.
             s.pins.toggleSubscription(*s.boardProduct, u"change"_s, u"bravo-PR"_s, u"bravo PR"_s, u"Pin"_s, std::nullopt);
             s.pins.toggleSubscription(*s.boardProduct, u"change"_s, u"bravo-other"_s, u"bravo other"_s, u"Pin"_s, std::nullopt);
         },
         [](World::Screens& s, YarrowPreference&) { return names(s.pins.pinsByKey().keys()); }},
        {"a subscribe bell",
         [loadBoard](World::Screens& s) {
             loadBoard(s);
             QCoro::waitFor(s.pins.load(true));
             // The bell is given bravo's product when it is made, and the test keeps the same bell
             // through the change. It has to lose its pinned state, and a click on it may send
             // nothing for bravo.
             s.prBell = std::make_unique<BellPresenter>(s.pins, *s.boardProduct,
                                                        BellPresenter::Entity{u"change"_s, u"bravo-PR"_s, u"bravo PR"_s, {}},
                                                        BellPresenter::Size::small);
             ASSERT_TRUE(s.prBell->pinned());
         },
         holding("GET", "/api/cli/pins", u"bravo"_s), [](World::Screens& s) { return whenDone(s.pins.load(true)); },
         [](World::Screens& s) { s.prBell->click(); },
         [](World::Screens& s, YarrowPreference&) { return s.prBell->pinned() ? u"bravo's bell pinned"_s : QString(); }},
        {"the Settings' connection test", [](World::Screens&) {},
         [](const Request& request) { return request.path.endsWith("/apps") && request.header("Authorization") == "Bearer tok-a"; },
         [](World::Screens& s) {
             // testConnection gives nothing to wait on here, so its end is read from testing().
             // The captured screens outlive the predicate, which the test declares after the
             // World.
             s.settings.testConnection();
             return std::function<bool()>([&s] { return !s.settings.testing(); });
         },
         [](World::Screens&) {},
         [](World::Screens& s, YarrowPreference& preference) {
             QStringList parts;
             const auto app = preference.selectedApp();
             parts << u"chosen: "_s + (app ? app->slug : QString());
             // The number of apps tells the accounts apart, two for A and three for B. The text
             // names the token and not a product, so it counts as left behind after a change of
             // account and not after one of product.
             if (s.settings.lastTestAppCount() == accountA.size())
                 parts << u"tested "_s + tokenA;
             // The account's list names its products; only another account's list may not stay.
             QStringList rows;
             for (const auto& row : s.settings.appRows())
                 rows << row.name;
             if (rows == accountA)
                 parts << u"apps of "_s + tokenA;
             return names(parts);
         }},
    };
}

// What of the products left may not appear: after another product, the one left; after another
// account, every product of the old account and its token.
QStringList leftBehind(Change change)
{
    // Gives `bravo` after a change of product, and `bravo`, `charlie` and `tok-a` after a change
    // of account. Charlie is not forbidden in the first case because it is the product moved to.
    return change == Change::product ? QStringList{u"bravo"_s} : accountA + QStringList{tokenA};
}

// Runs each of the eleven cases four times, for both kinds of change and both kinds of late
// answer, which makes 44 worlds. The screen is checked three times: right after the change, after
// the late answer, and after acting on what had been shown. The requests recorded since the change
// are searched last.
TEST(ProductChangeInFlight, NothingOfTheProductOrAccountLeftIsShownKeptSelectedOrSentOnceItsRequestAnswersLate)
{
    for (const Case& c : cases()) {
        for (Change change : {Change::product, Change::account}) {
            for (Outcome outcome : {Outcome::data, Outcome::failure}) {
                SCOPED_TRACE(std::string(c.name) + (change == Change::product ? ", another product" : ", another account")
                             + (outcome == Outcome::data ? ", answered with data" : ", answered with a failure"));
                // A fresh World for each combination, so that no login, recorded request or held
                // answer of one run reaches the next.
                World world;
                World::Screens& screens = *world.screens;
                ASSERT_EQ(world.preference.selectedApp()->slug, u"bravo"_s);
                c.before(screens);
                // An ASSERT in a lambda returns from that lambda and not from here, so its failure
                // has to be asked for.
                if (testing::Test::HasFatalFailure())
                    return;
                // Set after the first load, which would otherwise be held as well and leave
                // `before` waiting.
                world.hold = c.hold;
                const auto done = c.start(screens);
                // The request has to have reached the service before anything changes. After that
                // `hold` is emptied, so whatever is sent later gets an answer and the waits below
                // can end.
                ASSERT_TRUE(test::waitUntil([&] { return !world.held.isEmpty(); }));
                world.hold = {};
                world.failing = outcome == Outcome::failure;

                // Requests from this index on were sent after the change; the held one lies before
                // it and is not judged.
                const int changedAt = world.server.requests().size();
                if (change == Change::product) {
                    world.preference.setSelectedAppId(productId(u"charlie"_s));
                } else {
                    world.home.writeLogin(tokenB, world.server.baseUrl().toString());
                    world.preference.recheckTokenSource();
                }
                const QStringList forbidden = leftBehind(change);
                // Looks for each forbidden name as a substring, so `bravo` is found in `bravo PR`
                // and in `bravo is down` alike.
                const auto showsNothingLeft = [&](const char* when) {
                    const QString shown = c.shown(screens, world.preference);
                    for (const QString& name : forbidden)
                        EXPECT_FALSE(shown.contains(name)) << when << ": " << shown.toStdString();
                };
                // Nothing is waited for between the change and this check, so letting go must not
                // depend on a later answer.
                showsNothingLeft("at once");

                // Builds the answer the service would have given before the change: bravo's data
                // under account A's token, or bravo's failure, whatever is chosen now. The request
                // is looked up by its index to get the path again.
                const Reply late = outcome == Outcome::data
                                       ? answer(world.server.requests().value(world.held.first()),
                                                world.server.requests().value(world.held.first()).path.mid(4), u"bravo"_s, tokenA)
                                       : failure(u"bravo"_s);
                // More than one matching request may have come in before `hold` was emptied; they
                // get the same answer, so that none is left hanging.
                for (int index : world.held)
                    world.server.http().respond(index, late);
                // Waits for the old load to end, so that the code after its request has had its
                // chance to write bravo's data.
                ASSERT_TRUE(test::waitUntil(done));
                showsNothingLeft("after the late answer");
                if (change == Change::account) {
                    // The new account's app list may still be on its way. The steps below should
                    // run with one of its products chosen, or they could send nothing for lack of
                    // one and prove little.
                    ASSERT_TRUE(test::waitUntil([&] { return world.preference.selectedApp().has_value(); }));
                }
                c.afterwards(screens);
                showsNothingLeft("after acting on what was shown");
                // With nothing selected a default app is used, so the check can read a slug either
                // way.
                EXPECT_NE(world.preference.selectedApp().value_or(yarrow::YarrowApp{}).slug, u"bravo"_s);

                const QList<Request> requests = world.server.requests();
                // Product and token are judged separately: after a change of account, both bravo
                // under `tok-b` and delta under `tok-a` would fail here. After a change of product
                // `tok-a` is still the right token and passes.
                for (qsizetype i = changedAt; i < requests.size(); ++i) {
                    const QString named = productOf(requests[i]);
                    const QString token = QString::fromUtf8(requests[i].header("Authorization").mid(7));
                    EXPECT_FALSE(forbidden.contains(named) || forbidden.contains(token))
                        << requests[i].method.toStdString() << " " << requests[i].target.toStdString() << " under "
                        << token.toStdString();
                }
            }
        }
    }
}

// The main road of the feature filter: the new product's board shows its pull requests, not an empty
// board under the old product's feature, while the repository and author filters stay.
TEST(ProductChangeInFlight, AnotherProductsBoardShowsItsPullRequestsUnderTheFiltersThatStay)
{
    World world;
    ChangesModel& changes = world.screens->changes;
    QCoro::waitFor(changes.refresh(true));
    changes.setSelectedFeatureIDs({tagId(u"bravo"_s)});
    changes.setActiveRepo(u"shared"_s);
    changes.setSelectedContributor(u"ann"_s);
    // Bravo's one pull request carries bravo's tag, the shared repository and the shared author,
    // so it passes the three filters.
    ASSERT_EQ(changes.filteredPullRequests(changes.envelope()->pullRequests).size(), 1);

    world.preference.setSelectedAppId(productId(u"charlie"_s));
    QCoro::waitFor(changes.refresh(true));
    ASSERT_TRUE(changes.envelope());
    // Charlie's pull request is tagged with charlie's id. If the filter on bravo's tag were still
    // set, this list would have 0 entries rather than 1.
    const auto shown = changes.filteredPullRequests(changes.envelope()->pullRequests);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first().title, u"charlie PR"_s);
    EXPECT_TRUE(changes.selectedFeatureIDs().isEmpty());
    EXPECT_EQ(changes.activeRepo(), u"shared"_s);
    EXPECT_EQ(changes.selectedContributor(), u"ann"_s);
}

} // namespace
} // namespace velk
