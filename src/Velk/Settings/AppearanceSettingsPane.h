#pragma once

#include <QWidget>

class QButtonGroup;
class QCheckBox;

namespace velk {

class AppearanceSettingsModel;

// The "Appearance" tab: the theme radio group and the switch that reopens tabs at launch.
class AppearanceSettingsPane : public QWidget {
    Q_OBJECT
public:
    explicit AppearanceSettingsPane(AppearanceSettingsModel& model, QWidget* parent = nullptr);

    // Shows the stored choices again, after something else changed them.
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;

private:

    AppearanceSettingsModel& m_model;
    QButtonGroup* m_theme = nullptr;
    QCheckBox* m_restore = nullptr;
};

} // namespace velk
