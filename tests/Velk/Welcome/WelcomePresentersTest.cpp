// What the welcome pages decide apart from their widgets: the launch cards and their lines, the
// navigation texts, the notification block, the signup address, and the layout and colour choices
// applied to one window of two.
#include "../Windows/WindowFixture.h"

#include <Velk/Browser/BrowserSession.h>
#include <Velk/Sessions/TerminalSession.h>
#include <Velk/Welcome/WelcomeChoices.h>
#include <Velk/Welcome/WelcomeLaunchRows.h>
#include <Velk/Welcome/WelcomeNavigation.h>
#include <Velk/Welcome/WelcomeNotificationsState.h>
#include <Velk/Windows/WelcomeTabModel.h>

#include <gtest/gtest.h>

#include <QSettings>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

// Feeds tables of inputs to the functions behind the welcome pages and compares what comes back,
// without building a page widget. Here agent() makes the input from the catalog's own entry for a
// binary, with an invented path under /opt/tools, and a binary the catalog lacks gives a default
// DetectedAgent instead of a failure. The signup address is read from the environment and the
// stored colour from QSettings; both are shared by the process, so a test that sets the address
// unsets it or puts back the value it found.
DetectedAgent agent(const QString& binary)
{
    for (const AgentCatalog::Entry& entry : AgentCatalog::entries())
        if (entry.binary == binary)
            return {entry.binary, entry.displayName, entry.binary, entry.kind, u"/opt/tools/"_s + binary};
    return {};
}

// Keeps the order of the rows, so that one comparison checks order and count as well as the words.
QStringList titles(const QList<WelcomeLaunchRow>& rows)
{
    QStringList titles;
    for (const WelcomeLaunchRow& row : rows)
        titles.append(row.title);
    return titles;
}

TEST(WelcomeLaunchRows, AgentsComeFirstThenTerminalAndBrowserInLinesOfThree)
{
    const struct {
        const char* name;
        QStringList binaries;
        QStringList titles;
        // Each pair is a half-open range of row indexes. Six agents and the two fixed cards make 8
        // rows, cut as {0, 3}, {3, 6} and {6, 8}: lines of three, three and two.
        QList<std::pair<qsizetype, qsizetype>> lines;
    } cases[] = {
        {"none", {}, {u"Terminal"_s, u"Browser"_s}, {{0, 2}}},
        {"one", {u"claude"_s}, {u"Claude Code"_s, u"Terminal"_s, u"Browser"_s}, {{0, 3}}},
        {"two", {u"claude"_s, u"aider"_s}, {u"Claude Code"_s, u"Aider"_s, u"Terminal"_s, u"Browser"_s}, {{0, 3}, {3, 4}}},
        {"all six",
         {u"claude"_s, u"codex"_s, u"cursor-agent"_s, u"opencode"_s, u"aider"_s, u"gemini"_s},
         {u"Claude Code"_s, u"Codex"_s, u"Cursor CLI"_s, u"opencode"_s, u"Aider"_s, u"Gemini CLI"_s, u"Terminal"_s,
          u"Browser"_s},
         {{0, 3}, {3, 6}, {6, 8}}},
    };
    for (const auto& c : cases) {
        QList<DetectedAgent> agents;
        for (const QString& binary : c.binaries)
            agents.append(agent(binary));
        const QList<WelcomeLaunchRow> rows = welcomeLaunchRows(agents);
        EXPECT_EQ(titles(rows), c.titles) << c.name;
        // The lines follow from the row count alone: two agents give 4 rows, so {0, 3} is full and
        // {3, 4} holds Browser by itself.
        EXPECT_EQ(welcomeGridLines(rows.size()), c.lines) << c.name;
    }
}

TEST(WelcomeLaunchRows, MarksAreBadgesForKnownAgentsAndSymbolsOtherwise)
{
    // The agents keep the order given and the fixed cards follow: row 0 is Claude Code, 1 Aider, 2
    // Terminal and 3 Browser.
    const QList<WelcomeLaunchRow> rows = welcomeLaunchRows({agent(u"claude"_s), agent(u"aider"_s)});
    EXPECT_EQ(rows[0].badge, u"agent-claude"_s);
    // An agent without a badge falls back on the terminal symbol, the same one the Terminal card
    // has.
    EXPECT_TRUE(rows[1].badge.isEmpty());
    EXPECT_EQ(rows[1].symbol, u"terminal"_s);
    EXPECT_EQ(rows[2].symbol, u"terminal"_s);
    EXPECT_EQ(rows[3].symbol, u"globe"_s);

    // The suggestions are asked for without any list of detected agents, and their order counts.
    QStringList suggested;
    for (const AgentCatalog::Entry& entry : welcomeSuggestions())
        suggested.append(entry.displayName);
    EXPECT_EQ(suggested, (QStringList{u"Claude Code"_s, u"Codex"_s}));
}

