/*
 * Checks the decisions behind a sidebar row and its surroundings: the context menus, the title,
 * tooltip and leading symbol, a browser row's icon and the colour stops of the border. The menu,
 * icon and border tests hand plain values to functions and compare the answers, mostly from small
 * tables of cases. The title test needs a real session from the fixture, and its steps build on
 * each other: the pin, role and folder set early stay in force, so each later expectation also
 * shows which source wins.
 */
#include "../Sessions/SessionFixture.h"

#include <Velk/Shell/Palette.h>
#include <Velk/Sidebar/SidebarRowPresenter.h>

#include <QDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace velk;
using Action = SidebarMenuEntry::Action;

namespace {

// Flattens a menu to strings so that its wording and order compare in one go. A separator becomes
// a dash whatever its title holds.
QStringList titles(const QList<SidebarMenuEntry>& entries)
{
    QStringList list;
    for (const SidebarMenuEntry& entry : entries)
        list.append(entry.action == Action::separator ? u"—"_s : entry.title);
    return list;
}

} // namespace

TEST(SidebarRowPresenter, ContextMenuFollowsThePinAndThePullRequest)
{
    PullRequestInfo pr;
    pr.number = 42;
    pr.url = QUrl(u"https://github.com/a/b/pull/42"_s);
    // Entries shared by the cases; what lies between head and tail is the part that depends on the
    // pin and the pull request.
    const QStringList head{u"Move to New Window"_s, u"Open Browser in Tab"_s, u"—"_s, u"Triage"_s, u"—"_s,
                           u"Customize…"_s, u"—"_s};
    const QStringList tail{u"—"_s, u"Remind Me About This Later"_s};
    // Under auto_ the pin item offers the opposite of where the tab sits now; under an explicit
    // pin it leads back to auto_, wherever the tab sits.
    const struct {
        SessionPin pin;
        bool isBackground;
        std::optional<PullRequestInfo> pullRequest;
        QStringList middle;
        SessionPin target;
    } cases[] = {
        {SessionPin::auto_, false, std::nullopt, {u"New Terminal Here"_s, u"New Claude Here"_s, u"New Codex Here"_s, u"—"_s, u"Pin to Background"_s}, SessionPin::background},
        {SessionPin::auto_, true, pr, {u"Open PR #42 in Browser"_s, u"—"_s,
          u"New Terminal Here"_s, u"New Claude Here"_s, u"New Codex Here"_s, u"—"_s, u"Pin out of Background"_s},
         SessionPin::foreground},
        {SessionPin::background, true, std::nullopt, {u"New Terminal Here"_s, u"New Claude Here"_s, u"New Codex Here"_s, u"—"_s, u"Unpin from Background"_s}, SessionPin::auto_},
        {SessionPin::foreground, false, pr, {u"Open PR #42 in Browser"_s, u"—"_s,
          u"New Terminal Here"_s, u"New Claude Here"_s, u"New Codex Here"_s, u"—"_s, u"Unpin (auto-detect)"_s},
         SessionPin::auto_},
        {SessionPin::idle, false, std::nullopt, {u"New Terminal Here"_s, u"New Claude Here"_s, u"New Codex Here"_s, u"—"_s, u"Unpin (auto-detect)"_s}, SessionPin::auto_},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(toString(c.pin).toStdString() + (c.isBackground ? " in background" : ""));
        const QList<SidebarMenuEntry> entries = SidebarRowPresenter::contextMenu(c.pin, c.isBackground, c.pullRequest);
        EXPECT_EQ(titles(entries), head + c.middle + tail);
        // The pin item is the last entry before the tail. In the first case 7 + 5 + 2 entries make
        // 14, and 14 - 2 - 1 gives index 11, the end of the middle part.
        EXPECT_EQ(entries.at(entries.size() - tail.size() - 1).pinTarget, c.target);
    }
}

TEST(SidebarRowPresenter, ABrowserRowOffersTerminalsInItsPlaceThenCustomize)
{
    const QList<SidebarMenuEntry> entries = SidebarRowPresenter::browserContextMenu();
    // An assertion, because the lines below index into the list.
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries.at(0).action, Action::openTerminalInTab);
    EXPECT_EQ(entries.at(1).action, Action::separator);
    // Compares the entry as a whole, so a stray pin target on it would fail too.
    EXPECT_EQ(entries.at(2), (SidebarMenuEntry{Action::customize, u"Customize…"_s, std::nullopt}));
}

