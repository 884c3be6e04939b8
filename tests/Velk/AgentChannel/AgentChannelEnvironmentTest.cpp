/*
 * Checks the variables a Velk terminal hands to its shell, first as plain values and then by
 * running real zsh and bash with them. The shell's raw output is gathered while the test types
 * lines and waits for expected bytes, such as the escape sequence that reports the current folder.
 * The last test feeds the same output to a scanner whose requests go through the router to a fake
 * session, so a question printed by a shell function takes the whole in-band path.
 */
#include "AgentTestHome.h"
#include "FakeAgentSession.h"

#include <Velk/AgentChannel/AgentChannelEnvironment.h>
#include <Velk/AgentChannel/AgentIntegrationInstaller.h>
#include <Velk/AgentChannel/AgentRequestRouter.h>
#include <Velk/AgentChannel/MonitoringPolicyStore.h>
#include <Velk/AgentChannel/VelkAskOSCScanner.h>
#include <VelkTerm/Terminal.h>
#include <support/WaitUntil.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

// A real shell on a pseudo-terminal with the environment a Velk terminal gives it; its raw output
// is kept, as the terminal view's output hook sees it.
class ShellUnderTest {
public:
    // The output is connected before the start so that the first prompt is not lost. Each chunk is
    // stored before onOutput sees it. A failed start does not throw; it shows in started().
    ShellUnderTest(const QString& shell, const QStringList& arguments, const QProcessEnvironment& environment,
                   const QString& folder)
    {
        QObject::connect(&m_terminal, &term::Terminal::outputProcessed, &m_terminal,
                         [this](const QByteArray& chunk) {
                             m_output.append(chunk);
                             if (onOutput)
                                 onOutput(chunk);
                         });
        m_started = m_terminal.start(shell, arguments, environment.toStringList(), folder).has_value();
    }

    bool started() const { return m_started; }
    const QByteArray& output() const { return m_output; }
    void type(const QByteArray& line) { m_terminal.send(line); }
    // Searches everything received since the start, including the shell's echo of typed lines. A
    // marker must therefore not stand literally in the line that prints it: typing done-$((6*7))
    // and waiting for done-42 matches only the result.
    bool waitForOutput(const QByteArray& bytes)
    {
        return test::waitUntil([&] { return m_output.contains(bytes); });
    }

    // Set after construction, so it sees only the chunks that arrive from then on, while output()
    // holds them all.
    std::function<void(const QByteArray&)> onOutput;

private:
    term::Terminal m_terminal;
    QByteArray m_output;
    bool m_started = false;
};

QByteArray osc7(const QString& folder)
{
    return "\x1b]7;file://" + QSysInfo::machineHostName().toUtf8() + folder.toUtf8() + "\x1b\\";
}

class EnvironmentTest : public ::testing::Test {
protected:
    // Starts from the test runner's own environment. ZDOTDIR and PROMPT_COMMAND are dropped first
    // because apply builds on their values, and those of the developer's shell would otherwise end
    // up in the test.
    QProcessEnvironment velkEnvironment(const QString& shell, std::optional<QByteArray> mode = std::nullopt)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"TERM"_s, u"xterm-256color"_s);
        environment.remove(u"ZDOTDIR"_s);
        environment.remove(u"PROMPT_COMMAND"_s);
        AgentChannelEnvironment::apply(environment, {sessionId, token, std::move(mode), shell});
        return environment;
    }

    test::AgentTestHome home;
    // Written in lower case on purpose: the variable is expected in upper case.
    QUuid sessionId = QUuid::fromString(u"0f8b7c3e-1d2a-4b5c-9e6f-7a8b9c0d1e2f"_s);
    QByteArray token = AgentChannelEnvironment::newSessionToken();
};

