#pragma once

#include <Velk/Shell/AppTheme.h>

#include <QWidget>

#include <functional>
#include <memory>

class QButtonGroup;
class QAbstractButton;
class QStackedWidget;

namespace velk {

class AppearanceSettingsModel;
class AppearanceSettingsPane;
class CloudSyncCoordinator;
class CloudSyncSettingsModel;
class Keychain;
class LLMPreference;
class LLMSettingsModel;
class LocalLLM;
class MonitoringPolicyStore;
class SessionPersistence;
class YarrowPreference;
class YarrowSettingsModel;

// The application's one settings window: six tabs of a fixed size, the shown one kept in
// SettingsTabs, so a tab chosen elsewhere shows at once, also while the window is open. Every
// pane stores each change the moment it is made; there is nothing to save or apply. Esc, Ctrl+W and
// Ctrl+Shift+W close it.
class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    struct Services {
        LLMPreference& preference;
        Keychain& keychain;
        MonitoringPolicyStore& policyStore;
        SessionPersistence& persistence;
        // Stores and applies a theme as the Appearance menu does.
        std::function<void(AppTheme)> chooseTheme;
        YarrowPreference& yarrow;
        // The phone companion's page needs the application's sync; without it the page says so.
        CloudSyncCoordinator* cloudSync = nullptr;
        // The shared language-model front, whose chosen server the Detection page shows and probes.
        LocalLLM* localLLM = nullptr;
    };

    explicit SettingsWindow(Services services, QWidget* parent = nullptr);
    ~SettingsWindow() override;

    // Shows the window in front. Opened anew, it is centred on `over` (the window it was asked from),
    // or on the screen without one.
    void present(const QWidget* over);

    QWidget* currentPane() const;
    // The toolbar button that shows the tab at `index` of SettingsTabs::all().
    QAbstractButton* tabButton(int index) const;
    LLMSettingsModel& detection() const { return *m_detection; }
    // The Appearance menu chose a theme: the Appearance pane shows it at once.
    void showStoredTheme();

private:
    void refreshIcons();
    void changeEvent(QEvent* event) override;

    std::unique_ptr<LLMSettingsModel> m_detection;
    std::unique_ptr<AppearanceSettingsModel> m_appearance;
    std::unique_ptr<YarrowSettingsModel> m_yarrow;
    std::unique_ptr<CloudSyncSettingsModel> m_cloudSync;
    void showSelected();

    AppearanceSettingsPane* m_appearancePane = nullptr;
    QButtonGroup* m_buttons = nullptr;
    QStackedWidget* m_pages = nullptr;
};

} // namespace velk
