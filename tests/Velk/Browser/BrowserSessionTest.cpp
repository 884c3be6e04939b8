/*
 * Exercises a browser session in its two forms: the pane of a terminal, shown through the
 * terminal's controller, and a standalone tab, which has a page of its own. Real pages come from
 * the fixture's loopback server, and because loading is asynchronous the tests poll the session
 * with waitUntil instead of reading it straight after a call. The server's request log tells a
 * real load from a mere change of address.
 */
#include "BrowserFixture.h"

#include <Velk/Browser/WebPage.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace velk;
using velk::test::BrowserFixture;
using velk::test::LoopbackHttpServer;
using velk::test::waitUntil;

namespace {

// Tests take this count before a reload and wait for exactly one more, since a reload leaves
// address and title as they were and could not be seen in them.
int requestsFor(const LoopbackHttpServer& server, const QByteArray& path)
{
    const auto requests = server.requests();
    return int(std::count_if(requests.begin(), requests.end(), [&](const auto& request) { return request.path == path; }));
}

// Three pages, each titled after its name and coloured.
void historyPages(BrowserFixture& fixture)
{
    for (const char* name : {"h1", "h2", "h3"})
        fixture.page(u"/"_s + QLatin1StringView(name),
                     "<title>" + QByteArray(name) + "</title><body style='background: rgb(10, 20, 30)'>" + name + "</body>");
}

// Address, title and loading state have to agree at the same moment, as the address alone may
// change before the page has arrived. The title is the path without its slash: "/h2" needs the
// title "h2", as historyPages sets it.
bool showing(BrowserSession& session, BrowserFixture& fixture, const QString& path)
{
    return waitUntil([&] {
        return session.url() == fixture.url(path) && session.title() == path.mid(1) && !session.isLoading();
    });
}

} // namespace

TEST(BrowserSession, TheDisplayTitleFallsBackFromCustomTitleToPageTitleToHost)
{
    struct Case {
        const char* name;
        std::optional<QString> customTitle;
        QString title;
        std::optional<QUrl> url;
        QString shown;
    };
    // The host is shown without its port, so 3000 does not appear. A page title of "New Tab"
    // counts as no title, yet the same words are the last resort when there is no address either.
    const std::vector<Case> cases{
        {"a custom title wins", u"Mine"_s, u"Page"_s, QUrl(u"https://example.com/"_s), u"Mine"_s},
        {"an empty custom title does not", u""_s, u"Page"_s, std::nullopt, u"Page"_s},
        {"a page titled New Tab shows the host", std::nullopt, u"New Tab"_s, QUrl(u"https://docs.example.com/a"_s), u"docs.example.com"_s},
        {"an empty title shows the host", std::nullopt, QString(), QUrl(u"http://127.0.0.1:3000/"_s), u"127.0.0.1"_s},
        {"nothing at all", std::nullopt, QString(), std::nullopt, u"New Tab"_s},
    };
    for (const Case& c : cases) {
        BrowserSession session(QUuid::createUuid(), c.title, c.customTitle, c.url, std::nullopt, std::nullopt, nullptr);
        EXPECT_EQ(session.displayTitle(), c.shown) << c.name;
    }
}

TEST(BrowserSession, NavigatePutsASchemeInFrontOfTextWithoutOne)
{
    BrowserFixture fixture;
    auto tab = BrowserSession::makeStandalone(QUuid::createUuid());
    const QString port = QString::number(fixture.server.port());
    struct Case {
        QString typed;
        std::optional<QUrl> url;
    };
    // The rows share one tab and run in order. Blank text and a host with a space in it leave the
    // session where it was, so the last two rows expect the ftp address of the row before them;
    // reordering the rows changes what they must expect. Text without a scheme gets https, a
    // loopback address gets http, and surrounding blanks are dropped.
    const std::vector<Case> cases{
        {u"example.com"_s, QUrl(u"https://example.com"_s)},
        {u"  127.0.0.1:%1/x \n"_s.arg(port), QUrl(u"http://127.0.0.1:%1/x"_s.arg(port))},
        {u"http://127.0.0.1:%1/as-typed"_s.arg(port), QUrl(u"http://127.0.0.1:%1/as-typed"_s.arg(port))},
        {u"ftp://files.example.com/a"_s, QUrl(u"ftp://files.example.com/a"_s)},
        {u"   "_s, QUrl(u"ftp://files.example.com/a"_s)},
        {u"http://exa mple.com"_s, QUrl(u"ftp://files.example.com/a"_s)},
    };
    for (const Case& c : cases) {
        tab->navigate(c.typed);
        EXPECT_EQ(tab->url(), c.url) << c.typed.toStdString();
    }
    EXPECT_FALSE(WebPage::isLoadableScheme(u"ftp"_s)) << "the page itself refuses what it cannot show";

    // A development server typed as it is usually written answers over plain http.
    fixture.page(u"/dev"_s, "<title>Dev server</title>");
    // Parsed as it stands, "localhost:" would be a scheme with the port in its path, so the text
    // has to be recognised as a host and a port.
    tab->navigate(u"localhost:%1/dev"_s.arg(port));
    EXPECT_EQ(tab->url(), QUrl(u"http://localhost:%1/dev"_s.arg(port)));
    EXPECT_TRUE(waitUntil([&] { return tab->title() == u"Dev server"_s; }));
}

