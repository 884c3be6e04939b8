/*
 * Checks how the sidebar groups a window's tabs, what dropping tabs does to their pins, how the
 * chrome is tinted and when the Yarrow pills show. The grouping and drop tests make windows
 * through the fixture, bring terminals into the wanted state by pin, detected role or exit status,
 * and then ask a SidebarModel built over the window. The model is handed the current time as a
 * value, which lets a test move it. The tint tests go to the window model and its static shade
 * function instead.
 */
#include "../Windows/WindowFixture.h"

#include <Velk/Browser/BrowserSession.h>
#include <Velk/Sessions/TerminalSession.h>
#include <Velk/Shell/Palette.h>
#include <Velk/Sidebar/SidebarModel.h>
#include <Velk/Tabs/SessionStatusStyle.h>
#include <Velk/Windows/WelcomeTabModel.h>

#include <QSettings>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;
using namespace velk;
using velk::test::WindowFixture;

namespace {

// On an unpinned terminal this role alone is enough to put it in the background group.
const detect::DetectedServerRole devServer{detect::DetectedServerRole::HttpServer{u"Vite"_s, 5173}};

// Keeps the list's order, so the comparisons below check the order within a group as well as its
// members.
QList<QUuid> ids(const QList<TabEntry>& tabs)
{
    QList<QUuid> list;
    for (const TabEntry& tab : tabs)
        list.append(tab.id);
    return list;
}

// The pointers are followed without a check, so the list must hold no null.
QList<QUuid> ids(const QList<TerminalSession*>& sessions)
{
    QList<QUuid> list;
    for (const TerminalSession* session : sessions)
        list.append(session->id());
    return list;
}

} // namespace

TEST(SidebarModel, GroupsEveryTabByWhatItNeedsKeepingTabOrder)
{
    WindowFixture fixture;
    WindowSessionModel& window = fixture.makeWindow();
    // The commands true and false end at once, one with success and one with failure, which gives
    // a completed and a failed session.
    TerminalSession& finished = window.newTerminal(u"finished"_s, std::nullopt, u"true"_s);
    TerminalSession& broken = window.newTerminal(u"broken"_s, std::nullopt, u"false"_s);
    TerminalSession& asking = window.newTerminal(u"asking"_s);
    TerminalSession& idlePinned = window.newTerminal(u"idle"_s);
    TerminalSession& pinnedBack = window.newTerminal(u"pinned"_s);
    TerminalSession& server = window.newTerminal(u"server"_s);
    TerminalSession& fresh = window.newTerminal(u"fresh"_s);
    const QUuid browser = window.newBrowserTab().id();
    window.openWelcomeTab();
    // Each group is compared whole below, so this id turning up in one of them would fail the
    // test.
    window.insertTab(QUuid::createUuid(), 99); // a terminal the store no longer holds
    // The commands end in their own time. Grouping before both statuses have arrived could still
    // find the two terminals running.
    ASSERT_TRUE(test::waitUntil([&] { return finished.status() == SessionStatus::completed(0); }));
    ASSERT_TRUE(test::waitUntil([&] { return broken.status() == SessionStatus::failed(); }));

    asking.setPin(SessionPin::idle);
    asking.raiseNotifyOnly(u"ping"_s);      // attention wins over an idle pin
    idlePinned.setPin(SessionPin::idle);
    pinnedBack.setPin(SessionPin::background);
    server.setDetectedRole(devServer);
    finished.setPin(SessionPin::foreground); // finished counts as idle even pinned to the front

    // Built with the real time, so the terminals just started are far from the quiet limit and
    // none turns idle by age.
    SidebarModel model(window, QDateTime::currentDateTimeUtc());
    const SidebarGroups groups = model.bucketedTabs();
    EXPECT_EQ(ids(groups.review), QList<QUuid>{asking.id()});
    EXPECT_EQ(ids(groups.active), (QList<QUuid>{fresh.id(), browser, window.welcomeModel()->id()}));
    // The first is here by its pin and the second by its role, with no pin set.
    EXPECT_EQ(ids(groups.background), (QList<QUuid>{pinnedBack.id(), server.id()}));
    EXPECT_EQ(ids(groups.idle), (QList<QUuid>{finished.id(), broken.id(), idlePinned.id()}));

    // A finished terminal whose server is still detected stays in the tray.
    finished.setPin(SessionPin::auto_);
    // The pin no longer plays a part, so the role decides against the finished status. The
    // terminal comes first because its tab was made first, and the same model gives the new answer
    // without being rebuilt.
    finished.setDetectedRole(devServer);
    EXPECT_EQ(ids(model.bucketedTabs().background), (QList<QUuid>{finished.id(), pinnedBack.id(), server.id()}));
}

