#pragma once

#include <Velk/Sessions/PullRequestInfo.h>

#include <QByteArrayView>
#include <QFuture>
#include <QList>
#include <QString>

#include <chrono>

#include <optional>

namespace velk {

// Finds the open pull request (GitHub) or merge request (GitLab) of the branch checked out in a
// folder: reads the repository's own files under .git for the branch and the origin's host, then
// asks gh or glab, killed after 4 s. The tool is asked once at a time about one branch of one
// repository: a lookup while it is being asked takes its answer, as does one that finds an answer
// younger than it wants (several tabs of a repository restored at once ask one question). Every
// problem gives no result and is not logged. The steps block on files and on the tool, so they run on
// the probe's own threads.
class PullRequestProbe {
public:
    // What gh prints for one pull request.
    struct GHResponse {
        int number = 0;
        QString url;
        std::optional<QString> title;
        std::optional<QString> state;

        friend bool operator==(const GHResponse&, const GHResponse&) = default;
    };

    // One element of the array glab prints.
    struct GLResponse {
        int iid = 0;
        QString webUrl;
        std::optional<QString> title;
        std::optional<QString> state;

        friend bool operator==(const GLResponse&, const GLResponse&) = default;
    };

    // What a lookup found, and whether the next minute could answer differently: not while the
    // origin is on neither host or the host's tool is not installed.
    struct Answer {
        std::optional<PullRequestInfo> pullRequest;
        bool canChangeSoon = true;
        // The branch checked out, when there is one.
        std::optional<QString> branch;
        // The branch was the one the caller had already asked about: the tool was not asked, and
        // the caller's answer for that branch still stands.
        bool sameBranch = false;

        friend bool operator==(const Answer&, const Answer&) = default;
    };

    PullRequestProbe() = delete;

    // Runs probeNow off the GUI thread; the future never fails. Runs for different folders overlap.
    // An answer the tool gives after this call counts as fresh, however long the run waited to start.
    static QFuture<Answer> probe(const QString& cwd, const std::optional<QString>& askedBranch = std::nullopt,
                                 std::chrono::milliseconds freshFor = {});
    // Given `askedBranch`, stops short of the tool when that branch is still checked out. The tool's
    // answer about the branch given within the last `freshFor` is taken instead of asking again.
    static Answer probeNow(const QString& cwd, const std::optional<QString>& askedBranch = std::nullopt,
                           std::chrono::milliseconds freshFor = {});

    // The nearest folder at or above `from` that holds a ".git" entry; "/" itself is never looked at.
    static std::optional<QString> findRepoRoot(const QString& from);
    // The ".git" folder, or the folder a ".git" file names with "gitdir:" (worktrees, submodules).
    static std::optional<QString> resolveGitDir(const QString& repoRoot);
    // Where a linked worktree keeps the shared config: "commondir", else the git folder itself.
    static QString commonDir(const QString& gitDir);
    static std::optional<QString> currentBranch(const QString& gitDir);
    static std::optional<PullRequestInfo::Host> originHost(const QString& commonDir);
    static std::optional<PullRequestInfo> queryGitHub(const QString& repoRoot, const QString& branch);
    static std::optional<PullRequestInfo> queryGitLab(const QString& repoRoot, const QString& branch);
    // Asks the host's tool about the branch, or takes the answer of a question about it on its way or
    // given at `notBefore` or later. Thread-safe.
    static std::optional<PullRequestInfo> askToolOnce(const QString& repoRoot, const QString& branch,
                                                      PullRequestInfo::Host host,
                                                      std::chrono::steady_clock::time_point notBefore);

    static std::optional<GHResponse> decodeGHResponse(QByteArrayView json);
    static std::optional<QList<GLResponse>> decodeGLResponses(QByteArrayView json);
    // Expands a leading "~" and removes ".", ".." and doubled slashes, without touching the disk.
    static QString standardizePath(const QString& path);

private:
    static Answer lookUp(const QString& cwd, const std::optional<QString>& askedBranch,
                         std::chrono::steady_clock::time_point notBefore);
};

} // namespace velk
