/*
 * Drives the specs model against a fake HTTP server and checks sorting, the line under a title,
 * error texts, and how a spec travels from a list row through a cached file into the markdown
 * pane. JSON helpers build the replies from small index numbers, and the same numbers give the
 * request paths and cached file names to compare with. A spec opens only from a list loaded for
 * the chosen product, so tests that open one load a list first. Races are made by stalling a
 * reply, changing the product or the row, and then releasing the reply late.
 */
#include "YarrowTestHome.h"

#include <Velk/Detection/Keychain.h>
#include <Velk/Documents/MarkdownController.h>
#include <Velk/Yarrow/Connection/YarrowPreference.h>
#include <Velk/Yarrow/Plan/CachedSpecFile.h>
#include <Velk/Yarrow/Plan/PlanSpecsModel.h>
#include <Velk/Yarrow/Plan/SpecPaneFollowsProduct.h>

#include <support/FakeYarrowServer.h>
#include <support/WaitUntil.h>

#include <VelkYarrow/UuidText.h>

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

using yarrow::YarrowSpecSummary;
using yarrow::test::FakeYarrowServer;
using Reply = FakeYarrowServer::Reply;

// The index is padded with zeros to two digits, which brings the last group to its twelve: 1
// becomes 000000000001. Indexes therefore have to stay within 0 to 99.
QUuid specId(int index)
{
    return QUuid(u"a1b2c3d4-0000-4000-8000-0000000000%1"_s.arg(index, 2, 10, QLatin1Char('0')));
}

// One list entry; an empty date leaves updated_at out.
QByteArray specJson(int index, const QString& title, const QString& updatedAt = {})
{
    // The title goes in without JSON escaping, so it must hold no quote, backslash or line break.
    QString json = u"{\"id\":\"%1\",\"title\":\"%2\""_s.arg(yarrow::uuidText(specId(index)), title);
    if (!updatedAt.isEmpty())
        json += u",\"updated_at\":\"%1\""_s.arg(updatedAt);
    return json.toUtf8() + '}';
}

// A comma goes before each entry but the first, so an empty list still gives valid JSON:
// {"specs":[]}.
QByteArray specListJson(const QList<QByteArray>& specs)
{
    QByteArray body = "{\"specs\":[";
    for (qsizetype i = 0; i < specs.size(); ++i)
        body += (i ? "," : "") + specs[i];
    return body + "]}";
}

// Built through QJsonDocument, unlike the list entries, because the content may hold line breaks
// and quotes that need escaping.
QByteArray wholeSpecJson(int index, const QString& title, const QString& content)
{
    const QJsonObject object{{u"id"_s, yarrow::uuidText(specId(index))}, {u"title"_s, title}, {u"content"_s, content}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray specPath(int index)
{
    return "/api/cli/specs/" + yarrow::uuidText(specId(index)).toUtf8();
}

QStringList titles(const QList<YarrowSpecSummary>& specs)
{
    QStringList result;
    for (const auto& spec : specs)
        result << spec.title;
    return result;
}

// The model is declared last so that it is destroyed first, while the preference and the markdown
// controller it works with still exist. Two products are cached, with the first selected, so that
// a test can switch to the second.
class PlanSpecsModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        home.writeLogin(u"tok-plan"_s, server.baseUrl().toString());
        preference.setCachedApps({{test::appId(0), u"velk"_s, u"Velk"_s}, {test::appId(1), u"other"_s, u"Other"_s}});
        preference.setSelectedAppId(test::appId(0));
        // Made after the selection, so that setting it up starts no load.
        model.emplace(preference, markdown);
    }

    // Rows open only from a list of the product chosen: this one lists the specs opened below.
    void list(const QList<QByteArray>& specs)
    {
        // This replaces the route for the list but leaves those for single specs alone, so tests
        // may set the latter before or after calling it.
        server.route("GET", "/api/cli/specs", Reply::json(200, specListJson(specs)));
        QCoro::waitFor(model->reload());
        ASSERT_EQ(model->specs().size(), specs.size());
    }

    // Repeats the folder the model is expected to write to, under the test home. If the model's
    // cache folder moves, this path has to move with it.
    QString cachedPath(int index) const
    {
        return home.filePath(u".local/share/com.velk.app/yarrow-specs/"_s + CachedSpecFile::fileName(specId(index)));
    }

    test::YarrowTestHome home;
    FakeYarrowServer server;
    Keychain keychain;
    YarrowPreference preference{keychain, YarrowDeployment{}};
    MarkdownController markdown;
    std::optional<PlanSpecsModel> model;
};

