#pragma once

#include <Velk/Shell/SelectableTab.h>

#include <QToolButton>

namespace velk {

// One of the settings window's pane buttons: the pane's symbol above its name, checked while the
// pane shows, ringed while the keyboard is on it (the window opens with the keyboard on the shown
// pane's button). Screen readers see it as a page tab named by its text, as the window's tabs are.
class SettingsTabButton : public QToolButton, public SelectableTab {
    Q_OBJECT

public:
    explicit SettingsTabButton(const QString& label, QWidget* parent = nullptr);

    bool isSelected() const override;
    void select() override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace velk
