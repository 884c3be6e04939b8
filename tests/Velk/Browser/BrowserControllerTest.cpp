/*
 * Drives a terminal's browser pane against pages served over local HTTP and checks its state, page
 * reads, script results, screenshots and cookies. A typical test registers pages by path in a
 * BrowserFixture, takes the controller of one of its terminals and opens an address there. Loading
 * goes on after open returns, so checks on page content first wait through loaded, waitUntil or a
 * repeated read. The reads and evaluate hand back tasks, which QCoro::waitFor runs to their end
 * before the value is compared.
 */
#include "BrowserFixture.h"

#include <Velk/Browser/WebPage.h>
#include <Velk/Documents/MarkdownController.h>
#include <Velk/Sessions/DiagramSource.h>
#include <Velk/Sessions/SessionStore.h>
#include <Velk/Windows/WindowSessionModel.h>
#include <Velk/Windows/WindowStore.h>

#include <QImage>
#include <QPointer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace velk;
using velk::test::BrowserFixture;
using velk::test::waitUntil;

namespace {

// The pane's state in the words of the state table: closed, open empty, open on the shared profile, open private.
QString paneState(TerminalSession& terminal)
{
    BrowserController& controller = terminal.browserController();
    // The pane session, the view and the fresh flag are checked against each other. A closed pane
    // that still has a view gives "inconsistent closed", which no step expects, so a half-done
    // change fails the table.
    if (!terminal.paneBrowser())
        return controller.webView() || terminal.browserIsFresh() ? u"inconsistent closed"_s : u"closed"_s;
    if (!controller.webView())
        return terminal.browserIsFresh() ? u"inconsistent empty"_s : u"open empty"_s;
    // Once there is a view, exactly one of shared profile and fresh flag must hold.
    if (controller.usesSharedProfile())
        return terminal.browserIsFresh() ? u"inconsistent shared"_s : u"open shared"_s;
    return terminal.browserIsFresh() ? u"open private"_s : u"inconsistent private"_s;
}

} // namespace

TEST(BrowserController, OpenFreshAndCloseFollowThePaneStateTable)
{
    BrowserFixture fixture;
    fixture.page(u"/a"_s, "<title>a</title>");
    TerminalSession& terminal = fixture.terminal();
    BrowserController& controller = terminal.browserController();
    const QUrl a = fixture.url(u"/a"_s);

    struct Step {
        const char* action;
        std::function<void()> run;
        QString state;
        // Whether the step keeps the web view that was there before it.
        bool keepsView;
    };
    // The rows form one sequence, each starting from the state the row before it left, so moving
    // or adding a row changes what the later ones test. A private pane stays private when opened
    // shared; only close brings it back to the shared profile.
    const std::vector<Step> steps{
        {"nothing yet", [] {}, u"closed"_s, true},
        {"showPane", [&] { controller.showPane(); }, u"open empty"_s, true},
        {"open shared", [&] { controller.open(a, false); }, u"open shared"_s, false},
        {"open shared again", [&] { controller.open(a, false); }, u"open shared"_s, true},
        {"open fresh on a shared pane", [&] { controller.open(a, true); }, u"open private"_s, false},
        {"open fresh on a private pane", [&] { controller.open(a, true); }, u"open private"_s, true},
        {"open shared on a private pane", [&] { controller.open(a, false); }, u"open private"_s, true},
        {"close", [&] { controller.close(); }, u"closed"_s, false},
        {"close a closed pane", [&] { controller.close(); }, u"closed"_s, true},
        {"load without a view", [&] { controller.load(a); }, u"open shared"_s, false},
        {"close again", [&] { controller.close(); }, u"closed"_s, false},
        {"open fresh on a closed pane", [&] { controller.open(a, true); }, u"open private"_s, false},
        {"load on a private pane", [&] { controller.load(a); }, u"open private"_s, true},
    };
    for (const Step& step : steps) {
        // Followed by a QPointer: a new view may be made at the address of the one just deleted.
        const bool hadView = controller.webView() != nullptr;
        const QPointer<const QWidget> before(controller.webView());
        step.run();
        EXPECT_EQ(paneState(terminal), step.state) << step.action;
        // Without a view beforehand, "kept" means there is still none: showPane on a closed pane
        // counts as kept, load on one does not. With a view beforehand, the pointer must also be
        // non-null, because after close both sides are null and would compare equal.
        const bool keptView = hadView ? before && controller.webView() == before : !controller.webView();
        EXPECT_EQ(keptView, step.keepsView) << step.action;
        if (terminal.paneBrowser()) {
            EXPECT_EQ(terminal.paneBrowser()->controller(), &controller) << step.action;
        }
    }
}