TEST(SidebarModel, ARunningTerminalTurnsIdleOnlyAfterMoreThan300QuietSeconds)
{
    WindowFixture fixture;
    WindowSessionModel& window = fixture.makeWindow();
    TerminalSession& shell = window.newTerminal();
    ASSERT_TRUE(fixture.waitForShell(shell));
    // The time given here does not matter, as setNow replaces it before the groups are first read.
    SidebarModel model(window, QDateTime::currentDateTimeUtc().addYears(1));
    // The screen monitor reads the prompt shortly after it is drawn.
    ASSERT_TRUE(test::waitUntil([&] { return shell.lastContentChangeAt().isValid(); }));
    // The cases count from this moment, so they hold as long as the shell draws nothing more.
    const QDateTime changed = shell.lastContentChangeAt();
    const struct {
        qint64 quietSeconds;
        bool idle;
    } cases[] = {{0, false}, {299, false}, {300, false}, {301, true}, {100000, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quietSeconds);
        // Moving the model's clock takes the place of waiting. At 300 seconds the terminal is
        // still active, and at 301 it is idle.
        model.setNow(changed.addSecs(c.quietSeconds));
        const SidebarGroups groups = model.bucketedTabs();
        // The window's one terminal has to be in exactly one of the two groups, so both sizes are
        // checked.
        EXPECT_EQ(groups.idle.size(), c.idle ? 1 : 0);
        EXPECT_EQ(groups.active.size(), c.idle ? 0 : 1);
    }
}

TEST(SidebarModel, DropsPinOnlyTerminalsOfThisWindowThatChangeSides)
{
    WindowFixture fixture;
    WindowSessionModel& window = fixture.makeWindow();
    WindowSessionModel& other = fixture.makeWindow();
    TerminalSession& plain = window.newTerminal();
    TerminalSession& server = window.newTerminal();
    TerminalSession& idle = window.newTerminal();
    TerminalSession& elsewhere = other.newTerminal();
    const QString browser = window.newBrowserTab().id().toString(QUuid::WithoutBraces);
    server.setDetectedRole(devServer);
    idle.setPin(SessionPin::idle);
    // Upper case on purpose: a drop has to match an id whatever its letter case.
    auto text = [](const TerminalSession& session) { return session.id().toString(QUuid::WithoutBraces).toUpper(); };
    SidebarModel model(window, QDateTime::currentDateTimeUtc());

    // The cases share their sessions and run in order, so pins carry over: plain is pinned to the
    // background by the fifth case and is expected to be so still in the sixth.
    const struct {
        const char* what;
        SessionPin target;
        QStringList ids;
        // What applyPinDrop returns, true where a pin changed. A server already in the tray by its
        // role gives false when dropped there, and stays at auto_ without gaining a pin.
        bool changed;
        SessionPin plainPin;
        SessionPin serverPin;
    } cases[] = {
        {"background onto the tray", SessionPin::background, {text(server)}, false, SessionPin::auto_, SessionPin::auto_},
        {"foreground onto a section", SessionPin::foreground, {text(plain)}, false, SessionPin::auto_, SessionPin::auto_},
        {"idle pin onto a section", SessionPin::foreground, {text(idle)}, false, SessionPin::auto_, SessionPin::auto_},
        {"other window, browser, junk", SessionPin::background, {text(elsewhere), browser, u"junk"_s}, false,
         SessionPin::auto_, SessionPin::auto_},
        {"foreground tab onto the tray", SessionPin::background, {u"junk"_s, text(plain)}, true,
         SessionPin::background, SessionPin::auto_},
        {"server onto a section", SessionPin::foreground, {text(server)}, true, SessionPin::background,
         SessionPin::foreground},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Ids that match no terminal of this window are passed over and do not stop the drop: with
        // junk listed before plain, plain still moves.
        EXPECT_EQ(model.applyPinDrop(c.target, c.ids), c.changed);
        EXPECT_EQ(plain.pin(), c.plainPin);
        EXPECT_EQ(server.pin(), c.serverPin);
        EXPECT_EQ(idle.pin(), SessionPin::idle);
        EXPECT_EQ(elsewhere.pin(), SessionPin::auto_);
    }
}

