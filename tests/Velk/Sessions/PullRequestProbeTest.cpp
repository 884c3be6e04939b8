/*
 * Tests PullRequestProbe from its file reading up to whole lookups, and then runCapturing, which
 * runs a program and returns its output. The repositories are real ones made with git() or a few
 * files written by hand in temporary folders. For a lookup, FakeTool puts a script named gh or
 * glab first on PATH; test and script talk through files beside the script. A reply therefore has
 * to be written before the lookup starts, and what the script recorded can be read once it has
 * run.
 */
#include "ScopedEnvironment.h"

#include <Velk/Sessions/PullRequestProbe.h>
#include <Velk/Sessions/ResolveExecutable.h>
#include <Velk/Sessions/RunCapturing.h>

#include <support/TempHome.h>
#include <support/WaitUntil.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <future>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using velk::PullRequestInfo;
using velk::PullRequestProbe;
using velk::test::ScopedEnvironment;
using velk::test::TempHome;
using Host = PullRequestInfo::Host;

namespace {

// Makes the folders in between, so a test can write plain/.git/HEAD in one step. A failed
// assertion leaves only this function: the test is marked as failed but runs on.
void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// A file that is missing reads as empty, so FakeTool reports no runs and pid 0 until its script
// has written something.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// git on a temporary repository, with an identity and no user or system configuration.
void git(const QString& cwd, const QStringList& args)
{
    QProcess process;
    process.setWorkingDirectory(cwd);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"GIT_CONFIG_NOSYSTEM"_s, u"1"_s);
    environment.insert(u"GIT_CONFIG_GLOBAL"_s, u"/dev/null"_s);
    process.setProcessEnvironment(environment);
    // The -c settings have to stand before the subcommand. The fixed default branch matters to
    // makeRepository, which takes for granted that a new repository starts on main.
    process.start(u"git"_s,
                  QStringList{u"-c"_s, u"user.name=Test"_s, u"-c"_s, u"user.email=test@example.invalid"_s,
                              u"-c"_s, u"init.defaultBranch=main"_s}
                      + args);
    // Also false when git could not be started at all.
    ASSERT_TRUE(process.waitForFinished());
    ASSERT_EQ(process.exitCode(), 0) << args.join(u' ').toStdString() << process.readAllStandardError().toStdString();
}

// A repository with one commit on `branch` and an origin at `originUrl`.
QString makeRepository(const QString& root, const QString& branch, const QString& originUrl)
{
    QDir().mkpath(root);
    git(root, {u"init"_s, u"-q"_s});
    // Adding a worktree and detaching HEAD both need a commit to point at; an empty one will do.
    git(root, {u"commit"_s, u"-q"_s, u"--allow-empty"_s, u"-m"_s, u"first"_s});
    // After the first commit main exists already, and checkout -b refuses a name that is taken.
    if (branch != u"main")
        git(root, {u"checkout"_s, u"-q"_s, u"-b"_s, branch});
    if (!originUrl.isEmpty())
        git(root, {u"remote"_s, u"add"_s, u"origin"_s, originUrl});
    // The tests compare paths as text, so links in the temporary folder's path have to be resolved
    // here.
    return QDir(root).canonicalPath();
}

// gh or glab as a script first on PATH: it records its arguments, the two variables the probe
// sets and its working folder, then prints a fixture and exits with a chosen status. Variables set
// by the test come to it through the application's own environment, as the probe passes that on.
class FakeTool {
public:
    explicit FakeTool(const QString& name)
        : m_name(name)
    {
        // The earlier PATH stays behind the script's folder, because the script calls dirname, cat
        // and sleep by name.
        m_environment.set("PATH", QFile::encodeName(m_bin.path()) + ':' + qgetenv("PATH"));
        // Both variables start with values the probe does not use, so a 1 in the report can only
        // come from the probe.
        m_environment.set("NO_COLOR", "0");
        m_environment.set("GH_NO_UPDATE_NOTIFIER", "no");
        // The arguments are written before the run is counted, so they are complete once runs()
        // has gone up. The variables are reported only after the gate has opened. With a sleep
        // file present the shell writes its pid and then becomes sleep through exec, so that pid
        // is the one of the sleeping tool and there is no child to outlive it.
        const QString script = u"#!/bin/sh\n"
                               "dir=$(dirname \"$0\")\n"
                               "printf '%s\\n' \"$@\" > \"$dir/args\"\n"
                               "echo run >> \"$dir/runs\"\n"
                               "while [ -e \"$dir/gate\" ]; do sleep 0.05; done\n"
                               "printf 'NO_COLOR=%s\\nGH_NO_UPDATE_NOTIFIER=%s\\nPWD=%s\\n' \"$NO_COLOR\" "
                               "\"$GH_NO_UPDATE_NOTIFIER\" \"$(pwd -P)\" > \"$dir/env\"\n"
                               "if [ -e \"$dir/sleep\" ]; then echo $$ > \"$dir/pid\"; exec sleep 30; fi\n"
                               "cat \"$dir/output\"\n"
                               "exit $(cat \"$dir/status\")\n"_s;
        writeFile(path(), script.toUtf8());
        // A newly written file is not executable, and without that right the script could not be
        // started as a tool.
        QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The script reads both files at its end, so they have to exist even if the test sets no
        // reply.
        reply("", 0);
    }

