// Notifications through a freedesktop server of the test's own on the bus of dbus-run-session,
// for prompts from a real shell on a pseudo-terminal.
#include "FakeNotificationServer.h"

#include "../Windows/WindowFixture.h"

#include <Platform/DesktopNotifier.h>
#include <Velk/Attention/NotificationManager.h>
#include <Velk/Triage/TriagePresenter.h>

#include <support/LogCapture.h>
#include <support/MenuPrograms.h>

#include <QDBusConnection>
#include <QSignalSpy>

#include <algorithm>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace velk;
using velk::test::FakeNotificationServer;
using velk::test::LogCapture;
using velk::test::waitUntil;

namespace {

// A window with one terminal, a notification server and the manager between them.
class NotificationFixture : public velk::test::WindowFixture {
public:
    explicit NotificationFixture(QStringList capabilities = {u"actions"_s, u"body"_s}, bool serverRunning = true)
        : server(std::move(capabilities))
        , notifier(QDBusConnection::sessionBus())
        , window(makeWindow())
        , session(window.newTerminal())
        , manager(&notifier, &store, &windows, [this](const WindowID& id, const QString& token) {
            raised.append(id);
            activationTokens.append(token);
        })
    {
        serverStarted = serverRunning && server.start();
        NotificationManager::setShared(&manager);
        waitForShell(session);
        answers = home.filePath(u"answers.txt"_s);
    }
    ~NotificationFixture() { NotificationManager::setShared(nullptr); }

    void type(const QString& command) { SessionStoreFixture::type(session, command); }
    bool notifiedCount(qsizetype count)
    {
        // Detection waits for the screen to settle, which takes a while on a busy machine.
        return waitUntil([&] { return server.notified().size() == count; }, std::chrono::seconds(30));
    }
    QString answered() const { return QString::fromUtf8(read(answers)); }
    bool answersShow(const QString& text)
    {
        return waitUntil([&] { return answered().contains(text); }, std::chrono::seconds(30));
    }
    // Every signal the server sent before this one has been handled once this returns true.
    bool serverSignalsHandled()
    {
        constexpr uint marker = 4242424242u;
        QSignalSpy spy(&notifier, &platform::DesktopNotifier::actionInvoked);
        server.sendActionInvoked(marker, u"marker"_s);
        return waitUntil([&] {
            return std::any_of(spy.begin(), spy.end(), [](const QList<QVariant>& s) { return s.first().toUInt() == marker; });
        });
    }
    // Types a command after everything sent so far and waits until the shell ran it: whatever an
    // earlier step typed has reached the shell by then.
    bool shellCaughtUp()
    {
        type(u"echo caught-$((20+1))-up\r"_s);
        return screenShows(session, u"caught-21-up"_s);
    }

    FakeNotificationServer server;
    bool serverStarted = false;
    platform::DesktopNotifier notifier;
    WindowSessionModel& window;
    TerminalSession& session;
    QList<WindowID> raised;
    QStringList activationTokens;
    NotificationManager manager;
    QString answers;
};

} // namespace

