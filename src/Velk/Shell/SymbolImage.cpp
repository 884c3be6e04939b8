#include "SymbolImage.h"

#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPaintEngine>
#include <QPainter>
#include <QSvgRenderer>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

// Symbol name → Lucide icon name, read once from the bundled table.
const QHash<QString, QString>& lucideTable()
{
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> names;
        QFile file(u":/symbols/symbols.json"_s);
        if (!file.open(QIODevice::ReadOnly))
            return names;
        const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
        for (auto entry = object.begin(); entry != object.end(); ++entry)
            names.insert(entry.key(), entry.value().toString());
        return names;
    }();
    return table;
}

} // namespace

QString SymbolImage::resourcePath(const QString& symbolName)
{
    const auto lucide = lucideTable().constFind(symbolName);
    const QString path = lucide != lucideTable().constEnd() ? u":/symbols/lucide/"_s + *lucide + u".svg"_s
                                                            : u":/icons/"_s + symbolName + u".svg"_s;
    return QFile::exists(path) ? path : QString();
}

QImage SymbolImage::render(const QString& symbolName, QSize size, const QColor& colour, qreal devicePixelRatio)
{
    const QString path = resourcePath(symbolName);
    if (path.isEmpty() || size.isEmpty())
        return {};
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        return {};
    QImage image(size * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(image.size())));
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), colour);
    painter.end();
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
}

qreal SymbolImage::targetPixelRatio(QPainter& painter)
{
    const QPaintEngine* engine = painter.paintEngine();
    const QPaintDevice* device = engine && engine->paintDevice() ? engine->paintDevice() : painter.device();
    return device ? device->devicePixelRatioF() : 1.0;
}

} // namespace velk
