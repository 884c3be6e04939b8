#pragma once

#include <QWidget>

#include <functional>

class QPushButton;

namespace velk {

// What a Yarrow screen shows when there are no credentials at all: a note that the key is missing
// and a button that opens the settings window on its Yarrow tab. Whether it shows is the host
// screen's decision; it holds no state and never reads the credentials.
class EmptyKeyView : public QWidget {
    Q_OBJECT
public:
    // `openSettings` opens the settings window, or brings it to the front, on the tab stored as selected.
    explicit EmptyKeyView(std::function<void()> openSettings, QWidget* parent = nullptr);

    QPushButton& openSettingsButton() const { return *m_button; }
    // Selects the Yarrow tab, then opens the settings window.
    void openSettings();

private:
    std::function<void()> m_openSettings;
    QPushButton* m_button = nullptr;
};

} // namespace velk
