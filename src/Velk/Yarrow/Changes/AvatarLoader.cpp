/*
 * Answers from memory and turns the first request for an address into a download. An address moves
 * from m_pending to m_images when its reply finishes, and a null image there records a failure.
 * Only a success emits loaded, the cue to ask again.
 */
#include "AvatarLoader.h"

#include <QNetworkReply>
#include <QNetworkRequest>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

constexpr qint64 largestAvatar = 1024 * 1024;
constexpr int avatarTimeoutMs = 30000;

} // namespace

AvatarLoader::AvatarLoader() = default;

AvatarLoader& AvatarLoader::shared()
{
    // Never deleted, so the network manager is not torn down during static destruction, after the
    // application object has gone.
    static AvatarLoader* loader = new AvatarLoader;
    return *loader;
}

std::optional<QImage> AvatarLoader::image(const QUrl& url)
{
    const auto found = m_images.constFind(url);
    if (found != m_images.constEnd())
        return found->isNull() ? std::nullopt : std::optional(*found);
    if (m_pending.contains(url))
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != u"http"_s && scheme != u"https"_s) {
        m_images.insert(url, QImage());
        return std::nullopt;
    }
    m_pending.insert(url);
    QNetworkRequest request(url);
    request.setTransferTimeout(avatarTimeoutMs);
    QNetworkReply* reply = m_network.get(request);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        // The total is -1 when the length is unknown, so the received bytes are checked too;
        // abort() ends in finished with an error, which stores the null image.
        if (received > largestAvatar || total > largestAvatar)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, url] {
        reply->deleteLater();
        QImage image;
        if (reply->error() == QNetworkReply::NoError)
            image.loadFromData(reply->readAll());
        m_pending.remove(url);
        m_images.insert(url, image);
        if (!image.isNull())
            Q_EMIT loaded(url);
    });
    return std::nullopt;
}

} // namespace velk
