/*
 * Drives BrowserTabPresenter without building its widgets: it gets a session, a surface context
 * (pane or tab) and an active flag, and its answers about toolbar, content, address field and
 * colours are read back. Address changes reach it through the session, while typing and focus go
 * in through its own setters. Requests for the keyboard come out as a signal on a later turn of
 * the event loop, so those checks wait for it. Page loads run against local servers, one of which
 * holds its answer back to keep a page loading.
 */
#include "BrowserFixture.h"
#include "HeldResponseServer.h"

#include <Velk/Browser/BrowserTabPresenter.h>
#include <Velk/Shell/Palette.h>
#include <Velk/Tabs/SessionStatusStyle.h>

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace velk;
using velk::test::BrowserFixture;
using velk::test::waitUntil;

namespace {

// The tests compare exact numbers, because a restored address has to load once and a second
// request would be as wrong as none.
int requestsFor(const BrowserFixture& fixture, const QByteArray& path)
{
    const auto requests = fixture.server.requests();
    return int(std::count_if(requests.begin(), requests.end(), [&](const auto& request) { return request.path == path; }));
}

} // namespace

TEST(BrowserTabPresenter, TheAddressFieldFollowsItsTextWithinItsLimits)
{
    struct Case {
        double measured;
        double width;
    };
    // The width is the measured text plus 24, rounded up and held between 140 and 480. So 116
    // lands exactly on the minimum, 116.2 gives 140.2 and becomes 141, and 455.5 gives 479.5 and
    // becomes 480.
    for (const Case& c : {Case{0, 140}, Case{116, 140}, Case{116.2, 141}, Case{300, 324}, Case{455.5, 480},
                          Case{2000, 480}})
        EXPECT_EQ(BrowserTabPresenter::addressFieldWidth(c.measured), c.width) << c.measured;
}

TEST(BrowserTabPresenter, TheToolbarShowsWhatTheSurfaceAndItsPageAllow)
{
    BrowserFixture fixture;
    TerminalSession& terminal = fixture.terminal();
    terminal.browserController().showPane();
    BrowserSession& pane = *terminal.paneBrowser();
    auto tab = BrowserSession::makeStandalone(QUuid::createUuid());

    BrowserTabPresenter freshPane(pane, BrowserSurfaceContext::pane(true), false);
    EXPECT_EQ(freshPane.content(), BrowserTabPresenter::Content::StartPrompt);
    EXPECT_TRUE(freshPane.showsToolbar()) << "an empty pane keeps its close button";
    EXPECT_FALSE(freshPane.showsToolbarAddressField());
    EXPECT_FALSE(freshPane.reloadEnabled());
    EXPECT_FALSE(freshPane.backEnabled());
    EXPECT_TRUE(freshPane.showsFreshBadge());
    EXPECT_TRUE(freshPane.showsCloseButton());
    EXPECT_FALSE(freshPane.showsNewTabButton());

    // This presenter shares its session with freshPane, so the badge can differ only through the
    // flag given to pane().
    BrowserTabPresenter sharedPane(pane, BrowserSurfaceContext::pane(false), false);
    EXPECT_FALSE(sharedPane.showsFreshBadge());

    BrowserTabPresenter emptyTab(*tab, BrowserSurfaceContext::tab(), false);
    EXPECT_FALSE(emptyTab.showsToolbar()) << "a tab without an address is only the start prompt";
    EXPECT_TRUE(emptyTab.showsNewTabButton());
    EXPECT_FALSE(emptyTab.showsCloseButton());

    // The presenters are not rebuilt: the same objects must answer from the session's present
    // state. They are inactive, so the new address starts no load. With an address but no view a
    // pane shows Filler, while a tab already answers Page.
    pane.setUrl(fixture.url(u"/a"_s));
    EXPECT_EQ(freshPane.content(), BrowserTabPresenter::Content::Filler) << "the pane has no view until it loads";
    EXPECT_TRUE(freshPane.showsToolbarAddressField());
    EXPECT_TRUE(freshPane.reloadEnabled());
    tab->setUrl(fixture.url(u"/a"_s));
    EXPECT_EQ(emptyTab.content(), BrowserTabPresenter::Content::Page);
    EXPECT_TRUE(emptyTab.showsToolbar());
}

