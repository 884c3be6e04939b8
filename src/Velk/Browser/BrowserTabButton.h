#pragma once

#include "BrowserTabCustomizePopover.h"

#include <Velk/Shell/SelectableTab.h>
#include <Velk/Tabs/TabPress.h>

#include <Velk/Tabs/TabReorderDelegate.h>

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <optional>

class QAbstractButton;

namespace velk {

class BrowserSession;
class LoadingSpinner;
class TabCloseButton;
class WindowSessionModel;

// One standalone browser tab in the horizontal tab strip: a capsule with a spinner while the page
// loads, else the tab's symbol, favicon or a globe, the title cut at 160 px, and a close button
// while hovered or selected. A click selects the tab; the context menu puts a terminal in its
// place or opens the customization popover. The tab can be dragged to reorder it or move it to
// another window, and takes tabs dropped on it. The keyboard reaches it with Tab: Space or Enter
// selects it, the Menu key or Shift+F10 opens its menu.
class BrowserTabButton : public QWidget, public SelectableTab {
    Q_OBJECT

public:
    // `draggedSessionID` is the strip's record of the tab its drag carries; it outlives the button.
    BrowserTabButton(WindowSessionModel& window, BrowserSession& session, std::optional<QUuid>& draggedSessionID,
                     QWidget* parent = nullptr);

    QUuid sessionID() const { return m_id; }
    bool isSelected() const override;
    void select() override;
    bool isHovered() const { return m_hovered; }
    bool isSpinnerTurning() const;
    QString titleText() const;
    QAbstractButton& closeButton() const;
    // Opens the customization popover under the capsule; it is null while closed.
    void showCustomize();
    BrowserTabCustomizePopover* customizePopover() const { return m_popover; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    // A drag started from this capsule ended, dropped or not.
    void dragFinished();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void refresh();
    void setHovered(bool hovered);
    int titleWidth() const;
    QFont titleFont() const;
    void paintIcon(QPainter& painter, const QRectF& frame) const;

    WindowSessionModel& m_window;
    QPointer<BrowserSession> m_session;
    QUuid m_id;
    std::optional<QUuid>& m_draggedSessionID;
    TabReorderDelegate m_dropTarget;
    bool m_hovered = false;
    TabPress m_press;
    TabCloseButton* m_closeButton = nullptr;
    LoadingSpinner* m_spinner = nullptr;
    QPointer<BrowserTabCustomizePopover> m_popover;
};

} // namespace velk