TEST(PlanSpecsOrder, NewestFirstWithUndatedLastInTheServicesOrder)
{
    // Days 8, 5, 5 and 1 come first. The two rows of day 5 compare as equal, and so do the two
    // undated ones, so the stable sort keeps each pair in the order it came in.
    const auto at = [](int day) { return std::optional(QDateTime(QDate(2026, 3, day), QTime(9, 0), Qt::UTC)); };
    QList<YarrowSpecSummary> specs{{specId(1), u"undated 1"_s, {}, {}, {}}, {specId(2), u"old"_s, {}, at(1), {}},
                                   {specId(3), u"tie first"_s, {}, at(5), {}}, {specId(4), u"undated 2"_s, {}, {}, {}},
                                   {specId(5), u"newest"_s, {}, at(8), {}},     {specId(6), u"tie second"_s, {}, at(5), {}}};
    std::stable_sort(specs.begin(), specs.end(), &PlanSpecsModel::updatedNewerFirst);
    EXPECT_EQ(titles(specs),
              (QStringList{u"newest"_s, u"tie first"_s, u"tie second"_s, u"old"_s, u"undated 1"_s, u"undated 2"_s}));
}

TEST(PlanSpecsOrder, MetaLineJoinsRepoAndShortRelativeDate)
{
    // A fixed time passed to metaLine keeps the expected texts from changing with the clock.
    const QDateTime now(QDate(2026, 3, 9), QTime(12, 0), Qt::UTC);
    struct Case {
        std::optional<QString> repo;
        std::optional<QDateTime> updatedAt;
        QString expected;
    };
    // An empty repo counts as none, so no separator is left in front of the date. Ages are cut
    // down to whole units, not rounded: 90 seconds give 1 minute, 20 days give 2 weeks since 14
    // fit and 21 do not, and 400 days give 1 year. A time ahead of now reads "in 1 hr."
    const Case cases[] = {
        {std::nullopt, std::nullopt, u""_s},
        {u""_s, std::nullopt, u""_s},
        {u"velk/app"_s, std::nullopt, u"velk/app"_s},
        {u""_s, now.addSecs(-3 * 86400), u"3 days ago"_s},
        {u"velk/app"_s, now.addSecs(-2 * 3600 - 5), u"velk/app · 2 hr. ago"_s},
        {std::nullopt, now.addSecs(-86400), u"1 day ago"_s},
        {std::nullopt, now.addSecs(-90), u"1 min. ago"_s},
        {std::nullopt, now.addSecs(-20 * 86400), u"2 wk. ago"_s},
        {std::nullopt, now.addSecs(-400 * 86400), u"1 yr. ago"_s},
        {std::nullopt, now.addSecs(3600), u"in 1 hr."_s},
    };
    for (const Case& c : cases) {
        const YarrowSpecSummary summary{specId(1), u"t"_s, c.repo, c.updatedAt, {}};
        EXPECT_EQ(PlanSpecsModel::metaLine(summary, now), c.expected) << c.expected.toStdString();
    }
}

TEST_F(PlanSpecsModelTest, ALoadShowsTheSortedListAndAnEmptyOneTheEmptyState)
{
    // The reply lists undated, old, new, which is the reverse of the order expected, so the model
    // must sort what it receives.
    server.route("GET", "/api/cli/specs",
                 Reply::json(200, specListJson({specJson(1, u"undated"_s), specJson(2, u"old"_s, u"2026-03-01T00:00:00Z"_s),
                                                specJson(3, u"new"_s, u"2026-03-08T00:00:00Z"_s)})));
    QCoro::waitFor(model->reload());
    EXPECT_EQ(titles(model->specs()), (QStringList{u"new"_s, u"old"_s, u"undated"_s}));
    EXPECT_EQ(model->content(), PlanSpecsModel::Content::list);
    EXPECT_EQ(server.requests("GET", "/api/cli/specs").value(0).queryItems(),
              (QList<std::pair<QString, QString>>{{u"app"_s, u"velk"_s}}));

    server.route("GET", "/api/cli/specs", Reply::json(200, specListJson({})));
    QCoro::waitFor(model->reload());
    EXPECT_EQ(model->content(), PlanSpecsModel::Content::empty);
}