TEST(NotificationDBus, AYesNoPromptIsPostedAnsweredFromTheNotificationAndTheNextOneReplacesIt)
{
    NotificationFixture fixture;
    ASSERT_TRUE(fixture.serverStarted);
    // The typed commands build their prompts with printf: only the printed prompts may read as questions,
    // never the echo of the command line before the shell runs it.
    fixture.type(QStringLiteral("read -p \"$(printf '%s? [Y/%s] ' 'Proceed with the upgrade' n)\" a; echo \"got:$a\" >> %1; "
                                "read -p \"$(printf '%s? [Y/%s] ' 'Delete the old files' n)\" b; echo \"again:$b\" >> %1\r")
                     .arg(fixture.answers));
    ASSERT_TRUE(fixture.notifiedCount(1));

    const FakeNotificationServer::Notified first = fixture.server.notified().first();
    EXPECT_EQ(first.appName, u"Velk"_s);
    EXPECT_EQ(first.replacesId, 0u);
    EXPECT_EQ(first.summary, fixture.session.title());
    // The question once: it shows its default itself.
    EXPECT_EQ(first.body, u"Proceed with the upgrade? [Y/n]"_s);
    EXPECT_EQ(first.actions,
              (QStringList{u"default"_s, u"Open"_s, u"velk.action.yes"_s, u"Yes"_s, u"velk.action.no"_s, u"No"_s}));
    EXPECT_EQ(first.hints.value(u"desktop-entry"_s).toString(), u"velk"_s);
    EXPECT_EQ(first.hints.value(u"urgency"_s).value<uchar>(), 1);
    EXPECT_FALSE(first.hints.contains(u"sound-name"_s));
    EXPECT_EQ(first.expireTimeout, 0);

    fixture.server.sendActionInvoked(first.id, u"velk.action.yes"_s);
    ASSERT_TRUE(fixture.answersShow(u"got:y\n"_s));

    // The second question of the same terminal takes the first one's place on the desktop.
    ASSERT_TRUE(fixture.notifiedCount(2));
    const FakeNotificationServer::Notified second = fixture.server.notified().last();
    EXPECT_EQ(second.replacesId, first.id);
    EXPECT_TRUE(second.body.startsWith(u"Delete the old files?"_s));

    fixture.server.sendActionInvoked(second.id, u"velk.action.no"_s);
    ASSERT_TRUE(fixture.answersShow(u"again:n\n"_s));
}

TEST(NotificationDBus, AServerStartedAfterTheFirstQuestionIsAskedWhatItCanShow)
{
    NotificationFixture fixture({u"actions"_s, u"body"_s, u"sound"_s}, false);
    LogCapture log("velk.attention");
    fixture.type(QStringLiteral("read -p \"$(printf '%s? [Y/%s] ' Proceed n)\" a; "
                                "read -p \"$(printf '%s? [Y/%s] ' 'Delete the old files' n)\" b; echo \"got:$a,$b\" >> %1\r")
                     .arg(fixture.answers));
    ASSERT_TRUE(waitUntil([&] { return log.lines().join(u'\n').contains(u"notification post failed"_s); }));

    ASSERT_TRUE(fixture.server.start());
    fixture.session.deliverAnswer(u"y"_s);
    ASSERT_TRUE(fixture.notifiedCount(1));
    EXPECT_EQ(fixture.server.notified().first().hints.value(u"sound-name"_s).toString(), u"message-new-instant"_s);
    fixture.server.sendActionInvoked(fixture.server.notified().first().id, u"velk.action.no"_s);
    EXPECT_TRUE(fixture.answersShow(u"got:y,n\n"_s));
}

TEST(NotificationDBus, ACustomisedTabIsNamedByItsName)
{
    NotificationFixture fixture;
    ASSERT_TRUE(fixture.serverStarted);
    fixture.session.setCustomTitle(u"Deploy box"_s);
    fixture.type(QStringLiteral("read -p \"$(printf '%s? [y/%s] ' Deploy N)\" a; echo \"got:$a\" >> %1\r").arg(fixture.answers));
    ASSERT_TRUE(fixture.notifiedCount(1));
    const FakeNotificationServer::Notified notified = fixture.server.notified().first();
    EXPECT_EQ(notified.summary, u"Deploy box"_s);
    EXPECT_EQ(notified.body, u"Deploy? [y/N]"_s);
    fixture.server.sendActionInvoked(notified.id, u"velk.action.no"_s);
    ASSERT_TRUE(fixture.answersShow(u"got:n\n"_s));
}

