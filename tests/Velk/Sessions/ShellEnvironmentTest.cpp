/*
 * Checks how a shell is picked and how a terminal's variables are built. Each test passes in its
 * own environment, so the SHELL and LANG of the machine running it don't count. An unusable SHELL
 * must lead to some other executable, while the variables mix forced, kept and defaulted values.
 */
#include <Velk/Sessions/ShellEnvironment.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using velk::ShellEnvironment;

TEST(ShellEnvironment, UsesShellVariableWhenItIsAnExecutable)
{
    QProcessEnvironment environment;
    environment.insert(u"SHELL"_s, u"/bin/sh"_s);
    EXPECT_EQ(ShellEnvironment::userShell(environment), u"/bin/sh"_s);
}

TEST(ShellEnvironment, SkipsAShellVariableThatIsNotAnExecutable)
{
    QTemporaryDir dir;
    const QString notExecutable = dir.filePath(u"shell"_s);
    QFile file(notExecutable);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file now exists without execute permission, so an existence check alone would wrongly
    // accept it.
    file.close();

    for (const QString& value : {notExecutable, u"/no/such/shell"_s, u"relative/zsh"_s, QString()}) {
        SCOPED_TRACE(value.toStdString());
        QProcessEnvironment environment;
        environment.insert(u"SHELL"_s, value);
        const QString shell = ShellEnvironment::userShell(environment);
        EXPECT_NE(shell, value);
        // The fallback's path isn't pinned, only that it can be executed.
        EXPECT_TRUE(QFileInfo(shell).isExecutable());
    }
}

TEST(ShellEnvironment, SetsTerminalVariablesAndKeepsTheRest)
{
    QProcessEnvironment base;
    base.insert(u"TERM"_s, u"dumb"_s);
    base.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, u"unix:path=/run/bus"_s);
    base.insert(u"LANG"_s, u"de_DE.UTF-8"_s);

    const QProcessEnvironment result = ShellEnvironment::terminalEnvironment(base);
    EXPECT_EQ(result.value(u"TERM"_s), u"xterm-256color"_s);
    EXPECT_EQ(result.value(u"COLORTERM"_s), u"truecolor"_s);
    EXPECT_EQ(result.value(u"LANG"_s), u"de_DE.UTF-8"_s);
    EXPECT_EQ(result.value(u"DBUS_SESSION_BUS_ADDRESS"_s), u"unix:path=/run/bus"_s);

    // C.UTF-8 fills in only for a missing LANG; de_DE.UTF-8 was kept above.
    base.remove(u"LANG"_s);
    EXPECT_EQ(ShellEnvironment::terminalEnvironment(base).value(u"LANG"_s), u"C.UTF-8"_s);
}