    QString path() const { return m_bin.filePath(m_name); }
    // Replaces the reply before it and holds for all later runs, so one tool can serve a whole
    // table of cases.
    void reply(const QByteArray& output, int status)
    {
        writeFile(m_bin.filePath(u"output"_s), output);
        writeFile(m_bin.filePath(u"status"_s), QByteArray::number(status));
    }
    // Stays in force for the life of the tool, as nothing removes the file. Only its existence
    // counts, so it is empty.
    void sleepInstead() { writeFile(m_bin.filePath(u"sleep"_s), ""); }
    // While closed, the tool waits before it answers.
    void closeGate() { writeFile(m_bin.filePath(u"gate"_s), ""); }
    // The script looks for the file every 0.05 seconds, so it goes on shortly after this.
    void openGate() { QFile::remove(m_bin.filePath(u"gate"_s)); }
    // Each start appends one line, whereas the arguments are overwritten: args() tells about the
    // latest run only.
    qsizetype runs() const { return readFile(m_bin.filePath(u"runs"_s)).count('\n'); }
    // Skipping empty parts drops the piece after the last newline; an empty argument would be
    // dropped with it.
    QStringList args() const { return QString::fromUtf8(readFile(m_bin.filePath(u"args"_s))).split(u'\n', Qt::SkipEmptyParts); }
    QString environmentReport() const { return QString::fromUtf8(readFile(m_bin.filePath(u"env"_s))); }
    bool ran() const { return QFile::exists(m_bin.filePath(u"args"_s)); }
    // 0 as long as the script has not gone to sleep, so a test has to check for a positive number
    // before passing it to kill().
    qint32 pid() const { return readFile(m_bin.filePath(u"pid"_s)).trimmed().toInt(); }

private:
    QString m_name;
    QTemporaryDir m_bin;
    ScopedEnvironment m_environment;
};

PullRequestInfo pullRequest(int number, const char* url, std::optional<QString> title, Host host)
{
    return {number, QUrl(QString::fromUtf8(url)), std::move(title), host};
}

} // namespace

TEST(PullRequestProbeFiles, FindsTheRepositoryRootAbove)
{
    TempHome home;
    const QString root = makeRepository(home.filePath(u"project"_s), u"main"_s, {});
    QDir().mkpath(root + u"/src/deep"_s);

    EXPECT_EQ(PullRequestProbe::findRepoRoot(root + u"/src/deep"_s), root);
    // Cleaned up, this is src/deep again: the .. leads back to src, and the dot and the doubled
    // slash add nothing.
    EXPECT_EQ(PullRequestProbe::findRepoRoot(root + u"/src/deep/.././/deep/"_s), root);
    // The tilde is the home folder the test has set up, so this leads to the same project.
    EXPECT_EQ(PullRequestProbe::findRepoRoot(u"~/project/src"_s), root);
    EXPECT_EQ(PullRequestProbe::findRepoRoot(home.filePath(u"elsewhere"_s)), std::nullopt);
    EXPECT_EQ(PullRequestProbe::findRepoRoot(u"/"_s), std::nullopt);
    // An empty path must not be read as the current folder, which may itself lie in a repository.
    EXPECT_EQ(PullRequestProbe::findRepoRoot(QString()), std::nullopt);
}