TEST(BrowserTabPresenter, TypedTextSurvivesANavigationUntilTheFieldLetsGo)
{
    BrowserFixture fixture;
    TerminalSession& terminal = fixture.terminal();
    terminal.browserController().showPane();
    BrowserSession& pane = *terminal.paneBrowser();
    pane.setUrl(fixture.url(u"/a"_s));
    BrowserTabPresenter presenter(pane, BrowserSurfaceContext::pane(false), false);
    EXPECT_EQ(presenter.addressText(), fixture.url(u"/a"_s).toString());
    EXPECT_EQ(presenter.measuredAddressText(), presenter.addressText());

    // Focus alone does not hold the text; only typing does. The address therefore changes twice
    // under focus, once before and once after something is typed.
    presenter.setAddressFocused(true);
    pane.setUrl(fixture.url(u"/b"_s));
    EXPECT_EQ(presenter.addressText(), fixture.url(u"/b"_s).toString()) << "a field with nothing typed follows";
    presenter.setAddressText(u"exam"_s);
    pane.setUrl(fixture.url(u"/b2"_s));
    EXPECT_EQ(presenter.addressText(), u"exam"_s) << "a page that moves on under the typing leaves it alone";

    // Letting go of the focus does not reset the field by itself. The typed "exam" stays until the
    // next change of address, here to /c, replaces it.
    presenter.setAddressFocused(false);
    EXPECT_EQ(presenter.addressText(), u"exam"_s);
    pane.setUrl(fixture.url(u"/c"_s));
    EXPECT_EQ(presenter.addressText(), fixture.url(u"/c"_s).toString());

    // Without an address the field's text is empty, but the text to measure falls back to the
    // placeholder, so the field is not sized for nothing.
    pane.setUrl(std::nullopt);
    EXPECT_EQ(presenter.addressText(), QString());
    EXPECT_EQ(presenter.measuredAddressText(), BrowserTabPresenter::placeholder);
}

TEST(BrowserTabPresenter, ReturnNavigatesAndDropsTheFocusEvenForEmptyText)
{
    BrowserFixture fixture;
    fixture.page(u"/typed"_s, "<title>typed</title>");
    TerminalSession& terminal = fixture.terminal();
    terminal.browserController().showPane();
    BrowserSession& pane = *terminal.paneBrowser();
    BrowserTabPresenter presenter(pane, BrowserSurfaceContext::pane(false), true);

    presenter.setAddressFocused(true);
    // Blanks count as empty: submitting them gives up the focus and leaves the pane without an
    // address.
    presenter.setAddressText(u"   "_s);
    presenter.submitAddress();
    EXPECT_FALSE(presenter.addressFocused());
    EXPECT_EQ(pane.url(), std::nullopt);

    presenter.setAddressFocused(true);
    presenter.setAddressText(fixture.url(u"/typed"_s).toString());
    presenter.submitAddress();
    EXPECT_FALSE(presenter.addressFocused());
    EXPECT_TRUE(waitUntil([&] { return pane.title() == u"typed"_s; }));
    EXPECT_EQ(presenter.addressText(), fixture.url(u"/typed"_s).toString());
    // Read only after the title has arrived, because a pane with an address but no view would
    // still answer Filler.
    EXPECT_EQ(presenter.content(), BrowserTabPresenter::Content::Page);
}