TEST(SidebarRowPresenter, TitleTooltipAndIconFollowTheSession)
{
    test::SessionFixture fixture;
    const QString repo = fixture.home.filePath(u"shop"_s);
    // An empty .git folder is enough for "shop" to count as a repository. The session starts one
    // level above it, so no repository name shows at first.
    ASSERT_TRUE(QDir().mkpath(repo + u"/.git"_s));
    auto session = fixture.makeSession(fixture.home.path());
    session->setTitle(u"zsh"_s);

    // An empty custom title counts as none: the session's own title shows through.
    session->setCustomTitle(u""_s);
    EXPECT_EQ(SidebarRowPresenter::rowTitle(*session), u"zsh"_s);
    EXPECT_EQ(SidebarRowPresenter::helpText(*session), u"zsh"_s);
    EXPECT_EQ(SidebarRowPresenter::leadingSymbol(*session), std::nullopt);
    EXPECT_FALSE(SidebarRowPresenter::hasSecondLine(*session));

    session->setPin(SessionPin::background);
    EXPECT_EQ(SidebarRowPresenter::leadingSymbol(*session), u"pin.fill"_s);

    // The background pin is still set here, so the server symbol below shows that a role outranks
    // the pin.
    session->setDetectedRole(detect::DetectedServerRole{detect::DetectedServerRole::HttpServer{u"Vite"_s, 5173}});
    session->setWorkingDirectory(repo);
    // The repository name arrives some time after the folder changes, hence the wait before the
    // tooltip is read.
    ASSERT_TRUE(test::waitUntil([&] { return session->repoName() == u"shop"_s; }));
    EXPECT_EQ(SidebarRowPresenter::rowTitle(*session), u"Vite"_s);
    EXPECT_EQ(SidebarRowPresenter::helpText(*session), u"Vite · :5173 · shop"_s);
    EXPECT_EQ(SidebarRowPresenter::leadingSymbol(*session), u"server.rack"_s);
    EXPECT_TRUE(SidebarRowPresenter::hasSecondLine(*session));

    // Without a port its part drops out along with its dot, leaving no gap.
    session->setDetectedRole(detect::DetectedServerRole{detect::DetectedServerRole::HttpServer{u"Vite"_s, {}}});
    EXPECT_EQ(SidebarRowPresenter::helpText(*session), u"Vite · shop"_s);

    // The user's own icon and title win over the role, which is still set.
    session->setIconSymbolName(u"globe"_s);
    session->setCustomTitle(u"shop front"_s);
    EXPECT_EQ(SidebarRowPresenter::leadingSymbol(*session), u"globe"_s);
    EXPECT_EQ(SidebarRowPresenter::rowTitle(*session), u"shop front"_s);
}

TEST(SidebarRowPresenter, ABrowserRowSpinsWhileLoadingWhateverElseItHas)
{
    // The order of precedence is spinner, symbol, favicon, globe. Each later case switches off the
    // winner before it.
    const struct {
        bool loading;
        bool symbol;
        bool favicon;
        BrowserRowIcon icon;
    } cases[] = {
        {true, true, true, BrowserRowIcon::spinner},     {true, false, false, BrowserRowIcon::spinner},
        {false, true, true, BrowserRowIcon::symbol},     {false, false, true, BrowserRowIcon::favicon},
        {false, false, false, BrowserRowIcon::globe},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.loading << c.symbol << c.favicon);
        EXPECT_EQ(browserRowIcon(c.loading, c.symbol, c.favicon), c.icon);
    }
}

TEST(SidebarRowPresenter, TheBorderTakesTheWindowsThemeTint)
{
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        // The tint is resolved per appearance first; the opacities of the three stops are the same
        // in light and dark.
        const QColor aqua = tabTintColor(sync::TabTint::aqua).resolve(appearance);
        const QList<QPair<qreal, QColor>> tinted{
            {0, withOpacity(aqua, 0.6)}, {0.35, withOpacity(aqua, 0.28)}, {1, withOpacity(aqua, 0.06)}};
        EXPECT_EQ(sidebarBorderStops(sync::TabTint::aqua, appearance), tinted);
        // Without a tint the first stop uses the strong separator colour and the other two the
        // plain one, with opacities of their own.
        const QList<QPair<qreal, QColor>> plain{
            {0, withOpacity(Palette::separatorStrong().resolve(appearance), 0.75)},
            {0.35, withOpacity(Palette::separator().resolve(appearance), 0.35)},
            {1, withOpacity(Palette::separator().resolve(appearance), 0.08)}};
        EXPECT_EQ(sidebarBorderStops(std::nullopt, appearance), plain);
    }
}
