/*
 * Checks the files Velk installs for shells and coding agents: the command line tool, a skill, a
 * session-start hook merged into the user's JSON settings, and zsh start files that forward to the
 * user's own. Each test works in a temporary home, runs an installer step and compares content,
 * mode and inode. Most steps are run twice, because a repeated install must leave an up-to-date
 * file alone.
 */
#include "AgentTestHome.h"
#include <support/LogCapture.h>

#include <Velk/AgentChannel/AgentIntegrationInstaller.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace velk {
namespace {

using Installer = AgentIntegrationInstaller;

// Inode and permissions together tell the ways of touching a file apart: a rewrite changes the
// inode, a chmod only the mode, and no action neither.
struct FileIdentity {
    ino_t inode = 0;
    mode_t mode = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// An atomic write makes a new inode, so an unchanged inode means the file was not rewritten.
FileIdentity identity(const QString& path)
{
    struct stat status {};
    // A file that cannot be read this way gives zeros, so two missing files compare equal; check
    // existence or content as well.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    // The mask drops the file type bits, so a regular file's 0100755 compares as 0755.
    return {status.st_ino, static_cast<mode_t>(status.st_mode & 07777)};
}

// Text that does not parse, or whose top level is not an object, comes back as an empty object, so
// compare with a non-empty one to prove a file was written.
QJsonObject readJson(const QString& path)
{
    return QJsonDocument::fromJson(test::AgentTestHome::read(path)).object();
}

// The entry the installer is expected to write. Its command text is taken from the installer, so
// these tests fix its place and shape but not its wording.
QJsonObject managedEntry()
{
    return {{u"matcher"_s, u"startup"_s},
            {u"hooks"_s, QJsonArray{QJsonObject{{u"type"_s, u"command"_s}, {u"command"_s, Installer::hookCommandText()}}}}};
}

// An entry without a matcher, used for the user's own hooks and for older managed ones. What tells
// them apart is the marker inside the command.
QJsonObject commandEntry(const QString& command)
{
    return {{u"hooks"_s, QJsonArray{QJsonObject{{u"type"_s, u"command"_s}, {u"command"_s, command}}}}};
}

class InstallerTest : public ::testing::Test {
protected:
    QString claudePath(const QString& relative) const { return home.filePath(u".claude/"_s + relative); }
    QString settingsPath() const { return claudePath(u"settings.json"_s); }
    void writeSettings(const QJsonObject& object) const
    {
        // An empty relative path names the .claude folder itself, which a fresh home lacks and
        // which has to exist before the file can be written.
        QDir().mkpath(claudePath({}));
        ASSERT_TRUE(test::AgentTestHome::write(settingsPath(), QJsonDocument(object).toJson()));
    }