TEST(PullRequestProbeFiles, ResolvesTheGitFolder)
{
    QTemporaryDir dir;
    const QString base = dir.path();
    writeFile(base + u"/plain/.git/HEAD"_s, "ref: refs/heads/main\n");
    // The target does not exist. The path is taken from the file as it stands, so only the text
    // decides.
    writeFile(base + u"/absolute/.git"_s, "gitdir: /elsewhere/.git/worktrees/absolute\n");
    // Blank lines and the spaces and tabs around the path are dropped. What is left counts from
    // the folder that holds the .git file: relative/../plain/.git/modules/x becomes
    // plain/.git/modules/x.
    writeFile(base + u"/relative/.git"_s, "\n  \tgitdir: \t../plain/.git/modules/x  \n");
    writeFile(base + u"/noline/.git"_s, "something: else\n");
    // The bytes ff and fe never occur in UTF-8, so this content cannot be decoded and gives no
    // folder, rather than a path with replacement characters.
    writeFile(base + u"/binary/.git"_s, "gitdir: \xff\xfe\n");
    // This folder exists but has no .git, so its case is about the missing entry and not about a
    // missing folder.
    QDir().mkpath(base + u"/missing"_s);

    EXPECT_EQ(PullRequestProbe::resolveGitDir(base + u"/plain"_s), base + u"/plain/.git"_s);
    EXPECT_EQ(PullRequestProbe::resolveGitDir(base + u"/absolute"_s), u"/elsewhere/.git/worktrees/absolute"_s);
    EXPECT_EQ(PullRequestProbe::resolveGitDir(base + u"/relative"_s), base + u"/plain/.git/modules/x"_s);
    EXPECT_EQ(PullRequestProbe::resolveGitDir(base + u"/noline"_s), std::nullopt);
    EXPECT_EQ(PullRequestProbe::resolveGitDir(base + u"/binary"_s), std::nullopt);
    EXPECT_EQ(PullRequestProbe::resolveGitDir(base + u"/missing"_s), std::nullopt);
}

TEST(PullRequestProbeFiles, ReadsTheBranchFromHead)
{
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QByteArray head;
        std::optional<QString> branch;
    };
    // Only what follows refs/heads/ is a branch name, and it is kept whole:
    // refs/heads/feature/login gives feature/login and not just login. A commit id or a reference
    // of another kind gives no branch.
    const Case cases[] = {
        {"branch with a slash", "ref: refs/heads/feature/login\n", u"feature/login"_s},
        {"detached head", "3f1c0a9e5b7d2c4f6a8e0b1d3c5e7f9a1b3c5d7e\n", std::nullopt},
        {"another kind of reference", "ref: refs/remotes/origin/main\n", std::nullopt},
        {"a name git never makes, which gh would take as an option", "ref: refs/heads/--repo=x/y\n", std::nullopt},
        {"an empty name", "ref: refs/heads/\n", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The temporary folder plays the git folder here, and each case overwrites its HEAD.
        writeFile(dir.filePath(u"HEAD"_s), c.head);
        EXPECT_EQ(PullRequestProbe::currentBranch(dir.path()), c.branch);
    }
    EXPECT_EQ(PullRequestProbe::currentBranch(dir.filePath(u"nowhere"_s)), std::nullopt);
}

TEST(PullRequestProbeFiles, TellsTheOriginsHost)
{
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QByteArray config;
        std::optional<Host> host;
    };
    // Only the first url line in the section of origin counts. The key has to match as a whole: a
    // search for "url" would also hit pushurl and answer GitHub in that case, where GitLab is
    // right. With example.org first, the github.com line after it changes nothing.
    const Case cases[] = {
        {"SSH on the public GitHub", "[remote \"origin\"]\n\turl = git@github.com:acme/app.git\n", Host::github},
        {"web address on a self-hosted GitLab",
         "[core]\n\tbare = false\n[remote \"origin\"]\n\turl = https://gitlab.acme.example/team/app.git\n", Host::gitlab},
        {"the public GitLab", "[remote \"origin\"]\n  url = git@gitlab.com:acme/app.git\n", Host::gitlab},
        {"Bitbucket", "[remote \"origin\"]\n\turl = git@bitbucket.org:acme/app.git\n", std::nullopt},
        {"header in capitals", "[Remote \"Origin\"]\n\tURL = https://github.com/acme/app\n", Host::github},
        {"url of another remote is ignored",
         "[remote \"upstream\"]\n\turl = git@github.com:acme/app.git\n[remote \"origin\"]\n\turl = git@bitbucket.org:a/b\n",
         std::nullopt},
        {"pushurl does not decide",
         "[remote \"origin\"]\n\tpushurl = git@github.com:acme/app.git\n\turl = https://gitlab.com/acme/app\n", Host::gitlab},
        {"the first url decides", "[remote \"origin\"]\n\turl = https://example.org/a\n\turl = https://github.com/a\n",
         std::nullopt},
        {"no origin", "[remote \"fork\"]\n\turl = git@github.com:me/app.git\n", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(dir.filePath(u"config"_s), c.config);
        EXPECT_EQ(PullRequestProbe::originHost(dir.path()), c.host);
    }
}

