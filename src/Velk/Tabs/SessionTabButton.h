#pragma once

#include "TabPress.h"
#include "TabReorderDelegate.h"

#include <Velk/Shell/SelectableTab.h>

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;

namespace velk {

class TabCloseButton;
class TerminalSession;
class WindowSessionModel;

// One terminal in the horizontal tab strip: a capsule with the status dot (or the tab's icon with a
// status badge), the title cut at 160 px, the pull-request and agent badges, and a close button
// while hovered or selected. A click selects the terminal; the context menu moves it to a new
// window, opens the pane browser, sets its monitoring, opens its pull request, or starts a new
// terminal or agent in its folder. Entering it looks the pull request up again. The keyboard
// reaches it with Tab: Space or Enter selects it, the Menu key or Shift+F10 opens its menu.
class SessionTabButton : public QWidget, public SelectableTab {
    Q_OBJECT

public:
    struct Actions {
        std::function<void(const QUuid&)> moveToNewWindow;
        // The strip's record of the tab its drag carries; without one the capsule is neither
        // dragged nor a drop target.
        std::optional<QUuid>* draggedSessionID = nullptr;
    };

    SessionTabButton(WindowSessionModel& window, TerminalSession& session, Actions actions, QWidget* parent = nullptr);

    QUuid sessionID() const { return m_id; }
    bool isSelected() const override;
    void select() override;
    bool isHovered() const { return m_hovered; }
    QString titleText() const;
    QAbstractButton& closeButton() const;
    QList<QWidget*> badges() const;
    // Opens the customization popup under the capsule.
    void showCustomize();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

Q_SIGNALS:
    // A drag started from this capsule ended, dropped or not.
    void dragFinished();

private:
    void refresh();
    void setHovered(bool hovered);
    void rebuildBadges();
    void layoutParts();
    int glyphWidth() const;
    int titleWidth() const;
    QFont titleFont() const;
    void paintGlyph(QPainter& painter, const QRectF& frame) const;

    WindowSessionModel& m_window;
    QPointer<TerminalSession> m_session;
    QUuid m_id;
    Actions m_actions;
    bool m_hovered = false;
    TabPress m_press;
    std::optional<TabReorderDelegate> m_dropTarget;
    TabCloseButton* m_closeButton = nullptr;
    QList<QWidget*> m_badges;
};

} // namespace velk
