#pragma once

#include "ChangesViewSettingsDraft.h"

#include <QMap>
#include <QWidget>

#include <functional>

class QCheckBox;
class QPushButton;
class QSpinBox;

namespace velk {

// The editor of the board's view settings, 280 px wide: a checkbox per column, the new and stale
// thresholds, Reset (asks the service, then shows what the model holds) and Save (hands the drafts
// to the model and closes the sheet, whatever the answer). Disabled Save while no column is chosen.
// It closes by itself once its drafts belong to a product the board no longer shows.
class ChangesViewSettingsPopover : public QWidget {
    Q_OBJECT
public:
    ChangesViewSettingsPopover(ChangesModel& model, std::function<void()> dismiss, QWidget* parent = nullptr);

    ChangesViewSettingsDraft& draft() { return m_draft; }
    QCheckBox& columnBox(yarrow::ChangesColumnKey key) const { return *m_boxes.value(key); }
    QSpinBox& newHoursBox() const { return *m_newHours; }
    QSpinBox& staleDaysBox() const { return *m_staleDays; }
    QPushButton& resetButton() const { return *m_reset; }
    QPushButton& saveButton() const { return *m_save; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    ChangesViewSettingsDraft m_draft;
    std::function<void()> m_dismiss;
    QMap<yarrow::ChangesColumnKey, QCheckBox*> m_boxes;
    QSpinBox* m_newHours = nullptr;
    QSpinBox* m_staleDays = nullptr;
    QPushButton* m_reset = nullptr;
    QPushButton* m_save = nullptr;
};

} // namespace velk