TEST_F(PlanSpecsModelTest, FailuresAndMissingPreconditionsGiveTheirTexts)
{
    // An empty expected text stands for the message about an unknown format, which the loop checks
    // in its other branch. The second case reaches it with status 200, because a spec without an
    // id cannot be read.
    struct Case {
        Reply reply;
        QString expected;
    };
    const Case cases[] = {
        {Reply::json(500, R"({"error":{"code":"internal","message":"database down"}})"), u"HTTP 500: database down"_s},
        {Reply::json(200, R"({"specs":[{"title":"no id"}]})"), {}},
        // Last, as the refused token takes its products with it.
        {Reply::json(401, R"({"error":{"code":"unauthorized","message":"no"}})"), u"Your Yarrow key was rejected. Run `yarrow login` in your terminal again, or paste a new token in Settings \u2192 Yarrow."_s},
    };
    for (const Case& c : cases) {
        server.route("GET", "/api/cli/specs", c.reply);
        QCoro::waitFor(model->reload());
        // An ASSERT, because the next lines dereference the optional.
        ASSERT_TRUE(model->error().has_value());
        if (!c.expected.isEmpty())
            EXPECT_EQ(*model->error(), c.expected);
        else
            EXPECT_EQ(model->error(), u"This response uses a format Velk doesn't recognize yet \u2014 please update Velk."_s);
        EXPECT_EQ(model->content(), PlanSpecsModel::Content::error);
        EXPECT_FALSE(model->loading());
    }

    preference.setCachedApps({});
    QCoro::waitFor(model->reload());
    EXPECT_EQ(model->error(), u"Pick a product from the switcher to see its specs."_s);

    // With neither product nor login, the text about the product still comes first. The text about
    // connecting appears only after a product is put back below.
    home.removeLogin();
    QCoro::waitFor(model->reload());
    EXPECT_EQ(model->error(), u"Pick a product from the switcher to see its specs."_s)
        << "the logout took the old account's product with it";
    preference.setCachedApps({{test::appId(0), u"velk"_s, u"Velk"_s}});
    preference.setSelectedAppId(test::appId(0));
    QCoro::waitFor(model->reload());
    EXPECT_EQ(model->error(), u"Connect Yarrow in Settings to see specs."_s);
}

TEST_F(PlanSpecsModelTest, AProductSwitchDuringASlowLoadEndsWithTheNewListAndNoError)
{
    // The first query item names the product, so one route can stall the first product's list and
    // answer the second's at once.
    server.route("GET", "/api/cli/specs", [](const FakeYarrowServer::Request& request) {
        if (request.queryItems().value(0).second == u"velk"_s)
            return Reply::stall();
        return Reply::json(200, specListJson({specJson(2, u"other's spec"_s)}));
    });
    auto first = model->reload();
    ASSERT_TRUE(test::waitUntil([&] { return server.requests("GET", "/api/cli/specs").size() == 1; }));
    EXPECT_EQ(model->content(), PlanSpecsModel::Content::loading);

    preference.setSelectedAppId(test::appId(1));
    // Nothing calls reload for the new product here: the model starts that load itself when the
    // selection changes, and the test waits for its rows.
    ASSERT_TRUE(test::waitUntil([&] { return !model->specs().isEmpty(); }));
    EXPECT_EQ(titles(model->specs()), QStringList{u"other's spec"_s});

    // The stale answer comes late, and a failure at that.
    server.http().respond(server.requests().value(0).index, Reply::json(500, R"({"error":{"code":"x","message":"late"}})"));
    QCoro::waitFor(std::move(first));
    EXPECT_EQ(titles(model->specs()), QStringList{u"other's spec"_s});
    EXPECT_EQ(model->error(), std::nullopt);
    EXPECT_FALSE(model->loading());
}

