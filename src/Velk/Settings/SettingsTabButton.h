#pragma once

#include <Velk/Shell/SelectableTab.h>

#include <QToolButton>

namespace velk {

// One of the settings window's pane buttons: the pane's symbol above its name, checked while the
// pane shows. Screen readers see it as a page tab named by its text, as the window's tabs are.
class SettingsTabButton : public QToolButton, public SelectableTab {
    Q_OBJECT

public:
    explicit SettingsTabButton(const QString& label, QWidget* parent = nullptr);

    bool isSelected() const override;
    void select() override;
};

} // namespace velk