TEST(PullRequestProbeFiles, ReadsRealRepositoriesAndWorktrees)
{
    TempHome home;
    struct Case {
        const char* name;
        const char* origin;
        std::optional<Host> host;
    };
    const Case cases[] = {
        {"ssh-github", "git@github.com:acme/app.git", Host::github},
        {"https-github", "https://github.com/acme/app.git", Host::github},
        {"self-hosted-gitlab", "https://gitlab.acme.example/team/app.git", Host::gitlab},
        {"ssh-gitlab", "ssh://git@gitlab.com/acme/app.git", Host::gitlab},
        {"bitbucket", "git@bitbucket.org:acme/app.git", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Here git itself writes HEAD and config, so the readers are tested on its real format and
        // not only on the text typed in above.
        const QString root = makeRepository(home.filePath(QString::fromUtf8(c.name)), u"feature/login"_s,
                                            QString::fromUtf8(c.origin));
        const auto gitDir = PullRequestProbe::resolveGitDir(root);
        ASSERT_TRUE(gitDir);
        // An ordinary repository has no separate shared folder, so the git folder is its own
        // common one.
        EXPECT_EQ(PullRequestProbe::commonDir(*gitDir), *gitDir);
        EXPECT_EQ(PullRequestProbe::currentBranch(*gitDir), u"feature/login"_s);
        EXPECT_EQ(PullRequestProbe::originHost(PullRequestProbe::commonDir(*gitDir)), c.host);
    }

    // A linked worktree keeps its own HEAD and shares the main repository's config.
    const QString main = QDir(home.filePath(u"ssh-github"_s)).canonicalPath();
    // The worktree needs a new branch, because git refuses to check out feature/login a second
    // time while the main repository has it.
    git(main, {u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"fix/crash"_s, home.filePath(u"wt"_s)});
    // canonicalPath() is empty for a path that does not exist, so it can be asked only after git
    // has made the folder.
    const QString worktree = QDir(home.filePath(u"wt"_s)).canonicalPath();
    QDir().mkpath(worktree + u"/sub"_s);
    EXPECT_EQ(PullRequestProbe::findRepoRoot(worktree + u"/sub"_s), worktree);
    const auto gitDir = PullRequestProbe::resolveGitDir(worktree);
    ASSERT_TRUE(gitDir);
    // In a worktree .git is a file that leads to this folder inside the main repository. HEAD is
    // read from here, but the config with the origin lies two levels up, so originHost has to be
    // given the common folder.
    EXPECT_EQ(*gitDir, main + u"/.git/worktrees/wt"_s);
    EXPECT_EQ(PullRequestProbe::commonDir(*gitDir), main + u"/.git"_s);
    EXPECT_EQ(PullRequestProbe::currentBranch(*gitDir), u"fix/crash"_s);
    EXPECT_EQ(PullRequestProbe::originHost(PullRequestProbe::commonDir(*gitDir)), Host::github);
}

TEST(PullRequestProbeGitHub, AsksGhForTheBranchInTheRepositoryRoot)
{
    TempHome home;
    FakeTool gh(u"gh"_s);
    // Makes sure the script is the one that will be found; otherwise the test could question a
    // real gh.
    ASSERT_EQ(velk::resolveExecutable(u"gh"_s), gh.path());
    const QString root = makeRepository(home.filePath(u"app"_s), u"feature/login"_s, u"git@github.com:acme/app.git"_s);
    QDir().mkpath(root + u"/src/ui"_s);
    // The reply has a key the probe did not ask for, isDraft, which must not keep it from being
    // decoded.
    gh.reply(R"({"number": 42, "url": "https://github.com/acme/app/pull/42", "title": "Fix login", "state": "OPEN",
                 "isDraft": false})",
             0);

    EXPECT_EQ(PullRequestProbe::probeNow(root + u"/src/ui"_s).pullRequest,
              pullRequest(42, "https://github.com/acme/app/pull/42", u"Fix login"_s, Host::github));
    // The branch is named outright, so the tool answers for the branch that was read from HEAD.
    EXPECT_EQ(gh.args(), (QStringList{u"pr"_s, u"view"_s, u"feature/login"_s, u"--json"_s, u"number,url,title,state"_s}));
    // The script prints its folder with links resolved, which matches because root is a canonical
    // path.
    EXPECT_EQ(gh.environmentReport(), u"NO_COLOR=1\nGH_NO_UPDATE_NOTIFIER=1\nPWD=%1\n"_s.arg(root));
}