TEST(BrowserController, ThePaneSessionFollowsEachNewViewAndAnEmptyPaneHasNoAddress)
{
    BrowserFixture fixture;
    fixture.page(u"/shared"_s, "<title>Shared page</title>");
    fixture.page(u"/private"_s, "<title>Private page</title>");
    TerminalSession& terminal = fixture.terminal();
    BrowserController& controller = terminal.browserController();

    controller.showPane();
    BrowserSession* pane = terminal.paneBrowser();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->title(), u"New Tab"_s);
    EXPECT_EQ(controller.currentURLString(), QString());

    controller.open(fixture.url(u"/shared"_s), false);
    EXPECT_TRUE(waitUntil([&] { return pane->title() == u"Shared page"_s && !pane->isLoading(); }));
    EXPECT_EQ(pane->url(), fixture.url(u"/shared"_s));

    controller.open(fixture.url(u"/private"_s), true);
    EXPECT_EQ(terminal.paneBrowser(), pane) << "the pane keeps its session when its view is replaced";
    // Waiting for the second page's title proves that the session follows the new view; an idle
    // pane alone would not show which view it reports on.
    EXPECT_TRUE(waitUntil([&] { return pane->title() == u"Private page"_s && !pane->isLoading(); }));
    EXPECT_EQ(pane->url(), fixture.url(u"/private"_s));
}

TEST(BrowserController, OpeningThePaneClosesTheTerminalsDiagram)
{
    BrowserFixture fixture;
    TerminalSession& terminal = fixture.terminal();
    terminal.setDiagramSource(DiagramSource{DiagramSource::Inline{u"graph TD"_s}});
    terminal.browserController().showPane();
    EXPECT_EQ(terminal.diagramSource(), std::nullopt);

    // Set anew, so that open has a diagram of its own to close after showPane has cleared the
    // first. The check follows at once, without waiting for a page.
    terminal.setDiagramSource(DiagramSource{DiagramSource::Inline{u"graph LR"_s}});
    terminal.browserController().open(fixture.url(u"/"_s), false);
    EXPECT_EQ(terminal.diagramSource(), std::nullopt);
}

TEST(BrowserController, OpeningThePaneClosesTheWindowsMarkdownFile)
{
    BrowserFixture fixture;
    SessionStore store;
    WindowSessionModel window(WindowID::make(), store, WindowStore::shared());
    WindowStore::shared().registerModel(window);
    TerminalSession& terminal = fixture.terminal();
    window.markdownController().open(QUrl::fromLocalFile(fixture.home.filePath(u"plan.md"_s)));
    terminal.browserController().showPane();
    EXPECT_EQ(window.markdownController().path(), std::nullopt);
    // The shared store outlives this test while window ends with it, so the registration is taken
    // back. The check above is an EXPECT, so this line is reached even when it fails.
    WindowStore::shared().removeModel(window.id());
}

TEST(BrowserController, WithoutAViewReadsAreEmptyAndScriptsFail)
{
    BrowserFixture fixture;
    BrowserController& controller = fixture.terminal().browserController();
    controller.showPane();
    EXPECT_FALSE(BrowserFixture::loaded(controller));
    EXPECT_EQ(controller.currentURLString(), QString());
    EXPECT_EQ(QCoro::waitFor(controller.pageTitle()), QString());
    EXPECT_EQ(QCoro::waitFor(controller.pageText()), QString());
    EXPECT_EQ(QCoro::waitFor(controller.screenshotPNG()), std::nullopt);
    // The error flag tells a missing pane from a script that yields undefined, which gives no
    // error and an empty text.
    EXPECT_EQ(QCoro::waitFor(controller.evaluate(u"1+1"_s)), (BrowserController::Evaluation{true, u"no browser pane open"_s}));
}

TEST(BrowserController, WaitForLoadSeesAnElementThatAppearsAfterASecond)
{
    BrowserFixture fixture;
    fixture.page(u"/late"_s, R"(<body><script>
        setTimeout(function() {
          var late = document.createElement('p');
          late.id = 'late';
          late.textContent = 'arrived';
          document.body.appendChild(late);
        }, 1000);
      </script></body>)");
    BrowserController& controller = fixture.terminal().browserController();
    controller.open(fixture.url(u"/late"_s), false);

    // The script adds the element 1000 ms after it runs, so a wait for the load alone could end
    // too early. The selector keeps the wait going until the element is there.
    EXPECT_TRUE(BrowserFixture::loaded(controller, u"#late"_s));
    EXPECT_TRUE(QCoro::waitFor(controller.pageText()).contains(u"arrived"_s));
}

