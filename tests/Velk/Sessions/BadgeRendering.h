#pragma once

#include <Velk/Shell/Appearance.h>

#include <QDir>
#include <QImage>
#include <QPalette>
#include <QWidget>

namespace velk::test {

// Renders a widget offscreen on a window colour of the given appearance, and keeps a copy as PNG
// under "badges/" in the working folder so the look can be checked by eye.
inline QImage renderBadge(QWidget& badge, Appearance appearance, const QString& name)
{
    QPalette palette = badge.palette();
    palette.setColor(QPalette::Window, appearance == Appearance::dark ? QColor(0x1c, 0x1c, 0x1e) : QColor(0xf4, 0xf4, 0xf2));
    badge.setPalette(palette);
    badge.setAutoFillBackground(true);
    const qreal scale = 8;
    QImage image(badge.size() * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(palette.color(QPalette::Window));
    badge.render(&image);
    QDir().mkpath(QStringLiteral("badges"));
    image.save(QStringLiteral("badges/%1-%2.png").arg(name, appearance == Appearance::dark ? QStringLiteral("dark")
                                                                                            : QStringLiteral("light")));
    return image;
}

} // namespace velk::test
