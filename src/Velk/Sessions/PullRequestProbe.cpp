/*
 * Finds the open pull or merge request for the branch checked out in a folder. lookUp() walks from
 * the folder to its repository, reads the branch from HEAD and the host from the config's origin
 * remote, and only then runs gh or glab, since reading files costs far less than starting a tool.
 * askToolOnce() stands between the two: it shares one table of answers among the threads, so
 * lookups of the same repository and branch wait for one run or reuse a recent answer. Failures
 * along the way end in an empty result, not an error.
 */
#include "PullRequestProbe.h"

#include "ResolveExecutable.h"
#include "RunCapturing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QStringDecoder>
#include <QThreadPool>
#include <QWaitCondition>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace velk {

namespace {

constexpr auto toolTimeout = 4s;
// Each run may block up to the tool's time-out, so probes get threads of their own instead of
// holding Qt's global pool, which the rest of the application shares.
constexpr int probeThreads = 8;
constexpr QStringView branchRefPrefix = u"ref: refs/heads/";
constexpr QStringView gitHubHost = u"github.com";
constexpr QStringView gitLabHost = u"gitlab.com";
// Matches hosts under another domain whose name has this label, such as gitlab.example.org.
constexpr QStringView gitLabLabel = u"gitlab.";

// Never destroyed: a lookup waiting on a folder that does not answer would hold up the process's
// end, which ends the thread by itself; the tools are killed as the application quits.
QThreadPool* probePool()
{
    static auto* pool = [] {
        auto* made = new QThreadPool;
        made->setMaxThreadCount(probeThreads);
        return made;
    }();
    return pool;
}

std::optional<QString> readUtf8(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Stateless makes a sequence cut off at the end an error instead of keeping it for a next
    // call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Storing into a QString runs the conversion, which decode() alone puts off; hasError() means
    // something only after that.
    QString text = decoder.decode(file.readAll());
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QString trimSpacesAndTabs(QStringView text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && (text[start] == u' ' || text[start] == u'\t'))
        ++start;
    while (end > start && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    return text.sliced(start, end - start).toString();
}

bool isAbsolute(QStringView path)
{
    return path.startsWith(u'/') || path.startsWith(u'~');
}

// "/a/b" gives "/a", "/a" gives "/", and a name without a slash gives an empty string, which ends
// the walk in findRepoRoot().
QString parentFolder(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0)
        return {};
    return slash == 0 ? u"/"_s : path.left(slash);
}

std::optional<int> integerField(const QJsonObject& object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return std::nullopt;
    // JSON numbers arrive as doubles: 12.0 is accepted, 12.5 is not. The range is checked before
    // the cast, because converting a double that does not fit an int is undefined.
    const double number = value.toDouble();
    if (number != std::trunc(number) || number < std::numeric_limits<int>::min()
        || number > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(number);
}

// An absent or null optional string is fine; any other type fails the whole decoding.
bool optionalStringField(const QJsonObject& object, QLatin1StringView key, std::optional<QString>& into)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isString())
        return false;
    into = value.toString();
    return true;
}

// The number and the address are required, the title and the state optional. A missing or mistyped
// required field rejects the element.
std::optional<PullRequestProbe::GLResponse> decodeGLResponse(const QJsonValue& element)
{
    if (!element.isObject())
        return std::nullopt;
    const QJsonObject object = element.toObject();
    PullRequestProbe::GLResponse response;
    const auto iid = integerField(object, "iid"_L1);
    const QJsonValue webUrl = object.value("web_url"_L1);
    if (!iid || !webUrl.isString() || !optionalStringField(object, "title"_L1, response.title)
        || !optionalStringField(object, "state"_L1, response.state))
        return std::nullopt;
    response.iid = *iid;
    response.webUrl = webUrl.toString();
    return response;
}

// Checks the form only, not the scheme; PullRequestBadge::openInBrowser() checks that before
// opening the page.
std::optional<QUrl> validUrl(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (text.isEmpty() || !url.isValid())
        return std::nullopt;
    return url;
}

} // namespace

