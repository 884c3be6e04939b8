#pragma once

#include <QString>
#include <QStringView>
#include <QUrl>

#include <optional>

namespace velk {

// The open pull or merge request of the branch checked out in a terminal's folder.
struct PullRequestInfo {
    enum class Host { github, gitlab };

    int number = 0;
    QUrl url;
    std::optional<QString> title;
    Host host = Host::github;

    friend bool operator==(const PullRequestInfo&, const PullRequestInfo&) = default;
};

QString toString(PullRequestInfo::Host host);
std::optional<PullRequestInfo::Host> pullRequestHostFromString(QStringView text);

} // namespace velk
