/*
 * Reads the service's addresses from the environment and checks or derives URLs on each call,
 * keeping the raw texts unchanged.
 */
#include "YarrowDeployment.h"

using namespace Qt::StringLiterals;

namespace velk {

YarrowDeployment YarrowDeployment::fromEnvironment()
{
    return YarrowDeployment{qEnvironmentVariable("VELK_YARROW_BASE_URL"), qEnvironmentVariable("VELK_YARROW_WEB_URL"),
                            qEnvironmentVariable("VELK_YARROW_TOKEN_PREFIX")};
}

std::optional<QUrl> YarrowDeployment::endpoint() const
{
    const QUrl url(baseURL.trimmed(), QUrl::StrictMode);
    // A text such as "host/path" without a scheme parses as relative and is rejected.
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

QString YarrowDeployment::tokenPageAddress() const
{
    QString web = webURL.trimmed();
    if (web.isEmpty()) {
        const auto url = endpoint();
        if (!url)
            return {};
        // Scheme, host and port stay: an endpoint on port 8443 with path /v1 keeps the port and
        // loses /v1.
        web = url->adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
    }
    // Removes every trailing slash, so the joined path starts with exactly one.
    while (web.endsWith(u'/'))
        web.chop(1);
    return web + u"/settings/personal-access-tokens"_s;
}

} // namespace velk
