#pragma once

#include <Velk/Shell/SelectableTab.h>
#include <Velk/Tabs/TabPress.h>
#include <Velk/Windows/TabEntry.h>

#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QMimeData;
class QHBoxLayout;

namespace velk {

class EasedValue;
class LoadingSpinner;
class SidebarModel;
class AgentBadge;
class TerminalSession;
class WindowSessionModel;

// One tab in the vertical tab list, or one terminal in the background tray: a capsule with a
// status icon, the title, a line of context (repository, pull request, agent) and a close button
// shown while hovered or selected. Clicking selects the tab. Rows in the sections can be dragged
// (onto the tray or a section to pin, onto another row to reorder); rows of the tray cannot. The
// keyboard reaches a row with Tab: Space or Enter selects it, the Menu key or Shift+F10 opens its menu.
class SidebarRow : public QWidget, public SelectableTab {
    Q_OBJECT

public:
    struct Actions {
        std::function<void(const QUuid&)> moveToNewWindow;
    };

    SidebarRow(WindowSessionModel& window, SidebarModel& sidebar, TabEntry tab, bool inTray, Actions actions,
               QWidget* parent = nullptr);
    ~SidebarRow() override;

    const TabEntry& tab() const { return m_tab; }
    bool isSelected() const override;
    void select() override;
    QUuid tabID() const override { return m_tab.id; }
    QString tooltipText() const;
    QString titleText() const;
    // Turning while the row's page loads and the row is on screen.
    const LoadingSpinner* spinner() const { return m_spinner; }
    const EasedValue& hoverFade() const { return *m_hover; }
    bool isHovered() const { return m_hovered; }
    // The running agent's badge on the second line, fading in or shown; none while there is no agent.
    const AgentBadge* agentBadge() const { return m_agentBadge; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // A drag started from this row ended, dropped or not.
    void dragFinished();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    TerminalSession* terminal() const;
    void refresh();
    void setHovered(bool hovered);
    void rebuildBadges();
    void close();
    // The tab's customization popup, beside the row.
    void showCustomize();
    void startDrag();
    // Moves the dragged tab of this window to this row's place; true when the drag is one.
    bool reorderOnto(const QMimeData* data);
    void paintIcon(QPainter& painter, const QRectF& frame) const;

    WindowSessionModel& m_window;
    SidebarModel& m_sidebar;
    TabEntry m_tab;
    bool m_inTray;
    Actions m_actions;
    bool m_hovered = false;
    EasedValue* m_hover = nullptr;
    LoadingSpinner* m_spinner = nullptr;
    TabPress m_press;
    QAbstractButton* m_closeButton = nullptr;
    QWidget* m_badges = nullptr;
    QHBoxLayout* m_badgeLayout = nullptr;
    AgentBadge* m_agentBadge = nullptr;
    QPointer<QWidget> m_customize;
};

} // namespace velk
