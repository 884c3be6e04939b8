#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace velk {

class YarrowSettingsModel;

// The "Yarrow" tab: shows YarrowSettingsModel and hands every edit to it. Showing the pane reads the
// token source again; hiding it lets a running connection test go.
class YarrowSettingsPane : public QWidget {
    Q_OBJECT
public:
    explicit YarrowSettingsPane(YarrowSettingsModel& model, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    QColor toneColour(int tone) const;

    YarrowSettingsModel& m_model;
    QCheckBox* m_enabled = nullptr;
    QLabel* m_statusDot = nullptr;
    QLabel* m_statusTitle = nullptr;
    QLabel* m_statusDetail = nullptr;
    QLabel* m_statusAddress = nullptr;
    QPushButton* m_test = nullptr;
    QPushButton* m_recheck = nullptr;
    QProgressBar* m_spinner = nullptr;
    QLabel* m_testDot = nullptr;
    QLabel* m_testText = nullptr;
    QLabel* m_testError = nullptr;
    QLabel* m_tokenHeader = nullptr;
    QLineEdit* m_token = nullptr;
    QLabel* m_tokenError = nullptr;
    QLabel* m_tokenFooter = nullptr;
    QWidget* m_apps = nullptr;
    QComboBox* m_appPicker = nullptr;
};

} // namespace velk
