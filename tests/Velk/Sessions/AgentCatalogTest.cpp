/*
 * Checks how agent command-line tools are found: which folders are searched, which file wins, and
 * what the catalog reports from that. The tests lay out small script files in temporary folders
 * and point PATH and the home folder at them, so the outcome depends little on the machine. Where
 * tools installed on the machine could still interfere, a made-up tool name or a filter on the
 * found path keeps them out.
 */
#include "ScopedEnvironment.h"

#include <Velk/Sessions/AgentCatalog.h>
#include <Velk/Sessions/ResolveExecutable.h>

#include <support/TempHome.h>
#include <support/WaitUntil.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using velk::AgentCatalog;
using velk::DetectedAgent;
using velk::executableSearchFolders;
using velk::resolveExecutable;
using velk::detect::AgentKind;
using velk::test::ScopedEnvironment;
using velk::test::TempHome;

namespace {

// A name no system installs, so folders outside the test's control cannot answer for it.
const QString toolName = u"velk-test-agent-tool"_s;

// Creates the folder when needed and returns the full path, which the tests compare with the
// resolver's answer. The permissions are set outright at the end, so without the flag the file has
// no execute bit for anyone.
QString makeFile(const QString& folder, const QString& name, bool executable)
{
    QDir().mkpath(folder);
    const QString path = folder + u'/' + name;
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("#!/bin/sh\n");
    file.close();
    QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
    if (executable)
        permissions |= QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    QFile::setPermissions(path, permissions);
    return path;
}

} // namespace

TEST(ResolveExecutable, SearchesNonEmptyPathPiecesThenTheToolFolders)
{
    TempHome home;
    ScopedEnvironment environment;
    // Has an empty piece in the middle and one at the end. A shell would read those as the current
    // folder; here they must vanish, leaving /first and /second as the first two entries.
    environment.set("PATH", "/first::/second:");
    const QStringList folders = executableSearchFolders();
    ASSERT_GE(folders.size(), 4);
    EXPECT_EQ(folders.mid(0, 2), (QStringList{u"/first"_s, u"/second"_s}));
    EXPECT_FALSE(folders.contains(QString()));
    const QStringList expected{u"/opt/homebrew/bin"_s, u"/usr/local/bin"_s, home.path() + u"/.local/bin"_s,
                               home.path() + u"/.cargo/bin"_s, home.path() + u"/.npm-global/bin"_s,
                               home.path() + u"/.bun/bin"_s, home.path() + u"/bin"_s};
    for (const QString& folder : expected) {
        // Only membership after the PATH folders is checked, not the order among the tool folders.
        EXPECT_TRUE(folders.mid(2).contains(folder)) << folder.toStdString();
    }
}

TEST(ResolveExecutable, FindsAToolInTheHomeFoldersWithoutPath)
{
    TempHome home;
    ScopedEnvironment environment;
    environment.unset("PATH");
    // Asked before the file exists, so the hit below is known to come from the new file.
    EXPECT_EQ(resolveExecutable(toolName), std::nullopt);
    const QString path = makeFile(home.filePath(u".local/bin"_s), toolName, true);
    EXPECT_EQ(resolveExecutable(toolName), path);
}

TEST(ResolveExecutable, TakesTheFirstExecutableFile)
{
    TempHome home;
    QTemporaryDir dir;
    const QString early = dir.filePath(u"early"_s);
    const QString late = dir.filePath(u"late"_s);
    ScopedEnvironment environment;
    environment.set("PATH", QFile::encodeName(early + u':' + late));

    // The early folder does not exist yet, so this also shows that a missing PATH folder is passed
    // over.
    const QString laterTool = makeFile(late, toolName, true);
    EXPECT_EQ(resolveExecutable(toolName), laterTool);

    // A file without execute permission and a folder of that name are passed over.
    makeFile(early, toolName, false);
    EXPECT_EQ(resolveExecutable(toolName), laterTool);
    QFile::remove(early + u'/' + toolName);
    // Folders normally carry execute permission too, so a check of permissions alone would take
    // this one for the tool.
    QDir().mkpath(early + u'/' + toolName);
    EXPECT_EQ(resolveExecutable(toolName), laterTool);
    // Clears the name so that a real file can be made there. Both folders then hold a usable tool,
    // and the one earlier in PATH must win.
    QDir(early + u'/' + toolName).removeRecursively();

    const QString earlierTool = makeFile(early, toolName, true);
    EXPECT_EQ(resolveExecutable(toolName), earlierTool);
}

TEST(AgentCatalog, ListsTheSixAgentsInOrder)
{
    const QList<AgentCatalog::Entry>& entries = AgentCatalog::entries();
    ASSERT_EQ(entries.size(), 6);
    const QStringList binaries{u"claude"_s, u"codex"_s, u"cursor-agent"_s, u"opencode"_s, u"aider"_s, u"gemini"_s};
    for (qsizetype i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].binary, binaries[i]);
        EXPECT_TRUE(entries[i].installURL.startsWith(u"https://"_s));
        // The agents Velk recognises carry the kind whose raw value is their command.
        if (entries[i].kind) {
            EXPECT_EQ(velk::detect::toString(*entries[i].kind), entries[i].binary);
        }
    }
    EXPECT_EQ(entries[4].kind, std::nullopt);
    EXPECT_EQ(entries[5].kind, std::nullopt);
}

TEST(AgentCatalog, DetectsInstalledAgentsInCatalogOrderOffTheGuiThread)
{
    TempHome home;
    QTemporaryDir bin;
    ScopedEnvironment environment;
    environment.set("PATH", QFile::encodeName(bin.path()));
    // Made in the reverse of catalog order, so finding codex before aider shows that the result
    // follows the catalog and not the order of creation.
    const QString aider = makeFile(bin.path(), u"aider"_s, true);
    const QString codex = makeFile(bin.path(), u"codex"_s, true);

    QFuture<QList<DetectedAgent>> future = AgentCatalog::detectInstalled(AgentCatalog::entries());
    // The search hands back a future, and result() would block until it is done. Waiting first
    // makes a search that hangs fail the test instead of stalling it.
    ASSERT_TRUE(velk::test::waitUntil([&] { return future.isFinished(); }));
    // Tools installed system-wide on this machine may show up too; only ours are compared.
    QList<DetectedAgent> ours;
    for (const DetectedAgent& agent : future.result()) {
        if (agent.path.startsWith(bin.path()))
            ours.append(agent);
    }
    // Whole entries are compared, so the path must be the very file made above, and aider must
    // come without a kind.
    EXPECT_EQ(ours, (QList<DetectedAgent>{
                        {u"codex"_s, u"Codex"_s, u"codex"_s, AgentKind::codex, codex},
                        {u"aider"_s, u"Aider"_s, u"aider"_s, std::nullopt, aider},
                    }));
}
