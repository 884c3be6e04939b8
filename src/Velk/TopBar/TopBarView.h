#pragma once

#include <Velk/WindowView/WindowDragArea.h>

#include <QColor>
#include <QUuid>

#include <functional>

class QHBoxLayout;

namespace velk {

class ChangesPillButton;
class EasedValue;
class LayoutSwitcher;
class NewTerminalCompoundButton;
class NotificationsBellButton;
class PlanPillButton;
class ProductSwitcherButton;
class TabStrip;
class TriagePillButton;
class UpdatesPillButton;
class WindowSessionModel;

// The band across the top of a window whose tabs run horizontally, left to right: the Yarrow
// controls (while the integration is on and has credentials: the product switcher, the Updates, Plan
// and Changes pills and the notifications bell), the tab strip (while there are tabs), then at the
// right edge the layout switcher, the triage pill and the new-terminal button. Its empty parts move
// the window. It is filled with the window's chrome colour, darkened, fading 0.4 s to a new one.
class TopBarView : public WindowDragArea {
    Q_OBJECT

public:
    static constexpr int barHeight = 52;

    TopBarView(WindowSessionModel& window, std::function<void(const QUuid&)> moveToNewWindow,
               QWidget* parent = nullptr);

    TabStrip& tabStrip() const { return *m_tabStrip; }
    QWidget& yarrowControls() const { return *m_yarrowControls; }
    LayoutSwitcher& layoutSwitcher() const { return *m_layoutSwitcher; }
    TriagePillButton& triagePill() const { return *m_triagePill; }
    NewTerminalCompoundButton& newTerminalButton() const { return *m_newTerminal; }
    // Present while the application keeps the Yarrow stores.
    ChangesPillButton* changesPill() const { return m_changesPill; }
    NotificationsBellButton* notificationsBell() const { return m_notificationsBell; }
    ProductSwitcherButton* productSwitcher() const { return m_productSwitcher; }
    UpdatesPillButton* updatesPill() const { return m_updatesPill; }
    PlanPillButton* planPill() const { return m_planPill; }

    // Shows the Yarrow controls while the integration is on and has credentials, read afresh.
    void refreshYarrowControls();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor fillTarget() const;
    void fadeFill();
    void showTabStrip();

    WindowSessionModel& m_window;
    QWidget* m_yarrowControls = nullptr;
    TabStrip* m_tabStrip = nullptr;
    LayoutSwitcher* m_layoutSwitcher = nullptr;
    TriagePillButton* m_triagePill = nullptr;
    NewTerminalCompoundButton* m_newTerminal = nullptr;
    ChangesPillButton* m_changesPill = nullptr;
    NotificationsBellButton* m_notificationsBell = nullptr;
    ProductSwitcherButton* m_productSwitcher = nullptr;
    UpdatesPillButton* m_updatesPill = nullptr;
    PlanPillButton* m_planPill = nullptr;
    EasedValue* m_fillFade = nullptr;
    QColor m_fillFrom;
    QColor m_fillTo;
};

} // namespace velk
