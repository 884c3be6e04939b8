/*
 * Keeps payloads as single files in one folder and clears out entries that have grown old.
 * handle() passes each payload to archive(), which writes it under a fresh name from
 * archiveName(). pruneOldPayloads() walks the same folder and goes by modification time, not by
 * the time in the name.
 */
#include "MetricKitCollector.h"

#include <Velk/AgentChannel/RunFolder.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QUuid>

#include <chrono>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

Q_LOGGING_CATEGORY(lcMetricKit, "com.velk.app.metrickit", QtInfoMsg)

constexpr auto retention = std::chrono::seconds(2'592'000);

QString archiveName(QStringView kind)
{
    // Windows allows no colon in a file name, so 10:20:30Z becomes 10-20-30Z. Two reports of the
    // same second are told apart by the UUID part.
    const QString timestamp = QDateTime::currentDateTimeUtc().toString(Qt::ISODate).replace(u':', u'-');
    const QString suffix = QUuid::createUuid().toString(QUuid::WithoutBraces).left(8).toUpper();
    return kind + u'-' + timestamp + u'-' + suffix + u".json"_s;
}

} // namespace

MetricKitCollector::MetricKitCollector(QString folder)
    : m_folder(std::move(folder))
{
    QDir().mkpath(m_folder);
}

MetricKitCollector& MetricKitCollector::shared()
{
    static MetricKitCollector collector(defaultFolder());
    return collector;
}

QString MetricKitCollector::defaultFolder()
{
    return velkDataPath() + u"/MetricKit"_s;
}

void MetricKitCollector::handle(const QList<QByteArray>& payloads) const
{
    for (const QByteArray& payload : payloads)
        archive(payload, u"diagnostic");
    qCInfo(lcMetricKit, "archived %ld diagnostic payload(s)", long(payloads.size()));
}

bool MetricKitCollector::archive(const QByteArray& data, QStringView kind) const
{
    QSaveFile file(QDir(m_folder).filePath(archiveName(kind)));
    // The chain stops at the first step that fails, and a short write counts as a failure. Without
    // commit() the final name would never appear, as QSaveFile drops its temporary file.
    const bool written = file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit();
    if (!written) {
        qCCritical(lcMetricKit, "failed to archive %s payload: %s", qUtf8Printable(kind.toString()),
                   qUtf8Printable(file.errorString()));
    }
    return written;
}

void MetricKitCollector::pruneOldPayloads(const QDateTime& now) const
{
    const QDateTime cutOff = now.addSecs(-retention.count());
    // The iterator is not told to enter subfolders, so a folder is judged by its own modification
    // time and then goes as a whole.
    QDirIterator entries(m_folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        const QFileInfo entry(entries.next());
        const QDateTime modified = entry.lastModified();
        // An entry modified exactly at the cut-off stays.
        if (modified.isValid() && modified >= cutOff)
            continue;
        // A link goes, never what it points to.
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.filePath()).removeRecursively();
        else
            QFile::remove(entry.filePath());
    }
}

} // namespace velk
