/*
 * Exercises the object that decides what the Changes board displays: the kind of content, the
 * status line, the banner sentence and the menu entries. It reads a model that loads from a fake
 * server, so the tests change routes, the login or the model's state and then ask the presenter
 * again. Only two tests call start(); the rest do without it. Routes and credentials have to be
 * set before the load that should meet them.
 */
#include "ChangesTestBoard.h"

#include <Velk/Yarrow/Changes/ChangesBoardPresenter.h>

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace velk {
namespace {

using Content = ChangesBoardPresenter::Content;
using LoadError = ChangesModel::LoadError;
using Reply = test::ChangesTestBoard::Reply;
using PR = test::ChangesTestBoard::PR;

// The test board is a base class, so the model exists before the presenter member built on it, and
// the presenter is destroyed first.
class ChangesBoardPresenterTest : public ::testing::Test, public test::ChangesTestBoard {
protected:
    ChangesBoardPresenter presenter{*model, nullptr, 40ms};
};

TEST_F(ChangesBoardPresenterTest, TheContentFollowsCredentialsLoadingErrorsAndData)
{
    server.route("GET", "/api/cli/changes", Reply::stall());
    EXPECT_EQ(presenter.content(), Content::nothing);
    presenter.start();
    EXPECT_EQ(presenter.content(), Content::spinner);
    EXPECT_EQ(presenter.statusText(), u"Loading\u2026"_s);
    EXPECT_FALSE(presenter.refreshEnabled());
    EXPECT_FALSE(presenter.actionsShown()) << "no Actions menu before the first load";

    ASSERT_TRUE(test::waitUntil([&] { return changesRequests() == 1; }));
    // Answers the held request itself. The route still stalls, so a further load would hang until
    // the route is replaced.
    server.http().respond(firstChangesRequest(),
                          Reply::json(200, yarrow::test::changesListBody({})));
    ASSERT_TRUE(test::waitUntil([&] { return !model->loading(); }));
    EXPECT_EQ(presenter.content(), Content::empty);
    EXPECT_TRUE(presenter.actionsShown());
    EXPECT_EQ(presenter.menuRepositories(), QStringList()) << "only \"All Repositories\"";

    // The repositories arrive as b, a, b and the menu lists a, b: sorted, with the duplicate
    // dropped.
    serve({PR{.number = 1, .repository = u"b"_s}, PR{.number = 2, .repository = u"a"_s}, PR{.number = 3, .repository = u"b"_s}});
    refresh(true);
    EXPECT_EQ(presenter.content(), Content::board);
    EXPECT_EQ(presenter.menuRepositories(), (QStringList{u"a"_s, u"b"_s}));

    server.route("GET", "/api/cli/changes", Reply::json(500, R"({"error":{"code":"x","message":"down"}})"));
    refresh(true);
    EXPECT_EQ(presenter.content(), Content::banner) << "an error hides a loaded board";
    EXPECT_TRUE(presenter.actionsShown());
    EXPECT_EQ(presenter.bannerMessage(), u"HTTP 500: down"_s);

    // No refresh follows the removal, so the HTTP 500 is still the last result when content() is
    // read, and the missing login must win over it.
    home.removeLogin();
    EXPECT_EQ(presenter.content(), Content::placeholder) << "no credentials beat everything";
    EXPECT_TRUE(presenter.refreshEnabled()) << "the placeholder's Refresh reads the credentials again";
}

TEST_F(ChangesBoardPresenterTest, RefreshAfterALogoutElsewhereRedrawsThePlaceholder)
{
    serve({PR{.number = 1}});
    presenter.start();
    ASSERT_TRUE(test::waitUntil([&] { return presenter.content() == Content::board; }));
    home.removeLogin();
    // Made after the login is removed, so it counts only the signals sent from here on, with
    // forceRefresh() the one call in between.
    QSignalSpy redraws(&presenter, &ChangesBoardPresenter::changed);
    presenter.forceRefresh();
    EXPECT_GE(redraws.count(), 1) << "the screen is told to draw again";
    EXPECT_EQ(presenter.content(), Content::placeholder);

    // Logged in again with the command-line tool: Refresh on the placeholder loads the board.
    server.route("GET", "/api/cli/apps", Reply::json(200, test::appListBody({u"velk"_s})));
    home.writeLogin(u"tok-again"_s, server.baseUrl().toString());
    ASSERT_TRUE(presenter.refreshEnabled());
    presenter.forceRefresh();
    EXPECT_TRUE(test::waitUntil([&] { return presenter.content() == Content::board; }));
}

TEST_F(ChangesBoardPresenterTest, BannerSentencesNameEachError)
{
    struct Case {
        LoadError error;
        QString text;
    };
    // The sentences are compared whole. The HTTP case shows that both the code and the message
    // enter the text, and the transport case that the host is named before the reason.
    const QList<Case> cases{
        {LoadError::http(404, u"No such app"_s), u"HTTP 404: No such app"_s},
        {LoadError::transport(u"Connection refused"_s, u"yarrow.internal"_s),
         u"Couldn't reach yarrow.internal. Connection refused"_s},
        {LoadError::of(LoadError::Kind::unauthorized), u"Your Yarrow key was rejected. Run `yarrow login` in your terminal again, or paste a new token in Settings \u2192 Yarrow."_s},
        {LoadError::of(LoadError::Kind::decode),
         u"This response uses a format Velk doesn't recognize yet \u2014 please update Velk."_s},
        {LoadError::of(LoadError::Kind::noAppSelected), u"No Yarrow app selected. Open Settings \u2192 Yarrow."_s},
        {LoadError::of(LoadError::Kind::insufficientAICredits),
         u"Out of Anthropic credits. Add credits in Yarrow to re-tag with AI."_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChangesBoardPresenter::bannerMessage(c.error), c.text);
}

TEST_F(ChangesBoardPresenterTest, AnExhaustedRateLimitBeatsEveryOtherStatus)
{
    refresh(true);
    EXPECT_EQ(presenter.statusText(), std::nullopt);
    // An absent count is not a count of 0: here the status stays empty, while the 0 set further
    // down brings the rate-limit text.
    preference.setRateLimit(yarrow::RateLimitState{std::nullopt, std::nullopt});
    EXPECT_EQ(presenter.statusText(), std::nullopt) << "a rate limit without a count says nothing";
    // The sync is held open, so its text is still current when the count becomes 0 and has to give
    // way.
    server.route("POST", "/api/cli/changes/sync", Reply::stall());
    model->syncReviews(std::nullopt);
    EXPECT_EQ(presenter.statusText(), u"Syncing reviews\u2026"_s);
    EXPECT_FALSE(presenter.actionsEnabled());
    preference.setRateLimit(yarrow::RateLimitState{0, std::nullopt});
    EXPECT_EQ(presenter.statusText(), u"Rate limited \u2014 try again shortly"_s);
}

TEST_F(ChangesBoardPresenterTest, TheReTagItemNamesTheActiveRepository)
{
    refresh(true);
    // With no active repository there is no title at all, instead of one with an empty name.
    EXPECT_EQ(presenter.retagTitle(), std::nullopt);
    model->setActiveRepo(u"r"_s);
    EXPECT_EQ(presenter.retagTitle(), u"Re-Tag r with AI"_s);
}

TEST_F(ChangesBoardPresenterTest, ChangingTheAppReloadsEvenWhenFresh)
{
    preference.setCachedApps({{test::appId(0), u"velk"_s, u"Velk"_s}, {test::appId(1), u"other"_s, u"Other"_s}});
    refresh(true);
    // Selecting the other app is the only thing done after the first load, so the second request
    // has to come from it. That request must carry the new app's slug, not its id, as its first
    // query item.
    preference.setSelectedAppId(test::appId(1));
    ASSERT_TRUE(test::waitUntil([&] { return changesRequests() == 2 && !model->loading(); }));
    EXPECT_EQ(server.requests("GET", "/api/cli/changes").last().queryItems().first().second, u"other"_s);
}

TEST_F(ChangesBoardPresenterTest, AToastLastsItsTimeFromItsLastChange)
{
    // Nothing in this test clears a toast, so both waits end only if it is removed without the
    // test's help.
    model->setToast(u"one"_s);
    EXPECT_TRUE(test::waitUntil([&] { return !model->toast(); }));
    model->setToast(u"two"_s);
    model->setToast(u"three"_s);
    EXPECT_EQ(model->toast(), u"three"_s);
    EXPECT_TRUE(test::waitUntil([&] { return !model->toast(); }));
}

} // namespace
} // namespace velk
