/*
 * Turns a symbol name into a tinted image. render() looks in a process-wide cache first; on a miss
 * it resolves the name to a resource path, rasterises the SVG there and stores the result. The
 * cache is guarded by a mutex, which is not held while drawing.
 */
#include "SymbolImage.h"

#include <QCache>
#include <QFile>
#include <QHash>
#include <QMutex>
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
        // If the table can't be opened it stays empty for the life of the process, and every name
        // is looked up under ":/icons/".
        if (!file.open(QIODevice::ReadOnly))
            return names;
        const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
        for (auto entry = object.begin(); entry != object.end(); ++entry)
            names.insert(entry.key(), entry.value().toString());
        return names;
    }();
    return table;
}

// Buttons over a terminal repaint with every frame of its output: each drawing is parsed and
// rasterised once per name, size, colour and pixel ratio, then reused. Bounded by pixels held.
constexpr int cachedPixels = 1 << 20;

// Even a lookup needs the lock, because QCache::object() updates the order of last use.
struct RenderCache {
    QMutex mutex;
    QCache<QString, QImage> images{cachedPixels};
};

RenderCache& renderCache()
{
    static RenderCache cache;
    return cache;
}

QString cacheKey(const QString& symbolName, QSize size, const QColor& colour, qreal devicePixelRatio)
{
    // For example, "bell" at 16 by 16 in opaque red at ratio 2 gives "bell|16x16|ffff0000|2".
    return u"%1|%2x%3|%4|%5"_s.arg(symbolName)
        .arg(size.width())
        .arg(size.height())
        .arg(colour.rgba64().toArgb32(), 8, 16)
        .arg(devicePixelRatio);
}

QImage rasterise(const QString& path, QSize size, const QColor& colour, qreal devicePixelRatio)
{
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        return {};
    // Sized in device pixels: 16 by 16 at ratio 1.5 gives 24 by 24.
    QImage image(size * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(image.size())));
    // SourceIn keeps the alpha already drawn and replaces the colour, so the SVG's own colours
    // don't matter.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), colour);
    painter.end();
    // Set only after drawing; set earlier, it would scale the painter's coordinates, and the
    // target rectangle above is already in device pixels.
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
}

} // namespace

QString SymbolImage::resourcePath(const QString& symbolName)
{
    // A name in the table is not retried under ":/icons/" when its Lucide file is absent.
    const auto lucide = lucideTable().constFind(symbolName);
    const QString path = lucide != lucideTable().constEnd() ? u":/symbols/lucide/"_s + *lucide + u".svg"_s
                                                            : u":/icons/"_s + symbolName + u".svg"_s;
    return QFile::exists(path) ? path : QString();
}

QImage SymbolImage::render(const QString& symbolName, QSize size, const QColor& colour, qreal devicePixelRatio)
{
    if (size.isEmpty())
        return {};
    const QString key = cacheKey(symbolName, size, colour, devicePixelRatio);
    RenderCache& cache = renderCache();
    {
        const QMutexLocker lock(&cache.mutex);
        // Copied while locked, since the cache owns the object and another thread's insert may
        // delete it.
        if (const QImage* cached = cache.images.object(key))
            return *cached;
    }
    const QString path = resourcePath(symbolName);
    if (path.isEmpty())
        return {};
    QImage image = rasterise(path, size, colour, devicePixelRatio);
    if (image.isNull())
        return image;
    const QMutexLocker lock(&cache.mutex);
    // The cost is the pixel count, capped because QCache discards an object costing more than its
    // limit. A 2048 by 1024 image counts as 1048576 instead of 2097152, so it is kept and pushes
    // out all others.
    cache.images.insert(key, new QImage(image), int(std::min<qint64>(cachedPixels, qint64(image.width()) * image.height())));
    return image;
}

qreal SymbolImage::targetPixelRatio(QPainter& painter)
{
    // The engine's device is asked first, as it is the real target when a widget's painting is
    // redirected.
    const QPaintEngine* engine = painter.paintEngine();
    const QPaintDevice* device = engine && engine->paintDevice() ? engine->paintDevice() : painter.device();
    return device ? device->devicePixelRatioF() : 1.0;
}

} // namespace velk