TEST_F(PlanSpecsModelTest, OpeningWritesTheCachedFileAndShowsItInTheMarkdownPane)
{
    // The accented letter, the dash and the line breaks show that the text survives JSON and UTF-8
    // unchanged, down to the last byte.
    const QString content = u"# Plan\n\nCafé — *exactly* this, no title line.\n"_s;
    server.route("GET", specPath(1), Reply::json(200, wholeSpecJson(1, u"The plan"_s, content)));
    const YarrowSpecSummary summary{specId(1), u"list title"_s, {}, {}, {}};

    QFile::remove(cachedPath(1));
    // The folder has to exist before the old file can be planted in it, as opening a file for
    // writing does not create its parents.
    QDir().mkpath(QFileInfo(cachedPath(1)).path());
    QFile stale(cachedPath(1));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    // Longer than the new content on purpose: a write that did not cut the file would leave the
    // tail of this text behind, and the comparison below would fail.
    stale.write("an older and much longer text that must be replaced whole");
    stale.close();

    list({specJson(1, u"list title"_s)});
    QCoro::waitFor(model->open(summary));
    QFile file(cachedPath(1));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), content.toUtf8());
    EXPECT_EQ(QDir(QFileInfo(cachedPath(1)).path()).entryList(QDir::Files), QStringList{CachedSpecFile::fileName(specId(1))})
        << "no temporary file is left behind";
    EXPECT_EQ(CachedSpecFile::fileName(specId(1)), u"A1B2C3D4-0000-4000-8000-000000000001.md"_s);

    EXPECT_EQ(markdown.path(), QUrl::fromLocalFile(cachedPath(1)));
    // The pane takes its name from the title in the fetched spec, not from "list title" in the row
    // that was pressed.
    EXPECT_EQ(markdown.displayName(), u"The plan"_s);
    // The row matches by its id, as its title differs from the one the pane shows.
    EXPECT_TRUE(model->isShowing(summary));
    EXPECT_FALSE(model->isShowing({specId(2), u"x"_s, {}, {}, {}}));
    EXPECT_EQ(model->openingID(), std::nullopt);
    // The blocks are not expected to be there as soon as open finishes, so the test waits for
    // them.
    ASSERT_TRUE(test::waitUntil([&] { return !markdown.blocks().isEmpty(); }));
}

TEST_F(PlanSpecsModelTest, ClickingAThenBWithASlowAEndsOnB)
{
    server.route("GET", specPath(1), Reply::stall());
    server.route("GET", specPath(2), Reply::json(200, wholeSpecJson(2, u"B"_s, u"bee"_s)));
    list({specJson(1, u"A"_s), specJson(2, u"B"_s)});
    // The task is kept, not awaited, because it cannot finish until the stalled reply is released.
    auto openA = model->open({specId(1), u"A"_s, {}, {}, {}});
    ASSERT_TRUE(test::waitUntil([&] { return server.requests("GET", specPath(1)).size() == 1; }));
    EXPECT_EQ(model->openingID(), specId(1));

    QCoro::waitFor(model->open({specId(2), u"B"_s, {}, {}, {}}));
    EXPECT_EQ(markdown.displayName(), u"B"_s);

    // A's answer comes after B is already shown. It must not take the pane back, and it must leave
    // neither an error nor an opening mark.
    server.http().respond(server.requests("GET", specPath(1)).value(0).index, Reply::json(200, wholeSpecJson(1, u"A"_s, u"ay"_s)));
    QCoro::waitFor(std::move(openA));
    EXPECT_EQ(markdown.displayName(), u"B"_s);
    EXPECT_EQ(markdown.path(), QUrl::fromLocalFile(cachedPath(2)));
    EXPECT_EQ(model->openingID(), std::nullopt);
    EXPECT_EQ(model->error(), std::nullopt);
}

TEST_F(PlanSpecsModelTest, AFolderThatCannotBeMadeShowsTheErrorAndKeepsThePane)
{
    server.route("GET", specPath(1), Reply::json(200, wholeSpecJson(1, u"A"_s, u"ay"_s)));
    QDir().mkpath(home.filePath(u".local/share"_s));
    // A plain file takes the name of a folder on the cache path, so the folder below it cannot be
    // created. The name is first cleared of either kind of entry: remove deals with a file,
    // removeRecursively with a folder.
    QFile blocker(home.filePath(u".local/share/com.velk.app"_s));
    QFile::remove(blocker.fileName());
    QDir(blocker.fileName()).removeRecursively();
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    list({specJson(1, u"A"_s)});
    QCoro::waitFor(model->open({specId(1), u"A"_s, {}, {}, {}}));
    EXPECT_TRUE(model->error().has_value());
    EXPECT_EQ(model->content(), PlanSpecsModel::Content::error);
    // The fetch itself succeeded, but the pane stays empty because there is no cached file to
    // open.
    EXPECT_EQ(markdown.path(), std::nullopt);
}

