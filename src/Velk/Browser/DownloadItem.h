#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <optional>

namespace velk {

// One download of a browser surface: its file name, phase and progress. Owned by the download
// manager; `changed` is emitted after any field that views show changes. GUI thread.
class DownloadItem : public QObject {
    Q_OBJECT

public:
    struct Phase {
        enum class Kind { inProgress, completed, failed, cancelled };
        Kind kind = Kind::inProgress;
        // What went wrong, for a failed download.
        QString message;

        static Phase inProgress() { return {Kind::inProgress, {}}; }
        static Phase completed() { return {Kind::completed, {}}; }
        static Phase failed(QString message) { return {Kind::failed, std::move(message)}; }
        static Phase cancelled() { return {Kind::cancelled, {}}; }
        bool isFinal() const { return kind != Kind::inProgress; }
        bool operator==(const Phase&) const = default;
    };

    // Where the move of a finished file into the downloads folder stands while it is under way.
    struct Moving {
        // False while the folder does not answer: the move waits on it, or on a move before it that does.
        bool folderAnswers = true;
        qint64 copiedBytes = 0;
        // -1 while the size is unknown.
        qint64 totalBytes = -1;
        bool operator==(const Moving&) const = default;
    };

    DownloadItem(QString filename, std::optional<QUrl> sourceURL, QObject* parent = nullptr);

    QUuid id() const { return m_id; }
    QDateTime startedAt() const { return m_startedAt; }
    std::optional<QUrl> sourceURL() const { return m_sourceURL; }
    QString filename() const { return m_filename; }
    Phase phase() const { return m_phase; }
    double fractionCompleted() const { return m_fractionCompleted; }
    qint64 receivedBytes() const { return m_receivedBytes; }
    // -1 while the size is unknown.
    qint64 totalBytes() const { return m_totalBytes; }
    // Where the file is: where it is being written until it is done, then where it was moved to, or
    // where it stayed.
    std::optional<QString> destinationPath() const { return m_destinationPath; }
    // Why a finished file is not in the downloads folder, and where it was kept; none while it is
    // there or on its way.
    std::optional<QString> placeNote() const { return m_placeNote; }
    // While the finished file is on its way into the downloads folder; none before and after.
    std::optional<Moving> moving() const { return m_moving; }

    void setFilename(const QString& filename);
    void setPhase(const Phase& phase);
    void setProgress(double fraction, qint64 receivedBytes);
    void setTotalBytes(qint64 totalBytes);
    void setDestinationPath(const QString& path);
    void setPlaceNote(const std::optional<QString>& note);
    void setMoving(const std::optional<Moving>& moving);

    // Stops the running transfer; set only while there is one.
    std::function<void()> cancelAction;

Q_SIGNALS:
    void changed();

private:
    QUuid m_id = QUuid::createUuid();
    QDateTime m_startedAt = QDateTime::currentDateTimeUtc();
    std::optional<QUrl> m_sourceURL;
    QString m_filename;
    Phase m_phase;
    double m_fractionCompleted = 0;
    qint64 m_receivedBytes = 0;
    qint64 m_totalBytes = -1;
    std::optional<QString> m_destinationPath;
    std::optional<QString> m_placeNote;
    std::optional<Moving> m_moving;
};

} // namespace velk
