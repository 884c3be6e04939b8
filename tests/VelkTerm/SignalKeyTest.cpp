#include <VelkTerm/Terminal.h>

#include <support/ShellOnPty.h>
#include <support/WaitUntil.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <sys/ioctl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using velk::test::ShellOnPty;
using velk::test::waitUntil;

namespace {

QByteArray quoted(const QString& path)
{
    return '\'' + QFile::encodeName(path) + '\'';
}

// Busy-waits with the event loop stopped; true when the condition came to hold.
bool waitWithoutEvents(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + velk::test::patience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct Bash {
    Bash()
        : shell(QStandardPaths::findExecutable(u"bash"_s))
    {
    }
    bool ready()
    {
        if (!folder.isValid() || !shell.waitForPrompt())
            return false;
        shell.type(QByteArray("cd " + quoted(folder.path()) + " && touch cd-done\r"));
        return waitUntil([&] { return QFile::exists(file(u"cd-done"_s)); });
    }
    QString file(const QString& name) const { return folder.filePath(name); }

    QTemporaryDir folder;
    ShellOnPty shell;
};

} // namespace

TEST(SignalKey, CtrlCOnAQueryFloodLeavesTheShellExactlyWhatIsTypedAfterIt)
{
    // The program floods cursor-position and colour queries and reads none of the answers; the
    // shell logs every command it runs. After Ctrl+C, the lines typed at once run as typed, and no
    // answer to the flood reaches the shell as typed text.
    Bash bash;
    ASSERT_TRUE(bash.ready()) << bash.shell.screen().toStdString();
    bash.shell.type("trap 'printf \"%s\\n\" \"$BASH_COMMAND\" >> ran' DEBUG\r");
    const QByteArray flood = R"(touch flooding; perl -e '$|=1; $q = "\e[6n\e]10;?\e\\\e]11;?\e\\" x 256; print $q while 1')";
    bash.shell.type(QByteArray(flood + '\r'));
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(bash.file(u"flooding"_s)); }));
    // The terminal echoes the answers the program leaves unread: they are coming in.
    ASSERT_TRUE(waitUntil([&] { return bash.shell.screen().contains(u"^[]11;rgb:"_s); }))
        << bash.shell.screen().toStdString();

    // The screen is held still, as while the window paints or another tab is served: the output
    // waiting for it backs up into the terminal, so some of what the program wrote before Ctrl+C
    // is read only after the shell has the terminal back.
    velk::term::Pty& pty = bash.shell.terminal().pty();
    ASSERT_TRUE(waitWithoutEvents([&] {
        int unread = 0;
        return ioctl(pty.masterDescriptor(), FIONREAD, &unread) == 0 && unread >= 2048;
    }));
    bash.shell.type("\x03");
    ASSERT_TRUE(waitWithoutEvents([&] { return tcgetpgrp(pty.masterDescriptor()) == pty.processId(); }));
    // Typed once the prompt is shown, with whatever was answered before it.
    QByteArray shown;
    QObject::connect(&bash.shell.terminal(), &velk::term::Terminal::outputProcessed,
                     [&](const QByteArray& chunk) { shown += chunk; });
    ASSERT_TRUE(waitUntil([&] { return shown.contains("$ "); })) << bash.shell.screen().toStdString();
    bash.shell.type("echo typed-$((6*7)) > typed\r");
    bash.shell.type("touch end\r");
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(bash.file(u"end"_s)); })) << bash.shell.screen().toStdString();
    EXPECT_EQ(contentOf(bash.file(u"typed"_s)), "typed-42\n");
    std::vector<std::string> ran;
    for (const QByteArray& line : contentOf(bash.file(u"ran"_s)).split('\n'))
        ran.push_back(line.toStdString());
    const std::vector<std::string> expected{"touch flooding", flood.mid(qsizetype(sizeof "touch flooding; ") - 1).toStdString(),
                                            "echo typed-$((6*7)) > typed", "touch end", ""};
    EXPECT_EQ(ran, expected) << bash.shell.screen().toStdString();
}

struct SignalKeyCase {
    const char* name;
    QByteArray setUp; // stty command run first, or empty
    QByteArray key;
    bool stopsTheProgram;
};

void PrintTo(const SignalKeyCase& signalKey, std::ostream* out)
{
    *out << signalKey.name;
}

class SignalKeyDuringPaste : public ::testing::TestWithParam<SignalKeyCase> {};

TEST_P(SignalKeyDuringPaste, ReachesTheProgramAtOnceAndDropsTheRestOfThePaste)
{
    // 8 MB pasted into a program that reads none of it: the terminal takes a few kilobytes, the
    // rest waits to be written. The signal key goes ahead of it, and none of the paste reaches the
    // shell afterwards (it would create the file "pasted").
    Bash bash;
    ASSERT_TRUE(bash.ready()) << bash.shell.screen().toStdString();
    const SignalKeyCase& signalKey = GetParam();
    if (!signalKey.setUp.isEmpty())
        bash.shell.type(QByteArray(signalKey.setUp + " && touch set-up\r"));
    else
        bash.shell.type("touch set-up\r");
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(bash.file(u"set-up"_s)); }));
    bash.shell.type("touch sleeping; sleep 25 && touch slept\r");
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(bash.file(u"sleeping"_s)); }));

    const QString line = u"touch pasted # a line of a long paste, padded to make it longer\n"_s;
    bash.shell.emulator().paste(line.repeated(8 * 1024 * 1024 / line.size()));
    bash.shell.type(signalKey.key);
    bash.shell.type("touch after\r");
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(bash.file(u"after"_s)); })) << bash.shell.screen().toStdString();
    EXPECT_FALSE(QFile::exists(bash.file(u"pasted"_s)));
    EXPECT_FALSE(QFile::exists(bash.file(u"slept"_s)));
    if (signalKey.stopsTheProgram) {
        bash.shell.type("kill -KILL %1; wait; touch killed\r");
        EXPECT_TRUE(waitUntil([&] { return QFile::exists(bash.file(u"killed"_s)); }));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, SignalKeyDuringPaste,
    ::testing::Values(SignalKeyCase{"Interrupt", {}, "\x03", false},
                      SignalKeyCase{"InterruptTheTerminalSetsToCtrlG", "stty intr ^G", "\x07", false},
                      SignalKeyCase{"Quit", {}, "\x1c", false}, SignalKeyCase{"Suspend", {}, "\x1a", true}),
    [](const ::testing::TestParamInfo<SignalKeyCase>& info) { return std::string(info.param.name); });
