/*
 * Converts a request's host to its text name and back; the two functions must use the same names.
 */
#include "PullRequestInfo.h"

using namespace Qt::StringLiterals;

namespace velk {

QString toString(PullRequestInfo::Host host)
{
    switch (host) {
    case PullRequestInfo::Host::github: return u"github"_s;
    case PullRequestInfo::Host::gitlab: return u"gitlab"_s;
    }
    return {};
}

// Matches exactly, case included; other text gives no host.
std::optional<PullRequestInfo::Host> pullRequestHostFromString(QStringView text)
{
    if (text == u"github")
        return PullRequestInfo::Host::github;
    if (text == u"gitlab")
        return PullRequestInfo::Host::gitlab;
    return std::nullopt;
}

} // namespace velk
