/*
 * Paints a filled circle, then either the loader's image clipped to it or the login's initial. The
 * loader is shared, so its loaded signal arrives for other avatars' addresses too, and only a
 * match repaints this one.
 */
#include "AuthorAvatar.h"

#include "AvatarLoader.h"
#include "ChangesCardText.h"
#include "ChangesLook.h"

#include <QPainter>
#include <QPainterPath>

namespace velk {

AuthorAvatar::AuthorAvatar(const std::optional<QString>& login, const std::optional<QUrl>& avatarURL, QWidget* parent)
    : QWidget(parent)
    , m_login(login)
    , m_url(avatarURL)
{
    setFixedSize(side, side);
    if (m_url)
        connect(&AvatarLoader::shared(), &AvatarLoader::loaded, this, [this](const QUrl& url) {
            if (url == m_url)
                update();
        });
}

void AuthorAvatar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath circle;
    circle.addEllipse(QRectF(rect()));
    painter.fillPath(circle, changesLook::colour(*this, Palette::cardBackground()));
    if (m_url) {
        if (const auto image = AvatarLoader::shared().image(*m_url)) {
            // Filled and centred: the excess beyond the square is cut off by the circle.
            const QSize scaled = image->size().scaled(size() * devicePixelRatioF(), Qt::KeepAspectRatioByExpanding);
            // Scaled in device pixels for sharpness, then placed in logical ones. At ratio 2, a
            // 40x20 image becomes 72x36 device pixels, drawn 36x18 at x = -9, so 9 px fall outside
            // on each side.
            const QImage fitted = image->scaled(scaled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            painter.setClipPath(circle);
            const QRectF target((width() - scaled.width() / devicePixelRatioF()) / 2,
                                (height() - scaled.height() / devicePixelRatioF()) / 2,
                                scaled.width() / devicePixelRatioF(), scaled.height() / devicePixelRatioF());
            painter.drawImage(target, fitted);
        }
        // With an address set, the initial is never drawn, not even while the image is absent.
        return;
    }
    if (!m_login)
        return;
    painter.setFont(changesLook::systemFont(10, QFont::DemiBold));
    painter.setPen(changesLook::colour(*this, Palette::textSecondary()));
    painter.drawText(rect(), Qt::AlignCenter, ChangesCardText::initial(*m_login));
}

} // namespace velk