TEST(NotificationDBus, SignalsFromAnotherClientOfTheBusAreIgnored)
{
    NotificationFixture fixture;
    ASSERT_TRUE(fixture.serverStarted);
    fixture.type(QStringLiteral("read -p \"$(printf '%s? [Y/%s] ' Proceed n)\" a; echo \"got:$a\" >> %1\r").arg(fixture.answers));
    ASSERT_TRUE(fixture.notifiedCount(1));
    const uint id = fixture.server.notified().first().id;
    fixture.window.setViewMode(ViewMode::terminal(fixture.session.id()));

    FakeNotificationServer::forgeActionInvoked(id, u"velk.action.yes"_s);
    FakeNotificationServer::forgeClosed(id, platform::DesktopNotifier::closedByUser);
    FakeNotificationServer::forgeActionInvoked(id, u"default"_s);
    ASSERT_TRUE(fixture.serverSignalsHandled());
    EXPECT_TRUE(fixture.raised.isEmpty());
    EXPECT_TRUE(fixture.session.needsAttention());
    EXPECT_EQ(fixture.window.viewMode(), ViewMode::terminal(fixture.session.id()));

    // The server's own click is taken, with the server's activation token, not a forged one.
    fixture.server.sendActivationToken(id, u"server-token"_s);
    FakeNotificationServer::forgeActivationToken(id, u"forged-token"_s);
    fixture.server.sendActionInvoked(id, u"default"_s);
    ASSERT_TRUE(waitUntil([&] { return !fixture.raised.isEmpty(); }));
    EXPECT_EQ(fixture.raised, QList<WindowID>{fixture.window.id()});
    EXPECT_EQ(fixture.activationTokens, QStringList{u"server-token"_s});
    EXPECT_EQ(fixture.window.viewMode(), ViewMode::triage());
    EXPECT_TRUE(fixture.session.needsAttention());
    EXPECT_EQ(fixture.answered(), QString());
}

TEST(NotificationDBus, AClickShowsTheCardOfItsOwnTerminal)
{
    NotificationFixture fixture;
    ASSERT_TRUE(fixture.serverStarted);
    TerminalSession& newer = fixture.window.newTerminal();
    ASSERT_TRUE(fixture.waitForShell(newer));
    fixture.type(QStringLiteral("read -p \"$(printf '%s? [Y/%s] ' Proceed n)\" a\r"));
    ASSERT_TRUE(fixture.notifiedCount(1));
    fixture.SessionStoreFixture::type(newer, QStringLiteral("read -p \"$(printf '%s? [Y/%s] ' Overwrite n)\" a\r"));
    ASSERT_TRUE(fixture.notifiedCount(2));
    const uint newerId = fixture.server.notified().last().id;

    // The window shows triage on the oldest card; the newer terminal's notification is clicked.
    TriagePresenter triage(fixture.window);
    fixture.window.setViewMode(ViewMode::triage());
    triage.appear();
    ASSERT_EQ(triage.shownSession(), &fixture.session);
    fixture.server.sendActionInvoked(newerId, u"default"_s);
    ASSERT_TRUE(waitUntil([&] { return triage.shownSession() == &newer; }));
    EXPECT_EQ(triage.positionText(), u"2 / 2"_s);
    EXPECT_EQ(fixture.raised, QList<WindowID>{fixture.window.id()});
    EXPECT_TRUE(newer.needsAttention());
}

TEST(NotificationDBus, AnInlineReplyTypesItsTrimmedText)
{
    NotificationFixture fixture({u"actions"_s, u"body"_s, u"inline-reply"_s, u"body-markup"_s, u"sound"_s});
    ASSERT_TRUE(fixture.serverStarted);
    ASSERT_FALSE(fixture.localLLM.isChosenBackendAvailable());
    fixture.type(QStringLiteral("read -r -p 'Name of the <new> branch: ' name; echo \"branch:$name\" >> %1\r")
                     .arg(fixture.answers));
    ASSERT_TRUE(fixture.notifiedCount(1));
    const FakeNotificationServer::Notified notified = fixture.server.notified().first();
    EXPECT_EQ(notified.actions, (QStringList{u"default"_s, u"Open"_s, u"inline-reply"_s, u"Reply"_s}));
    EXPECT_EQ(notified.hints.value(u"x-kde-reply-placeholder-text"_s).toString(), u"type reply…"_s);
    EXPECT_EQ(notified.hints.value(u"x-kde-reply-submit-button-text"_s).toString(), u"Send"_s);
    EXPECT_EQ(notified.hints.value(u"sound-name"_s).toString(), u"message-new-instant"_s);
    // The server reads the body as markup: the prompt's brackets stay text.
    EXPECT_TRUE(notified.body.startsWith(u"Name of the &lt;new&gt; branch:"_s)) << notified.body.toStdString();

    LogCapture log("velk.attention");
    fixture.server.sendReplied(notified.id, u"  feature/ünïcode-x \n"_s);
    ASSERT_TRUE(fixture.answersShow(u"branch:feature/ünïcode-x\n"_s));
    EXPECT_TRUE(log.contains(u"action 'reply' → answered 17 chars on "_s + fixture.session.title()))
        << log.lines().join(u'\n').toStdString();
    EXPECT_FALSE(log.lines().join(u'\n').contains(u"feature"_s));
}

