#pragma once

#include "DownloadMove.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

namespace velk {

class DownloadItem;
class DownloadMoveWatch;

// Moves finished downloads into the downloads folder one after the other, in the order they were
// asked for, on a thread of its own: the folder may be on a mount that stops answering, and each
// move is done whenever it answers again, however long that takes. Meanwhile each item says where
// its move stands: moving (with the bytes copied), or waiting on a folder that does not answer, which
// it counts as not answering once a call into it has waited `FolderQuestion::answerWithin`.
// GUI thread.
class DownloadMoveQueue : public QObject {
    Q_OBJECT

public:
    using Done = std::function<void(const DownloadMove::Outcome&)>;

    // `folder` names the downloads folder; it is asked on the moving thread, just before each move.
    explicit DownloadMoveQueue(std::function<QString()> folder, QObject* parent = nullptr);
    ~DownloadMoveQueue() override;

    // Moves `written` (whole, `size` bytes) into the folder under `name` after every move asked
    // before; the item says it is moving until `done` gets the outcome. Nothing comes once the
    // item or the queue is gone.
    void move(DownloadItem& item, const QString& written, const QString& name, qint64 size, Done done);

private:
    struct Shared;
    struct Waiting {
        QPointer<DownloadItem> item;
        std::shared_ptr<DownloadMoveWatch> watch;
        qint64 size = 0;
        Done done;
    };

    void moved(quint64 id, const DownloadMove::Outcome& outcome);
    void showMoves();

    std::shared_ptr<Shared> m_shared;
    quint64 m_lastId = 0;
    // The moves asked for and not yet done, the one under way first.
    QList<quint64> m_order;
    QHash<quint64, Waiting> m_waiting;
    QTimer m_look;
};

} // namespace velk