QFuture<PullRequestProbe::Answer> PullRequestProbe::probe(const QString& cwd, const std::optional<QString>& askedBranch,
                                                          std::chrono::milliseconds freshFor)
{
    // Taken when the call is made, not when a thread picks it up, so an answer that arrives while
    // this probe is queued still counts as fresh.
    const auto notBefore = std::chrono::steady_clock::now() - freshFor;
    return QtConcurrent::run(probePool(), [cwd, askedBranch, notBefore] { return lookUp(cwd, askedBranch, notBefore); });
}

PullRequestProbe::Answer PullRequestProbe::probeNow(const QString& cwd, const std::optional<QString>& askedBranch,
                                                    std::chrono::milliseconds freshFor)
{
    return lookUp(cwd, askedBranch, std::chrono::steady_clock::now() - freshFor);
}

// Blocks on files and possibly on the tool. Once the branch is known, each answer carries it, even
// when no request can be looked up.
PullRequestProbe::Answer PullRequestProbe::lookUp(const QString& cwd, const std::optional<QString>& askedBranch,
                                                  std::chrono::steady_clock::time_point notBefore)
{
    const auto root = findRepoRoot(cwd);
    if (!root)
        return {};
    const auto gitDir = resolveGitDir(*root);
    if (!gitDir)
        return {};
    // A linked worktree has its own HEAD but shares the main repository's config.
    const auto branch = currentBranch(*gitDir);
    if (!branch)
        return {};
    // The caller has already asked about this branch, so neither the config nor the tool is
    // touched. Without an asked branch this is never equal, since the branch is known here.
    if (branch == askedBranch)
        return {std::nullopt, true, branch, true};
    const auto host = originHost(commonDir(*gitDir));
    if (!host)
        return {std::nullopt, false, branch};
    // Tells a tool that is not installed apart from one that found no request. The query resolves
    // the path again for itself.
    if (!resolveExecutable(*host == PullRequestInfo::Host::github ? u"gh"_s : u"glab"_s))
        return {std::nullopt, false, branch};
    return {askToolOnce(*root, *branch, *host, notBefore), true, branch};
}

// Returns the stored answer if it was given at notBefore or later, otherwise runs the tool. For an
// answer given at second 100 and a freshness of 60 seconds, a lookup at 130 reuses it (notBefore
// 70) and one at 170 asks again (notBefore 110). A run that found nothing or failed is stored the
// same way.
std::optional<PullRequestInfo> PullRequestProbe::askToolOnce(const QString& repoRoot, const QString& branch,
                                                             PullRequestInfo::Host host,
                                                             std::chrono::steady_clock::time_point notBefore)
{
    struct Question {
        bool asking = false;
        std::optional<PullRequestInfo> answer;
        std::optional<std::chrono::steady_clock::time_point> answeredAt;
    };
    static QMutex mutex;
    static QWaitCondition answered;
    static std::map<std::pair<QString, QString>, Question> questions;

    QMutexLocker lock(&mutex);
    // The reference stays valid while the lock is released: a std::map does not move its entries
    // when others are added, and none are removed here. An entry must not be erased while its
    // question is being asked.
    Question& question = questions[{repoRoot, branch}];
    // A question already on its way answers this lookup too: the tool is not asked twice at once.
    bool joined = false;
    while (question.asking) {
        // Releases the mutex while waiting. The condition serves all questions, so a wake-up may
        // be for another one and the loop checks this question again.
        answered.wait(&mutex);
        joined = true;
    }
    // A lookup that waited takes the answer whatever its age, so a row of waiters does not start
    // one run after another.
    if (joined || (question.answeredAt && *question.answeredAt >= notBefore))
        return question.answer;
    question.asking = true;
    // The tool may take seconds; without the unlock, lookups for other repositories would wait for
    // it too. The asking flag keeps this question reserved meanwhile.
    lock.unlock();
    auto answer = host == PullRequestInfo::Host::github ? queryGitHub(repoRoot, branch) : queryGitLab(repoRoot, branch);
    lock.relock();
    question.asking = false;
    question.answer = answer;
    question.answeredAt = std::chrono::steady_clock::now();
    // Wakes all waiters, since waking just one could pick a thread that waits for another
    // question.
    answered.wakeAll();
    return answer;
}