TEST(WelcomeLaunchRows, TheAgentStartsFromTheFileFoundQuotedForTheShell)
{
    DetectedAgent found = agent(u"claude"_s);
    // The path holds a single quote and a space. Inside single quotes a shell takes no escape, so
    // the quote closes the string, comes escaped by a backslash and opens it again: o'neil turns
    // into o'\''neil. The second backslash in the expected text is C++ escaping.
    found.path = u"/home/o'neil/my tools/claude"_s;
    EXPECT_EQ(welcomeAgentCommand(found), u"'/home/o'\\''neil/my tools/claude'"_s);
    // With no path the command is the bare name, unquoted, which leaves the shell to look it up on
    // PATH.
    found.path.clear();
    EXPECT_EQ(welcomeAgentCommand(found), u"claude"_s);
}

TEST(WelcomeNavigation, ControlsFollowTheStep)
{
    // A web address brings the signup page into the tour; without one the dots would count to 6
    // and not to 7.
    qputenv("VELK_SIGNUP_URL", "https://velk.example/#signup");
    const struct {
        WelcomeStep step;
        QString primary;
        bool back;
        QString dots;
    } cases[] = {
        {WelcomeStep::intro, u"Continue"_s, false, u"Step 1 of 7"_s},
        {WelcomeStep::buckets, u"Continue"_s, true, u"Step 3 of 7"_s},
        {WelcomeStep::agents, u"Done"_s, true, u"Step 7 of 7"_s},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WelcomeNavigation::primaryTitle(c.step), c.primary);
        EXPECT_EQ(WelcomeNavigation::backShown(c.step), c.back);
        EXPECT_EQ(WelcomeNavigation::dotsAccessibleName(c.step), c.dots);
    }

    // A new model stands on intro, and going back from there leaves it where it is.
    WelcomeTabModel model;
    WelcomeNavigation::goBack(model);
    EXPECT_EQ(model.step(), WelcomeStep::intro);
    // Six moves lead from intro to agents, so four of the ten are spare and show that the last
    // step holds instead of wrapping.
    for (int i = 0; i < 10; ++i)
        WelcomeNavigation::goForward(model);
    EXPECT_EQ(model.step(), WelcomeStep::agents);
    WelcomeNavigation::goBack(model);
    EXPECT_EQ(model.step(), WelcomeStep::signup);
    qunsetenv("VELK_SIGNUP_URL");
}

TEST(WelcomeNavigation, WithoutASignupAddressTheSignupPageIsLeftOut)
{
    for (const char* address : {"", "not an address"}) {
        SCOPED_TRACE(address);
        qputenv("VELK_SIGNUP_URL", address);
        EXPECT_FALSE(WelcomeNavigation::shownSteps().contains(WelcomeStep::signup));
        // The dots number the steps that are shown, so agents moves from 7 to 6 once signup is
        // left out.
        EXPECT_EQ(WelcomeNavigation::dotsAccessibleName(WelcomeStep::agents), u"Step 6 of 6"_s);
        WelcomeTabModel model;
        // Theme and agents are the neighbours of signup, so stepping between them shows that it is
        // passed over in both directions.
        model.setStep(WelcomeStep::theme);
        WelcomeNavigation::goForward(model);
        EXPECT_EQ(model.step(), WelcomeStep::agents);
        WelcomeNavigation::goBack(model);
        EXPECT_EQ(model.step(), WelcomeStep::theme);
        // Agents still follows theme, so dropping the page between them must not turn theme into
        // the finishing step.
        EXPECT_FALSE(WelcomeNavigation::finishes(WelcomeStep::theme));
    }
    qunsetenv("VELK_SIGNUP_URL");
}

TEST(WelcomeNotificationsState, TheBlockFollowsTheServiceAndTheStatus)
{
    using Block = WelcomeNotificationsBlock;
    // Without the service the block is off whatever the status says. With it an unset status means
    // that the user can still be asked, and only a known status decides between on and off.
    const struct {
        bool service;
        std::optional<NotificationAuthorization> status;
        Block expected;
    } cases[] = {
        {false, std::nullopt, Block::off},
        {false, NotificationAuthorization::authorized, Block::off},
        {false, NotificationAuthorization::denied, Block::off},
        {true, std::nullopt, Block::askable},
        {true, NotificationAuthorization::authorized, Block::on},
        {true, NotificationAuthorization::denied, Block::off},
    };
    for (const auto& c : cases)
        EXPECT_EQ(welcomeNotificationsBlock(c.service, c.status), c.expected);

    // The desktop may be a colon-separated list, so ubuntu:GNOME finds the same command as GNOME.
    // A desktop with no known settings command, such as XFCE, gives nullopt.
    const struct {
        QString desktop;
        std::optional<QStringList> command;
    } desktops[] = {
        {u"GNOME"_s, QStringList{u"gnome-control-center"_s, u"notifications"_s}},
        {u"ubuntu:GNOME"_s, QStringList{u"gnome-control-center"_s, u"notifications"_s}},
        {u"KDE"_s, QStringList{u"systemsettings"_s, u"kcm_notifications"_s}},
        {u"XFCE"_s, std::nullopt},
        {u""_s, std::nullopt},
    };
    for (const auto& d : desktops)
        EXPECT_EQ(desktopNotificationSettingsCommand(d.desktop), d.command) << d.desktop.toStdString();
}

