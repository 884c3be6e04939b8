#pragma once

#include "MonitoringSettingsModel.h"

#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QLabel;

namespace velk {

// The "Triage" tab: the default monitoring policy of every terminal without its own.
class MonitoringSettingsView : public QWidget {
    Q_OBJECT
public:
    explicit MonitoringSettingsView(MonitoringPolicyStore& store, QWidget* parent = nullptr);

private:
    void refresh();

    MonitoringSettingsModel m_model;
    QButtonGroup* m_mode = nullptr;
    QCheckBox* m_llm = nullptr;
    QCheckBox* m_cli = nullptr;
    QLabel* m_footer = nullptr;
};

} // namespace velk