TEST(BrowserController, SelectorsReachThePageAsTheyWereWritten)
{
    BrowserFixture fixture;
    fixture.page(u"/odd"_s, R"(<body><p id="a:b" data-owner="it's">odd</p><p class="w-1/2">half</p></body>)");
    BrowserController& controller = fixture.terminal().browserController();
    controller.open(fixture.url(u"/odd"_s), false);

    // These hold the characters most easily lost on the way into a script: backslashes and both
    // kinds of quotes. The first reaches CSS as #a\:b, where the backslash makes the colon part of
    // the id; without it, :b would be read as a pseudo-class.
    for (const QString& selector : {u"#a\\:b"_s, u"[data-owner=\"it's\"]"_s, u"[data-owner='it\\'s']"_s, u".w-1\\/2"_s})
        EXPECT_TRUE(BrowserFixture::loaded(controller, selector)) << selector.toStdString();
}

TEST(BrowserController, PagesOpenNoDialogsAndLoadOnlyWebSchemes)
{
    BrowserFixture fixture;
    fixture.page(u"/pushy"_s, R"(<body><script>
        alert('hello');
        document.title = [confirm('sure?'), prompt('name?', 'x'), 'answered'].join(' ');
      </script></body>)");
    BrowserController& controller = fixture.terminal().browserController();
    controller.open(fixture.url(u"/pushy"_s), false);
    ASSERT_TRUE(BrowserFixture::loaded(controller));
    // An unanswered confirm gives false and prompt gives null, which join turns into an empty
    // string. That leaves two spaces before "answered", and a document's title collapses them into
    // one.
    EXPECT_EQ(QCoro::waitFor(controller.pageTitle()), u"false answered"_s) << "no dialog waited for an answer";

    // The upper-case HTTPS pins that case does not matter.
    for (const QString& scheme : {u"http"_s, u"https"_s, u"HTTPS"_s, u"file"_s, u"about"_s, u"data"_s, u"blob"_s})
        EXPECT_TRUE(WebPage::isLoadableScheme(scheme)) << scheme.toStdString();
    for (const QString& scheme : {u"mailto"_s, u"ssh"_s, u"vscode"_s, u"javascript"_s, u"chrome"_s, u"view-source"_s})
        EXPECT_FALSE(WebPage::isLoadableScheme(scheme)) << scheme.toStdString();
}

TEST(BrowserController, ReadsGiveTheAddressTitleAndVisibleText)
{
    BrowserFixture fixture;
    fixture.page(u"/read"_s, "<title>Reading room</title><body><h1>Hello reader</h1><p hidden>secret</p></body>");
    BrowserController& controller = fixture.terminal().browserController();
    controller.open(fixture.url(u"/read"_s), false);

    ASSERT_TRUE(BrowserFixture::loaded(controller));
    EXPECT_EQ(controller.currentURLString(), fixture.url(u"/read"_s).toString());
    EXPECT_EQ(QCoro::waitFor(controller.pageTitle()), u"Reading room"_s);
    // An exact match, so neither the title nor the hidden paragraph may slip into the text, as the
    // paragraph would with textContent.
    EXPECT_EQ(QCoro::waitFor(controller.pageText()), u"Hello reader"_s);
}

TEST(BrowserController, AScreenshotIsAPNGOfTheVisibleView)
{
    BrowserFixture fixture;
    fixture.page(u"/red"_s, "<body style='margin:0;background:rgb(255,0,0)'></body>");
    BrowserController& controller = fixture.terminal().browserController();
    controller.open(fixture.url(u"/red"_s), false);
    BrowserFixture::show(controller);
    ASSERT_TRUE(BrowserFixture::loaded(controller));

    // The first frame comes some time after the page is complete.
    QImage shot;
    EXPECT_TRUE(waitUntil([&] {
        const std::optional<QByteArray> png = QCoro::waitFor(controller.screenshotPNG());
        // No image yet, or one of the wrong kind, means another try rather than a failure.
        if (!png || !png->startsWith("\x89PNG\r\n\x1a\n"))
            return false;
        shot = QImage::fromData(*png, "PNG");
        return !shot.isNull() && shot.pixelColor(shot.width() / 2, shot.height() / 2) == QColor(255, 0, 0);
    }));
    // The widget is measured in logical pixels and the image in device pixels: a view of 800 by
    // 600 at a ratio of 2 must give 1600 by 1200.
    EXPECT_EQ(shot.size(), controller.webView()->size() * controller.webView()->devicePixelRatio());
}

TEST(BrowserController, EvaluateAnswersWithJSONOrTheError)
{
    BrowserFixture fixture;
    fixture.page(u"/blank"_s, "<title>blank</title>");
    BrowserController& controller = fixture.terminal().browserController();
    controller.open(fixture.url(u"/blank"_s), false);
    ASSERT_TRUE(BrowserFixture::loaded(controller));

    struct Case {
        QString script;
        BrowserController::Evaluation expected;
    };
    // Each expectation is the error flag, then the text. Strings keep their JSON quotes, while
    // undefined and functions have no JSON form and give an empty text. An object with a
    // __velk_err key is ordinary data at either depth and must not be taken for a thrown error.
    const std::vector<Case> cases{
        {u"1+1"_s, {false, u"2"_s}},
        {u"document.title"_s, {false, u"\"blank\""_s}},
        {u"[1, 'two', null]"_s, {false, u"[1,\"two\",null]"_s}},
        {u"(function(){ throw new Error('it broke'); })()"_s, {true, u"it broke"_s}},
        {u"(function(){ throw 'a plain text'; })()"_s, {true, u"a plain text"_s}},
        {u"undefined"_s, {false, QString()}},
        {u"function() {}"_s, {false, QString()}},
        {u"({__velk_err: 5})"_s, {false, u"{\"__velk_err\":5}"_s}},
        {u"({inner: {__velk_err: 'deep'}})"_s, {false, u"{\"inner\":{\"__velk_err\":\"deep\"}}"_s}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QCoro::waitFor(controller.evaluate(c.script)), c.expected) << c.script.toStdString();

    // A script must be a single expression, and this one is two statements. Only the error's name
    // is checked, as the rest of the message is the engine's wording.
    const BrowserController::Evaluation syntax = QCoro::waitFor(controller.evaluate(u"var x = 1; x"_s));
    EXPECT_TRUE(syntax.isError);
    EXPECT_TRUE(syntax.text.contains(u"SyntaxError"_s)) << syntax.text.toStdString();
}

TEST(BrowserController, ACookieSetByAServerStaysInTheSharedProfile)
{
    BrowserFixture fixture;
    // The cookie is captured by value because the handler stays in fixture.pages after this call
    // has returned.
    auto setting = [](QByteArray cookie) {
        return [cookie](const velk::test::LoopbackHttpServer::Request&) {
            return BrowserFixture::html("<body>set " + cookie + "</body>", 200, {{"Set-Cookie", cookie + "; Max-Age=3600; Path=/"}});
        };
    };
    fixture.pages[u"/set-shared"_s] = setting("shared_cookie=1");
    fixture.pages[u"/set-private"_s] = setting("private_cookie=1");
    // Echoing the request header shows what the browser really sent, not what a profile holds.
    fixture.pages[u"/echo"_s] = [](const velk::test::LoopbackHttpServer::Request& request) {
        return BrowserFixture::html("<body>cookies: " + request.header("Cookie") + "</body>");
    };
    // A page loaded into a view that shows another one may be read before it replaces it.
    auto shows = [](BrowserController& controller, const QString& start) {
        QString text;
        // The last text read is returned even when the wait runs out, so callers assert the start
        // again before going on.
        waitUntil([&] { return (text = BrowserFixture::text(controller)).startsWith(start); });
        return text;
    };

    BrowserController& first = fixture.terminal().browserController();
    first.open(fixture.url(u"/set-shared"_s), false);
    ASSERT_TRUE(shows(first, u"set"_s).startsWith(u"set"_s));

    BrowserController& second = fixture.terminal().browserController();
    second.open(fixture.url(u"/echo"_s), false);
    EXPECT_TRUE(shows(second, u"cookies"_s).contains(u"shared_cookie=1"_s)) << "panes share one profile";

    BrowserController& isolated = fixture.terminal().browserController();
    isolated.open(fixture.url(u"/echo"_s), true);
    EXPECT_FALSE(shows(isolated, u"cookies"_s).contains(u"shared_cookie"_s)) << "a fresh pane starts without cookies";

    // A fresh open on a private pane keeps its view, so the cookie set here is still there for the
    // next request.
    isolated.open(fixture.url(u"/set-private"_s), true);
    ASSERT_TRUE(shows(isolated, u"set"_s).startsWith(u"set"_s));
    isolated.open(fixture.url(u"/echo"_s), true);
    EXPECT_TRUE(shows(isolated, u"cookies"_s).contains(u"private_cookie=1"_s)) << "a fresh pane keeps its own cookies";
    // Leaving the echo page first matters: its old text already starts with "cookies" and would
    // end the next wait with an answer from before the private cookie was set.
    second.load(fixture.url(u"/set-shared"_s));
    ASSERT_TRUE(shows(second, u"set"_s).startsWith(u"set"_s));
    second.load(fixture.url(u"/echo"_s));
    EXPECT_FALSE(shows(second, u"cookies"_s).contains(u"private_cookie"_s)) << "nothing of a fresh pane reaches the shared profile";

    // Closing drops the view, so the next fresh open has to build a new one instead of reusing the
    // private pane.
    isolated.close();
    isolated.open(fixture.url(u"/echo"_s), true);
    EXPECT_FALSE(shows(isolated, u"cookies"_s).contains(u"private_cookie"_s)) << "closing a fresh pane ends its cookies";
}
