#pragma once

#include <VelkYarrow/YarrowFeatureRecords.h>

#include <QAbstractButton>
#include <QDateTime>

namespace velk {

// One feature in the Features tab: its symbol, its name on one line and, when
// it has any activity, how long ago that was, counted from when the row was
// made. The whole row is the button.
class FeatureRow : public QAbstractButton {
    Q_OBJECT
public:
    FeatureRow(yarrow::YarrowFeatureSummary summary, QDateTime now, QWidget* parent = nullptr);

    const yarrow::YarrowFeatureSummary& summary() const { return m_summary; }
    // The relative date shown at the trailing edge; empty without activity.
    const QString& dateText() const { return m_dateText; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    yarrow::YarrowFeatureSummary m_summary;
    QString m_dateText;
};

} // namespace velk