TEST(PullRequestProbeGitHub, ShowsOnlyOpenRequestsThatDecode)
{
    TempHome home;
    FakeTool gh(u"gh"_s);
    const QString root = makeRepository(home.filePath(u"app"_s), u"feature/login"_s, u"https://github.com/acme/app"_s);
    const auto open = pullRequest(7, "https://github.com/acme/app/pull/7", u"T"_s, Host::github);
    struct Case {
        const char* name;
        QByteArray output;
        int status;
        std::optional<PullRequestInfo> expected;
    };
    // A field left out and a field of the wrong type are different things: without a title the
    // request is shown untitled, with the number 3 as title the whole reply is refused. In the
    // same way 7.5 is not rounded and "7" is not converted. A failing exit status outweighs a
    // reply that would decode.
    const Case cases[] = {
        {"open", R"({"number":7,"url":"https://github.com/acme/app/pull/7","title":"T","state":"OPEN"})", 0, open},
        {"open in lower case", R"({"number":7,"url":"https://github.com/acme/app/pull/7","title":"T","state":"open"})", 0,
         open},
        {"no state, no title", R"({"number":7,"url":"https://github.com/acme/app/pull/7"})", 0,
         pullRequest(7, "https://github.com/acme/app/pull/7", std::nullopt, Host::github)},
        {"merged", R"({"number":7,"url":"https://github.com/acme/app/pull/7","title":"T","state":"MERGED"})", 0,
         std::nullopt},
        {"closed", R"({"number":7,"url":"https://github.com/acme/app/pull/7","title":"T","state":"CLOSED"})", 0,
         std::nullopt},
        {"failed with a valid reply", R"({"number":7,"url":"https://github.com/acme/app/pull/7"})", 1, std::nullopt},
        {"no output", "", 0, std::nullopt},
        {"only white space", " \n\t\n", 0, std::nullopt},
        {"bad JSON", "{\"number\":7,", 0, std::nullopt},
        {"number as text", R"({"number":"7","url":"https://github.com/acme/app/pull/7"})", 0, std::nullopt},
        {"fractional number", R"({"number":7.5,"url":"https://github.com/acme/app/pull/7"})", 0, std::nullopt},
        {"title of the wrong type", R"({"number":7,"url":"https://github.com/acme/app/pull/7","title":3})", 0,
         std::nullopt},
        {"not a web address", R"({"number":7,"url":"http://exa mple.com/%zz"})", 0, std::nullopt},
        {"an array", R"([{"number":7,"url":"https://github.com/acme/app/pull/7"}])", 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case asks about the same branch. That works because a lookup given no freshness
        // runs the tool again, so no answer is carried over from the case before.
        gh.reply(c.output, c.status);
        EXPECT_EQ(PullRequestProbe::probeNow(root).pullRequest, c.expected);
    }
}

TEST(PullRequestProbeGitLab, ListsMergeRequestsOfTheBranch)
{
    TempHome home;
    FakeTool glab(u"glab"_s);
    const QString root =
        makeRepository(home.filePath(u"app"_s), u"feature/login"_s, u"https://gitlab.acme.example/team/app.git"_s);
    struct Case {
        const char* name;
        QByteArray output;
        std::optional<PullRequestInfo> expected;
    };
    // Unlike gh, glab has to reply with an array. An opened request goes before one that is not,
    // wherever it stands: of 3 merged and 4 Opened, 4 is taken, in any letter case. If none is
    // opened, a closed one is still shown. The element with iid 4 and no web_url spoils the list,
    // so the valid 3 beside it is lost as well.
    const Case cases[] = {
        {"none", "[]", std::nullopt},
        {"one closed request is still shown",
         R"([{"iid":3,"web_url":"https://gitlab.acme.example/team/app/-/merge_requests/3","title":"Old","state":"closed"}])",
         pullRequest(3, "https://gitlab.acme.example/team/app/-/merge_requests/3", u"Old"_s, Host::gitlab)},
        {"the opened one wins",
         R"([{"iid":3,"web_url":"https://g.example/3","state":"merged"},{"iid":4,"web_url":"https://g.example/4","state":"Opened"}])",
         pullRequest(4, "https://g.example/4", std::nullopt, Host::gitlab)},
        {"no state counts as opened",
         R"([{"iid":3,"web_url":"https://g.example/3","state":"merged"},{"iid":5,"web_url":"https://g.example/5"}])",
         pullRequest(5, "https://g.example/5", std::nullopt, Host::gitlab)},
        {"one bad element fails all", R"([{"iid":3,"web_url":"https://g.example/3"},{"iid":4}])", std::nullopt},
        {"an object", R"({"iid":3,"web_url":"https://g.example/3"})", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        glab.reply(c.output, 0);
        EXPECT_EQ(PullRequestProbe::probeNow(root).pullRequest, c.expected);
    }
    // These are the arguments of the last case; they depend on the branch and not on the reply, so
    // one check is enough.
    EXPECT_EQ(glab.args(), (QStringList{u"mr"_s, u"list"_s, u"--source-branch"_s, u"feature/login"_s, u"--output"_s,
                                        u"json"_s}));
    EXPECT_EQ(glab.environmentReport(), u"NO_COLOR=1\nGH_NO_UPDATE_NOTIFIER=1\nPWD=%1\n"_s.arg(root));
}

TEST(PullRequestProbe, RunsNoToolForOtherHostsOrDetachedHeads)
{
    TempHome home;
    FakeTool gh(u"gh"_s);
    // A reply that would be shown, so that a run by mistake appears in the answer too and not only
    // in ran().
    gh.reply(R"({"number":1,"url":"https://github.com/a/b/pull/1"})", 0);
    const QString bitbucket = makeRepository(home.filePath(u"bb"_s), u"main"_s, u"git@bitbucket.org:a/b.git"_s);
    const QString detached = makeRepository(home.filePath(u"dh"_s), u"main"_s, u"git@github.com:a/b.git"_s);
    // HEAD now holds a commit id instead of a branch, although the origin is still on GitHub.
    git(detached, {u"checkout"_s, u"-q"_s, u"--detach"_s});
    // Only the other host stays as it is for a while; a checkout or a new repository can come any minute.
    EXPECT_EQ(PullRequestProbe::probeNow(bitbucket), (PullRequestProbe::Answer{std::nullopt, false, u"main"_s}));
    // Here the second field stays true, as the next checkout can bring a branch to ask about.
    // There is no branch to report, unlike for the other host above.
    EXPECT_EQ(PullRequestProbe::probeNow(detached), (PullRequestProbe::Answer{std::nullopt, true, std::nullopt}));
    // The home folder itself is in no repository; the repositories lie below it, and the search
    // goes only upwards.
    EXPECT_EQ(PullRequestProbe::probeNow(home.path()), (PullRequestProbe::Answer{std::nullopt, true, std::nullopt}));
    // Covers all three lookups at once, since the script leaves its arguments behind on any run.
    EXPECT_FALSE(gh.ran());
}

TEST(PullRequestProbe, AHostWhoseToolIsNotInstalledNeedNotBeAskedEveryMinute)
{
    TempHome home;
    const QString root = makeRepository(home.filePath(u"app"_s), u"main"_s, u"git@gitlab.com:a/b.git"_s);
    QTemporaryDir emptyBin;
    ScopedEnvironment environment;
    // Has to come after makeRepository, which needs PATH to find git.
    environment.set("PATH", QFile::encodeName(emptyBin.path()));
    // An empty PATH is not enough to hide a real glab, as the search also covers usual places
    // outside it. If one turns up there, the case cannot be tested on this machine.
    if (velk::resolveExecutable(u"glab"_s))
        GTEST_SKIP() << "glab is installed in one of the usual places";
    EXPECT_EQ(PullRequestProbe::probeNow(root), (PullRequestProbe::Answer{std::nullopt, false, u"main"_s}));

    FakeTool glab(u"glab"_s);
    glab.reply("[]", 0);
    // There is still no request, but with a tool that can be found the second field turns true:
    // asking again soon may now bring one.
    EXPECT_EQ(PullRequestProbe::probeNow(root), (PullRequestProbe::Answer{std::nullopt, true, u"main"_s}));
}

TEST(PullRequestProbe, AsksTheToolAgainOnlyForAnotherBranch)
{
    TempHome home;
    FakeTool gh(u"gh"_s);
    gh.reply(R"({"number":4,"url":"https://github.com/a/b/pull/4","state":"OPEN"})", 0);
    const QString root = makeRepository(home.filePath(u"app"_s), u"feature/login"_s, u"git@github.com:a/b.git"_s);

    // The second argument is the branch the caller already knows about. As it is still checked
    // out, the lookup ends before the tool and says so in the fourth field; that no request is
    // given here does not mean that there is none.
    EXPECT_EQ(PullRequestProbe::probeNow(root, u"feature/login"_s),
              (PullRequestProbe::Answer{std::nullopt, true, u"feature/login"_s, true}));
    // Must be checked before the second lookup, because what the script records stays in its
    // folder.
    EXPECT_FALSE(gh.ran());
    // A checkout since: the tool is asked about the branch now checked out.
    EXPECT_EQ(PullRequestProbe::probeNow(root, u"main"_s),
              (PullRequestProbe::Answer{pullRequest(4, "https://github.com/a/b/pull/4", std::nullopt, Host::github), true,
                                        u"feature/login"_s}));
    EXPECT_TRUE(gh.ran());
}

TEST(PullRequestProbe, LookupsAboutOneBranchAtOnceOrWithinTheirFreshnessAskTheToolOnce)
{
    TempHome home;
    FakeTool gh(u"gh"_s);
    gh.reply(R"({"number":4,"url":"https://github.com/a/b/pull/4","state":"OPEN"})", 0);
    const QString root = makeRepository(home.filePath(u"app"_s), u"main"_s, u"git@github.com:a/b.git"_s);
    const auto expected = pullRequest(4, "https://github.com/a/b/pull/4", std::nullopt, Host::github);

    // Three tabs of the repository restored at once, one in a folder below its root.
    gh.closeGate();
    QList<QFuture<PullRequestProbe::Answer>> lookups{PullRequestProbe::probe(root)};
    // One counted run means that the tool has started and is now held at the gate, so the next two
    // lookups are made while the first question is still open.
    ASSERT_TRUE(velk::test::waitUntil([&] { return gh.runs() == 1; }));
    QDir().mkpath(root + u"/src"_s);
    // The folder below the root belongs to the same repository and branch, so it has to share the
    // question as well.
    lookups << PullRequestProbe::probe(root) << PullRequestProbe::probe(root + u"/src"_s);
    gh.openGate();
    for (QFuture<PullRequestProbe::Answer>& lookup : lookups) {
        // Polling first puts a limit on the wait; result() alone would block for as long as a
        // lookup hangs.
        ASSERT_TRUE(velk::test::waitUntil([&] { return lookup.isFinished(); }, 20s));
        EXPECT_EQ(lookup.result().pullRequest, expected);
    }
    EXPECT_EQ(gh.runs(), 1) << "lookups during the question take its answer";

    // An answer still fresh for the lookup stands; one that asks for a new answer gets it.
    EXPECT_EQ(PullRequestProbe::probeNow(root, std::nullopt, 1h).pullRequest, expected);
    // The hour allowed is far longer than the test takes, so the answer from above is used and the
    // count stays at one.
    EXPECT_EQ(gh.runs(), 1);
    EXPECT_EQ(PullRequestProbe::probeNow(root).pullRequest, expected);
    // The lookup before this gave no freshness, so an earlier answer was not good enough and the
    // tool ran a second time.
    EXPECT_EQ(gh.runs(), 2);
}

TEST(PullRequestProbe, KillsAToolThatRunsPastItsTimeOut)
{
    TempHome home;
    FakeTool gh(u"gh"_s);
    // Has to be set before the lookup, since the script decides between sleeping and answering
    // while it runs.
    gh.sleepInstead();
    const QString root = makeRepository(home.filePath(u"app"_s), u"main"_s, u"git@github.com:a/b.git"_s);

    // Off the GUI thread, as the terminal session runs it.
    QFuture<PullRequestProbe::Answer> future = PullRequestProbe::probe(root);
    // The tool sleeps for 30 seconds and the wait ends after 20, so a lookup that finishes in time
    // did not simply wait for the sleep to end.
    ASSERT_TRUE(velk::test::waitUntil([&] { return future.isFinished(); }, 20s));
    EXPECT_EQ(future.result().pullRequest, std::nullopt);
    // Shows that the script got as far as sleeping. It also keeps 0 away from kill(), where it
    // would mean the test's own process group.
    ASSERT_GT(gh.pid(), 0);
    // Signal 0 sends nothing and only asks whether the process exists. A killed child that has not
    // been waited for still exists, so ESRCH means that the tool was both ended and waited for.
    EXPECT_EQ(::kill(gh.pid(), 0), -1);
    EXPECT_EQ(errno, ESRCH);
}

TEST(PullRequestProbe, ProbeRunsOffTheGuiThread)
{
    TempHome home;
    FakeTool gh(u"gh"_s);
    gh.reply(R"({"number":9,"url":"https://github.com/a/b/pull/9","state":"OPEN"})", 0);
    const QString root = makeRepository(home.filePath(u"app"_s), u"main"_s, u"git@github.com:a/b.git"_s);
    // The call hands back a future while the lookup goes on, so the answer may be read only after
    // the wait below.
    QFuture<PullRequestProbe::Answer> future = PullRequestProbe::probe(root);
    ASSERT_TRUE(velk::test::waitUntil([&] { return future.isFinished(); }));
    EXPECT_EQ(future.result().pullRequest, pullRequest(9, "https://github.com/a/b/pull/9", std::nullopt, Host::github));
}

TEST(RunCapturing, TrimsOutputAndFailsOnBadRuns)
{
    QTemporaryDir dir;
    // White space goes at both ends, not just the newline a tool puts last.
    EXPECT_EQ(velk::runCapturing(u"/bin/sh"_s, {u"-c"_s, u"printf '  hi\\n\\n'"_s}, dir.path(), 4s), u"hi"_s);
    // Octal 377 is the byte ff, which is not valid UTF-8: the run counts as failed, and no
    // replacement character is returned.
    EXPECT_EQ(velk::runCapturing(u"/bin/sh"_s, {u"-c"_s, u"printf '\\377'"_s}, dir.path(), 4s), std::nullopt);
    // The exit status decides: "out" was printed properly, but with status 3 it is dropped.
    EXPECT_EQ(velk::runCapturing(u"/bin/sh"_s, {u"-c"_s, u"echo out; echo err >&2; exit 3"_s}, dir.path(), 4s),
              std::nullopt);
    // A program that cannot be started gives the same empty result as one that fails, so callers
    // need no separate check.
    EXPECT_EQ(velk::runCapturing(dir.filePath(u"missing"_s), {}, dir.path(), 4s), std::nullopt);
    EXPECT_EQ(velk::runCapturing(u"/bin/sh"_s, {u"-c"_s, u"echo x"_s}, dir.filePath(u"no-such-folder"_s), 4s),
              std::nullopt);
    // Arguments reach the tool as they are: no shell sees them.
    EXPECT_EQ(velk::runCapturing(u"/usr/bin/printf"_s, {u"%s"_s, u"$(touch x); `id`"_s}, dir.path(), 4s),
              u"$(touch x); `id`"_s);
    // Had a shell expanded the argument, touch would have made this file in the working folder.
    EXPECT_FALSE(QFile::exists(dir.filePath(u"x"_s)));
}

// Ending the tools lasts for the rest of the process, so it runs in a process of its own.
TEST(RunCapturingDeathTest, EndingTheToolsKillsTheRunningOneAndStartsNoOther)
{
    // The threadsafe style starts the test program anew for the child instead of going on from a
    // bare fork, which suits a body that starts a thread of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Each failure has its own status: 2 when the tool did not start, 3 when the call did not
    // return or gave output, 4 when the tool still exists, 5 when another one ran afterwards.
    // _Exit runs no destructors, which matters for the future from std::async: its destructor
    // would wait for a tool that may still be running.
    EXPECT_EXIT(
        {
            QTemporaryDir dir;
            const QString pidFile = dir.filePath(u"pid"_s);
            auto running = std::async(std::launch::async, [&] {
                // The pid is written under another name and then moved, so once the file exists
                // its content is complete. exec keeps that pid for sleep. With an hour as time
                // limit and ten minutes of sleep, only endAllTools can end the run within the 60
                // seconds allowed.
                return velk::runCapturing(u"/bin/sh"_s, {u"-c"_s, u"echo $$ > pid.tmp; mv pid.tmp pid; exec sleep 600"_s},
                                          dir.path(), 1h);
            });
            if (!velk::test::waitUntil([&] { return QFile::exists(pidFile); }, 60s))
                std::_Exit(2);
            velk::endAllTools();
            if (running.wait_for(60s) != std::future_status::ready || running.get())
                std::_Exit(3);
            const pid_t tool = pid_t(readFile(pidFile).trimmed().toInt());
            if (::kill(tool, 0) == 0 || errno != ESRCH)
                std::_Exit(4);
            const bool startsNone = !velk::runCapturing(u"/bin/sh"_s, {u"-c"_s, u"touch later; echo x"_s}, dir.path(), 4s)
                                    && !QFile::exists(dir.filePath(u"later"_s));
            std::_Exit(startsNone ? 0 : 5);
        },
        ::testing::ExitedWithCode(0), "");
}
