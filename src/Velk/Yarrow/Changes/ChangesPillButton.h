#pragma once

#include "ChangesIconPill.h"

namespace velk {

class WindowSessionModel;

// The top bar's glass pill that switches the window to the Changes board: an icon only, filled and on
// accent-tinted glass while the board shows. Pressing it shows the board; it never switches away.
class ChangesPillButton : public ChangesIconPill {
    Q_OBJECT
public:
    explicit ChangesPillButton(WindowSessionModel& window, QWidget* parent = nullptr);

    bool selected() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    WindowSessionModel& m_window;
};

} // namespace velk
