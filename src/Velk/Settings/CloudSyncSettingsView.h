#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velk {

class CloudSyncSettingsModel;

// The phone companion's settings page: the "Sync to phone" switch and its caption, the sync server's
// fields with a connection test, and the sync key to copy for pairing. A thin binding of the model.
class CloudSyncSettingsView : public QWidget {
    Q_OBJECT
public:
    explicit CloudSyncSettingsView(CloudSyncSettingsModel& model, QWidget* parent = nullptr);

private:
    void refresh();
    void changeEvent(QEvent* event) override;

    CloudSyncSettingsModel& m_model;
    QCheckBox* m_switch = nullptr;
    QLabel* m_reason = nullptr;
    QLineEdit* m_serverURL = nullptr;
    QLineEdit* m_database = nullptr;
    QLineEdit* m_login = nullptr;
    QLineEdit* m_password = nullptr;
    QPushButton* m_test = nullptr;
    QLabel* m_status = nullptr;
    QWidget* m_pairing = nullptr;
    QLineEdit* m_key = nullptr;
    QPushButton* m_showKey = nullptr;
};

} // namespace velk