TEST_F(PlanSpecsModelTest, AnotherProductsRowsGoAtOnceAndNoSpecIsAskedForUnderAProductItWasNotListedFor)
{
    // Velk's list comes at once; the other product's is slow, and so is Velk's spec.
    server.route("GET", "/api/cli/specs", [](const FakeYarrowServer::Request& request) {
        if (request.queryItems().value(0).second == u"velk"_s)
            return Reply::json(200, specListJson({specJson(1, u"velk's spec"_s)}));
        return Reply::stall();
    });
    server.route("GET", specPath(1), Reply::stall());
    QCoro::waitFor(model->reload());
    ASSERT_EQ(titles(model->specs()), QStringList{u"velk's spec"_s});
    // A copy, since the switch empties the model's list and this row is pressed once more
    // afterwards.
    const YarrowSpecSummary velkSpec = model->specs().first();
    // Pressed before the other product is chosen, answered after.
    auto pressedBefore = model->open(velkSpec);
    ASSERT_TRUE(test::waitUntil([&] { return server.requests("GET", specPath(1)).size() == 1; }));

    preference.setSelectedAppId(test::appId(1));
    // The spec request already in the log belongs to the first product, so the wait looks at the
    // product of the latest request and not at a count. Once it passes, the new list is on its way
    // and stalled.
    ASSERT_TRUE(test::waitUntil([&] {
        return server.requests("GET", "/api/cli/specs").last().queryItems().value(0).second == u"other"_s;
    }));
    EXPECT_TRUE(model->specs().isEmpty()) << "Velk's rows are not shown under the other product";
    EXPECT_EQ(model->content(), PlanSpecsModel::Content::loading);
    EXPECT_EQ(model->openingID(), std::nullopt);
    // A row of the old list pressed while the new one loads.
    QCoro::waitFor(model->open(velkSpec));

    server.http().respond(server.requests("GET", specPath(1)).value(0).index,
                          Reply::json(200, wholeSpecJson(1, u"velk's spec"_s, u"velk"_s)));
    QCoro::waitFor(std::move(pressedBefore));
    EXPECT_EQ(markdown.path(), std::nullopt) << "what came for the product left is not shown";
    // The slash at the end leaves the list requests out and finds those for single specs. The one
    // expected was made before the switch; the press after it sent nothing.
    const auto specRequests = server.requests("GET", "/api/cli/specs/");
    ASSERT_EQ(specRequests.size(), 1);
    EXPECT_EQ(specRequests[0].queryItems(), (QList<std::pair<QString, QString>>{{u"app"_s, u"velk"_s}}));
}

TEST_F(PlanSpecsModelTest, ASpecShownGoesWithItsAccountWhileAFileOfTheUsersOwnStays)
{
    // Ties the pane to the preference; the model is not what closes a shown spec when its product
    // goes.
    closeSpecsWithTheProduct(preference, markdown);
    server.route("GET", specPath(1), Reply::json(200, wholeSpecJson(1, u"A"_s, u"ay"_s)));
    list({specJson(1, u"A"_s)});
    QCoro::waitFor(model->open({specId(1), u"A"_s, {}, {}, {}}));
    ASSERT_EQ(markdown.path(), QUrl::fromLocalFile(cachedPath(1)));

    home.writeLogin(u"tok-another-account"_s, server.baseUrl().toString());
    // Called for its effect, with the result left unused: the preference notices the changed login
    // here and drops the old account's product, which closes the spec.
    preference.currentTokenSource();
    EXPECT_EQ(markdown.path(), std::nullopt);

    // This file lies outside the folder of cached specs, so it must stay open when the login is
    // removed.
    const QUrl notes = QUrl::fromLocalFile(home.filePath(u"notes.md"_s));
    QFile file(notes.toLocalFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("# Notes\n");
    file.close();
    markdown.open(notes);
    home.removeLogin();
    preference.currentTokenSource();
    EXPECT_EQ(markdown.path(), notes);
}

} // namespace
} // namespace velk
