#pragma once

#include <Velk/Shell/SelectableTab.h>
#include <Velk/Yarrow/Changes/ChangesIconPill.h>

namespace velk {

class WindowSessionModel;

// The window's glass pill that shows the Plan screen: an icon only, filled and on accent-tinted glass
// while the screen shows. Pressing it shows the screen; it never switches away.
class PlanPillButton : public ChangesIconPill, public SelectableTab {
    Q_OBJECT
public:
    explicit PlanPillButton(WindowSessionModel& window, QWidget* parent = nullptr);

    bool isActive() const;
    // Screen readers see a page tab, selected while its screen shows.
    bool isSelected() const override { return isActive(); }
    void select() override { click(); }
    void showPlan();

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    WindowSessionModel& m_window;
};

} // namespace velk
