#pragma once

#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace velk {

class LLMSettingsModel;

// The "Detection" tab: shows LLMSettingsModel and hands every edit to it or to LLMPreference.
// Showing the pane probes the Ollama server; hiding it lets the probe go (a download goes on).
class LLMSettingsPane : public QWidget {
    Q_OBJECT
public:
    explicit LLMSettingsPane(LLMSettingsModel& model, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void refreshOllama();
    QColor toneColour(int tone) const;

    LLMSettingsModel& m_model;
    QButtonGroup* m_backend = nullptr;
    QLabel* m_description = nullptr;
    QWidget* m_pemmican = nullptr;
    QLineEdit* m_apiKey = nullptr;
    QLabel* m_keyError = nullptr;
    QLabel* m_keyNotice = nullptr;
    QLabel* m_pemmicanFooter = nullptr;
    QLineEdit* m_pemmicanURL = nullptr;
    QCheckBox* m_debug = nullptr;
    QWidget* m_ollama = nullptr;
    QLineEdit* m_ollamaURL = nullptr;
    QComboBox* m_modelPicker = nullptr;
    QLineEdit* m_modelField = nullptr;
    QPushButton* m_test = nullptr;
    QProgressBar* m_spinner = nullptr;
    QLabel* m_light = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_notice = nullptr;
    QWidget* m_download = nullptr;
    QPushButton* m_pull = nullptr;
    QPushButton* m_cancel = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_progressText = nullptr;
    QLabel* m_pullError = nullptr;
};

} // namespace velk