// The engine would take an address without a host and never load it: in a pane every later agent
// request would wait for it, in a tab nothing would be said.
TEST(BrowserTabPresenter, AnAddressWithoutAHostIsRefusedWithWhyAndTheFieldKeepsTheKeyboard)
{
    BrowserFixture fixture;
    TerminalSession& terminal = fixture.terminal();
    terminal.browserController().showPane();
    BrowserSession& pane = *terminal.paneBrowser();
    auto tab = BrowserSession::makeStandalone(QUuid::createUuid());
    BrowserTabPresenter inPane(pane, BrowserSurfaceContext::pane(false), true);
    BrowserTabPresenter inTab(*tab, BrowserSurfaceContext::tab(), true);

    for (BrowserTabPresenter* presenter : {&inPane, &inTab}) {
        // The texts cover a bare scheme, one with blanks around it, and a port and path with no
        // host before them. The message quotes the trimmed text, while the field keeps exactly
        // what was typed, blanks included, for the user to correct.
        for (const QString& typed : {u"http://"_s, u" https:// "_s, u"http://:8751/x"_s}) {
            SCOPED_TRACE(typed.toStdString());
            // A new spy for each text, made before the submit, so that every refusal has to ask
            // for the keyboard itself and cannot pass on an earlier signal.
            QSignalSpy focus(presenter, &BrowserTabPresenter::focusRequested);
            presenter->setAddressFocused(true);
            presenter->setAddressText(typed);
            presenter->submitAddress();
            EXPECT_EQ(presenter->addressRefusal(), u"Cannot open %1: the address has no host."_s.arg(typed.trimmed()));
            EXPECT_TRUE(waitUntil([&] { return !focus.isEmpty(); })) << "the field takes the keyboard back, to be corrected";
            EXPECT_EQ(presenter->addressText(), typed);
        }
        presenter->setAddressText(u"example"_s);
        EXPECT_EQ(presenter->addressRefusal(), QString()) << "typing again takes the message away";
    }
    EXPECT_EQ(pane.url(), std::nullopt);
    // The controller may have no page yet or an idle one. Either will do, as long as no address
    // was handed to it.
    const WebPage* panePage = terminal.browserController().page();
    EXPECT_TRUE(!panePage || panePage->url().isEmpty()) << "the pane loads nothing";
    EXPECT_EQ(tab->url(), std::nullopt);
    EXPECT_EQ(inTab.content(), BrowserTabPresenter::Content::StartPrompt);

    // The message goes with the next load, here one an agent asks for while the text stays.
    fixture.page(u"/agent"_s, "<title>agent</title>");
    inPane.setAddressText(u"http://"_s);
    inPane.submitAddress();
    ASSERT_FALSE(inPane.addressRefusal().isEmpty());
    terminal.browserController().open(fixture.url(u"/agent"_s), false);
    EXPECT_TRUE(waitUntil([&] { return pane.title() == u"agent"_s; }));
    EXPECT_EQ(inPane.addressRefusal(), QString());
}

TEST(BrowserTabPresenter, OpenLocationFocusesOnlyTheSurfaceInFront)
{
    BrowserFixture fixture;
    auto front = BrowserSession::makeStandalone(QUuid::createUuid());
    auto behind = BrowserSession::makeStandalone(QUuid::createUuid());
    // Both addresses are set before the presenters exist. An empty tab in front asks for the focus
    // on its own, and that signal would be counted along with the one this test requests.
    front->setUrl(fixture.url(u"/a"_s));
    behind->setUrl(fixture.url(u"/a"_s));
    BrowserTabPresenter frontPresenter(*front, BrowserSurfaceContext::tab(), true);
    BrowserTabPresenter behindPresenter(*behind, BrowserSurfaceContext::tab(), false);
    QSignalSpy frontFocus(&frontPresenter, &BrowserTabPresenter::focusRequested);
    QSignalSpy behindFocus(&behindPresenter, &BrowserTabPresenter::focusRequested);

    front->requestAddressFocus();
    behind->requestAddressFocus();
    EXPECT_EQ(frontFocus.count(), 0) << "the field is focused on the next turn, once it is on screen";
    EXPECT_TRUE(waitUntil([&] { return frontFocus.count() == 1; }));
    // One more round of events gives a late request from the tab behind the chance to arrive
    // before zero is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(behindFocus.count(), 0);
}

TEST(BrowserTabPresenter, AnEmptyTabInFrontIsReadyForTyping)
{
    auto tab = BrowserSession::makeStandalone(QUuid::createUuid());
    BrowserTabPresenter presenter(*tab, BrowserSurfaceContext::tab(), true);
    // The spy can connect only after the constructor has returned. It still catches the request,
    // because that is put off to a later turn of the event loop.
    QSignalSpy focus(&presenter, &BrowserTabPresenter::focusRequested);
    EXPECT_TRUE(waitUntil([&] { return focus.count() == 1; }));
}