    test::AgentTestHome home;
};

TEST_F(InstallerTest, InstallsTheToolOnceAndRepairsItsMode)
{
    const QString bin = Installer::installCommandLineTool();
    EXPECT_EQ(bin, home.filePath(u".local/share/Velk/bin"_s));
    const QString tool = bin + u"/velk"_s;
    EXPECT_EQ(test::AgentTestHome::read(tool), Installer::toolText().toUtf8());
    EXPECT_TRUE(test::AgentTestHome::read(tool).startsWith("#!/usr/bin/env bash\n"));
    const FileIdentity first = identity(tool);
    EXPECT_EQ(first.mode, 0755u);

    Installer::installCommandLineTool();
    // The same inode shows that an up-to-date tool was not written again.
    EXPECT_EQ(identity(tool), first);

    ::chmod(QFile::encodeName(tool).constData(), 0644);
    Installer::installCommandLineTool();
    // The mode is back to 0755 on the same inode, so it was repaired in place without rewriting
    // the text.
    EXPECT_EQ(identity(tool), first);

    // Different text is the case that does call for a rewrite, and the new file has to be
    // executable again.
    ASSERT_TRUE(test::AgentTestHome::write(tool, "#!/bin/sh\necho stale\n"));
    Installer::installCommandLineTool();
    EXPECT_EQ(test::AgentTestHome::read(tool), Installer::toolText().toUtf8());
    EXPECT_EQ(identity(tool).mode, 0755u);
}

TEST_F(InstallerTest, InstallsNothingWithoutClaudeCode)
{
    test::LogCapture log{"velk.agentchannel"};
    // Without a .claude folder the install does nothing: it neither creates the folder nor logs a
    // line.
    EXPECT_EQ(Installer::installAgentSkills(), QStringList());
    EXPECT_FALSE(QFileInfo::exists(claudePath({})));
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(InstallerTest, InstallsSkillAndHookOnceAndRemovesTheObsoleteSkill)
{
    // The nested folder makes sure the obsolete skill is removed with everything below it, which a
    // plain rmdir could not do.
    QDir().mkpath(claudePath(u"skills/velk-ask/nested"_s));
    ASSERT_TRUE(test::AgentTestHome::write(claudePath(u"skills/velk-ask/SKILL.md"_s), "old"));
    test::LogCapture log{"velk.agentchannel"};

    const QStringList written = Installer::installAgentSkills();
    const QString skill = claudePath(u"skills/velk-terminal-control/SKILL.md"_s);
    // The paths come in the order of installation, skill first, and the log line lists them in the
    // same order.
    EXPECT_EQ(written, (QStringList{skill, settingsPath()}));
    EXPECT_EQ(log.lines(), QStringList{u"agent skills installed: [\""_s + skill + u"\", \""_s + settingsPath() + u"\"]"_s});
    EXPECT_FALSE(QFileInfo::exists(claudePath(u"skills/velk-ask"_s)));
    const QByteArray skillText = test::AgentTestHome::read(skill);
    EXPECT_TRUE(skillText.startsWith("---\nname: velk-terminal-control\ndescription: How an agent controls Velk from"));
    // There was no settings file before, so the result holds the hook and nothing else.
    EXPECT_EQ(readJson(settingsPath()), (QJsonObject{{u"hooks"_s, QJsonObject{{u"SessionStart"_s, QJsonArray{managedEntry()}}}}}));

    const FileIdentity skillBefore = identity(skill);
    const FileIdentity settingsBefore = identity(settingsPath());
    log.clear();
    // The returned list names only files written in this run, so a second run gives an empty list
    // and no log line.
    EXPECT_EQ(Installer::installAgentSkills(), QStringList());
    EXPECT_TRUE(log.lines().isEmpty());
    EXPECT_EQ(identity(skill), skillBefore);
    EXPECT_EQ(identity(settingsPath()), settingsBefore);
}

TEST_F(InstallerTest, MergesTheHookIntoTheUsersSettings)
{
    const QJsonObject userEntry = commandEntry(u"echo mine"_s);
    const QJsonObject oldManaged = commandEntry(u"# velk-managed-hook v1\necho old"_s);
    // A list that mixes a marker with something that is not an object is not ours to remove.
    const QJsonObject mixed{{u"hooks"_s, QJsonArray{u"text"_s, QJsonObject{{u"command"_s, u"# velk-managed-hook v2"_s}}}}};
    // Everything outside SessionStart has to come through unchanged, the other hook event
    // included. Within it, the list old, user, mixed becomes user, mixed, managed: the outdated
    // entry goes, the others keep their order and the current entry is appended.
    const QJsonObject settings{
        {u"env"_s, QJsonObject{{u"API_KEY"_s, u"secret"_s}}},
        {u"model"_s, u"opus"_s},
        {u"cleanupPeriodDays"_s, 30},
        {u"hooks"_s, QJsonObject{{u"PreToolUse"_s, QJsonArray{commandEntry(u"lint"_s)}},
                                 {u"SessionStart"_s, QJsonArray{oldManaged, userEntry, mixed}}}},
    };
    writeSettings(settings);
    ::chmod(QFile::encodeName(settingsPath()).constData(), 0600);

    EXPECT_EQ(Installer::installSessionStartHook(settingsPath()), Installer::WriteResult::written);
    QJsonObject expected = settings;
    QJsonObject hooks = expected[u"hooks"_s].toObject();
    hooks[u"SessionStart"_s] = QJsonArray{userEntry, mixed, managedEntry()};
    expected[u"hooks"_s] = hooks;
    // Compared as parsed JSON, so the order of keys and the layout of the text are not part of the
    // check.
    EXPECT_EQ(readJson(settingsPath()), expected);
    const FileIdentity after = identity(settingsPath());
    // Replacing a file atomically creates a new one, so the user's 0600 has to be carried over or
    // the settings could become readable to others.
    EXPECT_EQ(after.mode, 0600u);

    EXPECT_EQ(Installer::installSessionStartHook(settingsPath()), Installer::WriteResult::unchanged);
    EXPECT_EQ(identity(settingsPath()), after);
}

// An entry that is already current but not last still counts as a change: managed, mine becomes
// mine, managed. The second run finds it last and writes nothing, so repeated installs settle
// instead of rewriting each time.
TEST_F(InstallerTest, MovesTheManagedEntryToTheEndOnce)
{
    writeSettings({{u"hooks"_s, QJsonObject{{u"SessionStart"_s, QJsonArray{managedEntry(), commandEntry(u"mine"_s)}}}}});
    EXPECT_EQ(Installer::installSessionStartHook(settingsPath()), Installer::WriteResult::written);
    EXPECT_EQ(readJson(settingsPath())[u"hooks"_s][u"SessionStart"_s].toArray(),
              (QJsonArray{commandEntry(u"mine"_s), managedEntry()}));
    EXPECT_EQ(Installer::installSessionStartHook(settingsPath()), Installer::WriteResult::unchanged);
}

// Only a file of zero bytes counts as having no settings; one holding just blanks and a newline is
// refused in the next test.
TEST_F(InstallerTest, TreatsAnEmptyFileAsNoSettings)
{
    QDir().mkpath(claudePath({}));
    ASSERT_TRUE(test::AgentTestHome::write(settingsPath(), ""));
    EXPECT_EQ(Installer::installSessionStartHook(settingsPath()), Installer::WriteResult::written);
    EXPECT_EQ(readJson(settingsPath()), (QJsonObject{{u"hooks"_s, QJsonObject{{u"SessionStart"_s, QJsonArray{managedEntry()}}}}}));
}

TEST_F(InstallerTest, LeavesSettingsOfAnotherShapeUntouched)
{
    // Each case pairs a file's content with the one log line it must cause. They go from text that
    // is no JSON object, through a hooks value of the wrong type, to a SessionStart of the wrong
    // type. PATH stands for the real settings path and is filled in at the comparison.
    const std::pair<QByteArray, QString> cases[] = {
        {"{\"hooks\": {", u"settings.json at PATH is not a JSON object; skipping hook install."_s},
        {"[1, 2]", u"settings.json at PATH is not a JSON object; skipping hook install."_s},
        {"  \n", u"settings.json at PATH is not a JSON object; skipping hook install."_s},
        {R"({"hooks": []})", u"settings.json `hooks` is not an object; skipping hook install."_s},
        {R"({"hooks": {"SessionStart": {"matcher": "startup"}}})",
         u"settings.json `hooks.SessionStart` is not an array; skipping hook install."_s},
    };
    QDir().mkpath(claudePath({}));
    for (const auto& [content, line] : cases) {
        SCOPED_TRACE(content.toStdString());
        ASSERT_TRUE(test::AgentTestHome::write(settingsPath(), content));
        test::LogCapture log{"velk.agentchannel"};
        EXPECT_EQ(Installer::installSessionStartHook(settingsPath()), Installer::WriteResult::failed);
        // Compared byte for byte, so even a reformatted copy of the same content would fail.
        EXPECT_EQ(test::AgentTestHome::read(settingsPath()), content);
        EXPECT_EQ(log.lines(), QStringList{QString(line).replace(u"PATH"_s, settingsPath())});
    }
}

TEST_F(InstallerTest, WritesThroughASymlinkedSettingsFile)
{
    QDir().mkpath(home.filePath(u"dotfiles"_s));
    QDir().mkpath(claudePath({}));
    const QString target = home.filePath(u"dotfiles/claude.json"_s);
    ASSERT_TRUE(test::AgentTestHome::write(target, R"({"model": "opus"})"));
    ::chmod(QFile::encodeName(target).constData(), 0640);
    // The target is relative to the folder holding the link, so from .claude it leads up to the
    // home folder and down into dotfiles.
    ASSERT_TRUE(QFile::link(u"../dotfiles/claude.json"_s, settingsPath()));

    EXPECT_EQ(Installer::installSessionStartHook(settingsPath()), Installer::WriteResult::written);
    // Renaming a new file over the link's own path would leave a regular file there and the real
    // settings out of date. The link has to survive while the content and the 0640 mode are found
    // at its target.
    EXPECT_TRUE(QFileInfo(settingsPath()).isSymLink());
    EXPECT_EQ(readJson(target)[u"model"_s].toString(), u"opus"_s);
    EXPECT_EQ(readJson(target)[u"hooks"_s][u"SessionStart"_s].toArray(), QJsonArray{managedEntry()});
    EXPECT_EQ(identity(target).mode, 0640u);
}

TEST_F(InstallerTest, WritesTheZshShimOnlyWhenItDiffers)
{
    ASSERT_TRUE(test::AgentTestHome::write(home.filePath(u".zshrc"_s), "# the user's own\n"));
    const QString folder = Installer::installZshDotDirShim();
    EXPECT_EQ(folder, home.filePath(u".local/share/Velk/zdotdir"_s));
    EXPECT_EQ(test::AgentTestHome::read(folder + u"/.zshenv"_s),
              "# Velk ZDOTDIR shim \xe2\x80\x94 forwards to the user's real .zshenv\n"
              "[[ -n \"$VELK_REAL_ZDOTDIR\" && -f \"$VELK_REAL_ZDOTDIR/.zshenv\" ]] && source "
              "\"$VELK_REAL_ZDOTDIR/.zshenv\"\n");
    EXPECT_EQ(test::AgentTestHome::read(folder + u"/.zlogin"_s),
              "# Velk ZDOTDIR shim \xe2\x80\x94 forwards to the user's real .zlogin\n"
              "[[ -n \"$VELK_REAL_ZDOTDIR\" && -f \"$VELK_REAL_ZDOTDIR/.zlogin\" ]] && source "
              "\"$VELK_REAL_ZDOTDIR/.zlogin\"\n");
    const QByteArray zshrc = test::AgentTestHome::read(folder + u"/.zshrc"_s);
    EXPECT_TRUE(zshrc.startsWith("# Velk ZDOTDIR shim \xe2\x80\x94 forwards to the user's real .zshrc\n"));
    // The hook comes after the forwarding line, so it is added once the user's .zshrc has run.
    // Every byte outside letters, digits and / . _ ~ - becomes % and two hex digits: a blank gives
    // %20, and a newline, 0x0a, is padded to %0A. LC_ALL=C and no_multibyte make zsh match bytes
    // instead of characters, so é gives %C3%A9. The (I) lookups are zero when the function is not
    // yet listed, and the last line reports the starting folder at once.
    EXPECT_TRUE(zshrc.endsWith("\n\n# Velk OSC 7 current-folder hook.\n"
                               "# It keeps the terminal emulator told of every change of folder, so the sidebar can "
                               "find the enclosing git repository's name.\n"
                               "# Safe to leave installed outside Velk: terminals that do not consume OSC 7 ignore it.\n"
                               "# The folder is percent-encoded byte by byte, so names with \"#\", \"?\", \"%\" or "
                               "blanks arrive intact.\n"
                               "velk_osc7() {\n"
                               "  emulate -L zsh -o extendedglob -o no_multibyte\n"
                               "  local LC_ALL=C\n"
                               "  printf '\\e]7;file://%s%s\\e\\\\' \"${HOST}\" "
                               "\"${PWD//(#m)[^A-Za-z0-9\\/._~-]/%${(l:2::0:)$(( [##16] #MATCH ))}}\"\n"
                               "}\n"
                               "typeset -ag chpwd_functions precmd_functions\n"
                               "(( ${chpwd_functions[(I)velk_osc7]}  )) || chpwd_functions+=(velk_osc7)\n"
                               "(( ${precmd_functions[(I)velk_osc7]} )) || precmd_functions+=(velk_osc7)\n"
                               "velk_osc7\n"));

    // Only the edited .zshenv is restored; the unchanged inode of .zprofile shows that each file
    // is compared on its own.
    const FileIdentity before = identity(folder + u"/.zprofile"_s);
    ASSERT_TRUE(test::AgentTestHome::write(folder + u"/.zshenv"_s, "edited\n"));
    Installer::installZshDotDirShim();
    EXPECT_EQ(identity(folder + u"/.zprofile"_s), before);
    EXPECT_TRUE(test::AgentTestHome::read(folder + u"/.zshenv"_s).startsWith("# Velk ZDOTDIR shim"));
    // The user's start file is sourced by the shim but never written.
    EXPECT_EQ(test::AgentTestHome::read(home.filePath(u".zshrc"_s)), "# the user's own\n");
}

TEST_F(InstallerTest, FindsTheUsersOwnZshFolder)
{
    QProcessEnvironment environment;
    EXPECT_EQ(Installer::realZDotDir(environment), home.path());
    environment.insert(u"ZDOTDIR"_s, QString());
    // Set but empty is not the same as unset: the empty value is kept instead of falling back to
    // home, and the shim's -n test then forwards to nothing.
    EXPECT_EQ(Installer::realZDotDir(environment), QString());
    environment.insert(u"ZDOTDIR"_s, u"/home/someone/.config/zsh"_s);
    EXPECT_EQ(Installer::realZDotDir(environment), u"/home/someone/.config/zsh"_s);

    // Velk started from one of its own terminals: the shim folder must not forward to itself.
    environment.insert(u"ZDOTDIR"_s, Installer::installZshDotDirShim());
    // With ZDOTDIR naming the shim and no record of the real folder, home is the fallback;
    // forwarding to the shim would make each start file source itself without end.
    EXPECT_EQ(Installer::realZDotDir(environment), home.path());
    environment.insert(u"VELK_REAL_ZDOTDIR"_s, u"/home/someone/.config/zsh"_s);
    // The folder recorded by the outer Velk terminal takes precedence over home, so a nested start
    // still finds the user's own files.
    EXPECT_EQ(Installer::realZDotDir(environment), u"/home/someone/.config/zsh"_s);
}

} // namespace
} // namespace velk
