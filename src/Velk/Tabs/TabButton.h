#pragma once

#include "TabButtonContent.h"
#include "TabCustomizePopover.h"
#include "TabPress.h"
#include "TabReorderDelegate.h"

#include <Velk/Shell/SelectableTab.h>

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <memory>
#include <optional>

class QAbstractButton;

namespace velk {

class TabCloseButton;
class WindowSessionModel;

// One tab in the horizontal tab strip, terminal or browser: a capsule with the leading glyph that
// its content draws, the title cut at 160 px, the content's badges, and a close button while hovered
// or selected. A click selects the tab; the context menu is the content's, with the customization
// popover. The tab can be dragged to reorder it or move it to another window, and takes tabs
// dropped on it. The keyboard reaches it with Tab: Space or Enter selects it, the Menu key or
// Shift+F10 opens its menu.
class TabButton : public QWidget, public SelectableTab {
    Q_OBJECT

public:
    // `draggedSessionID` is the strip's record of the tab its drag carries and outlives the button;
    // without one the capsule is neither dragged nor a drop target.
    TabButton(WindowSessionModel& window, std::unique_ptr<TabButtonContent> content,
              std::optional<QUuid>* draggedSessionID, QWidget* parent = nullptr);
    ~TabButton() override;

    QUuid sessionID() const { return m_view.id; }
    ViewMode::Kind kind() const { return m_view.kind; }
    bool isSelected() const override;
    void select() override;
    QUuid tabID() const override { return sessionID(); }
    bool isHovered() const { return m_hovered; }
    QString titleText() const;
    QAbstractButton& closeButton() const;
    QList<QWidget*> badges() const { return m_badges; }
    // Opens the customization popover under the capsule; it is null while closed.
    void showCustomize();
    TabCustomizePopover* customizePopover() const { return m_popover; }

    // For the content: shows the tab anew, or with other badges after the title (the button takes them).
    void refresh();
    void setBadges(const QList<QWidget*>& badges);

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
    void setHovered(bool hovered);
    void layoutParts();
    int titleWidth() const;
    QFont titleFont() const;

    WindowSessionModel& m_window;
    std::unique_ptr<TabButtonContent> m_content;
    ViewMode m_view;
    std::optional<QUuid>* m_draggedSessionID;
    std::optional<TabReorderDelegate> m_dropTarget;
    bool m_hovered = false;
    TabPress m_press;
    TabCloseButton* m_closeButton = nullptr;
    QList<QWidget*> m_badges;
    QPointer<TabCustomizePopover> m_popover;
};

} // namespace velk
