#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringView>

namespace velk {

// The archive of crash and hang reports: each report is one JSON file in the folder
// (Velk/MetricKit in Velk's data folder), named <kind>-<UTC time with "-" for ":">-<8 characters of
// a new UUID>.json, and files older than 30 days are deleted at launch. Nothing in Velk reads them
// back; they are kept for the user and the maintainers. Crash reports are written into the same
// folder by the crash handler, under the same names. Safe to use from any thread.
class MetricKitCollector {
public:
    // Creates the folder when missing; a failure shows later, when a report cannot be written.
    explicit MetricKitCollector(QString folder);

    // The collector over the default folder, made on first use.
    static MetricKitCollector& shared();
    // Velk/MetricKit in Velk's data folder.
    static QString defaultFolder();

    const QString& folder() const { return m_folder; }

    // Archives every report, in order, then logs how many there were, whether or not each write worked.
    void handle(const QList<QByteArray>& payloads) const;
    // Writes one report whole (to a temporary file, then renamed); logs and drops it on failure.
    bool archive(const QByteArray& data, QStringView kind) const;
    // Deletes every entry of the folder, hidden ones included, last modified before `now` minus 30
    // days; one whose date cannot be read counts as old. Failures are ignored.
    void pruneOldPayloads(const QDateTime& now = QDateTime::currentDateTimeUtc()) const;

private:
    QString m_folder;
};

} // namespace velk