TEST(WelcomeChoices, TheSignupAddressIsAWebAddressFromTheEnvironmentOrNone)
{
    // The environment belongs to the whole process, so the value found is kept for the end of the
    // test.
    const QByteArray saved = qgetenv("VELK_SIGNUP_URL");
    const struct {
        const char* value;
        // Just http and https pass. Blanks around the address are trimmed first, and
        // velk.example/signup is turned down because it has no scheme.
        std::optional<QUrl> expected;
    } cases[] = {
        {nullptr, std::nullopt},
        {"", std::nullopt},
        {"https://velk.example/#signup", QUrl(u"https://velk.example/#signup"_s)},
        {" http://velk.example/news ", QUrl(u"http://velk.example/news"_s)},
        {"file:///etc/passwd", std::nullopt},
        {"javascript:alert(1)", std::nullopt},
        {"velk.example/signup", std::nullopt},
    };
    for (const auto& c : cases) {
        // In the table nullptr stands for a variable that is not set at all, which qputenv cannot
        // express.
        if (c.value)
            qputenv("VELK_SIGNUP_URL", c.value);
        else
            qunsetenv("VELK_SIGNUP_URL");
        EXPECT_EQ(WelcomeChoices::signupPageURL(), c.expected) << (c.value ? c.value : "unset");
    }
    qputenv("VELK_SIGNUP_URL", saved);
}

TEST(WelcomeChoices, AColourAndALayoutChangeOnlyTheWindowTheyWereChosenIn)
{
    test::WindowFixture fixture;
    WindowSessionModel& a = fixture.makeWindow();
    WindowSessionModel& b = fixture.makeWindow();
    TerminalSession& aTerminal = a.newTerminal();
    BrowserSession& aBrowser = a.newBrowserTab();
    TerminalSession& bTerminal = b.newTerminal();
    aTerminal.setTintColorID(sync::TabTint::rose); // coloured by hand, recoloured all the same
    // The spy starts after the tabs exist and rose is set, so what it counts comes from the choice
    // below.
    QSignalSpy chrome(&a, &WindowSessionModel::chromeColorChanged);

    // One choice does three things: it tints the window, recolours the tabs already open in it and
    // stores the colour for new tabs. Window b shares the settings but keeps its own state.
    WelcomeChoices::chooseTint(a, sync::TabTint::mint);
    EXPECT_EQ(a.themeTint(), sync::TabTint::mint);
    EXPECT_EQ(aTerminal.tintColorID(), sync::TabTint::mint);
    EXPECT_EQ(aBrowser.tintColorID(), sync::TabTint::mint);
    EXPECT_EQ(b.themeTint(), std::nullopt);
    EXPECT_EQ(bTerminal.tintColorID(), std::nullopt);
    EXPECT_EQ(QSettings().value(u"newTab.tint"_s).toString(), u"mint"_s);
    EXPECT_EQ(WelcomeChoices::storedNewTabTint(), sync::TabTint::mint);
    EXPECT_GE(chrome.count(), 1);
    EXPECT_TRUE(a.chromeColor(Appearance::dark).has_value());

    // Choosing no colour removes the key instead of storing a word for it, and the terminal does
    // not get its earlier rose back.
    WelcomeChoices::chooseTint(a, std::nullopt);
    EXPECT_FALSE(QSettings().contains(u"newTab.tint"_s));
    EXPECT_EQ(a.themeTint(), std::nullopt);
    EXPECT_FALSE(a.chromeColor(Appearance::dark).has_value());
    EXPECT_EQ(aTerminal.tintColorID(), std::nullopt);
    EXPECT_EQ(aBrowser.tintColorID(), std::nullopt);

    // A stored word that names no known tint reads as no choice.
    QSettings().setValue(u"newTab.tint"_s, u"teal"_s);
    EXPECT_EQ(WelcomeChoices::storedNewTabTint(), std::nullopt);

    WelcomeChoices::chooseLayout(a, true);
    EXPECT_TRUE(a.verticalTabs());
    EXPECT_FALSE(b.verticalTabs());
    EXPECT_TRUE(QSettings().value(WindowSessionModel::verticalTabsKey).toBool());
    // The layout is stored too: a window made afterwards starts with vertical tabs, while b, open
    // before the choice, stays as it was.
    EXPECT_TRUE(fixture.makeWindow().verticalTabs());
}

} // namespace
} // namespace velk