TEST(BrowserTabPresenter, ARestoredAddressLoadsTheFirstTimeItIsInFrontAndOnlyThen)
{
    BrowserFixture fixture;
    fixture.page(u"/restored"_s, "<title>restored</title>");
    auto tab = BrowserSession::makeStandalone(QUuid::createUuid());
    tab->setUrl(fixture.url(u"/restored"_s));
    BrowserTabPresenter presenter(*tab, BrowserSurfaceContext::tab(), false);
    // Runs whatever building the presenter may have queued, so that the zero below covers
    // postponed loads too.
    QCoreApplication::processEvents();
    EXPECT_EQ(requestsFor(fixture, "/restored"), 0);

    presenter.setActive(true);
    ASSERT_TRUE(waitUntil([&] { return tab->title() == u"restored"_s && !tab->isLoading(); }));
    EXPECT_EQ(requestsFor(fixture, "/restored"), 1);
    presenter.setActive(false);
    presenter.setActive(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(requestsFor(fixture, "/restored"), 1) << "a loaded page is not loaded again";

    TerminalSession& terminal = fixture.terminal();
    terminal.browserController().showPane();
    BrowserSession& pane = *terminal.paneBrowser();
    // The address is set first and the presenter is built already active, so this load starts
    // without a call to setActive(). The server's log then holds one request from the tab and one
    // from the pane, which makes 2.
    pane.setUrl(fixture.url(u"/restored"_s));
    BrowserTabPresenter panePresenter(pane, BrowserSurfaceContext::pane(false), true);
    EXPECT_TRUE(waitUntil([&] { return requestsFor(fixture, "/restored") == 2; }));
    EXPECT_NE(terminal.browserController().webView(), nullptr);
}

// A server that sends the head of its answer and then nothing keeps the page loading until the load's
// time is up: all that while the surface says it is loading, and Reload is Stop, in a tab and a pane.
TEST(BrowserTabPresenter, AStalledPageShowsItIsLoadingAndReloadStopsIt)
{
    BrowserFixture fixture;
    test::HeldResponseServer stalled("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n\r\n", "", "</html>");
    TerminalSession& terminal = fixture.terminal();
    terminal.browserController().showPane();
    auto tab = BrowserSession::makeStandalone(QUuid::createUuid());
    struct Case {
        const char* what;
        // Held by reference, so the tab and the terminal have to outlive the loop over the cases.
        BrowserSession& session;
        BrowserSurfaceContext context;
    };
    for (const Case& c : {Case{"a tab", *tab, BrowserSurfaceContext::tab()},
                          Case{"a pane", *terminal.paneBrowser(), BrowserSurfaceContext::pane(false)}}) {
        SCOPED_TRACE(c.what);
        c.session.setUrl(stalled.url(u"/held"_s));
        // The presenter is active from the start, so building it is enough to load the address set
        // just before.
        BrowserTabPresenter presenter(c.session, c.context, true);
        const QUrl held = stalled.url(u"/held"_s);
        // All of this has to hold at once before the stop is tried: the server has answered, the
        // session is loading, and its address is the held one. Stopping earlier could end a load
        // that had not yet stalled.
        ASSERT_TRUE(waitUntil([&] { return stalled.answered() >= 1 && c.session.isLoading() && c.session.url() == held; }))
            << "the surface names the address while it loads: " << c.session.url().value_or(QUrl()).toString().toStdString();
        EXPECT_TRUE(presenter.showsLoading());
        EXPECT_EQ(presenter.content(), BrowserTabPresenter::Content::Page) << "the page, not the start prompt";
        presenter.reloadOrStop();
        EXPECT_TRUE(waitUntil([&] { return !c.session.isLoading(); })) << "Stop ends the load";
        EXPECT_FALSE(presenter.showsLoading());
        EXPECT_EQ(c.session.halt(), WebPage::Halt::none) << "a load the user stopped is no failure";
        EXPECT_EQ(c.session.url(), held) << "the surface still names the address stopped";
    }
}

TEST(BrowserTabPresenter, AddressFieldsTakeTheWindowTintStrongerWhileFocused)
{
    using Colors = BrowserTabPresenter::AddressColors;
    const Appearance light = Appearance::light;
    // Palette entries and tints depend on the appearance, so the expected colours are resolved for
    // the same one that addressColors() is given.
    const QColor control = Palette::controlBackground().resolve(light);
    const QColor aqua = tabTintColor(sync::TabTint::aqua).resolve(light);
    struct Case {
        std::optional<sync::TabTint> tint;
        bool focused;
        Colors colors;
    };
    // Without a tint, focus means the full control background with the strong separator as second
    // colour, and no focus means half the opacity with a transparent one. With a tint, focus
    // raises the first colour's opacity from 0.14 to 0.22 and the second's from 0.3 to 0.6. A
    // failure prints two flags, tint and then focus: "10" is a tinted field without focus.
    for (const Case& c : {Case{std::nullopt, true, {control, Palette::separatorStrong().resolve(light)}},
                          Case{std::nullopt, false, {withOpacity(control, 0.5), Qt::transparent}},
                          Case{sync::TabTint::aqua, true, {withOpacity(aqua, 0.22), withOpacity(aqua, 0.6)}},
                          Case{sync::TabTint::aqua, false, {withOpacity(aqua, 0.14), withOpacity(aqua, 0.3)}}})
        EXPECT_EQ(BrowserTabPresenter::addressColors(c.tint, c.focused, light), c.colors)
            << c.tint.has_value() << c.focused;
}