TEST_F(EnvironmentTest, GivesTheShellTheChannelsVariables)
{
    // 64 lower-case hex digits, which is 32 bytes, and a second call gives a different token.
    EXPECT_TRUE(QRegularExpression(u"^[0-9a-f]{64}$"_s).match(QString::fromLatin1(token)).hasMatch());
    EXPECT_NE(token, AgentChannelEnvironment::newSessionToken());

    QProcessEnvironment environment;
    environment.insert(u"PATH"_s, u"/usr/bin:/bin"_s);
    // With no mode given, an inherited VELK_MODE has to be removed rather than passed on.
    environment.insert(u"VELK_MODE"_s, u"stale"_s);
    AgentChannelEnvironment::apply(environment, {sessionId, token, std::nullopt, u"/usr/bin/zsh"_s});
    const QString data = home.filePath(u".local/share/Velk"_s);
    EXPECT_EQ(environment.value(u"VELK_SESSION"_s), u"0F8B7C3E-1D2A-4B5C-9E6F-7A8B9C0D1E2F"_s);
    EXPECT_EQ(environment.value(u"VELK_RUN_DIR"_s), data + u"/run"_s);
    EXPECT_EQ(environment.value(u"VELK_OSC"_s), u"7726"_s);
    EXPECT_EQ(environment.value(u"VELK_TOKEN"_s).toLatin1(), token);
    EXPECT_FALSE(environment.contains(u"VELK_MODE"_s));
    EXPECT_EQ(environment.value(u"ZDOTDIR"_s), data + u"/zdotdir"_s);
    // No ZDOTDIR was set, so the folder to forward to falls back to the home folder.
    EXPECT_EQ(environment.value(u"VELK_REAL_ZDOTDIR"_s), home.path());
    EXPECT_EQ(environment.value(u"PATH"_s), data + u"/bin:/usr/bin:/bin"_s);
    // The prompt command is for bash; a zsh environment gets none.
    EXPECT_FALSE(environment.contains(u"PROMPT_COMMAND"_s));
    EXPECT_TRUE(QFileInfo(data + u"/bin/velk"_s).isExecutable());
    EXPECT_TRUE(QFileInfo::exists(data + u"/zdotdir/.zshrc"_s));

    MonitoringPolicyStore store(home.runDir());
    environment.insert(u"PROMPT_COMMAND"_s, u"history -a"_s);
    AgentChannelEnvironment::apply(environment,
                                   {sessionId, token, sync::toCompactJson(store.stateEnvelope(sessionId)), u"/bin/bash"_s});
    EXPECT_EQ(environment.value(u"VELK_MODE"_s), uR"({"mode":"handleQuestions","llm":true,"cli":true,"source":"default"})"_s);
    // Velk's command comes first and the user's follows on a line of its own, so both run at each
    // prompt.
    EXPECT_EQ(environment.value(u"PROMPT_COMMAND"_s), AgentChannelEnvironment::velkPromptCommand() + u"\nhistory -a"_s);
    // A Velk started from a Velk terminal does not stack the command twice.
    EXPECT_EQ(AgentChannelEnvironment::bashPromptCommand(environment.value(u"PROMPT_COMMAND"_s)),
              environment.value(u"PROMPT_COMMAND"_s));
}

TEST_F(EnvironmentTest, WithoutASearchPathTheShellStillFindsTheSystemsPrograms)
{
    QProcessEnvironment environment;
    AgentChannelEnvironment::apply(environment, {sessionId, token, std::nullopt, u"/usr/bin/zsh"_s});
    // An unset PATH is replaced by a standard list behind Velk's own folder; with that folder
    // alone the shell would not find even ls.
    EXPECT_EQ(environment.value(u"PATH"_s), home.filePath(u".local/share/Velk/bin"_s) + u":/usr/bin:/bin:/usr/sbin:/sbin"_s);
}

TEST_F(EnvironmentTest, ZshRunsTheUsersStartFilesAndReportsItsFolder)
{
    ASSERT_TRUE(test::AgentTestHome::write(home.filePath(u".zshenv"_s), "export FROM_ZSHENV=1\n"));
    ASSERT_TRUE(test::AgentTestHome::write(home.filePath(u".zshrc"_s),
                                           "touch \"$HOME/zshrc-ran\"\nPROMPT='zsh> '\n"));
    QTemporaryDir folder;
    // Canonical, so that a temporary folder reached through a symbolic link still equals the path
    // the shell reports.
    const QString start = QDir(folder.path()).canonicalPath();
    QDir().mkpath(start + u"/sub"_s);

    ShellUnderTest zsh(u"/usr/bin/zsh"_s, {u"-i"_s}, velkEnvironment(u"/usr/bin/zsh"_s), start);
    ASSERT_TRUE(zsh.started());
    ASSERT_TRUE(zsh.waitForOutput(osc7(start))) << zsh.output().toStdString();
    EXPECT_TRUE(QFile::exists(home.filePath(u"zshrc-ran"_s)));

    // The echoed line contains env=$FROM_ZSHENV, so env=1 can only be the printed result, which
    // shows that the user's .zshenv was sourced.
    zsh.type("cd sub; print -r -- env=$FROM_ZSHENV\r");
    ASSERT_TRUE(zsh.waitForOutput(osc7(start + u"/sub"_s))) << zsh.output().toStdString();
    ASSERT_TRUE(zsh.waitForOutput("env=1"));

    // The hook sourced again registers its function once in each list.
    zsh.type("source $ZDOTDIR/.zshrc; print -r -- \"hooks=${(j:,:)chpwd_functions}/${(j:,:)precmd_functions}\"\r");
    // The (j:,:) flag joins each list with commas, so a second registration would read
    // velk_osc7,velk_osc7 and miss this match.
    ASSERT_TRUE(zsh.waitForOutput("hooks=velk_osc7/velk_osc7")) << zsh.output().toStdString();
    zsh.type("exit\r");
}

