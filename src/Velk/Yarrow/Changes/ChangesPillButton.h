#pragma once

#include "ChangesIconPill.h"

#include <Velk/Shell/SelectableTab.h>

namespace velk {

class WindowSessionModel;

// The top bar's glass pill that switches the window to the Changes board: an icon only, filled and on
// accent-tinted glass while the board shows. Pressing it shows the board; it never switches away.
class ChangesPillButton : public ChangesIconPill, public SelectableTab {
    Q_OBJECT
public:
    explicit ChangesPillButton(WindowSessionModel& window, QWidget* parent = nullptr);

    bool selected() const;
    // Screen readers see a page tab, selected while its screen shows.
    bool isSelected() const override { return selected(); }
    void select() override { click(); }

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    WindowSessionModel& m_window;
};

} // namespace velk
