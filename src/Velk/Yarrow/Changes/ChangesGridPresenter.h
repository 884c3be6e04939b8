#pragma once

#include "ChangesModel.h"

#include <VelkYarrow/ChangesColumns.h>

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QTimer>

#include <chrono>

namespace velk {

// What the kanban grid shows, without widgets: the visible columns in the settings' order, each with
// its pull requests at the grid's own "now". That time is re-read every 60 s, and only while a
// column that depends on age (New or Stale) is shown and the grid is active, so pull requests move
// between New, Stale and the rest without a reload. GUI thread.
class ChangesGridPresenter : public QObject {
    Q_OBJECT
public:
    static constexpr auto clockInterval = std::chrono::seconds(60);

    struct Column {
        yarrow::ChangesColumnMeta meta;
        QList<yarrow::YarrowPullRequest> items;
        // Cards name their repository only while every repository is shown.
        bool showRepo = true;
    };

    explicit ChangesGridPresenter(ChangesModel& model, std::chrono::milliseconds interval = clockInterval,
                                  QObject* parent = nullptr);

    QList<Column> columns() const;
    const QDateTime& bucketNow() const { return m_bucketNow; }
    bool clockRunning() const { return m_clock.isActive(); }
    // The grid is on screen (or not): the clock runs only while it is.
    void setActive(bool active);

Q_SIGNALS:
    // The columns may read differently.
    void changed();

private:
    bool clockWanted() const;
    void updateClock();
    void tick();

    ChangesModel& m_model;
    QDateTime m_bucketNow;
    QTimer m_clock;
    bool m_active = false;
};

} // namespace velk