// Expands "~" and "~/..." to the home folder, then removes "." and ".." by text alone, without
// following links. "~name" is not expanded.
QString PullRequestProbe::standardizePath(const QString& path)
{
    if (path == u"~" || path.startsWith(u"~/"))
        return QDir::cleanPath(QDir::homePath() + path.mid(1));
    return QDir::cleanPath(path);
}

std::optional<QString> PullRequestProbe::findRepoRoot(const QString& from)
{
    // Climbs until a folder holds ".git", either a folder or a file. The root folder itself is not
    // tested, and an empty path ends the search at once.
    for (QString path = standardizePath(from); !path.isEmpty() && path != u"/"; path = parentFolder(path)) {
        if (QFileInfo::exists(path + u"/.git"))
            return path;
    }
    return std::nullopt;
}

std::optional<QString> PullRequestProbe::resolveGitDir(const QString& repoRoot)
{
    const QString candidate = repoRoot + u"/.git";
    const QFileInfo info(candidate);
    if (!info.exists())
        return std::nullopt;
    if (info.isDir())
        return candidate;
    // In a linked worktree ".git" is a file that names the real folder.
    const auto text = readUtf8(candidate);
    if (!text)
        return std::nullopt;
    for (QStringView line : QStringView(*text).split(u'\n')) {
        const QString trimmed = trimSpacesAndTabs(line);
        if (!trimmed.startsWith(u"gitdir:"))
            continue;
        const QString target = trimSpacesAndTabs(QStringView(trimmed).sliced(7));
        if (isAbsolute(target))
            return target;
        // A relative target counts from the repository root: in /w/a, "../main/.git/worktrees/a"
        // becomes /w/main/.git/worktrees/a.
        return standardizePath(repoRoot + u'/' + target);
    }
    return std::nullopt;
}

// A linked worktree's folder has a "commondir" file, usually "../..", which leads from
// /w/main/.git/worktrees/a to /w/main/.git. Without that file the folder is its own common one.
QString PullRequestProbe::commonDir(const QString& gitDir)
{
    const auto text = readUtf8(gitDir + u"/commondir");
    if (!text)
        return gitDir;
    const QString value = text->trimmed();
    if (isAbsolute(value))
        return value;
    return standardizePath(gitDir + u'/' + value);
}

std::optional<QString> PullRequestProbe::currentBranch(const QString& gitDir)
{
    const auto text = readUtf8(gitDir + u"/HEAD");
    if (!text)
        return std::nullopt;
    const QString head = text->trimmed();
    // A detached HEAD holds a commit hash instead of a reference, so it has no branch to ask
    // about.
    if (!head.startsWith(branchRefPrefix))
        return std::nullopt;
    // Everything after the prefix is kept, so "refs/heads/feature/x" gives "feature/x".
    const QString branch = head.sliced(branchRefPrefix.size());
    // The branch becomes an argument of gh and glab; git never makes a branch that starts with
    // "-", so a HEAD that names one was written by hand and could smuggle in an option.
    if (branch.isEmpty() || branch.startsWith(u'-'))
        return std::nullopt;
    return branch;
}

