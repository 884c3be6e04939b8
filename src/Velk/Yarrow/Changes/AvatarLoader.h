#pragma once

#include <QHash>
#include <QImage>
#include <QNetworkAccessManager>
#include <QObject>
#include <QSet>
#include <QUrl>

#include <optional>

namespace velk {

// Fetches author avatars for the Changes screens, once per address for the life of the process:
// every row showing the same author shares one download and one image. Only web addresses are
// fetched, and an answer larger than 1 MiB or not an image counts as a failure, which is kept too
// (the placeholder stays). GUI thread.
class AvatarLoader : public QObject {
    Q_OBJECT
public:
    static AvatarLoader& shared();

    // The image when it has arrived; otherwise starts fetching it (once) and answers nothing.
    std::optional<QImage> image(const QUrl& url);

Q_SIGNALS:
    void loaded(const QUrl& url);

private:
    AvatarLoader();

    QNetworkAccessManager m_network;
    QHash<QUrl, QImage> m_images;
    QSet<QUrl> m_pending;
};

} // namespace velk
