#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace velk {

// What the installation says about the Yarrow service, rather than the user: its public endpoint (used
// when the command-line login names none), its web address (where tokens are made) and the fixed
// prefix of its personal access tokens. An installation without an endpoint can still reach the service
// through a command-line login that names one.
struct YarrowDeployment {
    QString baseURL;
    // Empty: the endpoint's own address.
    QString webURL;
    QString tokenPrefix;

    // VELK_YARROW_BASE_URL, VELK_YARROW_WEB_URL and VELK_YARROW_TOKEN_PREFIX; absent variables give empty texts.
    static YarrowDeployment fromEnvironment();

    // The endpoint when it is a usable absolute URL.
    std::optional<QUrl> endpoint() const;
    // Where the user makes a personal access token; empty without a web address or endpoint.
    QString tokenPageAddress() const;
};

} // namespace velk