std::optional<PullRequestInfo::Host> PullRequestProbe::originHost(const QString& commonDir)
{
    const auto text = readUtf8(commonDir + u"/config");
    if (!text)
        return std::nullopt;
    bool inOrigin = false;
    for (QStringView line : QStringView(*text).split(u'\n')) {
        const QString lower = trimSpacesAndTabs(line).toLower();
        if (lower.startsWith(u'[')) {
            // Each section header sets this anew, so addresses of other remotes are passed over.
            inOrigin = lower.contains(u"remote \"origin\"");
            continue;
        }
        if (!inOrigin || !lower.startsWith(u"url"))
            continue;
        if (lower.contains(gitHubHost))
            return PullRequestInfo::Host::github;
        if (lower.contains(gitLabHost) || lower.contains(gitLabLabel))
            return PullRequestInfo::Host::gitlab;
        // The first address of origin decides; on an unknown host the search stops there.
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<PullRequestInfo> PullRequestProbe::queryGitHub(const QString& repoRoot, const QString& branch)
{
    const auto gh = resolveExecutable(u"gh"_s);
    if (!gh)
        return std::nullopt;
    // Runs in the repository so that gh can tell from its remotes which project is meant. The
    // fields asked for are the ones decodeGHResponse() reads.
    const auto output =
        runCapturing(*gh, {u"pr"_s, u"view"_s, branch, u"--json"_s, u"number,url,title,state"_s}, repoRoot, toolTimeout);
    if (!output)
        return std::nullopt;
    const auto response = decodeGHResponse(output->toUtf8());
    if (!response)
        return std::nullopt;
    const auto url = validUrl(response->url);
    if (!url)
        return std::nullopt;
    // Closed and merged requests are not shown; a reply without a state is taken as open.
    if (response->state && response->state->toUpper() != u"OPEN")
        return std::nullopt;
    return PullRequestInfo{response->number, *url, response->title, PullRequestInfo::Host::github};
}

std::optional<PullRequestInfo> PullRequestProbe::queryGitLab(const QString& repoRoot, const QString& branch)
{
    const auto glab = resolveExecutable(u"glab"_s);
    if (!glab)
        return std::nullopt;
    const auto output = runCapturing(
        *glab, {u"mr"_s, u"list"_s, u"--source-branch"_s, branch, u"--output"_s, u"json"_s}, repoRoot, toolTimeout);
    if (!output)
        return std::nullopt;
    const auto responses = decodeGLResponses(output->toUtf8());
    // An empty list is a valid reply: the branch has no merge request.
    if (!responses || responses->isEmpty())
        return std::nullopt;
    // The open request wins; failing that, the first one listed is shown whatever its state.
    const auto open = std::find_if(responses->begin(), responses->end(), [](const GLResponse& response) {
        // As with GitHub, a missing state counts as open, but GitLab's word for it is "opened".
        return !response.state || response.state->toLower() == u"opened";
    });
    const GLResponse& chosen = open != responses->end() ? *open : responses->first();
    const auto url = validUrl(chosen.webUrl);
    if (!url)
        return std::nullopt;
    return PullRequestInfo{chosen.iid, *url, chosen.title, PullRequestInfo::Host::gitlab};
}

std::optional<PullRequestProbe::GHResponse> PullRequestProbe::decodeGHResponse(QByteArrayView json)
{
    // Malformed JSON gives a null document, which the object check below turns away too.
    const QJsonDocument document = QJsonDocument::fromJson(json.toByteArray());
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    GHResponse response;
    const auto number = integerField(object, "number"_L1);
    const QJsonValue url = object.value("url"_L1);
    if (!number || !url.isString() || !optionalStringField(object, "title"_L1, response.title)
        || !optionalStringField(object, "state"_L1, response.state))
        return std::nullopt;
    response.number = *number;
    response.url = url.toString();
    return response;
}

std::optional<QList<PullRequestProbe::GLResponse>> PullRequestProbe::decodeGLResponses(QByteArrayView json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json.toByteArray());
    if (!document.isArray())
        return std::nullopt;
    QList<GLResponse> responses;
    for (const QJsonValue& element : document.array()) {
        const auto response = decodeGLResponse(element);
        // One unreadable element rejects the whole list, so no request is chosen from a partly
        // understood reply.
        if (!response)
            return std::nullopt;
        responses.append(*response);
    }
    return responses;
}

} // namespace velk