TEST(BrowserSession, APaneFollowsItsViewAndKeepsItsPlaceWithoutOne)
{
    BrowserFixture fixture;
    historyPages(fixture);
    TerminalSession& terminal = fixture.terminal();
    terminal.browserController().showPane();
    BrowserSession& pane = *terminal.paneBrowser();

    pane.navigate(fixture.url(u"/h1"_s).toString());
    EXPECT_TRUE(showing(pane, fixture, u"/h1"_s));
    EXPECT_NE(terminal.browserController().webView(), nullptr) << "navigating an empty pane opens its view";
    EXPECT_TRUE(waitUntil([&] { return pane.pageThemeColor() == QColor(10, 20, 30); }));

    // Taking the view away must not blank the session: title and address stay as last reported,
    // and loading and history read false.
    pane.bind(nullptr);
    EXPECT_EQ(pane.title(), u"h1"_s);
    EXPECT_EQ(pane.url(), fixture.url(u"/h1"_s));
    EXPECT_FALSE(pane.isLoading());
    EXPECT_FALSE(pane.canGoBack());
}

TEST(BrowserSession, APaneGoesBackForwardAndReloadsThroughItsView)
{
    BrowserFixture fixture;
    historyPages(fixture);
    TerminalSession& terminal = fixture.terminal();
    BrowserController& controller = terminal.browserController();
    controller.open(fixture.url(u"/h1"_s), false);
    BrowserSession& pane = *terminal.paneBrowser();
    ASSERT_TRUE(showing(pane, fixture, u"/h1"_s));
    EXPECT_FALSE(pane.canGoBack());
    pane.navigate(fixture.url(u"/h2"_s).toString());
    ASSERT_TRUE(showing(pane, fixture, u"/h2"_s));
    // This load goes through the controller and not the session; it must still join the same
    // history and show up in the pane.
    controller.load(fixture.url(u"/h3"_s));
    ASSERT_TRUE(showing(pane, fixture, u"/h3"_s));
    EXPECT_TRUE(pane.canGoBack());
    EXPECT_FALSE(pane.canGoForward());

    pane.goBack();
    EXPECT_TRUE(showing(pane, fixture, u"/h2"_s));
    // The history flags are polled separately, since showing() waits only for address, title and
    // loading state.
    EXPECT_TRUE(waitUntil([&] { return pane.canGoForward(); }));
    pane.goForward();
    EXPECT_TRUE(showing(pane, fixture, u"/h3"_s));
    EXPECT_TRUE(waitUntil([&] { return !pane.canGoForward(); }));

    const int before = requestsFor(fixture.server, "/h3");
    pane.reload();
    EXPECT_TRUE(waitUntil([&] { return requestsFor(fixture.server, "/h3") == before + 1; }));
    EXPECT_TRUE(showing(pane, fixture, u"/h3"_s));
}

TEST(BrowserSession, ATabLoadsOnlyWhenAskedAndWalksItsOwnHistory)
{
    BrowserFixture fixture;
    historyPages(fixture);
    auto tab = BrowserSession::makeStandalone(QUuid::createUuid());
    // setUrl() only records the address; the request goes out with loadCurrentURL().
    tab->setUrl(fixture.url(u"/h1"_s));
    EXPECT_EQ(requestsFor(fixture.server, "/h1"), 0);

    tab->loadCurrentURL();
    ASSERT_TRUE(showing(*tab, fixture, u"/h1"_s));
    EXPECT_TRUE(waitUntil([&] { return tab->pageThemeColor() == QColor(10, 20, 30); }));
    tab->navigate(fixture.url(u"/h2"_s).toString());
    ASSERT_TRUE(showing(*tab, fixture, u"/h2"_s));
    tab->navigate(fixture.url(u"/h3"_s).toString());
    ASSERT_TRUE(showing(*tab, fixture, u"/h3"_s));

    // Both h1 and h2 lie behind h3 here. It takes two entries to tell a step to the newest from a
    // jump to the oldest.
    tab->goBack();
    EXPECT_TRUE(showing(*tab, fixture, u"/h2"_s)) << "back goes to the most recent page, not the oldest";
    tab->goForward();
    EXPECT_TRUE(showing(*tab, fixture, u"/h3"_s));

    const int before = requestsFor(fixture.server, "/h3");
    tab->reload();
    EXPECT_TRUE(waitUntil([&] { return requestsFor(fixture.server, "/h3") == before + 1; }));
    EXPECT_TRUE(showing(*tab, fixture, u"/h3"_s));
    EXPECT_EQ(tab->controller()->webView(), nullptr) << "a tab's page is its own, not its controller's";
}
