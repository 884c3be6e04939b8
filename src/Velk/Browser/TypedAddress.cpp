/*
 * Completes typed text into a URL, choosing http or https by the host, and words a refusal for
 * addresses that name no host. refusal() builds on url(), so both judge the same completed
 * address.
 */
#include "TypedAddress.h"

#include <QHostAddress>

#include <array>
#include <utility>

using namespace Qt::StringLiterals;

namespace velk::TypedAddress {

namespace {

bool isPrivateOrLoopback(const QHostAddress& address)
{
    static const std::array<std::pair<QHostAddress, int>, 6> ranges{{
        {QHostAddress(u"127.0.0.0"_s), 8},
        {QHostAddress(u"10.0.0.0"_s), 8},
        {QHostAddress(u"172.16.0.0"_s), 12},
        {QHostAddress(u"192.168.0.0"_s), 16},
        {QHostAddress(u"::1"_s), 128},
        {QHostAddress(u"fc00::"_s), 7},
    }};
    for (const auto& [network, length] : ranges)
        if (address.isInSubnet(network, length))
            return true;
    return false;
}

// A host that usually serves plain http: a development or local network server.
bool isLocalHost(const QString& host)
{
    const QString name = host.toLower();
    if (name == u"localhost" || name.endsWith(u".localhost") || name.endsWith(u".local"))
        return true;
    QHostAddress address;
    // setAddress fails for a name that is no IP address, so ordinary host names are not local.
    return address.setAddress(name) && isPrivateOrLoopback(address);
}

} // namespace

std::optional<QUrl> url(const QString& typed)
{
    QString address = typed.trimmed();
    if (address.isEmpty())
        return std::nullopt;
    if (!address.contains(u"://"_s)) {
        const QUrl plain(u"http://"_s + address, QUrl::StrictMode);
        address.prepend(plain.isValid() && isLocalHost(plain.host()) ? u"http://"_s : u"https://"_s);
    }
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

std::optional<QString> refusal(const QString& typed)
{
    const std::optional<QUrl> address = url(typed);
    // Text that forms no address gets no wording here, so an empty answer alone does not mean that
    // url() succeeded.
    if (!address)
        return std::nullopt;
    const QString scheme = address->scheme().toLower();
    if ((scheme == u"http" || scheme == u"https") && address->host().isEmpty())
        return u"Cannot open %1: the address has no host."_s.arg(typed.trimmed());
    return std::nullopt;
}

} // namespace velk::TypedAddress
