#pragma once

#include <QDialog>

namespace velk {

class ChangesModel;
class ChangesViewSettingsPopover;

// The sheet that holds the view-settings editor under the title "Changes view settings" and a "Done"
// button that Return presses. Each opening is a new sheet with fresh drafts.
class ChangesViewSettingsSheet : public QDialog {
    Q_OBJECT
public:
    ChangesViewSettingsSheet(ChangesModel& model, QWidget* parent = nullptr);

    ChangesViewSettingsPopover& editor() const { return *m_editor; }

private:
    ChangesViewSettingsPopover* m_editor = nullptr;
};

} // namespace velk
