#pragma once

#include "ChangesModel.h"

#include <VelkYarrow/ChangesColumns.h>

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>

#include <functional>

namespace velk {

// The drafts of the view-settings editor, without widgets: which columns to show and the new and
// stale thresholds. They are read from the model when the editor first shows and reach it only on
// Save; Reset asks the service to reset and then reads the drafts again, whatever came of it. A
// column turned on keeps the columns' own order where the draft still follows it. The drafts are
// those of the product the board showed when the editor first showed, under that account: once
// another product is chosen, the board shows another or the account changes, the editor is given up
// (the board's toast says why) and writes nothing more. GUI thread.
class ChangesViewSettingsDraft : public QObject {
    Q_OBJECT
public:
    static constexpr int minimumNewHours = 1;
    static constexpr int maximumNewHours = 336;
    static constexpr int minimumStaleDays = 1;
    static constexpr int maximumStaleDays = 365;

    explicit ChangesViewSettingsDraft(ChangesModel& model, QObject* parent = nullptr);

    const QList<yarrow::ChangesColumnKey>& columns() const { return m_columns; }
    int newHours() const { return m_newHours; }
    int staleDays() const { return m_staleDays; }
    bool initialised() const { return m_initialised; }
    bool saveEnabled() const { return !m_columns.isEmpty() && !m_abandoned; }
    bool abandoned() const { return m_abandoned; }

    // The editor appears: the first time, the drafts are read from the model.
    void shown();
    void loadDrafts();
    void setColumn(yarrow::ChangesColumnKey key, bool on);
    void setNewHours(int hours);
    void setStaleDays(int days);

    // Hands the drafts to the model and then calls `dismiss`, whether or not the save succeeded.
    QCoro::Task<void> save(std::function<void()> dismiss);
    QCoro::Task<void> reset();

    static QString productChangedText();
    static QString accountChangedText();

Q_SIGNALS:
    void changed();
    // The drafts belong to a product no longer shown: the editor closes.
    void abandonedChanged();

private:
    void abandon(const QString& reason);

    ChangesModel& m_model;
    std::optional<ChangesModel::Product> m_product;
    bool m_abandoned = false;
    QList<yarrow::ChangesColumnKey> m_columns;
    int m_newHours = int(yarrow::ChangesColumns::defaultNewHours);
    int m_staleDays = int(yarrow::ChangesColumns::defaultStaleDays);
    bool m_initialised = false;
};

} // namespace velk