TEST(SidebarModel, TheChromeTakesTheThemeTintShadedButNeverBlack)
{
    // None of the tints is this colour, so getting it back can only mean the fallback was used.
    const QColor fallback(Qt::magenta);
    {
        WindowFixture fixture;
        // With no tint stored, chromeColor has nothing to give and shadedChromeColor returns the
        // fallback as it is, unshaded.
        QSettings().remove(u"newTab.tint"_s);
        WindowSessionModel& plain = fixture.makeWindow();
        EXPECT_EQ(plain.chromeColor(Appearance::dark), std::nullopt);
        EXPECT_EQ(plain.shadedChromeColor(0.12, fallback, Appearance::dark), fallback);
    }
    WindowFixture fixture;
    // Stored before the window is made, so the tint is in place whenever the window reads it.
    QSettings().setValue(u"newTab.tint"_s, u"coral"_s);
    WindowSessionModel& tinted = fixture.makeWindow();
    EXPECT_EQ(tinted.themeTint(), sync::TabTint::coral);
    const QColor coral = Palette::tintCoral().resolve(Appearance::light);
    EXPECT_EQ(tinted.chromeColor(Appearance::light), coral);
    const QColor shaded = tinted.shadedChromeColor(0.2, fallback, Appearance::dark);
    const QColor darkCoral = Palette::tintCoral().resolve(Appearance::dark);
    // In the dark each channel is multiplied by the factor and kept at 0.012 or more. Coral's red,
    // 251 of 255, gives 0.984 x 0.2 = 0.197, well above that floor.
    EXPECT_NEAR(shaded.redF(), std::max(darkCoral.redF() * 0.2, 0.012), 1e-3);
    EXPECT_NEAR(shaded.blueF(), std::max(darkCoral.blueF() * 0.2, 0.012), 1e-3);
    EXPECT_EQ(shaded.alphaF(), 1);
    const QColor light = tinted.shadedChromeColor(0.2, fallback, Appearance::light);
    // The light look mirrors this from white: the distance to 1 is scaled and kept at 0.012 or
    // more. Red 220 of 255 lies 0.137 from white, which gives 1 - 0.027 = 0.973.
    EXPECT_NEAR(light.redF(), 1 - std::max((1 - coral.redF()) * 0.2, 0.012), 1e-3);
    EXPECT_NEAR(light.blueF(), 1 - (1 - coral.blueF()) * 0.2, 1e-3);
    EXPECT_EQ(light.alphaF(), 1);

    // Black times a factor stays 0, so only the floor shows here. White in the light look meets
    // the same limit from above, 1 - 0.012 = 0.988.
    const QColor black = WindowSessionModel::shade(Qt::black, 0.12, Appearance::dark);
    EXPECT_NEAR(black.redF(), 0.012, 1e-3);
    EXPECT_NEAR(black.greenF(), 0.012, 1e-3);
    EXPECT_NEAR(black.blueF(), 0.012, 1e-3);
    const QColor white = WindowSessionModel::shade(Qt::white, 0.12, Appearance::light);
    EXPECT_NEAR(white.greenF(), 0.988, 1e-3);
}

namespace {

// WCAG's contrast ratio of two opaque colours.
double contrast(const QColor& one, const QColor& other)
{
    const auto luminance = [](const QColor& colour) {
        // Turns an sRGB channel back into linear light, with a straight line near black and a
        // power curve above it; the weights below apply to light, not to stored values.
        const auto linear = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
        const QColor rgb = colour.toRgb();
        // The weights add up to 1, so black gives 0 and white 1, and their contrast is 1.05 / 0.05
        // = 21, the highest there is.
        return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
    };
    const double first = luminance(one);
    const double second = luminance(other);
    // The lighter colour goes on top, so the order of the arguments does not matter.
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

} // namespace

TEST(SidebarModel, EveryThemeTintLeavesTheChromeTextReadableInBothLooks)
{
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        const QColor text = Palette::textPrimary().resolve(appearance);
        // Taken from the full list, so a tint added to it is held to the same limit, 7:1, WCAG's
        // enhanced level for normal text.
        for (const sync::TabTint tint : sync::allTabTints) {
            SCOPED_TRACE(QString(toString(tint) + (appearance == Appearance::dark ? u" dark"_s : u" light"_s)).toStdString());
            // Shading pulls the tint towards black under the dark look's light text and towards
            // white under the light look's dark text. The factor 0.2 leaves more of the tint than
            // 0.12.
            const QColor colour = tabTintColor(tint).resolve(appearance);
            // The sidebar's gradient runs from the top's shade to the bottom's.
            for (const double factor : {0.12, 0.2})
                EXPECT_GE(contrast(WindowSessionModel::shade(colour, factor, appearance), text), 7.0) << factor;
        }
    }
}

TEST(SidebarModel, TheYarrowPillsNeedTheIntegrationOnAndCredentials)
{
    using Kind = YarrowTokenSource::Kind;
    // The flag is paired both ways with the three kinds. A login from the command line and a
    // pasted token count alike, and neither shows the pills while the integration is off.
    const struct {
        bool enabled;
        Kind source;
        bool shown;
    } cases[] = {
        {true, Kind::cliLogin, true},   {true, Kind::pastedToken, true},   {true, Kind::none, false},
        {false, Kind::cliLogin, false}, {false, Kind::pastedToken, false}, {false, Kind::none, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SidebarModel::showsYarrowPills(c.enabled, c.source), c.shown)
            << "enabled " << c.enabled << ", source " << int(c.source);
}
