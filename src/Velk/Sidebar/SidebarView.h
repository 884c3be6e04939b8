#pragma once

#include "SidebarModel.h"

#include <QHash>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <utility>

class QScrollArea;

namespace velk {

class BackgroundTray;
class EasedValue;
class LayoutSwitcher;
class SidebarRow;
class SidebarRowSlides;
class SidebarSection;
class SidebarYarrowPills;
class WindowSessionModel;

// A window's vertical tab list: "Review", "Active" and "Idle" sections, the background tray and
// the layout switcher, regrouped whenever the window or its sessions change and on a 30-second
// tick that moves the reference time on, so quiet terminals turn idle. The tick runs only while
// shown and while some terminal can still turn idle: an idle window costs no wake-ups. Rows that
// change places slide there and new ones fade in. Above the sections sit the triage pill and the
// new-terminal button, and under them the Yarrow pills while the integration is on. Besides its own
// drag state it changes a terminal's pin (a tab dropped on a section or the tray) and the window's
// tabs (a tab dropped on a row, or on the list outside the sections, from another window).
class SidebarView : public QWidget {
    Q_OBJECT

public:
    static constexpr std::chrono::seconds tickInterval{30};

    SidebarView(WindowSessionModel& window, std::function<void(const QUuid&)> moveToNewWindow,
                QWidget* parent = nullptr);

    SidebarModel& model() { return m_model; }
    SidebarSection& review() const { return *m_review; }
    SidebarSection& active() const { return *m_active; }
    SidebarSection& idle() const { return *m_idle; }
    BackgroundTray& tray() const { return *m_tray; }
    LayoutSwitcher& layoutSwitcher() const { return *m_switcher; }
    const SidebarRowSlides& rowSlides() const { return *m_slides; }
    SidebarYarrowPills& yarrowPills() const { return *m_yarrowPills; }

    // Sorts the tabs into their groups now.
    void regroup();
    // The tab whose row has the keyboard, and that row; none when no row has it.
    std::pair<QUuid, SidebarRow*> rowWithKeyboard() const;
    // Moves the reference time to the session clock's now and regroups, as each tick does.
    void tick();
    // The top and bottom colours of the background as painted now, partway through a fade.
    std::pair<QColor, QColor> chromeGradient() const;
    const EasedValue& chromeFade() const { return *m_chromeFade; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void updateTicker();
    SidebarRow* rowFor(const TabEntry& tab, bool inTray);
    void scheduleRegroup();
    // The top and bottom colours the chrome colour gives, without a fade.
    std::pair<QColor, QColor> chromeTarget() const;
    void fadeChrome();

    WindowSessionModel& m_window;
    std::function<void(const QUuid&)> m_moveToNewWindow;
    SidebarModel m_model;
    QTimer m_ticker;
    QTimer m_pendingRegroup;
    SidebarSection* m_review = nullptr;
    SidebarSection* m_active = nullptr;
    SidebarSection* m_idle = nullptr;
    BackgroundTray* m_tray = nullptr;
    QWidget* m_trayBox = nullptr;
    LayoutSwitcher* m_switcher = nullptr;
    QScrollArea* m_scroll = nullptr;
    SidebarYarrowPills* m_yarrowPills = nullptr;
    SidebarRowSlides* m_slides = nullptr;
    QHash<QUuid, SidebarRow*> m_rows;
    QHash<QUuid, SidebarRow*> m_trayRows;
    QList<SidebarRow*> m_retired;
    EasedValue* m_chromeFade = nullptr;
    std::pair<QColor, QColor> m_chromeFrom;
    // What the chrome colour gave at its last change.
    std::pair<QColor, QColor> m_chromeTo;
};

} // namespace velk