TEST(NotificationDBus, AOneDigitReplyToAMenuReachesTheProgramAsItReads)
{
    NotificationFixture fixture({u"actions"_s, u"body"_s, u"inline-reply"_s});
    ASSERT_TRUE(fixture.serverStarted);
    // A fruit menu printed above its prompt, read as a line by bash and by Python, and a key at a time
    // by bash, where a carriage return after the digit would be a second key.
    const QString fruits = velk::test::fruitMenuLines();
    struct Case {
        const char* name;
        QString file;
        QString program;
        QString command;
        QString got;
    };
    const Case cases[] = {
        {"bash read", u"read.sh"_s, fruits + u"read -r -p 'Your choice (1-3): ' c; echo \"read:$c\" >> \"$1\"\n"_s,
         u"bash"_s, u"read:2\n"_s},
        {"python input", u"menu.py"_s,
         u"import sys\nprint('Pick a fruit')\n"
         u"for i, name in enumerate(['apple', 'banana', 'cherry'], 1):\n    print(f'{i}) {name}')\n"
         u"c = input('Your choice (1-3): ')\nopen(sys.argv[1], 'a').write(f'input:{c}\\n')\n"_s,
         u"/usr/bin/python3"_s, u"input:2\n"_s},
        {"bash reading one key", u"key.sh"_s,
         fruits + u"read -rs -n 1 -p 'Your choice (1-3): ' c\n"
                  u"if read -rs -t 0.5 -n 1 more; then more=yes; else more=no; fi; echo \"key:$c more:$more\" >> \"$1\"\n"_s,
         u"bash"_s, u"key:2 more:no\n"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = fixture.home.filePath(c.file);
        fixture.write(file, c.program.toUtf8());
        const qsizetype posted = fixture.server.notified().size();
        fixture.type(u"clear; %1 %2 %3\r"_s.arg(c.command, file, fixture.answers));
        ASSERT_TRUE(waitUntil([&] { return fixture.server.notified().size() > posted; }, std::chrono::seconds(30)));
        const FakeNotificationServer::Notified notified = fixture.server.notified().last();
        EXPECT_EQ(notified.body, u"Your choice (1-3):\nOptions: 1. apple, 2. banana, 3. cherry"_s);
        fixture.server.sendReplied(notified.id, u"2"_s);
        ASSERT_TRUE(fixture.answersShow(c.got)) << fixture.answered().toStdString();
        ASSERT_TRUE(fixture.shellCaughtUp());
    }
}

TEST(NotificationDBus, ClosingDismissesButNotRightAfterAnAction)
{
    NotificationFixture fixture;
    ASSERT_TRUE(fixture.serverStarted);
    fixture.type(QStringLiteral("read -p \"$(printf '%s? [Y/%s] ' Proceed n)\" a; read -p \"$(printf '%s? [Y/%s] ' 'Overwrite the config' n)\" b; "
                                "echo \"got:$a,$b\" >> %1\r")
                     .arg(fixture.answers));
    ASSERT_TRUE(fixture.notifiedCount(1));

    // A click only shows the card; the close some servers send after any action is no dismissal.
    const uint first = fixture.server.notified().first().id;
    fixture.server.sendActionInvoked(first, u"default"_s);
    fixture.server.sendClosed(first, platform::DesktopNotifier::closedByUser);
    ASSERT_TRUE(fixture.serverSignalsHandled());
    EXPECT_EQ(fixture.raised, QList<WindowID>{fixture.window.id()});
    EXPECT_TRUE(fixture.session.needsAttention());

    // Answered on the card; the next question's notification closed by the user dismisses it.
    fixture.session.deliverAnswer(u"y"_s);
    ASSERT_TRUE(fixture.notifiedCount(2));
    ASSERT_TRUE(fixture.session.needsAttention());
    fixture.server.sendClosed(fixture.server.notified().last().id, platform::DesktopNotifier::closedByUser);
    EXPECT_TRUE(waitUntil([&] { return !fixture.session.needsAttention(); }));
    EXPECT_EQ(fixture.answered(), QString());
}

TEST(NotificationDBus, AnActionForAnAnsweredQuestionTypesNothing)
{
    NotificationFixture fixture;
    ASSERT_TRUE(fixture.serverStarted);
    LogCapture log("velk.attention");
    fixture.type(QStringLiteral("read -p \"$(printf '%s? [Y/%s] ' Proceed n)\" a; echo \"got:$a\" >> %1\r").arg(fixture.answers));
    ASSERT_TRUE(fixture.notifiedCount(1));
    const uint id = fixture.server.notified().first().id;
    // Answered before the server's reply came back, the notification would be taken back and its
    // action never heard: this case is the one left on the desktop.
    ASSERT_TRUE(waitUntil([&] { return log.lines().join(u'\n').contains(u"posted notification"_s); }));

    // Answered in the terminal's own card; the notification stays on the desktop.
    fixture.session.deliverAnswer(u"y"_s);
    ASSERT_TRUE(fixture.answersShow(u"got:y\n"_s));

    fixture.server.sendActionInvoked(id, u"velk.action.no"_s);
    ASSERT_TRUE(waitUntil([&] { return log.lines().join(u'\n').contains(u"dropped"_s); }));
    ASSERT_TRUE(fixture.shellCaughtUp());
    EXPECT_FALSE(fixture.session.terminalView().visibleLines().join(u'\n').contains(u"n: command not found"_s));
    EXPECT_EQ(fixture.answered(), u"got:y\n"_s);
}

TEST(NotificationDBus, AQuestionAnsweredWhileTheServerWasStoppedHasItsNotificationTakenBackWhenItRuns)
{
    NotificationFixture fixture;
    ASSERT_TRUE(fixture.serverStarted);
    fixture.server.holdAnswers();
    fixture.type(QStringLiteral("read -p \"$(printf '%s? [Y/%s] ' Proceed n)\" a; echo \"got:$a\" >> %1\r").arg(fixture.answers));
    ASSERT_TRUE(fixture.notifiedCount(1));
    fixture.session.deliverAnswer(u"y"_s);
    ASSERT_TRUE(fixture.answersShow(u"got:y\n"_s));

    // Stopped longer than a caller commonly waits for an answer; what it was sent still shows once it runs.
    waitUntil([] { return false; }, std::chrono::seconds(12));
    fixture.server.answerHeld();
    const uint id = fixture.server.notified().first().id;
    EXPECT_TRUE(waitUntil([&] { return fixture.server.closedByCall() == QList<uint>{id}; }));
}

TEST(NotificationDBus, APingOnlyOpensItsTerminalAndTypesNothing)
{
    NotificationFixture fixture;
    ASSERT_TRUE(fixture.serverStarted);
    fixture.session.raiseNotifyOnly(u"Build finished"_s);
    ASSERT_TRUE(fixture.notifiedCount(1));
    const FakeNotificationServer::Notified ping = fixture.server.notified().first();
    EXPECT_EQ(ping.body, u"Build finished"_s);
    EXPECT_EQ(ping.actions, (QStringList{u"default"_s, u"Open"_s}));

    // Even an answer it never offered (a server that replays old actions) types nothing.
    fixture.server.sendActionInvoked(ping.id, u"velk.action.confirm"_s);
    ASSERT_TRUE(waitUntil([&] { return !fixture.session.needsAttention(); }));
    ASSERT_TRUE(fixture.shellCaughtUp());
    EXPECT_FALSE(fixture.session.terminalView().visibleLines().join(u'\n').contains(u"command not found"_s));
}