TEST_F(EnvironmentTest, BashReportsItsFolderThroughPromptCommand)
{
    QTemporaryDir folder;
    const QString start = QDir(folder.path()).canonicalPath();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"TERM"_s, u"xterm-256color"_s);
    environment.insert(u"PROMPT_COMMAND"_s, u"touch \"$HOME/users-own-ran\""_s);
    AgentChannelEnvironment::apply(environment, {sessionId, token, std::nullopt, u"/bin/bash"_s});

    ShellUnderTest bash(u"/bin/bash"_s, {u"--norc"_s, u"--noprofile"_s, u"-i"_s}, environment, start);
    ASSERT_TRUE(bash.started());
    ASSERT_TRUE(bash.waitForOutput(osc7(start))) << bash.output().toStdString();
    // Waited for rather than checked at once: Velk's command runs before the user's, so the folder
    // report can arrive before touch has run.
    EXPECT_TRUE(test::waitUntil([&] { return QFile::exists(home.filePath(u"users-own-ran"_s)); }));
    bash.type("cd /\r");
    ASSERT_TRUE(bash.waitForOutput(osc7(u"/"_s)));
    bash.type("exit\r");
}

TEST_F(EnvironmentTest, BashLeavesFunctionKeysItHasNoBindingForOutOfTheCommandLine)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"TERM"_s, u"xterm-256color"_s);
    environment.remove(u"PROMPT_COMMAND"_s);
    AgentChannelEnvironment::apply(environment, {sessionId, token, std::nullopt, u"/bin/bash"_s});

    const QString folder = QDir(home.path()).canonicalPath();
    ShellUnderTest bash(u"/bin/bash"_s, {u"--norc"_s, u"--noprofile"_s, u"-i"_s}, environment, folder);
    ASSERT_TRUE(bash.started());
    ASSERT_TRUE(bash.waitForOutput(osc7(folder))) << bash.output().toStdString();
    // F6, Shift+F6, Ctrl+F6, F10 and F1 as xterm sends them, between two letters; the arrows still edit.
    bash.type("echo A\x1b[17~\x1b[17;2~\x1b[17;5~\x1b[21~\x1bOPB\x1b[D\x1b[DC\r");
    // A and B are typed, two left arrows put the cursor before A, and C goes in there, so the
    // command becomes echo CAB. Bytes left over from a function key would stand between the
    // letters. The leading carriage return and the line end tie the match to the command's output
    // and not to the edited line, where a blank precedes CAB.
    ASSERT_TRUE(bash.waitForOutput("\rCAB\r\n")) << bash.output().toStdString();
    bash.type("exit\r");
}

TEST_F(EnvironmentTest, AProgramInTheTerminalAsksInBandWithTheToken)
{
    test::FakeAgentSession session(sessionId);
    MonitoringPolicyStore store(home.runDir());
    const AgentRequestRouter router(RunFolder(home.runDir()), &store);
    VelkAskOSCScanner scanner(token);
    scanner.onRequest = [&](const VelkAskRequest& request) { router.handleInBandRequest(session, request); };

    ShellUnderTest bash(u"/bin/bash"_s, {u"--norc"_s, u"--noprofile"_s, u"-i"_s}, velkEnvironment(u"/bin/bash"_s),
                        home.path());
    // Hooked up before anything is typed, so the scanner sees both requests in full, however the
    // terminal splits them into chunks.
    bash.onOutput = [&](const QByteArray& chunk) { scanner.feed(chunk); };
    ASSERT_TRUE(bash.started());
    // One request with the terminal's token, one with a made-up token, both printed by the shell.
    bash.type("ask() { printf '\\e]7726;Velk;%s\\a' \"$(printf '{\"v\":1,\"id\":\"%s\",\"question\":\"%s\",\"token\":\"%s\"}' "
              "\"$1\" \"$2\" \"$3\" | base64 -w0)\"; }\r");
    // The forged request goes first and the marker last. Once done-42 has arrived, the scanner has
    // been fed both, so a count of one means the forged request was dropped and is not just late.
    bash.type("ask forged 'Forged?' 0000; ask inband-1 'From the shell?' \"$VELK_TOKEN\"; echo done-$((6*7))\r");
    ASSERT_TRUE(bash.waitForOutput("done-42"));
    ASSERT_EQ(session.explicitRequests.size(), 1u);
    EXPECT_EQ(session.explicitRequests.front().id, u"inband-1"_s);
    EXPECT_EQ(session.explicitRequests.front().question, u"From the shell?"_s);
    bash.type("exit\r");
}

} // namespace
} // namespace velk
